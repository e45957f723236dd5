/*
 * Shows and saves the unit prices of water and electricity. The constructor builds two price
 * fields, a save button and a status label. open fills the fields from readUnitPrices. The save
 * click passes both texts and the logged-in account to saveUnitPrices, then calls open again so
 * the fields show what was stored.
 */
#include "readings/pricepanel.h"

#include "readings/settingstore.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

PricePanel::PricePanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QGroupBox(QStringLiteral("水电单价"), parent), m_db(db), m_login(login), m_water(new QLineEdit(this)),
      m_electricity(new QLineEdit(this)), m_saved(new QLabel(this))
{
    setObjectName(QStringLiteral("pricePanel"));
    setFont(yaheiFont(12));
    m_water->setObjectName(QStringLiteral("waterPrice"));
    m_electricity->setObjectName(QStringLiteral("electricityPrice"));
    m_water->setPlaceholderText(QStringLiteral("元/吨"));
    m_electricity->setPlaceholderText(QStringLiteral("元/度"));
    auto *save = new QPushButton(QStringLiteral("保存单价"), this);
    save->setObjectName(QStringLiteral("savePrices"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("水价"), m_water);
    form->addRow(QStringLiteral("电价"), m_electricity);
    form->addRow(save);
    // A word after the save, without a box to close.
    m_saved->setObjectName(QStringLiteral("pricesSaved"));
    form->addRow(m_saved);
    connect(save, &QPushButton::clicked, this, reported([this] { savePricesClick(); }));
}

void PricePanel::open()
{
    const UnitPrices prices = readUnitPrices(m_db);
    m_water->setText(prices.water);
    m_electricity->setText(prices.electricity);
}

void PricePanel::savePricesClick()
{
    // Cleared first, so a refused save never shows the time of an earlier save beside the refusal.
    m_saved->clear();
    const QString refusal = saveUnitPrices(m_db, {m_water->text(), m_electricity->text()}, m_login.account);
    // A non-empty text from saveUnitPrices is a refusal: it is shown, and the fields keep what the
    // operator typed.
    if (!refusal.isEmpty()) {
        info(refusal, this);
        return;
    }
    // Reloading shows the prices as stored, not as typed; the time in the note tells one save from
    // the next.
    open();
    m_saved->setText(
        QStringLiteral("单价已保存（%1）。").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}
