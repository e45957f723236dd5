/*
 * Builds the home page over a background picture. It shows a building table and bar chart, a floor
 * table for one chosen building, and a panel of this and last month's utility figures, week
 * movements and open repairs. refresh reads all the figures in one pass and fills every widget.
 * dataChanged only marks the figures stale and rereads at once when the page is visible; otherwise
 * showEvent rereads on the next showing. Clicks on a building, a floor or a total emit
 * occupancyRequested, looked up by row index in the lists the tables were last filled from.
 */
#include "dashboard/dashboardpage.h"

#include "core/errors.h"
#include "core/errortext.h"
#include "dashboard/occupancychart.h"
#include "dashboard/occupancytable.h"
#include "db/connection.h"
#include "repairs/repairstore.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A 29-point orange title with a soft brown shadow; the label owns the effect.
QLabel *shadowedTitle(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(yaheiFont(29));
    label->setStyleSheet(QStringLiteral("color: #ff8000; background: transparent;"));
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(80, 40, 0, 160));
    label->setGraphicsEffect(shadow);
    return label;
}

QGroupBox *section(QWidget *parent, const QString &caption)
{
    auto *box = new QGroupBox(caption, parent);
    box->setFont(yaheiFont(13, true));
    return box;
}

// Quantities with their decimals, none when whole; money to the fen.
QString quantity(double value)
{
    // Two decimals, then trailing zeros and a bare point are dropped: 12.50 shows as 12.5, and
    // 3.00 as 3.
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString money(double value)
{
    // For example, 35 shows as ￥35.00.
    return QStringLiteral("￥") + QString::number(value, 'f', 2);
}

} // namespace

DashboardPage::DashboardPage(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent), m_db(db), m_picture(QStringLiteral(":/images/home.png"))
{
    setObjectName(QStringLiteral("dashboardPage"));
    // The sections stand on the home picture, which shows through their margins.
    setStyleSheet(
        QStringLiteral("QGroupBox { background: rgba(255, 255, 255, 200); border: 1px solid #f0b060; "
                       "border-radius: 4px; margin-top: 12px; padding-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #c05000; }"));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    for (auto *title : {shadowedTitle(this, "homeTitle", QStringLiteral("Quorvel宿舍管理系统")),
                        shadowedTitle(this, "homeSubtitle", QStringLiteral("VelmoraSuSheGuanLi"))})
        titles->addWidget(title, 0, Qt::AlignRight);

    // Said on the page, not in a dialog: a damaged file would otherwise ask at every showing.
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("homeProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 220); color: #c00000; padding: 4px;"));
    // Hidden until readFigures catches an error, and hidden again after the next good read.
    m_problem->hide();

    auto *right = new QVBoxLayout;
    right->addLayout(titles);
    right->addWidget(m_problem);
    right->addWidget(buildFloors(), 1);
    right->addWidget(buildActivity());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    // The building column takes 11 parts of the width and the right column 9.
    layout->addWidget(buildBuildings(), 11);
    layout->addLayout(right, 9);
}

void DashboardPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

QWidget *DashboardPage::buildBuildings()
{
    QGroupBox *box = section(this, QStringLiteral("各楼入住情况"));
    m_buildingTable = new OccupancyTable(QStringLiteral("楼号"), box);
    m_buildingTable->setObjectName(QStringLiteral("buildingTable"));
    m_chart = new OccupancyChart(box);
    m_chart->setObjectName(QStringLiteral("occupancyChart"));
    auto *column = new QVBoxLayout(box);
    column->addWidget(m_buildingTable, 1);
    column->addWidget(m_chart, 1);

    // Shared by the table's group rows and the chart's bars, which both index m_buildings; an
    // index outside that list is ignored.
    const auto openBuilding = [this](int index) {
        if (index >= 0 && index < m_buildings.size())
            emit occupancyRequested({m_buildings.at(index).louhao});
    };
    connect(m_buildingTable, &OccupancyTable::groupClicked, this, openBuilding);
    connect(m_chart, &OccupancyChart::barClicked, this, openBuilding);
    // The total row asks for every building by sending an empty group.
    connect(m_buildingTable, &OccupancyTable::totalClicked, this, [this] { emit occupancyRequested({}); });
    return box;
}

QWidget *DashboardPage::buildFloors()
{
    QGroupBox *box = section(this, QStringLiteral("楼层入住情况"));
    m_building = new QComboBox(box);
    m_building->setObjectName(QStringLiteral("floorBuilding"));
    m_building->setFont(yaheiFont(12));
    m_building->setMinimumWidth(120);
    m_floorTable = new OccupancyTable(QStringLiteral("楼层"), box);
    m_floorTable->setObjectName(QStringLiteral("floorTable"));
    auto *chooser = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("楼号"), box);
    label->setFont(yaheiFont(12));
    chooser->addWidget(label);
    chooser->addWidget(m_building);
    chooser->addStretch(1);
    auto *column = new QVBoxLayout(box);
    column->addLayout(chooser);
    column->addWidget(m_floorTable, 1);

    // Changing the building refills the floor table from m_floors, read by the last refresh,
    // without a new query.
    connect(m_building, &QComboBox::currentIndexChanged, this, reported([this] { showFloors(); }));
    connect(m_floorTable, &OccupancyTable::groupClicked, this, [this](int index) {
        if (index >= 0 && index < m_shownFloors.size())
            emit occupancyRequested({m_shownFloors.at(index).louhao, m_shownFloors.at(index).louceng});
    });
    // The floor table's total asks for the chosen building as a whole, and does nothing when the
    // list is empty.
    connect(m_floorTable, &OccupancyTable::totalClicked, this, [this] {
        if (m_building->currentIndex() >= 0)
            emit occupancyRequested({chosenBuilding()});
    });
    return box;
}

QWidget *DashboardPage::buildActivity()
{
    QGroupBox *box = section(this, QStringLiteral("水电与人员动态"));
    m_utilities = new QTableWidget(2, 4, box);
    m_utilities->setObjectName(QStringLiteral("utilityTable"));
    m_utilities->setHorizontalHeaderLabels({QStringLiteral("水量"), QStringLiteral("水费金额"),
                                            QStringLiteral("电量"), QStringLiteral("电费金额")});
    m_utilities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_utilities->setSelectionMode(QAbstractItemView::NoSelection);
    m_utilities->setFocusPolicy(Qt::NoFocus);
    m_utilities->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_utilities->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // As high as its two rows, whatever the font size the window adapted to.
    m_utilities->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_utilities->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_utilities->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_utilities->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_week = new QLabel(box);
    m_week->setObjectName(QStringLiteral("weekActivity"));
    m_week->setFont(yaheiFont(13));
    m_repairs = new QLabel(box);
    m_repairs->setObjectName(QStringLiteral("openRepairs"));
    m_repairs->setFont(yaheiFont(13));
    m_repairs->setWordWrap(true);
    auto *column = new QVBoxLayout(box);
    column->addWidget(m_utilities);
    column->addWidget(m_week);
    column->addWidget(m_repairs);
    return box;
}

void DashboardPage::refresh()
{
    // Every query runs before any widget changes, so an exception from one of them leaves the
    // previous figures on screen and m_stale set.
    ensureOpen(m_db);
    m_floors = occupancyByFloor(m_db);
    m_activity = dashboardActivity(m_db, QDate::currentDate());
    const QList<OpenRepairCount> repairs = openRepairsByBuilding(m_db);
    m_stale = false;
    // The building totals are derived from the floor figures, so both tables agree.
    m_buildings = byBuilding(m_floors);
    m_buildingTable->setFigures(m_buildings, false);
    m_chart->setFigures(m_buildings);

    // The choice is read before the combo is refilled so it survives a refresh. findData gives -1
    // when that building is gone, and max then picks the first one.
    const QString chosen = chosenBuilding();
    {
        // Signals are blocked so that clearing and refilling do not call showFloors at each step;
        // it is called once below.
        const QSignalBlocker quiet(m_building);
        m_building->clear();
        for (const OccupancyFigures &b : std::as_const(m_buildings))
            m_building->addItem(groupName(b.louhao), b.louhao);
        m_building->setCurrentIndex(std::max(0, m_building->findData(chosen)));
    }
    showFloors();
    showActivity();
    QStringList perBuilding;
    for (const OpenRepairCount &open : repairs)
        perBuilding << QStringLiteral("%1 %2 件").arg(groupName(open.louhao)).arg(open.count);
    // Each building with open repairs is listed as its name and count, joined by full-width
    // commas.
    m_repairs->setText(perBuilding.isEmpty()
                           ? QStringLiteral("未修好的报修：无")
                           : QStringLiteral("未修好的报修：") + perBuilding.join(QStringLiteral("，")));
}

void DashboardPage::dataChanged()
{
    // Marked stale first, so a hidden page, or one whose reread fails, reads again on its next
    // showing.
    m_stale = true;
    if (isVisible())
        readFigures();
}

void DashboardPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        readFigures();
}

void DashboardPage::readFigures()
{
    try {
        refresh();
        m_problem->hide();
    } catch (const AppError &e) {
        m_problem->setText(QStringLiteral("首页的统计数字读不出来：") + errorText(e));
        m_problem->show();
    }
}

QString DashboardPage::chosenBuilding() const
{
    // The building number kept as item data, or empty when the combo has no items.
    return m_building->currentData().toString();
}

void DashboardPage::showFloors()
{
    // With no building chosen the floor table is emptied; m_shownFloors is kept so that clicks map
    // rows back to floors.
    m_shownFloors =
        m_building->currentIndex() < 0 ? QList<OccupancyFigures>() : floorsOf(m_floors, chosenBuilding());
    m_floorTable->setFigures(m_shownFloors, true);
}

void DashboardPage::showActivity()
{
    // The two rows, this month first, refer to m_activity's figures without copying them.
    const struct
    {
        QDate month;
        const UtilityFigures &figures;
    } months[] = {{m_activity.thisMonth, m_activity.thisMonthReadings},
                  {m_activity.lastMonth, m_activity.lastMonthReadings}};
    QStringList rowTitles;
    for (int row = 0; row < 2; ++row) {
        const UtilityFigures &f = months[row].figures;
        // Row titles carry the month number, e.g. 本月(3月) in March.
        rowTitles << (row == 0 ? QStringLiteral("本月(%1月)") : QStringLiteral("上月(%1月)"))
                         .arg(months[row].month.month());
        const QStringList texts = {quantity(f.sf), money(f.shuifeijine), quantity(f.df),
                                   money(f.dianfeijine)};
        // New items replace the old ones at each refresh, and the table owns them.
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new QTableWidgetItem(texts.at(column));
            cell->setTextAlignment(Qt::AlignCenter);
            m_utilities->setItem(row, column, cell);
        }
    }
    m_utilities->setVerticalHeaderLabels(rowTitles);
    // The week's start is shown as month and day, e.g. 03-04.
    m_week->setText(QStringLiteral("本周（%1起）入住 %2 人，退宿 %3 人")
                        .arg(m_activity.weekStart.toString(QStringLiteral("MM-dd")))
                        .arg(m_activity.checkedIn)
                        .arg(m_activity.checkedOut));
}
