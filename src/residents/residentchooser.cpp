/*
 * Lets the operator find a lodged resident by a search text and pick one from a combo box whose
 * item data is the resident id. Every change of the search text calls refill, which asks
 * findLodgedResidents again and restores the earlier choice when it is still listed. clear empties
 * both inputs with the text signal blocked, then refills once.
 */
#include "residents/residentchooser.h"

#include "core/textlimits.h"
#include "ui/errorreport.h"
#include "ui/inputlimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

ResidentChooser::ResidentChooser(const QSqlDatabase &db, const QString &prefix, QWidget *parent)
    : QWidget(parent), m_db(db), m_search(new QLineEdit(this)), m_box(new QComboBox(this))
{
    m_search->setObjectName(prefix + QStringLiteral("ResidentSearch"));
    m_search->setPlaceholderText(QStringLiteral("姓名或身份证号"));
    m_search->setClearButtonEnabled(true);
    limitInput(m_search, TextLimit::identity, QStringLiteral("查找"));
    m_box->setObjectName(prefix + QStringLiteral("ResidentBox"));
    m_box->setMinimumContentsLength(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_search);
    layout->addWidget(m_box);
    connect(m_search, &QLineEdit::textChanged, this, reported([this] { refill(); }));
}

int ResidentChooser::residentId() const
{
    // An index below 0 means nothing is chosen, reported as id 0.
    return m_box->currentIndex() < 0 ? 0 : m_box->currentData().toInt();
}

void ResidentChooser::refill()
{
    // Read before m_box->clear(), which drops the current item.
    const int chosen = residentId();
    m_box->clear();
    for (const LodgedResident &r : findLodgedResidents(m_db, m_search->text()))
        m_box->addItem(r.label(), r.id);
    // A search picks the first it finds; the whole list waits for the operator's choice.
    const int again = chosen == 0 ? -1 : m_box->findData(chosen);
    const bool searched = !m_search->text().trimmed().isEmpty();
    // Example: searching with three hits and no earlier choice selects the first; an empty search
    // with nothing chosen leaves the box unselected.
    m_box->setCurrentIndex(again >= 0 ? again : (searched && m_box->count() > 0 ? 0 : -1));
}

void ResidentChooser::clear()
{
    // Blocking textChanged means the list is refilled once, after the choice is dropped, so refill
    // finds no earlier choice to keep.
    const QSignalBlocker quiet(m_search);
    m_search->clear();
    m_box->setCurrentIndex(-1);
    refill();
}
