// A print template file (ryb.apt and the others), as any text editor may leave it.
#include "fuzzcheck.h"
#include "report/reporttemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    // The content as hex, so a failing case is reported as printable text.
    const QString input = QString::fromLatin1(content.toHex());
    // Each template is parsed twice, once with no known fields and once with two known field
    // names, so both paths are checked on the same bytes.
    for (const QStringList &known :
         {QStringList(), QStringList{QStringLiteral("xingming"), QStringLiteral("sex")}}) {
        const ReportTemplateResult result = parseReportTemplate(content, known);
        if (!result.ok) {
            require(!result.error.isEmpty(), "a refused template says why", input);
            // The message built for a refused template must not be empty, checked here under the
            // ryb.apt name.
            require(!reportTemplateMessage(QStringLiteral("ryb.apt"), result).isEmpty(),
                    "the message names it", input);
            continue;
        }
        const ReportTemplate &report = result.report;
        require(!report.columns.isEmpty(), "a usable template prints at least one column", input);
        // An accepted template must already hold its margin and font within these bounds.
        require(report.marginMm >= 0 && report.marginMm <= 50, "the margin is 0 to 50 mm", input);
        require(report.fontPoints >= 6 && report.fontPoints <= 24, "the font is 6 to 24 points", input);
        for (const ReportColumn &column : report.columns) {
            require(column.widthMm >= 1 && column.widthMm <= 1000, "a column is 1 to 1000 mm wide", input);
            require(!column.field.isEmpty(), "a column names its field", input);
        }
        // The footer is expanded only to show that the call runs without a fault; its result is
        // not checked.
        expandReportFooter(report.footer, 12, QStringLiteral("2016-03-01"));
    }
    return 0;
}
