/*
 * Parses report templates: lines of "key: value" that set a ReportTemplate's dataset, title,
 * paper, orientation, margin, font size, columns and footer. parseReportTemplate walks the lines
 * in order, decoding each as UTF-8 and skipping blank lines and # comments. The read helpers throw
 * a Fault whose text, together with the current line number, becomes the result's error, so the
 * first fault ends the parse. loadReportTemplate reads the file first, and reportTemplateMessage
 * turns a failed result into the text shown to the operator.
 */
#include "report/reporttemplate.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace {

// Thrown by the read helpers and caught only in parseReportTemplate; its text is the error without
// the line number.
struct Fault
{
    QString text;
};

// Splits "key: value"; a full-width colon, as a Chinese input method types it, works too.
bool splitKey(const QString &line, QString *key, QString *value)
{
    static const QRegularExpression separator(QStringLiteral("[:：]"));
    const qsizetype at = line.indexOf(separator);
    // Both -1 (no colon) and 0 (nothing before the colon) fail, so every line must name its key.
    // Keys are lowercased; values keep their case.
    if (at <= 0)
        return false;
    *key = line.left(at).trimmed().toLower();
    *value = line.mid(at + 1).trimmed();
    return true;
}

double readNumber(const QString &value, const QString &key, double low, double high)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The bounds are inclusive: a margin of 0 or 50 passes, 50.5 does not. The key passed in is
    // the one named in the error.
    if (!ok || number < low || number > high)
        throw Fault{QStringLiteral("“%1”应为 %2 到 %3 之间的数字，而不是“%4”")
                        .arg(key, QString::number(low), QString::number(high), value)};
    return number;
}

QPageSize::PageSizeId readPaper(const QString &value)
{
    static const QList<QPair<QString, QPageSize::PageSizeId>> papers = {
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("letter"), QPageSize::Letter},
    };
    // Names are compared in lower case, so A4 and a4 both give QPageSize::A4.
    for (const auto &[name, id] : papers)
        if (value.toLower() == name)
            return id;
    throw Fault{QStringLiteral("未知纸张“%1”（可用 A3、A4、A5、B5、Letter）").arg(value)};
}

QPageLayout::Orientation readOrientation(const QString &value)
{
    const QString v = value.toLower();
    if (v == QStringLiteral("portrait") || v == QStringLiteral("纵向"))
        return QPageLayout::Portrait;
    if (v == QStringLiteral("landscape") || v == QStringLiteral("横向"))
        return QPageLayout::Landscape;
    throw Fault{QStringLiteral("未知方向“%1”（可用 portrait 或 landscape）").arg(value)};
}

Qt::Alignment readAlignment(const QString &value)
{
    const QString v = value.toLower();
    if (v == QStringLiteral("left") || v == QStringLiteral("左"))
        return Qt::AlignLeft;
    if (v == QStringLiteral("center") || v == QStringLiteral("中"))
        return Qt::AlignHCenter;
    if (v == QStringLiteral("right") || v == QStringLiteral("右"))
        return Qt::AlignRight;
    throw Fault{QStringLiteral("未知对齐方式“%1”（可用 left、center、right）").arg(value)};
}

ReportColumn readColumn(const QString &value, const QStringList &knownFields)
{
    static const QRegularExpression bar(QStringLiteral("[|｜]"));
    // Either bar splits the value, including the full-width one an input method types. "name | 姓名
    // | 25 | left" gives four parts; three or four parts are allowed.
    QStringList parts = value.split(bar);
    for (QString &part : parts)
        part = part.trimmed();
    if (parts.size() < 3 || parts.size() > 4)
        throw Fault{QStringLiteral("column 应写成“字段名 | 标题 | 宽度(毫米)”，可再加“| 对齐”")};
    ReportColumn column;
    column.field = parts[0];
    if (column.field.isEmpty())
        throw Fault{QStringLiteral("column 缺少字段名")};
    // Field names match in any case but are kept as written. An empty knownFields list lets every
    // name through.
    if (!knownFields.isEmpty() && !knownFields.contains(column.field, Qt::CaseInsensitive))
        throw Fault{QStringLiteral("未知字段“%1”（可用：%2）")
                        .arg(column.field, knownFields.join(QStringLiteral("、")))};
    column.title = parts[1];
    // The width must be 1 to 1000 mm. Without a fourth part, the column keeps its default centred
    // alignment.
    column.widthMm = readNumber(parts[2], QStringLiteral("宽度"), 1, 1000);
    if (parts.size() == 4)
        column.alignment = readAlignment(parts[3]);
    return column;
}

void checkPlaceholders(const QString &footer)
{
    // Matches each brace pair with no braces inside: {count} and {date} pass, and {page} is a
    // fault. Text outside braces is not checked.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]*)\\}"));
    for (auto it = placeholder.globalMatch(footer); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name != QStringLiteral("count") && name != QStringLiteral("date"))
            throw Fault{QStringLiteral("未知占位符“{%1}”（可用 {count}、{date}）").arg(name)};
    }
}

} // namespace

ReportTemplateResult parseReportTemplate(const QByteArray &content, const QStringList &knownFields,
                                         const QString &dataset)
{
    ReportTemplateResult result;
    ReportTemplate &report = result.report;
    report.dataset = dataset;
    QSet<QString> seen;
    // Splitting on the newline byte never cuts a UTF-8 character, and trimming drops the carriage
    // return left by CRLF line ends.
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Set before each line, so any fault found below carries the line it came from.
        result.line = i + 1;
        QByteArray bytes = lines[i];
        // A UTF-8 byte order mark is looked for only at the start of the first line.
        if (i == 0 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // A fresh decoder is made for each line, so an error on one line is not carried into the
        // next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = QString(decoder(bytes)).trimmed();
        if (decoder.hasError()) {
            result.error = QStringLiteral("不是 UTF-8 文字，请用 UTF-8 编码保存模板");
            return result;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString key;
        QString value;
        if (!splitKey(line, &key, &value)) {
            result.error = QStringLiteral("应写成“名称: 值”：%1").arg(line);
            return result;
        }
        try {
            // column may repeat, once per printed column. Any other key given twice, such as Title
            // and title, is a fault.
            if (key != QStringLiteral("column")) {
                if (seen.contains(key))
                    throw Fault{QStringLiteral("“%1”只能写一次").arg(key)};
                seen.insert(key);
            }
            if (key == QStringLiteral("dataset")) {
                // The dataset line only confirms the list; naming a different list is a fault, not
                // a switch to that list.
                if (value != dataset)
                    throw Fault{QStringLiteral("未知数据集“%1”（此列表的数据集是 %2）").arg(value, dataset)};
                report.dataset = value;
            } else if (key == QStringLiteral("title")) {
                report.title = value;
            } else if (key == QStringLiteral("paper")) {
                report.paper = readPaper(value);
            } else if (key == QStringLiteral("orientation")) {
                report.orientation = readOrientation(value);
            } else if (key == QStringLiteral("margin")) {
                report.marginMm = readNumber(value, key, 0, 50);
            } else if (key == QStringLiteral("fontsize")) {
                report.fontPoints = readNumber(value, key, 6, 24);
            } else if (key == QStringLiteral("column")) {
                report.columns.append(readColumn(value, knownFields));
            } else if (key == QStringLiteral("footer")) {
                checkPlaceholders(value);
                report.footer = value;
            } else {
                throw Fault{QStringLiteral("未知名称“%1”（可用 dataset、title、paper、orientation、margin、"
                                           "fontsize、column、footer）")
                                .arg(key)};
            }
        } catch (const Fault &fault) {
            result.error = fault.text;
            return result;
        }
    }
    // A fault found after the last line belongs to no line, so its message leaves the line out.
    result.line = 0;
    if (report.columns.isEmpty()) {
        result.error = QStringLiteral("没有任何 column 行，报表至少要有一列");
        return result;
    }
    result.ok = true;
    return result;
}

ReportTemplateResult loadReportTemplate(const QString &path, const QStringList &knownFields,
                                        const QString &dataset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportTemplateResult result;
        result.error = QStringLiteral("无法读取文件：%1").arg(file.errorString());
        return result;
    }
    return parseReportTemplate(file.readAll(), knownFields, dataset);
}

QString reportTemplateMessage(const QString &fileName, const ReportTemplateResult &result)
{
    if (result.line > 0)
        return QStringLiteral("报表模板“%1”第 %2 行有误：%3")
            .arg(fileName)
            .arg(result.line)
            .arg(result.error);
    return QStringLiteral("报表模板“%1”有误：%2").arg(fileName, result.error);
}

QString expandReportFooter(const QString &footer, int count, const QString &date)
{
    QString text = footer;
    // Every occurrence of each placeholder is replaced as plain text; any other braced text stays
    // as written.
    text.replace(QStringLiteral("{count}"), QString::number(count));
    text.replace(QStringLiteral("{date}"), date);
    return text;
}
