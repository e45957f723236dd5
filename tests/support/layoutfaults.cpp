/*
 * Walks the visible widgets below a window parent by parent and reports, as text, each caption
 * wider or taller than its widget, each child not wholly inside its parent and each pair of
 * overlapping siblings; an empty list means none was found. check handles one parent's children
 * and recurses into each of them, except into widgets that lay out their own inner parts.
 */
#include "layoutfaults.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

namespace {

// The path of object names from just below the window down to the widget, using the class name
// where no name is set, e.g. QWidget/okButton.
QString nameOf(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
    return path.join(QLatin1Char('/'));
}

// These widgets place their inner children, such as viewports, scroll bars or an editor,
// themselves, so those children are not checked. QScrollArea is excluded so that the widget it
// scrolls still is.
bool placesOwnParts(const QWidget *w)
{
    return (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w)) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QMenuBar *>(w) ||
           qobject_cast<const QAbstractButton *>(w);
}

// && stands for a literal ampersand: it is parked as \x01 so that removing the mnemonic markers
// keeps it, turning A&&B into A&B and &Save into Save.
QString plain(QString text)
{
    // "&S" draws as an underlined S.
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The widest line of a caption and the height of all its lines.
QSize textSize(const QFontMetrics &metrics, const QString &text)
{
    // The huge rectangle keeps the measurement from wrapping or clipping, so only explicit line
    // breaks add lines.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, plain(text));
    return bounds.size();
}

QString clippedLabel(const QLabel *label)
{
    if (label->text().isEmpty() || label->wordWrap())
        return {};
    // The room left for the text is the margin on every side plus the indent on the left, with a
    // negative indent counting as none.
    const QRect room = label->contentsRect().adjusted(label->margin() + qMax(label->indent(), 0),
                                                      label->margin(), -label->margin(), -label->margin());
    QSize needed;
    if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        needed = document.size().toSize();
    } else {
        needed = textSize(label->fontMetrics(), label->text());
    }
    // The height check compares one line of the font with a pixel of tolerance, so a label exactly
    // one pixel short still passes.
    if (needed.width() > room.width() || label->fontMetrics().height() > room.height() + 1)
        return QStringLiteral("caption “%1” needs %2×%3, shown in %4×%5")
            .arg(label->text())
            .arg(needed.width())
            .arg(label->fontMetrics().height())
            .arg(room.width())
            .arg(room.height());
    return {};
}

QString clippedButton(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return {};
    const QSize text = textSize(button->fontMetrics(), button->text());
    int needed = text.width();
    int neededHeight = button->fontMetrics().height();
    const auto *tool = qobject_cast<const QToolButton *>(button);
    // Text under the icon adds the icon's height. An icon beside the text adds its width plus 4
    // pixels, unless the tool button shows text only.
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        neededHeight += button->iconSize().height();
    } else if (!button->icon().isNull() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)) {
        needed += button->iconSize().width() + 4;
    }
    // Check boxes and radio buttons also need their indicator and the spacing before the label.
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        const QStyle::PixelMetric indicator = qobject_cast<const QCheckBox *>(button)
                                                  ? QStyle::PM_IndicatorWidth
                                                  : QStyle::PM_ExclusiveIndicatorWidth;
        needed += button->style()->pixelMetric(indicator, nullptr, button) +
                  button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    }
    // The sizes are compared with the whole button, with no allowance for its frame.
    if (needed > button->width() || neededHeight > button->height())
        return QStringLiteral("caption “%1” needs %2×%3, shown in %4×%5")
            .arg(button->text())
            .arg(needed)
            .arg(neededHeight)
            .arg(button->width())
            .arg(button->height());
    return {};
}

QString clippedGroupTitle(const QGroupBox *group)
{
    // Only the title's width is checked.
    const int needed = textSize(group->fontMetrics(), group->title()).width();
    if (needed > group->width())
        return QStringLiteral("title “%1” needs %2, shown in %3")
            .arg(group->title())
            .arg(needed)
            .arg(group->width());
    return {};
}

void check(QWidget *parent, QStringList &faults)
{
    QList<QWidget *> shown;
    // Hidden widgets and separate windows are left out, both from the checks and from the descent.
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && w->isVisible())
            shown.append(w);
    }
    const QRect inside = parent->rect();
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *w = shown.at(i);
        QString clipped;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            clipped = clippedLabel(label);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            clipped = clippedButton(button);
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            clipped = clippedGroupTitle(group);
        if (!clipped.isEmpty())
            faults << QStringLiteral("clipped: %1: %2").arg(nameOf(w), clipped);
        // A scroll area's contents may be larger than what shows of them: that is what it scrolls.
        const auto *area = qobject_cast<const QScrollArea *>(parent->parentWidget());
        // In that case parent is the scroll area's viewport and w is the widget it scrolls.
        const bool scrolled = area && area->widget() == w;
        if (!scrolled && !inside.contains(w->geometry()))
            faults << QStringLiteral("outside its parent: %1 at %2,%3 %4×%5 in %6×%7")
                          .arg(nameOf(w))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(inside.width())
                          .arg(inside.height());
        // Each pair of siblings is compared once, j after i.
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect common = w->geometry().intersected(shown.at(j)->geometry());
            if (!common.isEmpty())
                faults << QStringLiteral("overlapping: %1 and %2 share %3×%4 at %5,%6")
                              .arg(nameOf(w), nameOf(shown.at(j)))
                              .arg(common.width())
                              .arg(common.height())
                              .arg(common.x())
                              .arg(common.y());
        }
        // Recursing checks w's children against w itself, so each level is compared only with its
        // own parent.
        if (!placesOwnParts(w))
            check(w, faults);
    }
}

} // namespace

QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    check(window, faults);
    return faults;
}
