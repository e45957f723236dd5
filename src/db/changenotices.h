#pragma once

#include <QObject>
#include <QSqlDatabase>

// Other operators' changes on a server: every committed write of the program announces itself on one
// channel (Transaction does it), and this listens on the connection, so lists can be read again. On a file
// there is nobody to listen to and it stays silent.
class ChangeNotices : public QObject
{
    Q_OBJECT
public:
    explicit ChangeNotices(QObject *parent = nullptr);

    // Listens on the connection (again, after it was reopened); does nothing on a file.
    void listen(const QSqlDatabase &db);

signals:
    // Another connection committed a change.
    void changedElsewhere();

private:
    QSqlDatabase m_db;
};

// The channel the program's writes are announced on.
QString changeChannel();
