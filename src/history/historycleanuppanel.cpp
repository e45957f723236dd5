/*
 * Lets an operator set how many years personal data is kept, pick a clean-up mode, see how many
 * rows that would reach, and run the clean-up. Changing the years or the mode only recounts the
 * preview; the years are stored only when the clean button is clicked. cleanClick stores the years
 * and counts the rows, then asks for confirmation and makes an automatic backup. It then cleans
 * through the store in one call and emits historyCleaned, and the preview is recounted both before
 * and after the clean-up.
 */
#include "history/historycleanuppanel.h"

#include "backup/backupflow.h"
#include "backup/backupstore.h"
#include "history/historycleanupstore.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"
#include "ui/info.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

CleanupMode modeOf(const QComboBox *box)
{
    // Each combo item carries its CleanupMode as int data, added in the constructor, so this cast
    // reads back the mode of the current item.
    return static_cast<CleanupMode>(box->currentData().toInt());
}

QString countsText(const CleanupCounts &counts)
{
    // Under the two anonymising modes the fee count stays 0, because only deleting counts zhusufei
    // rows.
    return QStringLiteral(
               "住宿人员 %1 人，访客记录 %2 条；随住宿人员一起清理：住宿费 %3 条，晚归 %4 条，来访 %5 条")
        .arg(counts.residents)
        .arg(counts.visitors)
        .arg(counts.fees)
        .arg(counts.lateReturns)
        .arg(counts.visits);
}

} // namespace

HistoryCleanupPanel::HistoryCleanupPanel(const QSqlDatabase &db, const LoginState &login, QWidget *parent)
    : QWidget(parent), m_db(db), m_login(login)
{
    setObjectName(QStringLiteral("historyCleanupPanel"));
    auto *frame = new QGroupBox(QStringLiteral("清理历史"), this);
    frame->setFont(yaheiFont(12));
    m_years = new QSpinBox(frame);
    m_years->setObjectName(QStringLiteral("cleanupYears"));
    // 0 shows the special text instead of "0 年" and means no rule, which matches what
    // retentionYears returns when none is stored.
    m_years->setRange(0, 100);
    m_years->setSpecialValueText(QStringLiteral("不清理"));
    m_years->setSuffix(QStringLiteral(" 年"));
    m_mode = new QComboBox(frame);
    m_mode->setObjectName(QStringLiteral("cleanupMode"));
    m_mode->addItem(QStringLiteral("匿名：姓名只留姓氏（张某），清除身份证号、电话和照片"),
                    int(CleanupMode::KeepSurname));
    m_mode->addItem(QStringLiteral("匿名：清除姓名、身份证号、电话和照片"), int(CleanupMode::RemoveName));
    m_mode->addItem(QStringLiteral("删除这些记录"), int(CleanupMode::Delete));
    m_preview = new QLabel(frame);
    m_preview->setObjectName(QStringLiteral("cleanupPreview"));
    m_preview->setWordWrap(true);
    m_clean = new QPushButton(QStringLiteral("清理"), frame);
    m_clean->setObjectName(QStringLiteral("cleanHistory"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("个人信息保留年限"), m_years);
    form->addRow(QStringLiteral("清理方式"), m_mode);
    form->addRow(QStringLiteral("将清理"), m_preview);
    auto *hint = new QLabel(QStringLiteral("退房超过保留年限的住宿人员、来访超过保留年限的访客会被清理；"
                                           "在住人员不受影响。清理前自动备份。"),
                            frame);
    hint->setWordWrap(true);
    auto *column = new QVBoxLayout(frame);
    column->addLayout(form);
    column->addWidget(hint);
    column->addWidget(m_clean, 0, Qt::AlignLeft);
    column->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);

    connect(m_years, &QSpinBox::valueChanged, this, reported([this] { refreshPreview(); }));
    connect(m_mode, &QComboBox::currentIndexChanged, this, reported([this] { refreshPreview(); }));
    connect(m_clean, &QPushButton::clicked, this, reported([this] { cleanClick(); }));
}

void HistoryCleanupPanel::open()
{
    // Blocked so that setValue does not recount by itself; the explicit call below recounts once,
    // even when the stored value equals the shown one and no signal would come.
    const QSignalBlocker quiet(m_years);
    m_years->setValue(retentionYears(m_db));
    refreshPreview();
}

void HistoryCleanupPanel::refreshPreview()
{
    const int years = m_years->value();
    if (years == 0) {
        m_preview->setText(QStringLiteral("未设置保留年限，不清理任何记录。"));
        return;
    }
    const QDate cutoff = cleanupCutoff(years, QDate::currentDate());
    m_preview->setText(
        QStringLiteral("%1以前退房或来访的：").arg(cutoff.toString(QStringLiteral("yyyy-MM-dd"))) +
        countsText(cleanupPreview(m_db, years, modeOf(m_mode), QDate::currentDate())));
}

void HistoryCleanupPanel::cleanClick()
{
    const int years = m_years->value();
    if (years == 0) {
        info(QStringLiteral("请先设置个人信息保留年限！"), this);
        return;
    }
    // The years are stored before anything else, so they stay stored even when nothing is found or
    // the user cancels; unchanged years write nothing.
    setRetentionYears(m_db, years, m_login.account);
    // One today is used for the count, the confirmation and the clean-up, so all three use the
    // same cutoff.
    const QDate today = QDate::currentDate();
    const CleanupMode mode = modeOf(m_mode);
    // Counted here only for the question; cleanHistory counts again inside its transaction, and
    // its own counts are what the final notice reports.
    const CleanupCounts counts = cleanupPreview(m_db, years, mode, today);
    refreshPreview();
    if (counts.isEmpty()) {
        info(QStringLiteral("没有需要清理的记录。"), this);
        return;
    }
    // Only an Ok answer goes on.
    if (info(QStringLiteral("将按“%1”清理：\n%2\n清理后不能撤销（可用清理前的备份恢复）。确定要清理吗？")
                 .arg(m_mode->currentText(), countsText(counts)),
             this, InfoAnswer::Cancel) != InfoAnswer::Ok)
        return;
    // The clean-up cannot be undone but by a restore: without a backup it does not start.
    const AutomaticBackup backup = makeAutomaticBackup(m_db, this);
    // An empty path means the backup failed; its failure text is shown and nothing is cleaned.
    if (backup.path.isEmpty()) {
        info(QStringLiteral("备份失败，没有清理：%1").arg(backup.failure), this);
        return;
    }
    // The path goes into the log row in the same native form the user is shown.
    const CleanupCounts done =
        cleanHistory(m_db, years, mode, today, m_login.account, QDir::toNativeSeparators(backup.path));
    refreshPreview();
    emit historyCleaned();
    notice(QStringLiteral("已清理：%1\n清理前的数据已备份到：\n%2")
               .arg(countsText(done), QDir::toNativeSeparators(backup.path)),
           this);
}
