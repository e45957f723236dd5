/*
 * Find dialog for a DataGrid: the operator types a text, picks one column or all, and steps
 * forward or back with DataGrid::findNext. A miss shows a message box; a hit that wrapped past the
 * end or start is reported in the status line, which a plain hit empties. placeBeside sets the
 * dialog next to the grid on its screen, and setTitles refreshes the column choices while keeping
 * the one made.
 */
#include "grid/finddialog.h"

#include "grid/datagrid.h"
#include "ui/info.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

FindDialog::FindDialog(DataGrid *grid, const QStringList &titles, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_text(new QLineEdit(this)), m_column(new QComboBox(this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_column->setObjectName(QStringLiteral("findColumn"));
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setStyleSheet(QStringLiteral("color: #c05000;"));
    setTitles(titles);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容"), m_text);
    form->addRow(QStringLiteral("列"), m_column);

    auto *next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("findNextButton"));
    // As the default button, Enter in the text field finds the next row.
    next->setDefault(true);
    auto *previous = new QPushButton(QStringLiteral("查找上一个"), this);
    previous->setObjectName(QStringLiteral("findPreviousButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("findCloseButton"));
    connect(next, &QPushButton::clicked, this, [this] { find(true); });
    connect(previous, &QPushButton::clicked, this, [this] { find(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(next);
    buttons->addWidget(previous);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
}

void FindDialog::placeBeside(const QWidget *grid)
{
    // Sizing first makes the frame size read below match the laid-out contents.
    adjustSize();
    const QRect area = grid->screen()->availableGeometry();
    const QRect around(grid->mapToGlobal(QPoint(0, 0)), grid->size());
    const QSize size = frameGeometry().size();
    QPoint at;
    // Places are tried in order: right of the grid, left of it, then below it aligned to its right
    // edge. Example: a grid spanning x 100 to 899 and a dialog 300 wide on a screen ending at 1919
    // goes at x 900.
    if (around.right() + size.width() <= area.right())
        at = QPoint(around.right() + 1, around.top());
    else if (around.left() - size.width() >= area.left())
        at = QPoint(around.left() - size.width(), around.top());
    else if (around.bottom() + size.height() <= area.bottom())
        at = QPoint(around.right() - size.width(), around.bottom() + 1);
    else
        // No room outside the grid: its lower right corner, over the last columns rather than the first.
        at = QPoint(around.right() - size.width(), around.bottom() - size.height());
    // The clamps keep the dialog on the screen; std::max stops the upper bound falling below the
    // lower when the dialog is larger than the area, so it then sits at the area's top or left
    // edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    move(at);
}

void FindDialog::setTitles(const QStringList &titles)
{
    const int current = m_column->currentIndex();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"));
    m_column->addItems(titles);
    // The earlier choice stays when its index still exists; otherwise all columns.
    m_column->setCurrentIndex(current >= 0 && current < m_column->count() ? current : 0);
}

void FindDialog::find(bool forward)
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    bool wrapped = false;
    // Item 0 is all columns, so subtracting one passes -1 for all columns and the grid column
    // index otherwise.
    if (!m_grid->findNext(text, m_column->currentIndex() - 1, forward, &wrapped)) {
        m_status->clear();
        info(QStringLiteral("没有找到“%1”！").arg(text), this);
        return;
    }
    m_status->setText(!wrapped  ? QString()
                      : forward ? QStringLiteral("已查找到末尾，从第一行重新开始。")
                                : QStringLiteral("已查找到第一行，从末尾重新开始。"));
}
