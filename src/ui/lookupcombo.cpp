/*
 * Refills a drop-down with a column's looked-up values, or with items already read, while its
 * change signals are blocked.
 */
#include "ui/lookupcombo.h"

#include <QComboBox>
#include <QSignalBlocker>

void xlk_info(const QSqlDatabase &db, const QString &table, const QString &column,
              const QList<LookupFilter> &filters, QComboBox *comboBox)
{
    xlk_info(lookupItems(db, table, column, filters), comboBox);
}

void xlk_info(const QStringList &items, QComboBox *comboBox)
{
    const QSignalBlocker blocker(comboBox);
    const QString text = comboBox->currentText();
    comboBox->clear();
    comboBox->addItems(items);
    if (comboBox->isEditable()) {
        // After addItems, a box that was empty picks its first item. Setting the index to -1
        // undoes that, so nothing is picked before the typed text is put back.
        comboBox->setCurrentIndex(-1);
        comboBox->setEditText(text);
    } else {
        comboBox->setCurrentIndex(-1);
    }
}
