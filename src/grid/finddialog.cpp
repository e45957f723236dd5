#include "grid/finddialog.h"

#include "grid/datagrid.h"
#include "ui/info.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(DataGrid *grid, const QStringList &titles, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_text(new QLineEdit(this)), m_column(new QComboBox(this))
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_column->setObjectName(QStringLiteral("findColumn"));
    setTitles(titles);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容"), m_text);
    form->addRow(QStringLiteral("列"), m_column);

    auto *next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("findNextButton"));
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
}

void FindDialog::setTitles(const QStringList &titles)
{
    const int current = m_column->currentIndex();
    m_column->clear();
    m_column->addItem(QStringLiteral("全部列"));
    m_column->addItems(titles);
    m_column->setCurrentIndex(current >= 0 && current < m_column->count() ? current : 0);
}

void FindDialog::find(bool forward)
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    if (!m_grid->findNext(text, m_column->currentIndex() - 1, forward))
        info(QStringLiteral("没有找到“%1”！").arg(text), this);
}
