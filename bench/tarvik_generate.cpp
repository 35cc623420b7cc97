// Fills a new database with a generated flexible-packaging plant.
//
//   tarvik_generate --backend sqlite --file F | --backend postgresql --database NAME
//                   --scale small|large [--seed N] [--via-services] [--no-check]
//
// The PostgreSQL server comes from TARVIK_PG_HOST, TARVIK_PG_PORT,
// TARVIK_PG_USER and TARVIK_PG_PASSWORD; the database must exist (create it
// empty with createdb). An existing database that holds anything is never
// overwritten.
// At the end the rows per table and the seconds are printed and the books
// are checked (exit 1 on violations).

#include "PlantGenerator.h"
#include "plant/Modules.h"
#include "PgServer.h"

#include "admin/LedgerCheck.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

// Defaults used when an option is absent: the SQLite backend, the small scale, a fixed seed so
// that two runs without --seed generate the same plant, bulk writing, and the ledger check
// switched on.
struct Options {
    Backend backend = Backend::SQLite;
    QString file, database;
    QString scale = u"small"_s;
    quint64 seed = 20261212;
    bool viaServices = false;
    bool check = true;
};

// Prints the complaint and the synopsis to stderr and exits with status 2, which keeps option
// errors apart from the status 1 that run and main return. Being noreturn lets parse call it in
// the middle of a branch without supplying a value.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "%s\nusage: tarvik_generate --backend sqlite --file F | --backend postgresql --database NAME\n"
                 "                       --scale small|large [--seed N] [--via-services] [--no-check]\n",
                 why);
    std::exit(2);
}

Options parse(const QStringList& args) {
    Options o;
    // The two valueless flags are matched first and skip the value read. Every other name takes
    // the next argument, so "--seed --no-check" reads "--no-check" as the seed text and stops as
    // not a number.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == u"--via-services"_s) {
            o.viaServices = true;
            continue;
        }
        if (a == u"--no-check"_s) {
            o.check = false;
            continue;
        }
        // A name in last position has no value after it; this is caught before args.at(++i) would
        // read past the end.
        if (i + 1 >= args.size()) usage("missing value");
        const QString v = args.at(++i);
        if (a == u"--backend"_s) {
            if (v == u"sqlite"_s) o.backend = Backend::SQLite;
            else if (v == u"postgresql"_s) o.backend = Backend::PostgreSQL;
            else usage("unknown backend");
        } else if (a == u"--file"_s) {
            o.file = v;
        } else if (a == u"--database"_s) {
            o.database = v;
        } else if (a == u"--scale"_s) {
            // Only the two known scales pass, so run needs to tell "large" apart from the rest and
            // nothing more.
            if (v != u"small"_s && v != u"large"_s) usage("--scale must be small or large");
            o.scale = v;
        } else if (a == u"--seed"_s) {
            bool ok = false;
            o.seed = v.toULongLong(&ok);
            if (!ok) usage("--seed must be a number");
        } else {
            usage("unknown option");
        }
    }
    // The required-target checks run after the loop, so the options may come in any order.
    if (o.backend == Backend::SQLite && o.file.isEmpty()) usage("--file is required for sqlite");
    if (o.backend == Backend::PostgreSQL) {
        if (o.database.isEmpty()) usage("--database is required for postgresql");
    }
    return o;
}

// Opens the target, refusing one that already holds tables.
std::unique_ptr<Database> openTarget(const Options& o) {
    if (o.backend == Backend::SQLite) {
        // Only an existing file with content is refused; a missing file or an empty one is handed
        // on to Database::open.
        const QFileInfo fi(o.file);
        if (fi.exists() && fi.size() > 0) throw DbError(u"文件 %1 已存在，不会覆盖"_s.arg(o.file));
        ConnectionSettings c;
        c.backend = Backend::SQLite;
        c.sqliteFile = o.file;
        return Database::open(c);
    }
    // The database is not created here: its name would have to be pasted
    // into the statement.
    {
        // The name is checked through the maintenance database "postgres" and bound as a
        // parameter. The admin handle is released at the end of this block, before the target is
        // opened.
        auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s), u"tarvik_generate_admin"_s);
        if (!admin->exists(u"SELECT 1 FROM pg_database WHERE datname = ?"_s, {o.database}))
            throw DbError(u"数据库 %1 不存在，请先建立一个空数据库（createdb -E UTF8 -T template0 %1）"_s.arg(o.database));
    }
    auto db = Database::open(pgServerFromEnvironment(o.database));
    // Any table in the public schema counts as content, even an empty one; a database fresh from
    // createdb has none and passes.
    if (db->scalar(u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'"_s).toLongLong() > 0)
        throw DbError(u"数据库 %1 中已有数据表，不会覆盖"_s.arg(o.database));
    return db;
}

int run(const Options& o) {
    QElapsedTimer total;
    total.start();
    auto db = openTarget(o);
    prepareDatabase(*db, u"802613"_s);
    // parse admits only "small" and "large", so anything other than "large" here means small.
    const PlantScale scale = o.scale == u"large"_s ? PlantScale::large() : PlantScale::small();

    QElapsedTimer t;
    t.start();
    const GeneratedPlant plant =
        generatePlant(*db, scale, o.seed, o.viaServices ? GenerateMode::ViaServices : GenerateMode::Bulk, [&](int p) {
            std::fprintf(stderr, "\rgenerating %s plant (%s): %3d%%  %6.1f s", qPrintable(o.scale),
                         o.viaServices ? "via services" : "bulk", p, t.nsecsElapsed() / 1e9);
            return true;
        });
    const double seconds = t.nsecsElapsed() / 1e9;
    // Ends the progress line so that the report that follows starts on a line of its own.
    std::fprintf(stderr, "\n");

    std::printf("plant %s, seed %llu, %s, %s: %s .. %s\n", qPrintable(o.scale), (unsigned long long)o.seed,
                o.backend == Backend::SQLite ? "sqlite" : "postgresql", o.viaServices ? "via services" : "bulk",
                qPrintable(plant.firstDay.toString(Qt::ISODate)), qPrintable(plant.lastDay.toString(Qt::ISODate)));
    qint64 rows = 0;
    for (const auto& [table, count] : plant.rowCounts) {
        std::printf("  %-24s %10lld\n", qPrintable(table), (long long)count);
        rows += count;
    }
    std::printf("  %-24s %10lld\n", "total rows", (long long)rows);
    std::printf("BOM of %s: %d tree lines over 6 levels\n", qPrintable(plant.bomProduct), plant.bomTreeLines);
    // std::max keeps the rate finite when no time was measured. For example, 120000 rows in 2.0 s
    // print as 60000 rows/s.
    std::printf("generated in %.1f s (%.0f rows/s)\n", seconds, rows / std::max(seconds, 1e-9));

    // rc stays 0 when --no-check skips the check; only a report that is not ok sets it to 1.
    int rc = 0;
    if (o.check) {
        // Restarting t makes the check's seconds leave out the generation time.
        t.start();
        const LedgerReport report = checkLedger(*db);
        std::printf("ledger check: %d stock rows, %d documents, %lld violations (%.1f s)\n", report.stockRowsChecked,
                    report.documentsChecked, (long long)report.violations.size(), t.nsecsElapsed() / 1e9);
        // At most the first 20 violations are listed; the count printed above covers all of them.
        for (int i = 0; i < std::min<int>(20, report.violations.size()); ++i)
            std::printf("  %s\n", qPrintable(report.violations[i]));
        if (!report.ok()) rc = 1;
    }
    std::printf("total %.1f s\n", total.nsecsElapsed() / 1e9);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerPlantModules();
    // parse runs outside the try, so option errors leave through usage with status 2 and never
    // reach the DbError handler.
    const Options o = parse(app.arguments());
    try {
        return run(o);
    } catch (const DbError& e) {
        // The leading newline moves past a progress line that was left unterminated if generation
        // threw.
        std::fprintf(stderr, "\ntarvik_generate: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
