// Start-up time and memory of the real program.
//
//   bench_startup [--runs N]
//
// The program tarvikerp next to this executable is started offscreen on a demo
// SQLite database prepared beforehand (not timed) in a temporary folder with
// its own settings file and instance lock.
//
//  * start to login: from QProcess::start to the program's line "login window
//    shown" (TARVIK_REPORT_LOGIN_SHOWN=exit: printed once the login window has
//    been painted, then the program quits). One warm-up run, then N runs
//    (default 7); the median is the figure.
//  * memory: resident memory (VmRSS) at the login window, read from
//    /proc/<pid>/status (TARVIK_REPORT_LOGIN_SHOWN=1, the program is then
//    terminated), and after the administrator has logged in through the
//    login window and opened ten function windows as their menu items do
//    (TARVIK_BENCH_OPEN_WINDOWS), as the program reports it before quitting.
//
// The figures end the output as "name = value" lines for the runner script.

#include "core/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

// Ten commonly used functions, by their menu captions.
const QStringList kTenWindows = {
    u"物料信息设置"_s, u"客户信息管理"_s, u"供应商管理"_s, u"仓库信息设置"_s, u"部门信息设置"_s,
    u"采购单录入"_s,   u"入库单录入"_s,   u"入库单查询"_s, u"用户管理"_s,     u"操作流水查询"_s,
};

constexpr int kTimeoutMs = 60000;

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(why));
    std::exit(1);
}

struct Bench {
    QString program;
    QTemporaryDir dir;
    QString configFile;

    QProcessEnvironment environment(const QHash<QString, QString>& extra) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"TARVIK_INSTANCE_LOCK"_s, dir.filePath(u"instance.lock"_s));
        for (auto it = extra.begin(); it != extra.end(); ++it) env.insert(it.key(), it.value());
        return env;
    }

    void prepare() {
        if (!dir.isValid()) fail(u"no temporary folder"_s);
        configFile = dir.filePath(u"Database.bin"_s);
        const QString dbFile = dir.filePath(u"demo.db"_s);
        Settings settings(configFile);
        ConnectionSettings cs;
        cs.backend = Backend::SQLite;
        cs.sqliteFile = dbFile;
        settings.setConnection(cs);
        QString error;
        if (!settings.save(&error)) fail(u"cannot write %1: %2"_s.arg(configFile, error));

        QProcess p;
        p.setProcessEnvironment(environment({}));
        p.start(program, {u"--config"_s, configFile, u"--init-db"_s, dbFile, u"--demo"_s});
        if (!p.waitForFinished(kTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            fail(u"--init-db failed: %1"_s.arg(QString::fromUtf8(p.readAllStandardError())));
    }

    // Reads stdout lines until one starts with the prefix; returns it (empty on timeout or exit).
    static QByteArray waitForLine(QProcess& p, const QByteArray& prefix, const QElapsedTimer& since) {
        for (;;) {
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (line.startsWith(prefix)) return line;
            }
            if (since.elapsed() > kTimeoutMs || p.state() == QProcess::NotRunning) return {};
            p.waitForReadyRead(100);
        }
    }

    static void finish(QProcess& p) {
        if (!p.waitForFinished(kTimeoutMs)) {
            p.kill();
            p.waitForFinished();
            fail(u"the program did not quit"_s);
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            fail(u"the program exited with %1: %2"_s.arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError())));
    }

    static long long rssKb(qint64 pid) {
        QFile f(u"/proc/%1/status"_s.arg(pid));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray s = f.readAll();
        const qsizetype at = s.indexOf("VmRSS:");
        return at < 0 ? -1 : s.mid(at + 6).trimmed().split(' ').value(0).toLongLong();
    }

    // One timed start.
    double startToLogin() {
        QProcess p;
        p.setProcessEnvironment(environment({{u"TARVIK_REPORT_LOGIN_SHOWN"_s, u"exit"_s}}));
        QElapsedTimer t;
        t.start();
        p.start(program, {u"--config"_s, configFile});
        const QByteArray line = waitForLine(p, "login window shown", t);
        const double ms = t.nsecsElapsed() / 1e6;
        if (line.isEmpty()) fail(u"no login window: %1"_s.arg(QString::fromUtf8(p.readAllStandardError())));
        finish(p);
        return ms;
    }

    // The program stays up at its login window while its memory is read, then is terminated.
    long long rssAtLogin() {
        QProcess p;
        p.setProcessEnvironment(environment({{u"TARVIK_REPORT_LOGIN_SHOWN"_s, u"1"_s}}));
        QElapsedTimer t;
        t.start();
        p.start(program, {u"--config"_s, configFile});
        const bool shown = !waitForLine(p, "login window shown", t).isEmpty();
        const long long kb = shown ? rssKb(p.processId()) : -1;
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished();
        if (!shown) fail(u"no login window: %1"_s.arg(QString::fromUtf8(p.readAllStandardError())));
        return kb;
    }

    long long rssAfterWindows() {
        QProcess p;
        p.setProcessEnvironment(environment({{u"TARVIK_BENCH_OPEN_WINDOWS"_s, kTenWindows.join(u';')},
                                             {u"TARVIK_BENCH_LOGIN"_s, u"180001:802613"_s}}));
        QElapsedTimer t;
        t.start();
        p.start(program, {u"--config"_s, configFile});
        const QByteArray line = waitForLine(p, "rss_kb=", t);
        if (line.isEmpty()) {
            p.kill();
            p.waitForFinished();
            fail(u"no memory figure: %1"_s.arg(QString::fromUtf8(p.readAllStandardError())));
        }
        finish(p);
        for (const QByteArray& l : p.readAllStandardError().split('\n'))
            if (l.startsWith("not opened:")) fail(QString::fromUtf8(l));
        return line.mid(7).toLongLong();
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--runs"_s && i + 1 < args.size()) runs = std::max(1, args.at(++i).toInt());
        else fail(u"usage: bench_startup [--runs N]"_s);
    }

    Bench b;
    b.program = QCoreApplication::applicationDirPath() + u"/tarvikerp"_s;
    if (!QFileInfo(b.program).isExecutable()) fail(u"%1 is not built"_s.arg(b.program));
    b.prepare();

    b.startToLogin(); // warm-up: file cache, font cache
    QList<double> times;
    for (int i = 0; i < runs; ++i) times << b.startToLogin();
    std::sort(times.begin(), times.end());
    const double median =
        runs % 2 ? times.at(runs / 2) : (times.at(runs / 2 - 1) + times.at(runs / 2)) / 2.0;
    const long long rssLogin = b.rssAtLogin();
    const long long rssTen = b.rssAfterWindows();

    std::printf("%-36s %10s %10s %10s\n", "figure", "median", "min", "max");
    std::printf("%-36s %10.1f %10.1f %10.1f\n", qPrintable(u"start to login window (ms, %1 runs)"_s.arg(runs)), median,
                times.first(), times.last());
    std::printf("%-36s %10.1f\n", "RSS at login window (MB)", rssLogin / 1024.0);
    std::printf("%-36s %10.1f\n", "RSS after ten windows (MB)", rssTen / 1024.0);
    std::printf("start_to_login_ms = %.1f\n", median);
    std::printf("rss_ten_windows_mb = %.1f\n", rssTen / 1024.0);
    return 0;
}
