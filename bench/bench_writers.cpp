// Goods receipts saved by several workstations at once into one database.
//
//   bench_writers [--backend postgresql|sqlite] [--materials N] [--lines N] [--per-round N] [--rounds N]
//
// Every workstation is a process of its own with its own connection (this
// program started again with --worker). A round lets W workstations save
// --per-round receipts of --lines lines between them, on a day of their own,
// on random materials of the plant; rounds of 1, 2, 4 and 8 workstations
// alternate. Afterwards the numbers of every round run 001..N without a gap
// and the ledger check passes.
//
// The figures end the output as "name = value" lines for the runner script.

#include "admin/LedgerCheck.h"
#include "plant/Modules.h"
#include "core/Clock.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

const QDate kFirstDay(2026, 12, 13);

// Saves before the measured ones: past the server's first plans of each
// statement (it plans the first five executions one by one, then settles on
// a plan it keeps), so that a round of eight fresh connections does not
// measure eight warm-ups where a round of one measures one.
constexpr int kWarmUp = 8;

struct Options {
    Backend backend = Backend::PostgreSQL;
    int materials = 10000;
    int lines = 20;
    int perRound = 480;
    int rounds = 5;
    QList<int> counts{1, 2, 4, 8}; // workstations per round
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: bench_writers [--backend postgresql|sqlite] [--materials N] [--lines N] [--per-round N] "
                 "[--rounds N] [--counts 1,2,4,8]\n",
                 why);
    std::exit(2);
}

Options parse(const QStringList& args) {
    Options o;
    parseOptions(
        args,
        [&](const QString& a, const QString& v, bool& ok) {
            if (a == u"--backend"_s) {
                o.backend = backendOption(v, usage);
            } else if (a == u"--materials"_s) {
                o.materials = v.toInt(&ok);
            } else if (a == u"--lines"_s) {
                o.lines = v.toInt(&ok);
            } else if (a == u"--per-round"_s) {
                o.perRound = v.toInt(&ok);
            } else if (a == u"--rounds"_s) {
                o.rounds = v.toInt(&ok);
            } else if (a == u"--counts"_s) {
                o.counts.clear();
                for (const QString& c : v.split(u',')) {
                    const int n = c.toInt(&ok);
                    if (!ok || n < 1 || n > 16) usage("--counts takes numbers 1..16, separated by commas");
                    o.counts << n;
                }
            } else {
                return false;
            }
            return true;
        },
        usage);
    if (o.lines < 1 || o.lines > 200) usage("--lines must be 1..200");
    if (o.materials < o.lines) usage("--materials must be at least --lines");
    // The warm-up receipts of every workstation share the day's 999 numbers.
    const int most = 999 - kWarmUp * *std::max_element(o.counts.begin(), o.counts.end());
    if (o.perRound < 8 || o.perRound > most)
        usage(qPrintable(u"--per-round must be 8..%1 with these --counts"_s.arg(most)));
    if (o.rounds < 1 || o.rounds > 10) usage("--rounds must be 1..10");
    return o;
}

// ---- the workstation ---------------------------------------------------------


// --worker <sqlite file | postgresql database> <day offset> <count> <seed> <materials> <lines>
int runWorker(const QStringList& a) {
    if (a.size() != 8) return 2;
    ConnectionSettings c;
    if (a[1] == u"sqlite"_s) {
        c.backend = Backend::SQLite;
        c.sqliteFile = a[2];
    } else {
        c = pgServerFromEnvironment(a[2]);
    }
    const QDate day = kFirstDay.addDays(a[3].toInt());
    const int count = a[4].toInt(), materials = a[6].toInt(), lines = a[7].toInt();
    std::mt19937_64 rng(a[5].toULongLong());
    try {
        auto db = Database::open(c);
        Session session;
        session.userNo = u"180001"_s;
        session.userName = u"管理员"_s;
        session.organCode = u"18"_s;
        session.loginDate = day;
        FixedClock clock(QDateTime(day, QTime(10, 0)));
        SilentPrompts prompts;
        Settings settings;
        AppContext ctx(*db, session, clock, prompts, settings);
        GoodsReceiptService service(ctx);
        const QString type = typeCodeOf(service, u"其他入库"_s);
        const ReceiptStock stock = seededStock(materials);
        const QList<Plan> plans = plan(count + kWarmUp, lines, materials, rng);
        auto save = [&](int i) {
            const ResultOf<QString> no = service.save(receiptOf(plans.at(i), stock, type, day));
            if (!no) throw DbError(u"save failed: "_s + no.message());
        };
        for (int i = 0; i < kWarmUp; ++i) save(i);
        std::printf("ready\n");
        std::fflush(stdout);
        std::string go;
        if (!std::getline(std::cin, go) || go != "go") return 3;
        for (int i = kWarmUp; i < count + kWarmUp; ++i) save(i);
        std::printf("done\n");
        std::fflush(stdout);
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "worker: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}

// ---- the parent ----------------------------------------------------------------

// The machine's CPU time so far (all cores), busy and in total, from /proc/stat.
struct CpuTimes {
    qint64 busy = 0, total = 0;
};
CpuTimes cpuTimes() {
    QFile f(u"/proc/stat"_s);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    CpuTimes t;
    for (int i = 1; i < fields.size(); ++i) {
        const qint64 v = fields.at(i).toLongLong();
        t.total += v;
        if (i != 4 && i != 5) t.busy += v; // not idle, not iowait
    }
    return t;
}

struct RoundResult {
    double docsPerSecond = 0;
    double cpuBusy = 0; // share of all cores busy during the round
};

// Lets `writers` workstations save `total` receipts between them on the day
// `dayOffset`; returns receipts per second, measured from the start signal to
// the last workstation's end, and how busy the machine was meanwhile.
RoundResult round(const Options& o, const ConnectionSettings& cs, int writers, int total, int dayOffset, quint64 seed) {
    const QString target = cs.backend == Backend::SQLite ? cs.sqliteFile : cs.databaseName;
    QList<QStringList> workers;
    for (int w = 0; w < writers; ++w) {
        const int count = total / writers + (w < total % writers ? 1 : 0);
        workers.append({u"--worker"_s, cs.backend == Backend::SQLite ? u"sqlite"_s : u"postgresql"_s, target,
                        QString::number(dayOffset), QString::number(count), QString::number(seed * 100 + w),
                        QString::number(o.materials), QString::number(o.lines)});
    }
    CpuTimes before, after;
    const double seconds =
        runWorkstations(workers, [&] { before = cpuTimes(); }, [&] { after = cpuTimes(); });
    const qint64 spent = after.total - before.total;
    return {total / seconds, spent > 0 ? double(after.busy - before.busy) / spent : 0};
}

int run(const Options& o) {
    Scratch scratch(o.backend, u"writers"_s);
    {
        auto db = Database::open(scratch.settings());
        prepareDatabase(*db, u"802613"_s);
        seedMaterials(*db, o.materials);
    }
    const QList<int>& counts = o.counts;
    QMap<int, QList<RoundResult>> rates;
    int day = 0;
    for (int r = 0; r < o.rounds; ++r)
        for (int w : counts) {
            rates[w].append(round(o, scratch.settings(), w, o.perRound, day, quint64(day + 1)));
            ++day;
        }

    // Every day's numbers run 001..N without a gap; the books agree.
    auto db = Database::open(scratch.settings());
    for (int d = 0; d < day; ++d) {
        const QString prefix = u"18IL"_s + kFirstDay.addDays(d).toString(u"yyyyMMdd"_s);
        Query q(*db, u"SELECT COUNT(*), COUNT(DISTINCT 入库单号), MAX(入库单号) FROM Lib_入库单主表 WHERE 入库单号 LIKE ?"_s);
        q.bind(prefix + u"%"_s).exec();
        q.next();
        const int n = int(q.integer(0));
        const QString expectedLast = prefix + u"%1"_s.arg(n, 3, 10, QLatin1Char('0'));
        if (n != q.integer(1) || q.text(2) != expectedLast) {
            std::fprintf(stderr, "numbers of %s: %d documents, %lld distinct, last %s\n", qPrintable(prefix), n,
                         (long long)q.integer(1), qPrintable(q.text(2)));
            return 1;
        }
    }
    const LedgerReport report = checkLedger(*db);
    if (!report.ok()) {
        for (const QString& v : report.violations.mid(0, 20)) std::fprintf(stderr, "%s\n", qPrintable(v));
        return 1;
    }

    const char* be = backendName(o.backend);
    // The best round of each count, as noise on a shared machine only slows a round down.
    auto bestRound = [&](int w) {
        return *std::max_element(rates[w].begin(), rates[w].end(), [](const RoundResult& a, const RoundResult& b) {
            return a.docsPerSecond < b.docsPerSecond;
        });
    };
    auto best = [&](int w) { return bestRound(w).docsPerSecond; };
    std::printf("concurrent goods receipts on %s: %d materials, %d receipts of %d lines per round, %d rounds; "
                "numbers gap-free, ledger check clean\n",
                be, o.materials, o.perRound, o.lines, o.rounds);
    std::printf("  %-12s %12s %12s %12s\n", "workstations", "docs/s", "vs first", "cpu busy");
    for (int w : counts)
        std::printf("  %-12d %12.1f %12.2f %11.0f%%\n", w, best(w), best(w) / best(counts.first()),
                    100 * bestRound(w).cpuBusy);
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    for (int w : counts) std::printf("writers%d_docs_per_s_%s = %.1f\n", w, fig, best(w));
    if (rates.contains(1) && rates.contains(8)) std::printf("writers8_vs_1_%s = %.2f\n", fig, best(8) / best(1));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerPlantModules();
    if (argc > 1 && std::strcmp(argv[1], "--worker") == 0) return runWorker(app.arguments().mid(1));
    const Options o = parse(app.arguments());
    try {
        return run(o);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_writers: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
