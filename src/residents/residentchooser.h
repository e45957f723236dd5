#pragma once

#include "residents/lodgedresidentstore.h"

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QLineEdit;

// Picks a lodged resident: a search text (name or identity number) and the drop-down of those it finds.
// Its two inputs are named prefix + "ResidentSearch" and prefix + "ResidentBox".
class ResidentChooser : public QWidget
{
    Q_OBJECT
public:
    ResidentChooser(const QSqlDatabase &db, const QString &prefix, QWidget *parent = nullptr);

    // The chosen resident's key; 0 when none is chosen.
    int residentId() const;
    // Lists the residents the search text finds again, keeping the choice when it is still found; a search
    // text chooses the first found.
    void refill();
    // No search text and no choice.
    void clear();

    QLineEdit *searchEdit() const { return m_search; }
    QComboBox *residentBox() const { return m_box; }

private:
    QSqlDatabase m_db;
    QLineEdit *m_search;
    QComboBox *m_box;
};
