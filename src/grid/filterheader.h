#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

// A filter cell: reports its text after a pause in typing, at once on Enter, and only when it changed.
class FilterLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FilterLineEdit(QWidget *parent = nullptr);
    // Sets the text without reporting it.
    void setTextQuietly(const QString &text);
    void commit();

signals:
    void committed(const QString &text);

private:
    QTimer m_pause;
    QString m_last;
};

// Column titles with a strip of filter cells under them, kept in line with the columns.
class FilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit FilterHeader(QWidget *parent = nullptr);

    // One cell per column; columns marked false get none.
    void setFilterColumns(const QList<bool> &filterable);
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return m_visible; }
    FilterLineEdit *editor(int column) const;
    void setText(int column, const QString &text);

    QSize sizeHint() const override;

signals:
    void filterCommitted(int column, const QString &text);

protected:
    void updateGeometries() override;

private:
    void adjustPositions();
    int stripHeight() const;

    QList<FilterLineEdit *> m_editors;
    bool m_visible = true;
};
