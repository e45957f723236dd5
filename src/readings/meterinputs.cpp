/*
 * Adds two meter fields to a panel and keeps its quantity and charge fields filled from them, with
 * water at index 0 and electricity at index 1. A label shows the room's last reading. setRoom must
 * run whenever the room changes, since it loads the last reading and the prices and forgets what
 * was entered. Finishing a meter field runs meterEntered, and typing a quantity reruns chargeFor.
 * fillFromTypedMeters runs meterEntered for both fields before a save.
 */
#include "readings/meterinputs.h"

#include "core/dateformat.h"
#include "readings/metercharge.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Index 0 is water and index 1 is electricity in these arrays and in every member array.
const char *const meterNames[] = {"waterMeter", "electricityMeter"};
const QString meterLabels[] = {QStringLiteral("水表读数"), QStringLiteral("电表读数")};
const QString quantityLabels[] = {QStringLiteral("水量"), QStringLiteral("电量")};

} // namespace

// The label, the fields and this object are all children of the panel, so Qt deletes them with it.
MeterInputs::MeterInputs(const QSqlDatabase &db, QWidget *panel, const Targets &targets)
    : QObject(panel), m_db(db), m_panel(panel), m_quantities{targets.water, targets.electricity},
      m_charges{targets.waterCharge, targets.electricityCharge}, m_meters{}, m_line(new QLabel(panel))
{
    m_line->setObjectName(QStringLiteral("lastReading"));
    m_line->setWordWrap(true);
    m_line->setStyleSheet(QStringLiteral("color: #606060;"));
    for (int i = 0; i < 2; ++i) {
        m_meters[i] = new QLineEdit(panel);
        m_meters[i]->setObjectName(QString::fromLatin1(meterNames[i]));
        m_meters[i]->setPlaceholderText(QStringLiteral("可不填"));
        connect(m_meters[i], &QLineEdit::editingFinished, this, reported([this, i] { meterEntered(i); }));
        // textEdited fires only on typing, not on setText. Filling a quantity from a meter
        // therefore does not trigger quantityTyped.
        connect(m_quantities[i], &QLineEdit::textEdited, this, reported([this, i] { quantityTyped(i); }));
    }
}

void MeterInputs::setRoom(std::optional<int> fjId, int correcting)
{
    m_last = fjId ? lastReading(m_db, *fjId, correcting) : LastReading();
    m_prices = readUnitPrices(m_db);
    // Clearing the remembered texts makes an unchanged meter text count again against the new
    // room's last values.
    m_entered[0].clear();
    m_entered[1].clear();
    if (!fjId) {
        m_line->clear();
        return;
    }
    if (!m_last.found) {
        m_line->setText(QStringLiteral("上次读数：无"));
        return;
    }
    // The setup reading holds the meters' start values, not a use.
    QString text =
        m_last.initial
            ? QStringLiteral("上次读数：%1 房间设置的初始读数").arg(formatDate(m_last.sfpcrq.date()))
            : QStringLiteral("上次读数：%1 水量 %2 电量 %3")
                  .arg(formatDate(m_last.sfpcrq.date()), m_last.sf, m_last.df);
    // The second line appears only when the last reading holds at least one meter value, and a
    // missing one is shown as a dash.
    if (!m_last.waterMeter.isEmpty() || !m_last.electricityMeter.isEmpty())
        text += QStringLiteral("\n上次表数：水表 %1 电表 %2")
                    .arg(m_last.waterMeter.isEmpty() ? QStringLiteral("—") : m_last.waterMeter,
                         m_last.electricityMeter.isEmpty() ? QStringLiteral("—") : m_last.electricityMeter);
    m_line->setText(text);
}

void MeterInputs::clearMeters()
{
    for (int i = 0; i < 2; ++i) {
        m_meters[i]->clear();
        m_entered[i].clear();
    }
}

bool MeterInputs::fillFromTypedMeters()
{
    // Stops at the first field the operator declines, so electricity is not handled when water is
    // refused.
    for (int i = 0; i < 2; ++i)
        if (!meterEntered(i))
            return false;
    return true;
}

QString MeterInputs::price(int which) const
{
    return which == 0 ? m_prices.water : m_prices.electricity;
}

bool MeterInputs::meterEntered(int which)
{
    const QString text = m_meters[which]->text().trimmed();
    // The question below takes the focus away, which finishes the input once more.
    if (m_asking || text == m_entered[which])
        return true;
    m_entered[which] = text;
    const QString last = which == 0 ? m_last.waterMeter : m_last.electricityMeter;
    bool replaced = false;
    // No question is asked when either value is empty or not a number. chargeFromMeter then fills
    // nothing for a missing last value.
    if (meterWentBack(last, text)) {
        m_asking = true;
        replaced = info(QStringLiteral("%1 %2 小于上次的 %3。是否换了新表？\n"
                                       "确定：按新表计，%4即为本次读数；取消：重新输入%1。")
                            .arg(meterLabels[which], text, last, quantityLabels[which]),
                        m_panel) == InfoAnswer::Ok;
        m_asking = false;
        if (!replaced) {
            // Forgetting the text makes the same value ask again on the next finish.
            m_entered[which].clear();
            m_meters[which]->setFocus();
            m_meters[which]->selectAll();
            return false;
        }
    }
    const MeterCharge charge = chargeFromMeter(last, text, replaced, price(which));
    // An empty result leaves the quantity and charge fields as they are.
    if (!charge.quantity.isEmpty())
        m_quantities[which]->setText(charge.quantity);
    if (!charge.amount.isEmpty())
        m_charges[which]->setText(charge.amount);
    return true;
}

void MeterInputs::quantityTyped(int which)
{
    // When the price is unset or either text is not a number, the result is empty and the charge
    // the operator typed is kept.
    const QString amount = chargeFor(m_quantities[which]->text(), price(which));
    if (!amount.isEmpty())
        m_charges[which]->setText(amount);
}
