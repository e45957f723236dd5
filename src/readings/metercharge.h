#pragma once

#include <QString>

// What a meter value fills in: the quantity used since the last meter value and its charge. Texts are
// numbers as stored ("12.5"); an empty text means there is nothing to fill.
struct MeterCharge
{
    QString quantity;
    QString amount;
};

// True when both texts are numbers and the new meter value is below the last one (a replaced meter, or a
// mistyped value: the operator is asked which).
bool meterWentBack(const QString &lastMeter, const QString &newMeter);

// The quantity is the new meter value minus the last one; when the meter went back and was replaced, the new
// value itself. Nothing without a last value (a first reading gives the meter its start), nor when the meter
// went back and was not replaced. The amount is the quantity times the price, when a price is set.
MeterCharge chargeFromMeter(const QString &lastMeter, const QString &newMeter, bool meterReplaced,
                            const QString &price);

// Quantity times unit price, rounded to the fen (half away from zero); empty when either is no number or
// the product is too large to be exact.
QString chargeFor(const QString &quantity, const QString &price);
