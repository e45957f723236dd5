#include "ui/inputlimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolTip>

namespace {

void showLimit(QWidget *input, const QString &text)
{
    QToolTip::showText(input->mapToGlobal(QPoint(0, input->height())), text, input);
}

void limitLine(QLineEdit *edit, int maximum, const QString &text)
{
    edit->setMaxLength(maximum);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maximum, text](const QString &now) {
        if (now.size() >= maximum)
            showLimit(edit, text);
    });
}

} // namespace

QString limitText(int maximum, const QString &caption)
{
    return QStringLiteral("%1最多 %2 个字").arg(caption).arg(maximum);
}

void limitInput(QWidget *input, int maximum, const QString &caption)
{
    const QString text = limitText(maximum, caption);
    // A hint of its own (the room dialog's ranges) stays as it is; the limit is said when reached.
    if (input->toolTip().isEmpty())
        input->setToolTip(text);
    if (auto *edit = qobject_cast<QLineEdit *>(input)) {
        limitLine(edit, maximum, text);
    } else if (auto *combo = qobject_cast<QComboBox *>(input)) {
        if (combo->lineEdit())
            limitLine(combo->lineEdit(), maximum, text);
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(input)) {
        // A plain-text box has no cap of its own: text past it is cut where it was typed or pasted.
        QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maximum, text] {
            const QString now = box->toPlainText();
            if (now.size() <= maximum)
                return;
            const int cursor = std::min(box->textCursor().position(), maximum);
            const QSignalBlocker quiet(box);
            box->setPlainText(now.left(maximum));
            QTextCursor at = box->textCursor();
            at.setPosition(cursor);
            box->setTextCursor(at);
            showLimit(box, text);
        });
    }
}
