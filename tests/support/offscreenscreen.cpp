/*
 * Describes a screen for Qt's offscreen platform and puts it into the process environment before
 * the application exists. parse reads the WxH or WxH@P form, name writes it back, and logicalSize
 * divides the pixels by the scale. useOffscreenScreen writes the pixels to a JSON screen file and
 * the percent to QT_SCALE_FACTOR.
 */
#include "offscreenscreen.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cmath>

OffscreenScreen OffscreenScreen::parse(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    const int percent = match.captured(3).isEmpty() ? 100 : match.captured(3).toInt();
    // An out-of-range percent is rejected like malformed text, so "800x600@40" gives an empty
    // screen.
    if (percent < 50 || percent > 400)
        return {};
    return {QSize(match.captured(1).toInt(), match.captured(2).toInt()), percent};
}

QString OffscreenScreen::name() const
{
    return QStringLiteral("%1x%2@%3").arg(pixels.width()).arg(pixels.height()).arg(percent);
}

QSize OffscreenScreen::logicalSize() const
{
    const double scale = percent / 100.0;
    // For example, 1920x1080@125 gives 1536x864, and 1366x768@150 gives 910.67, rounded to 911, by
    // 512.
    return {int(std::lround(pixels.width() / scale)), int(std::lround(pixels.height() / scale))};
}

void useOffscreenScreen(const OffscreenScreen &screen)
{
    // The platform reads its screens from a file named in its options; it lives as long as the process.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/quorvel-screen-XXXXXX.json"));
    if (!config.open())
        qFatal("cannot write the offscreen screen's file");
    // The static file is reused on a later call, so its earlier contents are cleared first.
    config.resize(0);
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
"logicalDpi": 96, "logicalBaseDpi": 96}]})")
                     .arg(screen.pixels.width())
                     .arg(screen.pixels.height())
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(screen.percent / 100.0));
    // These are cleared so that only QT_SCALE_FACTOR sets the scale.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}
