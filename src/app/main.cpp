#include "app/skin.h"
#include "app/mainwindow.h"
#include "db/connection.h"
#include "ui/errorreport.h"

int main(int argc, char *argv[])
{
    // The main window scales itself to the screen; Qt's own scaling would do it a second time.
    TfmForm::turnOffToolkitScaling();
    ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel宿舍管理系统"));
    loadChineseTranslations(app);
    applyBalloonHints(app);
    loadSkin(app, executableFolder());

    TForm1 mainWindow(executableFolder());
    if (!mainWindow.FormCreate())
        return 0;
    mainWindow.show();
    return QApplication::exec();
}
