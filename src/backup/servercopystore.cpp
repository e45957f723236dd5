#include "backup/servercopystore.h"

#include "hygiene/hygienestore.h"
#include "latereturns/latereturnstore.h"
#include "payments/paymentstore.h"
#include "repairs/repairstore.h"
#include "visitors/visitorstore.h"

QList<CopiedTable> copyOfficeToServer(const QSqlDatabase &file, const QSqlDatabase &server,
                                      const CopyProgressReport &progress)
{
    // Each ledger's table is made as its store makes it, so the server's copy is what a first write would
    // have made there.
    const QList<OptionalTable> ledgers = {
        {QStringLiteral("baoxiu"), makeRepairsTable},
        {QStringLiteral("fangke"), makeVisitorsTable},
        {QStringLiteral("wangui"), makeLateReturnsTable},
        {QStringLiteral("weisheng"), makeInspectionsTable},
        {QStringLiteral("jiaofei"), makeReadingPaymentsTable},
        {QStringLiteral("zhusufei"), makeFeesTable},
    };
    return copyFileToServer(file, server, progress, ledgers);
}
