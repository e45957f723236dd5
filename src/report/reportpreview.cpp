/*
 * Shows a report in a print preview and writes it as a PDF. The preview repaints through
 * renderReport whenever it asks for pages, under a progress dialog that can cut the work short. A
 * 保存为PDF action added to the preview's tool bar renders the same rows again through saveReportPdf.
 * The printed callback hears of each PDF saved and of each accepted print.
 */
#include "report/reportpreview.h"

#include "grid/pendingfile.h"
#include "report/reportrenderer.h"
#include "ui/errorreport.h"
#include "ui/info.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QToolBar>

QString saveReportPdf(const ReportTemplate &report, const QList<QStringList> &rows, const QDate &printedOn,
                      const QString &path)
{
    // If creating the pending file fails, its cause is returned before anything is drawn.
    PendingFile pending(path);
    if (const QString cause = pending.create(); !cause.isEmpty())
        return cause;
    {
        // The writer lives in its own scope, so it is destroyed, closing its file, before commit
        // runs.
        QPdfWriter pdf(pending.temporaryPath());
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Quorvel宿舍管理系统"));
        applyReportPageLayout(report, pdf);
        renderReport(report, rows, printedOn, pdf);
    }
    return pending.commit();
}

void showReportPreview(const ReportTemplate &report, const QList<QStringList> &rows, QWidget *parent,
                       const std::function<void(const QString &output)> &printed)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title.isEmpty() ? QStringLiteral("ryb") : report.title);
    applyReportPageLayout(report, printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("reportPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    // Taken once, so every repaint, the PDF's default name and its pages carry the same date, even
    // if the preview stays open past midnight.
    const QDate today = QDate::currentDate();
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        // A long list takes a while to lay out and paint; 取消 keeps the pages made so far.
        QProgressDialog progress(QStringLiteral("正在生成打印页面…"), QStringLiteral("取消"), 0, 1000,
                                 &preview);
        progress.setObjectName(QStringLiteral("pageProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        runReported([&] {
            renderReport(report, rows, today, *target, [&progress](qsizetype done, qsizetype total) {
                // Progress is scaled to 0–1000. With 300 rows the total is 600, so 300 done shows
                // 500; a total of 0 shows full.
                progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
                return !progress.wasCanceled();
            });
        });
    });
    // The save button is added only when the preview has a tool bar to find; otherwise only
    // printing is offered.
    if (auto *tools = preview.findChild<QToolBar *>()) {
        QAction *save = tools->addAction(QStringLiteral("保存为PDF"));
        save->setObjectName(QStringLiteral("savePdfAction"));
        QObject::connect(
            save, &QAction::triggered, &preview, reported([&] {
                // The default name is the title, or 报表 when untitled, followed by today's
                // yyyy-MM-dd and .pdf, in the Documents folder.
                const QString name = (report.title.isEmpty() ? QStringLiteral("报表") : report.title) +
                                     today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
                const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                QFileDialog dialog(&preview, QStringLiteral("保存为PDF"), QDir(folder).filePath(name));
                dialog.setObjectName(QStringLiteral("pdfFileDialog"));
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setNameFilter(QStringLiteral("PDF 文件 (*.pdf)"));
                dialog.setDefaultSuffix(QStringLiteral("pdf"));
                if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                    return;
                const QString path = dialog.selectedFiles().constFirst();
                // The PDF is rendered again from the rows with the same date; it is not taken from
                // the preview's pages.
                if (const QString cause = saveReportPdf(report, rows, today, path); !cause.isEmpty())
                    info(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), cause),
                         &preview);
                else if (printed)
                    printed(QDir::toNativeSeparators(path));
            }));
    }
    preview.resize(900, 650);
    // The preview accepts when its print button has sent the pages to the printer.
    if (preview.exec() == QDialog::Accepted && printed)
        printed(printer.outputFileName().isEmpty() ? printer.printerName()
                                                   : QDir::toNativeSeparators(printer.outputFileName()));
}
