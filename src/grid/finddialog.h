#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class DataGrid;

// The grid's find dialog (Ctrl+F): a text, one column or all, next and previous.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    FindDialog(DataGrid *grid, const QStringList &titles, QWidget *parent = nullptr);
    void setTitles(const QStringList &titles);
    // Beside the grid on its screen (right, else left, else below), so it hides none of the rows it finds.
    void placeBeside(const QWidget *grid);

private:
    void find(bool forward);

    DataGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_column;
    QLabel *m_status;
};
