/*
 * Starts the program in one of two ways, chosen from the raw arguments. Console modes (help,
 * version, --init-db, --check) run under a QCoreApplication and end with a status code. Every
 * other start builds a QApplication, installs the Chinese locale and Qt translations, loads the
 * settings, refuses a second running instance, connects through Startup and shows the main window
 * with its login. Both ways take their settings from --config or the default path. MeasureHook is
 * attached only when the start-up measurement variables are set, and drives the login window
 * through its public inputs.
 */
#include "shell/Application.h"

#include "admin/LedgerCheck.h"
#include "core/DatabaseSetup.h"
#include "core/Settings.h"
#include "plant/DemoPlant.h"
#include "plant/Modules.h"
#include "shell/ConnectDialog.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/SingleInstance.h"
#include "shell/Startup.h"
#include "shell/WidgetPrompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The modes that run without a window.
int runCommandLine(QCommandLineParser& parser, Settings& settings) {
    // --init-db carries the file name as its value; --demo only adds the demo plant to the new
    // database, and the initial password comes from the loaded settings.
    const QString file = parser.value(u"init-db"_s);
    const Result r = initDatabaseFile(file, parser.isSet(u"demo"_s), settings.initialPassword());
    // Creation failure prints the message on stderr and exits with 1; success prints the created
    // file's name and exits with 0.
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message()));
        return 1;
    }
    std::printf("%s\n", qPrintable(u"已创建数据库：%1"_s.arg(file)));
    return 0;
}

} // namespace

namespace {

// Shared by the console and window paths, so both accept the same options and --config works in
// either.
void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(programTitle());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({u"init-db"_s, u"Create a new SQLite database FILE with its seed rows, then exit."_s, u"FILE"_s});
    parser.addOption({u"demo"_s, u"With --init-db, or when the configured SQLite database does not exist yet: "
                                 u"fill the new database with the demo plant."_s});
    parser.addOption({u"config"_s, u"Use the settings file FILE instead of Database.bin next to the program."_s,
                      u"FILE"_s});
    parser.addOption({u"check"_s, u"Check the books of the SQLite database FILE (or of the database Database.bin "
                                  u"names): stock rows against their journal, unique document numbers, documents with "
                                  u"their lines and postings, settled amounts. Prints every violation; exits 1 when "
                                  u"there is any."_s});
    parser.addPositionalArgument(u"FILE"_s, u"With --check: the SQLite database to check."_s, u"[FILE]"_s);
}

// Exit status 0 when no violation is found, 1 when there is at least one, 2 when the file is
// missing or the database raises a DbError.
int runCheck(QCommandLineParser& parser, Settings& settings) {
    ConnectionSettings cs = settings.connection();
    // A positional FILE replaces the configured connection entirely with a fresh SQLite one;
    // without it, the settings' connection is checked, whatever its backend.
    if (!parser.positionalArguments().isEmpty()) {
        cs = ConnectionSettings{};
        cs.backend = Backend::SQLite;
        cs.sqliteFile = parser.positionalArguments().first();
        // A missing file is reported and refused with status 2 before any open is attempted.
        if (!QFileInfo::exists(cs.sqliteFile)) {
            std::fprintf(stderr, "%s\n", qPrintable(u"数据库文件不存在：%1"_s.arg(cs.sqliteFile)));
            return 2;
        }
    }
    try {
        auto db = Database::open(cs);
        const LedgerReport report = checkLedger(*db);
        // Each violation goes on its own line, then one summary line counts the stock rows and
        // documents examined.
        for (const QString& v : report.violations) std::printf("%s\n", qPrintable(v));
        std::printf("%s\n", qPrintable(u"检查了 %1 个库存行、%2 张单据：%3"_s.arg(report.stockRowsChecked)
                                           .arg(report.documentsChecked)
                                           .arg(report.ok() ? u"没有发现问题"_s
                                                            : u"发现 %1 处问题"_s.arg(report.violations.size()))));
        return report.ok() ? 0 : 1;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
}

// Modes that need no display run under a console application.
bool isConsoleMode(int argc, char** argv) {
    // Reads raw argv because it runs before any application object exists, and a QApplication
    // needs a display. startsWith also matches the "--init-db=FILE" form. --demo or --config alone
    // do not make a console mode.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all" || a == "--version" || a == "-v" ||
            a.startsWith("--init-db") || a == "--check")
            return true;
    }
    return false;
}

int runConsole(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TarvikERP"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QCommandLineParser parser;
    addOptions(parser);
    // process() answers --help and --version itself and exits.
    parser.process(app);
    Settings settings(parser.isSet(u"config"_s) ? parser.value(u"config"_s) : Settings::defaultPath());
    settings.load();
    if (parser.isSet(u"init-db"_s)) return runCommandLine(parser, settings);
    if (parser.isSet(u"check"_s)) return runCheck(parser, settings);
    // showHelp exits the process with status 0, so nothing is returned after it.
    parser.showHelp(0);
}

// Start-up measurement (bench/bench_startup); inactive unless its variables are set.
// TARVIK_REPORT_LOGIN_SHOWN: print "login window shown" once the login window has been painted, and
// quit right then when the value is "exit". TARVIK_BENCH_OPEN_WINDOWS (captions separated by ';'):
// log in as TARVIK_BENCH_LOGIN ("number:password"), open each function as its menu item does, then
// print "rss_kb=<n>" and quit.
class MeasureHook : public QObject {
public:
    explicit MeasureHook(MainWindow& main) : QObject(&main), m_main(main) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // std::exchange sets the flag and returns its old value, so only the first Paint schedules
        // loginShown; the zero-delay timer runs it after that paint event has been handled.
        if (event->type() == QEvent::Paint && !std::exchange(m_painted, true))
            QTimer::singleShot(0, this, &MeasureHook::loginShown);
        // The paint itself is passed on, never swallowed.
        return QObject::eventFilter(watched, event);
    }

private:
    void loginShown() {
        std::printf("login window shown\n");
        std::fflush(stdout);
        // With the value "exit" the measurement ends at the first painted login window.
        if (qgetenv("TARVIK_REPORT_LOGIN_SHOWN") == "exit") return QCoreApplication::exit(0);
        const QStringList captions = qEnvironmentVariable("TARVIK_BENCH_OPEN_WINDOWS").split(u';', Qt::SkipEmptyParts);
        LoginWindow* lw = m_main.loginWindow();
        // With nothing to open, or no login window, the program keeps running normally.
        if (captions.isEmpty() || !lw) return;
        const QString login = qEnvironmentVariable("TARVIK_BENCH_LOGIN");
        lw->numberEdit()->setText(login.section(u':', 0, 0));
        // setText causes no focus-out, so the name lookup the number field would do on losing
        // focus is called directly.
        lw->lookupName();
        // section(':', 1) keeps everything after the first colon, so a password may itself contain
        // colons; with no colon it is empty.
        lw->passwordEdit()->setText(login.section(u':', 1));
        lw->doLogin();
        // If the login window is still present after doLogin, the login failed; exit status 3
        // tells that apart from success.
        if (m_main.loginWindow()) return QCoreApplication::exit(3);
        for (const QString& c : captions)
            if (!m_main.openFunction(c)) std::fprintf(stderr, "not opened: %s\n", qPrintable(c));
        QTimer::singleShot(100, this, [] { // painted by then
            QFile f(u"/proc/self/status"_s);
            const QByteArray status = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            const qsizetype at = status.indexOf("VmRSS:");
            // Skips the six characters of "VmRSS:" and takes the first token, in kB: "VmRSS:\t
            // 52344 kB" gives 52344. Prints -1 when the line is absent or the file cannot be read.
            std::printf("rss_kb=%lld\n", at < 0 ? -1LL : status.mid(at + 6).trimmed().split(' ').value(0).toLongLong());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

    // The hook is a child of the main window, so this reference cannot outlive the window.
    MainWindow& m_main;
    bool m_painted = false;
};

} // namespace

bool configureApplication(QApplication& app) {
    QApplication::setApplicationName(u"TarvikERP"_s);
    // No display name: the window system would append it to every caption that
    // does not end with it ("… - [入库单录入] — TarvikERP管理系统").
    QApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QApplication::setFont(QFont(u"WenQuanYi Micro Hei"_s, 10));

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers the catalogues of every installed Qt module; "qtbase" alone
    // holds the dialogs' texts.
    for (const QString& catalogue : {u"qt"_s, u"qtbase"_s}) {
        // Each translator is owned by app. The loop stops at the first catalogue that both loads
        // and installs, so "qtbase" is tried only when "qt" fails, and a failed translator is
        // deleted rather than left attached.
        auto* translator = new QTranslator(&app);
        if (translator->load(chinese, catalogue, u"_"_s, folder) && QApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

int runApplication(int argc, char** argv) {
    // Runs before the branch, so both the console and the windowed paths start with the plant
    // modules registered.
    registerPlantModules();
    if (isConsoleMode(argc, argv)) return runConsole(argc, argv);

    QApplication app(argc, argv);
    // Missing translations only leave Qt's dialog texts in English; start-up continues.
    if (!configureApplication(app))
        std::fprintf(stderr, "%s\n",
                     qPrintable(u"找不到 Qt 的中文翻译（%1），对话框的按钮和标签将显示英文。"_s.arg(
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))));

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);

    Settings settings(parser.isSet(u"config"_s) ? parser.value(u"config"_s) : Settings::defaultPath());
    // An unreadable settings file is reported but not fatal; the Settings object's defaults are
    // used.
    if (!settings.load())
        std::fprintf(stderr, "%s\n", qPrintable(u"无法读取配置文件 %1，使用默认设置。"_s.arg(settings.path())));

    SingleInstance instance;
    // A second instance shows the warning and exits with 1 before any database is opened.
    if (!instance.isFirst()) {
        QMessageBox box(QMessageBox::NoIcon, u"警告!"_s, u"TarvikERP管理系统已经在运行,确定后程序将会自动退出!"_s,
                        QMessageBox::Ok);
        box.exec();
        return 1;
    }

    WidgetPrompts prompts;
    SystemClock clock;
    // Startup is given the prompts, the clock and a callback to the connection dialog, which it
    // may call to obtain new connection settings.
    Startup startup(settings, prompts, clock,
                    [](const ConnectionSettings& current) { return showConnectDialog(current); });
    startup.setDemoForNewDatabase(parser.isSet(u"demo"_s));
    std::unique_ptr<Database> db = startup.connect();
    // A null database from Startup ends the program with status 1.
    if (!db) return 1;

    Session session;
    const OrganHeading& h = startup.heading();
    // The organisation heading read at start-up is copied into the session, together with the
    // input-method name from the settings.
    session.organName = h.name;
    session.organPhone = h.phone;
    session.organFax = h.fax;
    session.organAddress = h.address;
    session.organContact = h.contact;
    session.imeName = settings.imeName();
    AppContext ctx(*db, session, clock, prompts, settings);

    WindowRegistry registry;
    registerAllWindows(registry);
    MainWindow window(ctx, registry);
    // The prompts are parented to the main window only now, because the window did not exist while
    // Startup used them.
    prompts.setParent(&window);
    window.showAsLeft();
    // The hook filters only the login window's events, and is installed only when a login window
    // is present at this point.
    if (qEnvironmentVariableIsSet("TARVIK_REPORT_LOGIN_SHOWN") || qEnvironmentVariableIsSet("TARVIK_BENCH_OPEN_WINDOWS"))
        if (LoginWindow* lw = window.loginWindow()) lw->installEventFilter(new MeasureHook(window));
    return app.exec();
}

} // namespace tarvik
