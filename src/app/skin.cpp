#include "app/skin.h"

#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

void loadSkin(QApplication &app, const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("SportsOrange.ssk")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
}

void loadChineseTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    app.setFont(yaheiFont(12));
}
