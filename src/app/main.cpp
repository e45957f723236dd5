/*
 * Starts the program in stages. Terminal options and the copy command are answered without any
 * window. Otherwise the GUI application is set up, the data folders are chosen and the skin is
 * loaded. The main window is shown only when its FormCreate, which opens the file and runs the
 * login, returns true.
 */
#include "app/commandline.h"
#include "app/copycommand.h"
#include "app/datafolders.h"
#include "app/mainwindow.h"
#include "app/skin.h"
#include "app/startcheck.h"
#include "db/connection.h"
#include "ui/errorreport.h"
#include "ui/pictures.h"

#include <QDir>

int main(int argc, char *argv[])
{
    // A returned status means the option was answered and the program ends with that status.
    if (const std::optional<int> status = answerTerminalOptions(argc, argv))
        return *status;
    if (copyCommandRequested(argc, argv)) {
        // The copy command needs only a core application, so it runs without a display.
        QCoreApplication app(argc, argv);
        return runCopyCommand(chooseDataFolders(executableFolder(), userDataFolder()).data);
    }
    // 125 % and 150 % screens are drawn at their own ratio, not rounded to 100 % or 200 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // This is called before the application object exists; a missing display is then reported and
    // the exit status is 1.
    allowMissingDisplay();
    ReportingApplication app(argc, argv);
    if (displayMissing()) {
        reportMissingDisplay();
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("Quorvel宿舍管理系统"));
    QApplication::setWindowIcon(svgIcon(QStringLiteral(":/quorvel.svg")));
    loadChineseTranslations(app);
    applyBalloonHints(app);
    const DataFolders folders = chooseDataFolders(executableFolder(), userDataFolder());
    loadSkin(app, folders.folderToRead(skinFileName()));
    if (startCheckRequested())
        closeFirstDialogAndReport(app, QDir(folders.data).filePath(databaseFileName()));

    TForm1 mainWindow(folders);
    // A declined login or a file the program may not use ends the program with status 0, without
    // showing the window.
    if (!mainWindow.FormCreate())
        return 0;
    mainWindow.show();
    return QApplication::exec();
}
