#pragma once

#include <QString>
#include <optional>

// Money added up exactly: amounts as stored (at most four decimals) in ten-thousandths of a yuan.
std::optional<qint64> moneyUnits(const QString &amount);

// The yuan with two decimals, or more where the fraction needs them ("16.86", "0.125").
QString moneyText(qint64 units);

// The amount in capital figures as receipts write it, rounded to the fen: "壹仟零伍拾元零叁分",
// "捌佰元整", "零元整".
QString capitalAmount(qint64 units);
