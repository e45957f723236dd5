/*
 * Lets the operator assign a sheet column to each import field. Each combo holds -1 for "（不导入）"
 * and each column index as item data, preselected from the mapping given. mapping() reads those
 * data back in field order, and accept() refuses to close while a required field is unmapped or
 * two fields share a column.
 */
#include "importing/columnmappingdialog.h"

#include "ui/info.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString columnLetters(int column)
{
    // Bijective base 26: column 0 gives n=1, "A"; column 25 gives "Z"; column 26 gives n=27, last
    // letter 'A', then n=1, another 'A', so "AA".
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

ColumnMappingDialog::ColumnMappingDialog(const QList<ImportField> &fields, const QStringList &titles,
                                         const ColumnMapping &mapping, QWidget *parent)
    : QDialog(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("columnMappingDialog"));
    setWindowTitle(QStringLiteral("列对应"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请为每一项选择文件中对应的列（带 * 的必须选择）："), this));
    auto *form = new QFormLayout;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("map_") + fields.at(f).field);
        box->addItem(QStringLiteral("（不导入）"), -1);
        for (int c = 0; c < titles.size(); ++c)
            box->addItem(QStringLiteral("%1列：%2").arg(columnLetters(c), titles.at(c)), c);
        // findData returns -1 when the mapping has no entry for the field or names a column this
        // sheet lacks; clamping to 0 then selects "（不导入）".
        box->setCurrentIndex(std::max(0, box->findData(mapping.value(f, -1))));
        form->addRow(fields.at(f).title + (fields.at(f).required ? QStringLiteral(" *") : QString()), box);
        m_boxes.append(box);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ColumnMappingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ColumnMapping ColumnMappingDialog::mapping() const
{
    ColumnMapping mapping;
    for (const QComboBox *box : m_boxes)
        mapping.append(box->currentData().toInt());
    return mapping;
}

void ColumnMappingDialog::accept()
{
    const ColumnMapping chosen = mapping();
    const QStringList missing = missingRequired(m_fields, chosen);
    if (!missing.isEmpty()) {
        info(QStringLiteral("请为“%1”选择一列。").arg(missing.join(QStringLiteral("”、“"))), this);
        return;
    }
    for (qsizetype f = 0; f < chosen.size(); ++f) {
        for (qsizetype g = 0; g < f; ++g) {
            // Unmapped fields (-1) may repeat; each pair is checked once, and the message names
            // the earlier field first.
            if (chosen.at(f) >= 0 && chosen.at(f) == chosen.at(g)) {
                info(QStringLiteral("“%1”和“%2”选了同一列，请改正。")
                         .arg(m_fields.at(g).title, m_fields.at(f).title),
                     this);
                return;
            }
        }
    }
    QDialog::accept();
}
