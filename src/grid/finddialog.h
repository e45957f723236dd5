#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class DataGrid;

// The grid's find dialog (Ctrl+F): a text, one column or all, next and previous.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    FindDialog(DataGrid *grid, const QStringList &titles, QWidget *parent = nullptr);
    void setTitles(const QStringList &titles);

private:
    void find(bool forward);

    DataGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_column;
};
