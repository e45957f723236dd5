#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

// The list a template prints unless told otherwise: the residents list, the first one that printed.
inline const QString residentsDataset = QStringLiteral("MemTableEh2");

// One printed column: a field of the list, its title and its width on paper.
struct ReportColumn
{
    QString field;
    QString title;
    double widthMm = 20;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

// A report template ("ryb.apt" and the other lists' templates): a plain UTF-8 text of "key: value" lines,
// described in docs/report-template.md and at the top of each shipped file.
struct ReportTemplate
{
    QString dataset = residentsDataset;
    QString title;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 12;
    double fontPoints = 10;
    QList<ReportColumn> columns;
    QString footer; // may hold {count} and {date}
};

struct ReportTemplateResult
{
    bool ok = false;
    ReportTemplate report;
    int line = 0;  // the offending line, 1-based; 0 when the fault is not on one line
    QString error; // what is wrong, in Chinese, without the file name
};

// Parses a template for the list named dataset: a "dataset" line must name that list. Field names are
// checked against knownFields (case-insensitive) unless it is empty.
ReportTemplateResult parseReportTemplate(const QByteArray &content, const QStringList &knownFields = {},
                                         const QString &dataset = residentsDataset);

// Reads and parses a template file.
ReportTemplateResult loadReportTemplate(const QString &path, const QStringList &knownFields = {},
                                        const QString &dataset = residentsDataset);

// The message for a template that cannot be used, naming the file and the line.
QString reportTemplateMessage(const QString &fileName, const ReportTemplateResult &result);

// The footer line with {count} and {date} filled in.
QString expandReportFooter(const QString &footer, int count, const QString &date);
