/*
 * Sets up the application's look: a style sheet read from the skin file, Qt's Chinese dialog texts
 * with the program's font, and a proxy style that makes tooltips appear quickly in red bold text.
 */
#include "app/skin.h"

#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QToolTip>
#include <QTranslator>

QString skinFileName()
{
    return QStringLiteral("SportsOrange.ssk");
}

void loadSkin(QApplication &app, const QString &folder)
{
    QFile file(QDir(folder).filePath(skinFileName()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

void loadChineseTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    // The translator is a child of the application, so it lives as long as the application. When
    // the Chinese catalogue cannot be loaded, it is simply not installed, and the font is still
    // set.
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    app.setFont(yaheiFont(12));
}

namespace {

class BalloonHintStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void applyBalloonHints(QApplication &app)
{
    // QApplication takes ownership of the style given to setStyle.
    app.setStyle(new BalloonHintStyle);
    QToolTip::setFont(yaheiFont(16, true));
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipText, Qt::red);
    QToolTip::setPalette(palette);
}
