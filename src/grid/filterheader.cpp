/*
 * Puts a strip of filter cells under a horizontal header's titles. Each FilterLineEdit reports its
 * text only after a 300 ms pause or on Enter, and only when it changed. FilterHeader owns one cell
 * per filterable column and forwards each report with its column index. It keeps each cell under
 * its column as sections resize, move or scroll.
 */
#include "grid/filterheader.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

FilterLineEdit::FilterLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Each user edit restarts this single-shot timer, so commit runs 300 ms after the last
    // keystroke; setText raises no textEdited, so text set in code never starts it.
    m_pause.setSingleShot(true);
    m_pause.setInterval(300);
    connect(&m_pause, &QTimer::timeout, this, &FilterLineEdit::commit);
    connect(this, &QLineEdit::textEdited, this, [this] { m_pause.start(); });
    connect(this, &QLineEdit::returnPressed, this, &FilterLineEdit::commit);
}

void FilterLineEdit::setTextQuietly(const QString &text)
{
    // Recording the text as already reported keeps a later Enter from reporting it.
    m_pause.stop();
    setText(text);
    m_last = text;
}

void FilterLineEdit::commit()
{
    // Stopping the timer keeps an Enter during the pause from being followed by a second commit,
    // and the m_last check drops a text already reported.
    m_pause.stop();
    if (text() == m_last)
        return;
    m_last = text();
    emit committed(m_last);
}

FilterHeader::FilterHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::adjustPositions);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::adjustPositions);
    // Only a scroll-area parent given here has its scroll bar followed.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterHeader::adjustPositions);
}

void FilterHeader::setFilterColumns(const QList<bool> &filterable)
{
    qDeleteAll(m_editors);
    m_editors.clear();
    for (int i = 0; i < filterable.size(); ++i) {
        if (!filterable.at(i)) {
            // A null entry keeps every editor at its column's index, which editor() and
            // adjustPositions rely on.
            m_editors << nullptr;
            continue;
        }
        auto *edit = new FilterLineEdit(this);
        edit->setObjectName(QStringLiteral("filter%1").arg(i));
        edit->setPlaceholderText(QStringLiteral("筛选"));
        edit->setAlignment(Qt::AlignCenter);
        edit->setVisible(m_visible);
        connect(edit, &FilterLineEdit::committed, this,
                [this, i](const QString &text) { emit filterCommitted(i, text); });
        m_editors << edit;
    }
    updateGeometries();
    updateGeometry();
}

void FilterHeader::setFilterRowVisible(bool visible)
{
    m_visible = visible;
    for (FilterLineEdit *edit : std::as_const(m_editors))
        if (edit)
            edit->setVisible(visible);
    updateGeometries();
    updateGeometry();
}

FilterLineEdit *FilterHeader::editor(int column) const
{
    return column >= 0 && column < m_editors.size() ? m_editors.at(column) : nullptr;
}

void FilterHeader::setText(int column, const QString &text)
{
    if (FilterLineEdit *edit = editor(column))
        edit->setTextQuietly(text);
}

int FilterHeader::stripHeight() const
{
    if (!m_visible)
        return 0;
    for (FilterLineEdit *edit : m_editors)
        if (edit)
            return edit->sizeHint().height() + 2;
    return 0;
}

QSize FilterHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + stripHeight());
    return size;
}

void FilterHeader::updateGeometries()
{
    // The bottom viewport margin reserves the strip, so titles are drawn above the cells.
    setViewportMargins(0, 0, 0, stripHeight());
    QHeaderView::updateGeometries();
    adjustPositions();
}

void FilterHeader::adjustPositions()
{
    // One pixel below the titles; sectionViewportPosition takes the logical index, so a moved or
    // scrolled column keeps its own cell.
    const int y = QHeaderView::sizeHint().height() + 1;
    for (int i = 0; i < m_editors.size(); ++i) {
        FilterLineEdit *edit = m_editors.at(i);
        if (!edit)
            continue;
        edit->move(sectionViewportPosition(i), y);
        edit->resize(sectionSize(i), edit->sizeHint().height());
    }
}
