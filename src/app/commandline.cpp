/*
 * Handles what a terminal user can ask for before the application exists: help and version text in
 * a language chosen from the locale variables, and, on Linux, an offscreen fallback when no
 * display is reachable. allowMissingDisplay must run before the QGuiApplication is made. It
 * records in fallbackOffered that it set QT_QPA_PLATFORM, and displayMissing relies on that to
 * tell its own fallback apart from a platform the user picked.
 */
#include "app/commandline.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QTextStream>

namespace {

constexpr auto offscreen = QLatin1String("offscreen");
// Set only when allowMissingDisplay wrote QT_QPA_PLATFORM itself; it stays false on other systems.
bool fallbackOffered = false;

bool chineseLocale()
{
    // The order in which the C library reads them: the first one set wins.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty variable counts as unset. Example: with LC_ALL unset and LANG=zh_CN.UTF-8 the
        // text is Chinese, while LC_ALL=C with the same LANG gives English.
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("zh");
    }
    return false;
}

QString helpText()
{
    if (chineseLocale())
        return QStringLiteral(
            "用法：quorvel [选项]\n"
            "Quorvel宿舍管理系统：宿舍办公室的房间、床位与设备、住宿人员的入住与退房、\n"
            "空床、水电读数、操作员帐号及打印名单。\n"
            "\n"
            "选项：\n"
            "  -h, --help             显示本帮助后退出\n"
            "  -V, --version          显示版本后退出\n"
            "  --check-start          安装检查：照常启动，把第一个对话框当作取消关闭，\n"
            "                         并打印其名称和数据库文件\n"
            "  --copy-to-postgresql   把本机的数据文件复制到 quorvel.ini 指定的空的 PostgreSQL 数据库\n"
            "\n"
            "安装后数据保存在 ~/.local/share/Quorvel宿舍管理系统/（便携副本保存在程序所在的文件夹）。\n"
            "没有图形显示时程序报告后退出（退出码 1）。详见 man quorvel。\n");
    return QStringLiteral(
        "Usage: quorvel [OPTION]\n"
        "Quorvel宿舍管理系统: the rooms, beds and equipment of a dormitory office, residents checked in\n"
        "and out, empty beds, water and electricity readings, operator accounts and printed lists.\n"
        "\n"
        "Options:\n"
        "  -h, --help             show this help and exit\n"
        "  -V, --version          show the version and exit\n"
        "  --check-start          installation check: start as usual, close the first dialog as if\n"
        "                         cancelled, and print its name and the database file\n"
        "  --copy-to-postgresql   copy the office's data file into the empty PostgreSQL database\n"
        "                         that quorvel.ini names\n"
        "\n"
        "Installed, the data lives in ~/.local/share/Quorvel宿舍管理系统/ (a portable copy keeps it\n"
        "beside the executable). Without a graphical display the program says so and exits with\n"
        "status 1. See man quorvel.\n");
}

QString versionText()
{
    const QString version = QStringLiteral(QUORVEL_VERSION);
    if (chineseLocale())
        return QStringLiteral("quorvel %1（Quorvel宿舍管理系统），Qt %2\n").arg(version, QLatin1String(qVersion()));
    return QStringLiteral("quorvel %1 (Quorvel宿舍管理系统), Qt %2\n").arg(version, QLatin1String(qVersion()));
}

} // namespace

std::optional<int> answerTerminalOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Arguments are compared whole, so "--help=x" is not help. The first help or version
        // argument wins, so "-V --help" prints only the version.
        const QLatin1String arg(argv[i]);
        const bool help = arg == QLatin1String("--help") || arg == QLatin1String("-h");
        const bool version = arg == QLatin1String("--version") || arg == QLatin1String("-V");
        if (help || version) {
            QTextStream(stdout) << (help ? helpText() : versionText());
            return 0;
        }
    }
    return std::nullopt;
}

void allowMissingDisplay()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // A platform the user set, even one that cannot connect, is left to Qt's usual failure.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // Qt's own first choice for the session, then the offscreen platform instead of an abort.
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland";
    qputenv("QT_QPA_PLATFORM", wayland ? "wayland;xcb;offscreen" : "xcb;offscreen");
    fallbackOffered = true;
#endif
}

bool displayMissing()
{
    if (!fallbackOffered)
        return false;
    // The variable was ours; a program this one starts chooses for itself.
    qunsetenv("QT_QPA_PLATFORM");
    // The platform name comes from the application object, so this runs after it exists. Ending on
    // "offscreen" means the earlier entries in the list did not connect.
    return QGuiApplication::platformName() == offscreen;
}

void reportMissingDisplay()
{
    // Uses the same locale rule as the help text.
    QTextStream(stderr) << (chineseLocale()
                                ? QStringLiteral("quorvel：无法连接到图形显示（DISPLAY 或 WAYLAND_DISPLAY），"
                                                 "程序需要在桌面环境中运行。\n")
                                : QStringLiteral("quorvel: cannot connect to a graphical display (DISPLAY or "
                                                 "WAYLAND_DISPLAY); the program runs on a desktop.\n"));
}
