/*
 * Lays a report out in pages and paints it on a printer or PDF writer. renderReport first measures
 * every row's wrapped height, then splits the rows into pages of whole rows, then paints each page
 * with the title, column titles, rows, the footer after the last row and a page number. Progress
 * spans both passes and can stop either. The device's page layout, set by applyReportPageLayout,
 * must be in place before renderReport, because its width and height decide the column scaling and
 * the page breaks.
 */
#include "report/reportrenderer.h"

#include "core/dateformat.h"
#include "ui/fonts.h"

#include <QMarginsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace {

struct Page
{
    // Rows from firstRow up to but not including endRow go on the page. A page holding only the
    // footer has no rows and no column titles.
    int firstRow = 0;
    int endRow = 0;
    bool tableHeader = true;
    bool footer = false;
};

QFont reportFont(double points, bool bold)
{
    // The base size is replaced at once, so fractional sizes such as 14.4 points (a 9-point title)
    // keep their value.
    QFont font = yaheiFont(12, bold);
    font.setPointSizeF(points);
    return font;
}

} // namespace

void applyReportPageLayout(const ReportTemplate &report, QPagedPaintDevice &device)
{
    const QMarginsF margins(report.marginMm, report.marginMm, report.marginMm, report.marginMm);
    device.setPageLayout(
        QPageLayout(QPageSize(report.paper), report.orientation, margins, QPageLayout::Millimeter));
}

int renderReport(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                 QPagedPaintDevice &device, const ReportProgress &progress)
{
    // The work counts two steps per row: one for measuring and one for painting.
    const qsizetype work = 2 * rows.size();
    const auto goOn = [&](qsizetype done) { return !progress || progress(done, work); };
    QPainter painter(&device);
    // Device units per millimetre; at 1200 dpi this is about 47.2.
    const double perMm = device.logicalDpiX() / 25.4;
    const double pageWidth = device.width();
    const double pageHeight = device.height();
    const double pad = 1.2 * perMm;

    const QFont titleFont = reportFont(report.fontPoints * 1.6, true);
    const QFont headFont = reportFont(report.fontPoints, true);
    const QFont bodyFont = reportFont(report.fontPoints, false);
    const QFont smallFont = reportFont(report.fontPoints * 0.9, false);

    // Column widths in device units, shrunk together when they do not fit the page.
    QList<double> widths;
    double total = 0;
    for (const ReportColumn &column : report.columns) {
        widths.append(column.widthMm * perMm);
        total += widths.last();
    }
    // Every width is scaled by the same factor: columns of 120 and 180 units on a 240-unit page
    // become 96 and 144.
    if (total > pageWidth) {
        for (double &w : widths)
            w *= pageWidth / total;
        total = pageWidth;
    }
    // Centres the table on the page; this is zero when the columns were shrunk to the page width.
    const double left = (pageWidth - total) / 2;

    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto cellHeight = [&](const QFont &font, const QStringList &texts) {
        painter.setFont(font);
        double height = QFontMetricsF(font, &device).height();
        for (int c = 0; c < widths.size(); ++c) {
            const QString text = c < texts.size() ? texts[c] : QString();
            // The box is as wide as the cell inside its padding, never below one unit, and has
            // practically no height limit, so boundingRect reports the full wrapped height.
            const QRectF box(0, 0, std::max(1.0, widths[c] - 2 * pad), 1e6);
            height = std::max(height, painter.boundingRect(box, text, wrap).height());
        }
        return height + 2 * pad;
    };

    const double titleHeight =
        report.title.isEmpty() ? 0 : QFontMetricsF(titleFont, &device).height() + 3 * perMm;
    QStringList titles;
    for (const ReportColumn &column : report.columns)
        titles << column.title;
    const double headHeight = cellHeight(headFont, titles);
    const double numberHeight = QFontMetricsF(smallFont, &device).height() + 2 * perMm;
    const double bodyTop = titleHeight + headHeight;
    const double bodyBottom = pageHeight - numberHeight;
    const double footerHeight =
        report.footer.isEmpty() ? 0 : QFontMetricsF(bodyFont, &device).height() + 3 * perMm;

    QList<double> heights;
    heights.reserve(rows.size());
    for (const QStringList &row : rows) {
        // Measuring is half the work of a long list: it is told in steps.
        if (heights.size() % 500 == 0 && !goOn(heights.size())) {
            painter.end();
            return 0;
        }
        // A row's height is capped at the space between the column titles and the page number, so
        // every row fits on one page.
        heights.append(std::min(cellHeight(bodyFont, row), bodyBottom - bodyTop));
    }

    // Page breaks: as many whole rows as fit under the titles; the footer line follows the last row.
    QList<Page> pages;
    Page page;
    double y = bodyTop;
    for (int i = 0; i < rows.size(); ++i) {
        // The i > firstRow test keeps at least one row on each page. With 10-unit rows and a body
        // from 0 to 35, rows 0–2 fill a page; row 3 would reach 40, so it opens the next page.
        if (y + heights[i] > bodyBottom && i > page.firstRow) {
            page.endRow = i;
            pages.append(page);
            page = Page{i, i, true, false};
            y = bodyTop;
        }
        y += heights[i];
    }
    page.endRow = int(rows.size());
    // With no rows there is a single page holding the column titles and the footer. When the
    // footer does not fit under the last rows, it gets a page of its own without column titles.
    if (y + footerHeight > bodyBottom && page.endRow > page.firstRow) {
        pages.append(page);
        page = Page{page.endRow, page.endRow, false, true};
    } else {
        page.footer = true;
    }
    pages.append(page);

    const QString date = formatDate(printedOn);
    QPen line(Qt::black);
    line.setWidthF(0.2 * perMm);
    for (int p = 0; p < pages.size(); ++p) {
        // Painting progress continues on from the row count: the page starting at row 40 of 300
        // reports 340 of 600. Stopping returns the number of pages painted so far.
        if (!goOn(rows.size() + pages[p].firstRow)) {
            painter.end();
            return p;
        }
        // The device is already on its first page, so only later pages need newPage.
        if (p > 0)
            device.newPage();
        const Page &current = pages[p];
        if (!report.title.isEmpty()) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(0, 0, pageWidth, titleHeight - 2 * perMm), Qt::AlignCenter, report.title);
        }
        double top = titleHeight;
        painter.setPen(line);
        auto drawRow = [&](const QStringList &texts, double height, bool head) {
            double x = left;
            for (int c = 0; c < widths.size(); ++c) {
                const QRectF cell(x, top, widths[c], height);
                if (head)
                    painter.fillRect(cell, QColor(225, 225, 225));
                painter.drawRect(cell);
                QTextOption option = wrap;
                option.setAlignment(report.columns[c].alignment | Qt::AlignVCenter);
                painter.drawText(cell.adjusted(pad, pad, -pad, -pad), c < texts.size() ? texts[c] : QString(),
                                 option);
                x += widths[c];
            }
            top += height;
        };
        if (current.tableHeader) {
            painter.setFont(headFont);
            drawRow(titles, headHeight, true);
            painter.setFont(bodyFont);
            for (int r = current.firstRow; r < current.endRow; ++r)
                drawRow(rows[r], heights[r], false);
        }
        if (current.footer && !report.footer.isEmpty()) {
            painter.setFont(bodyFont);
            // The footer's {count} is the number of rows given to the report, not the number of
            // rows on this page.
            painter.drawText(QRectF(left, top + 2 * perMm, std::max(total, pageWidth - left), footerHeight),
                             Qt::AlignLeft | Qt::AlignTop,
                             expandReportFooter(report.footer, int(rows.size()), date));
        }
        painter.setFont(smallFont);
        painter.drawText(QRectF(0, pageHeight - numberHeight, pageWidth, numberHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size()));
    }
    painter.end();
    // Reports the full amount so that a progress display reaches its end; the answer is ignored.
    goOn(work);
    return int(pages.size());
}
