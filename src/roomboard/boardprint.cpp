/*
 * Renders one building's room board as a sheet. The sheet has a header with the title and print
 * date, a totals line, a filter line and the legend, with the board drawn by BoardView::paintBoard
 * below the header. boardSheetSize gives the sheet's size at zoom 1, and paintBoardSheet draws
 * into that space from the origin. The PDF and the print preview scale the sheet onto an A4 page
 * through paintFitted, in landscape when the sheet is at least as wide as it is high. The PNG is
 * drawn at zoom 1 unless that would pass mostPixels. The PDF and the PNG are written through
 * PendingFile and committed only after drawing ends.
 */
#include "roomboard/boardprint.h"

#include "core/dateformat.h"
#include "grid/pendingfile.h"
#include "roomboard/boardlegend.h"
#include "roomboard/boardview.h"
#include "ui/errorreport.h"
#include "ui/fonts.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace {

constexpr int pad = 12;
constexpr int titleHeight = 34;
constexpr int lineHeight = 22;
// 12 + 34 + 3 × 22 + 6 = 118 pixels: the padding, the title line, the totals, filter and legend
// lines, and a small gap above the board.
constexpr int headerHeight = pad + titleHeight + 3 * lineHeight + 6;
constexpr qint64 mostPixels = 40'000'000;

QString titleOf(const BoardView &view)
{
    return QStringLiteral("房态图　%1").arg(view.building().louhao);
}

// The sheet scaled to fit the page, at the page's top-left.
void paintFitted(QPainter &painter, const QRect &page, const BoardView &view, const QString &filterText,
                 const QDate &day)
{
    const QSize sheet = boardSheetSize(view);
    // The smaller ratio keeps the aspect ratio. A 1000×500 sheet on a 2000×2000 page gives min(2,
    // 4) = 2, so the sheet fills the width and leaves space below.
    const double scale =
        std::min(double(page.width()) / sheet.width(), double(page.height()) / sheet.height());
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    paintBoardSheet(painter, view, filterText, day);
    painter.restore();
}

} // namespace

QSize boardSheetSize(const BoardView &view)
{
    const QSize board = view.boardSize();
    // The sheet is at least 640 wide and wide enough for the legend with its padding, even when
    // the board itself is narrower.
    const int width = std::max({board.width(), boardLegendWidth() + 2 * pad, 640});
    return QSize(width, headerHeight + board.height());
}

void paintBoardSheet(QPainter &painter, const BoardView &view, const QString &filterText, const QDate &day)
{
    const QSize sheet = boardSheetSize(view);
    painter.fillRect(QRect(QPoint(0, 0), sheet), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(yaheiFont(22, true));
    int y = pad;
    painter.drawText(QRect(pad, y, sheet.width() - 2 * pad, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     titleOf(view));
    painter.setFont(yaheiFont(12));
    // The print date shares the title's rect but is right-aligned, so both sit on one line.
    painter.drawText(QRect(pad, y, sheet.width() - 2 * pad, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("打印日期：") + formatDate(day));
    y += titleHeight;
    painter.drawText(QRect(pad, y, sheet.width() - 2 * pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     boardTotalsText(boardTotals(view.building())));
    y += lineHeight;
    painter.drawText(QRect(pad, y, sheet.width() - 2 * pad, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     filterText.isEmpty() ? QStringLiteral("筛选：无")
                                          : QStringLiteral("筛选：") + filterText);
    y += lineHeight;
    paintBoardLegend(painter, QRect(pad, y, sheet.width() - 2 * pad, lineHeight));
    painter.save();
    // paintBoard works in board coordinates from (0, 0), so it is shifted below the header. The
    // true argument marks a sheet, which leaves out the current-room outline.
    painter.translate(0, headerHeight);
    view.paintBoard(painter, QRect(QPoint(0, 0), view.boardSize()), true);
    painter.restore();
}

QString saveBoardPdf(const BoardView &view, const QString &filterText, const QDate &day, const QString &path)
{
    PendingFile pending(path);
    if (const QString cause = pending.create(); !cause.isEmpty())
        return cause;
    {
        QPdfWriter pdf(pending.temporaryPath());
        pdf.setTitle(titleOf(view));
        pdf.setCreator(QStringLiteral("Quorvel宿舍管理系统"));
        const QSize sheet = boardSheetSize(view);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        sheet.width() >= sheet.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        // At 300 dpi, pdf.width() and pdf.height() are device pixels of the printable area inside
        // the 10 mm margins. paintFitted scales the sheet to those.
        pdf.setResolution(300);
        QPainter painter(&pdf);
        paintFitted(painter, QRect(0, 0, pdf.width(), pdf.height()), view, filterText, day);
    }
    return pending.commit();
}

QString saveBoardPng(const BoardView &view, const QString &filterText, const QDate &day, const QString &path)
{
    const QSize sheet = boardSheetSize(view);
    const qint64 pixels = qint64(sheet.width()) * sheet.height();
    // The square root of the ratio shrinks both sides by the same factor. A 10000×8000 sheet (80
    // million pixels) gets about 0.707, which gives roughly 7071×5657, about 40 million.
    const double scale = pixels > mostPixels ? std::sqrt(double(mostPixels) / double(pixels)) : 1.0;
    QImage image((QSizeF(sheet) * scale).toSize(), QImage::Format_RGB32);
    // A null image means the allocation failed. This returns before any file is created.
    if (image.isNull())
        return QStringLiteral("图片太大，内存不足");
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        paintBoardSheet(painter, view, filterText, day);
    }
    PendingFile pending(path);
    if (const QString cause = pending.create(); !cause.isEmpty())
        return cause;
    QImageWriter writer(pending.temporaryPath(), "png");
    // On a write error the writer's message is returned and commit is not reached.
    if (!writer.write(image))
        return writer.errorString();
    return pending.commit();
}

void previewBoard(const BoardView &view, const QString &filterText, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(titleOf(view));
    const QSize sheet = boardSheetSize(view);
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    sheet.width() >= sheet.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("boardPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // Taken once, so every repaint of the preview shows the same date.
    const QDate today = QDate::currentDate();
    // The lambda captures locals by reference. This holds because exec() is modal and returns
    // before they go out of scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        runReported([&] {
            QPainter painter(target);
            paintFitted(painter, QRect(0, 0, target->width(), target->height()), view, filterText, today);
        });
    });
    preview.resize(900, 650);
    preview.exec();
}
