// The stock query's list, against the bare SELECT of the same rows.
//
//   bench_stock_query [--backend sqlite|postgresql] [--plant large|small] [--rounds N]
//
// A fresh database is filled by the plant generator (the large plant: ten
// thousand materials and their stock rows after five years of documents).
// One round is what the window "库存物料查询" does when it opens and when a
// title is clicked: the sums of 实有库存 and 库存成本 from the database, the
// list in the default order read to its last row through the grid's row
// source, then the list ordered by 实有库存 read to its end again. The floor
// is the same two SELECTs (the same columns and joins, the same orders) by
// statements prepared once, every value read, no sums. The two paths
// alternate round by round on one connection; each keeps its fastest round.
//
// The figures end the output as "name = value" lines for the runner script.

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "forms/RowModel.h"
#include "generator/PlantGenerator.h"
#include "plant/Modules.h"
#include "support/BenchSupport.h"
#include "warehouse/StockQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

struct Options {
    Backend backend = Backend::SQLite;
    QString plant = QStringLiteral("large");
    int rounds = 15;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: bench_stock_query [--backend sqlite|postgresql] [--plant large|small] [--rounds N]\n",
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
            } else if (a == u"--plant"_s) {
                o.plant = plantOption(v, {u"large"_s, u"small"_s}, usage);
            } else if (a == u"--rounds"_s) {
                o.rounds = v.toInt(&ok);
            } else {
                return false;
            }
            return true;
        },
        usage);
    if (o.rounds < 1 || o.rounds > 1000) usage("--rounds must be 1..1000");
    return o;
}

// The window's path: sums, then the rows read through the grid's source in
// its batches. Returns the rows read.
qint64 readList(const StockQueryService& service, const StockCriteria& c, bool sums, double& quantity) {
    if (sums) quantity = service.stockTotals(c).quantity;
    std::unique_ptr<RowSource> source = querySource(service.stockQuery(c));
    QList<QVariantList> rows;
    while (source->fetch(256, rows)) {
    }
    return rows.size();
}

// The floor: the list's SELECT by a statement prepared once, every value read.
class FloorSelect {
public:
    FloorSelect(Database& db, const QString& order) : m_db(db), m_query(db.handle()) {
        m_query.setForwardOnly(true);
        const QString sql =
            u"SELECT s.序号, s.仓库编号, w.仓库名称, s.物料编号, m.物料描述, m.规格, m.单位, s.实有库存, s.在途库存, "
            u"s.在产库存, s.委外库存, s.平均成本, s.库存成本, m.条形码, m.存放位置, m.备注, c.客户名称 "
            u"FROM Lib_库存信息表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
            u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = s.仓库编号 "
            u"LEFT JOIN Bas_客户信息表 c ON c.机构编号 = s.机构编号 AND c.客户编号 = m.客户编号 "
            u"WHERE s.机构编号 = ? ORDER BY "_s +
            order;
        if (!m_query.prepare(sql)) m_db.fail(m_query, sql);
    }
    qint64 read() {
        m_query.bindValue(0, u"18"_s);
        if (!m_query.exec()) m_db.fail(m_query, m_query.lastQuery());
        QList<QVariantList> rows;
        const int columns = m_query.record().count();
        while (m_query.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i) row << m_query.value(i);
            rows << row;
        }
        m_query.finish();
        return rows.size();
    }

private:
    Database& m_db;
    QSqlQuery m_query;
};

int run(const Options& o) {
    Scratch scratch(o.backend, u"stockquery"_s);
    auto db = Database::open(scratch.settings());
    QElapsedTimer setupTimer;
    setupTimer.start();
    prepareDatabase(*db, u"802613"_s);
    const PlantScale scale = o.plant == u"large"_s ? PlantScale::large() : PlantScale::small();
    int shown = -10;
    generatePlant(*db, scale, 20261212, GenerateMode::Bulk, [&](int percent) {
        if (percent / 10 != shown / 10) {
            shown = percent;
            std::fprintf(stderr, "generating the %s plant: %d%%\n", qPrintable(o.plant), percent);
        }
        return true;
    });
    const double generateSeconds = setupTimer.nsecsElapsed() / 1e9;
    db->exec(u"ANALYZE"_s);

    Session session;
    session.userNo = u"180001"_s;
    session.userName = u"管理员"_s;
    session.organCode = u"18"_s;
    session.loginDate = scale.lastDay;
    FixedClock clock(QDateTime(scale.lastDay, QTime(10, 0)));
    SilentPrompts prompts;
    QTemporaryDir settingsDir;
    Settings settings(settingsDir.path() + u"/Database.bin"_s);
    AppContext ctx(*db, session, clock, prompts, settings);
    const StockQueryService service(ctx);
    if (!service.mayShowCosts()) throw DbError(u"the administrator does not see costs"_s);

    StockCriteria opening;
    StockCriteria sorted = opening;
    sorted.sortColumn = u"实有库存"_s;
    FloorSelect floorOpening(*db, u"s.物料编号, s.仓库编号, s.序号"_s);
    FloorSelect floorSorted(*db, u"s.实有库存, s.物料编号, s.仓库编号, s.序号"_s);

    qint64 rows = 0;
    double quantity = 0;
    const auto windowRound = [&] {
        rows = readList(service, opening, true, quantity);
        if (readList(service, sorted, false, quantity) != rows) throw DbError(u"the sorted list differs"_s);
    };
    const auto floorRound = [&] {
        if (floorOpening.read() != rows || floorSorted.read() != rows) throw DbError(u"the floor read other rows"_s);
    };
    windowRound(); // warm-up: statements prepared, pages cached
    floorRound();
    const qint64 stockRows = db->scalar(u"SELECT COUNT(*) FROM Lib_库存信息表 WHERE 机构编号 = '18'"_s).toLongLong();
    if (rows != stockRows) {
        std::fprintf(stderr, "row check failed: %lld listed, %lld stock rows\n", (long long)rows, (long long)stockRows);
        return 1;
    }

    qint64 bestWindow = std::numeric_limits<qint64>::max(), bestFloor = bestWindow;
    QElapsedTimer t;
    for (int i = 0; i < o.rounds; ++i) {
        t.start();
        windowRound();
        bestWindow = std::min(bestWindow, t.nsecsElapsed());
        t.start();
        floorRound();
        bestFloor = std::min(bestFloor, t.nsecsElapsed());
    }

    const double windowMs = bestWindow / 1e6, floorMs = bestFloor / 1e6;
    const double ratio = windowMs / floorMs;
    const char* be = backendName(o.backend);
    std::printf("stock query on %s in the %s plant (%lld stock rows, 实有库存 %.3f; generated in %.1f s); best of %d "
                "rounds of opening list + title click\n",
                be, qPrintable(o.plant), (long long)rows, quantity, generateSeconds, o.rounds);
    std::printf("  %-34s %10s\n", "path", "ms/round");
    std::printf("  %-34s %10.2f\n", "StockQueryService (sums + 2 lists)", windowMs);
    std::printf("  %-34s %10.2f\n", "prepared SELECT (2 lists)", floorMs);
    std::printf("  the stock query is %.2f times the floor\n", ratio);
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    std::printf("stock_query_ratio_%s = %.2f\n", fig, ratio);
    std::printf("stock_query_ms_%s = %.2f\n", fig, windowMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerPlantModules();
    const Options o = parse(app.arguments());
    try {
        return run(o);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_stock_query: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
