#pragma once

#include "readings/meterstore.h"
#include "readings/settingstore.h"

#include <QObject>
#include <QSqlDatabase>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

// The meter part of the readings form: the chosen room's last reading on a line, and the inputs 水表读数 and
// 电表读数, whose values fill 水量/电量 with the use since the last meter value and the charges with
// quantity × unit price. A typed quantity fills its charge too when a price is set. Everything filled can
// still be typed over.
class MeterInputs : public QObject
{
    Q_OBJECT
public:
    struct Targets
    {
        QLineEdit *water;
        QLineEdit *electricity;
        QLineEdit *waterCharge;
        QLineEdit *electricityCharge;
    };
    MeterInputs(const QSqlDatabase &db, QWidget *panel, const Targets &targets);

    QLabel *lastReadingLine() const { return m_line; }
    QLineEdit *waterMeter() const { return m_meters[0]; }
    QLineEdit *electricityMeter() const { return m_meters[1]; }

    // The chosen room (none: nullopt) and the reading being corrected (0 for a new one), whose earlier
    // readings are the ones that count.
    void setRoom(std::optional<int> fjId, int correcting = 0);
    void clearMeters();
    // Fills from meter values typed but not yet finished (保存 pressed straight after typing), as Enter
    // would. False when a meter went back and the operator chose to type it again.
    bool fillFromTypedMeters();

private:
    bool meterEntered(int which);
    void quantityTyped(int which);
    QString price(int which) const;

    QSqlDatabase m_db;
    QWidget *m_panel;
    QLineEdit *m_quantities[2];
    QLineEdit *m_charges[2];
    QLineEdit *m_meters[2];
    QLabel *m_line;
    LastReading m_last;
    UnitPrices m_prices;
    QString m_entered[2]; // the meter text last turned into a quantity
    bool m_asking = false;
};
