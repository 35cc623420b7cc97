// BOM explosion: the service that order entry, requisition and the BOM tree
// use, on a product of about 2,000 tree lines over 6 levels with stock,
// against the floor: the same BOM rows and stock (every column the service
// reads) read by bare prepared statements, one per level, with nothing built
// from them. Both run in
// alternating rounds in the same process on the same database.
//
//   bench_bom [--backend sqlite|postgresql] [--rounds N]
//
// Prints bom_explode_ms_<backend> (median of the service), bom_explode_ratio_<backend>
// (service median / floor median) and bom_explode_statements (statements per explosion).

#include "basic/Bom.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "generator/BomPlan.h"
#include "plant/Modules.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

struct Options {
    Backend backend = Backend::SQLite;
    int rounds = 41;
};

Options parse(const QStringList& args) {
    Options o;
    auto usage = [](const char* why) {
        std::fprintf(stderr, "%s\nusage: bench_bom [--backend sqlite|postgresql] [--rounds N]\n", why);
        std::exit(2);
    };
    parseOptions(args, [&](const QString& a, const QString& v, bool& ok) {
        if (a == u"--backend"_s) o.backend = backendOption(v, usage);
        else if (a == u"--rounds"_s) o.rounds = std::max(3, v.toInt(&ok));
        else return false;
        return true;
    }, usage);
    return o;
}

// The floor: each level's BOM rows with the component's description, unit
// and the organisation's stock, read by one bare prepared statement, kept
// per padded key count; the next level's keys are the components not read yet.
class Floor {
public:
    explicit Floor(Database& db) : m_db(db) {}
    int run(const QString& parent) {
        int rows = 0;
        QSet<QString> read;
        QStringList level{parent};
        while (!level.isEmpty()) {
            for (const QString& m : level) read.insert(m);
            int padded = 1;
            while (padded < level.size()) padded *= 2;
            QSqlQuery& q = prepared(padded);
            q.bindValue(0, u"18"_s);
            for (int i = 0; i < padded; ++i) q.bindValue(i + 1, level.at(std::min<int>(i, int(level.size()) - 1)));
            if (!q.exec()) throw DbError(q.lastError().text());
            QStringList next;
            QSet<QString> nextSet;
            while (q.next()) {
                ++rows;
                // Every column the service reads, as it reads them.
                QString texts[7];
                for (int i = 0; i < 7; ++i) texts[i] = q.value(i).toString();
                double numbers[3];
                for (int i = 0; i < 3; ++i) numbers[i] = q.value(7 + i).toDouble();
                (void)numbers;
                const QString& c = texts[1];
                if (!read.contains(c) && !nextSet.contains(c)) {
                    nextSet.insert(c);
                    next << c;
                }
            }
            q.finish();
            level = next;
        }
        return rows;
    }

private:
    QSqlQuery& prepared(int padded) {
        auto it = m_queries.find(padded);
        if (it != m_queries.end()) return **it;
        auto q = std::make_shared<QSqlQuery>(m_db.handle());
        QString keys;
        for (int i = 0; i < padded; ++i) keys += i == 0 ? u"?"_s : u", ?"_s;
        const QString sql =
            u"SELECT b.物料编号, b.子物料号, m.物料描述, m.库存单位, m.规格, b.部件名称, b.备注, b.数量, b.损耗率, "
            u"(SELECT SUM(s.实有库存) FROM Lib_库存信息表 s WHERE s.机构编号 = ? AND s.物料编号 = b.子物料号) "
            u"FROM Bas_物料BOM表 b JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号 "
            u"WHERE b.物料编号 IN ("_s + keys + u") AND b.子物料号 <> b.物料编号 ORDER BY b.序号"_s;
        if (!q->prepare(sql)) throw DbError(q->lastError().text(), sql);
        q->setForwardOnly(true);
        m_queries.insert(padded, q);
        return *q;
    }
    Database& m_db;
    QHash<int, std::shared_ptr<QSqlQuery>> m_queries;
};

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

int run(const Options& o) {
    Scratch scratch(o.backend, u"bom"_s);
    auto db = Database::open(scratch.settings());
    prepareDatabase(*db, u"802613"_s);
    constexpr int kMaterials = 2000;
    seedMaterials(*db, kMaterials);
    QStringList stocked;
    for (int i = 0; i < kMaterials; ++i) stocked << materialNo(i);
    const GeneratedBoms boms = generateBoms(*db, u"18"_s, stocked, 20261213);
    db->exec(u"ANALYZE"_s);

    Session session;
    session.userNo = u"180001"_s;
    session.userName = u"管理员"_s;
    session.organCode = u"18"_s;
    FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    SilentPrompts prompts;
    QTemporaryDir settingsDir;
    Settings settings(settingsDir.path() + u"/Database.bin"_s);
    AppContext ctx(*db, session, clock, prompts, settings);
    BomService service(ctx);
    Floor floor(*db);

    // Warm both (prepared statements, caches), then alternate.
    const int lines = int(service.explode(boms.product, 12000).size());
    const int floorRows = floor.run(boms.product);
    if (lines != boms.treeLines)
        throw DbError(u"the explosion has %1 lines, the plan %2"_s.arg(lines).arg(boms.treeLines));
    QList<double> serviceMs, floorMs;
    quint64 statements = 0;
    QElapsedTimer t;
    for (int r = 0; r < o.rounds; ++r) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool serviceFirst = r % 2 == 0;
            const bool doService = (pass == 0) == serviceFirst;
            if (doService) {
                const quint64 before = db->statementCount();
                t.start();
                const BomExplosion nodes = service.explode(boms.product, 12000);
                serviceMs << t.nsecsElapsed() / 1e6;
                statements = db->statementCount() - before;
                if (nodes.size() != lines) throw DbError(u"the explosion changed"_s);
            } else {
                t.start();
                floor.run(boms.product);
                floorMs << t.nsecsElapsed() / 1e6;
            }
        }
    }
    const char* be = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    const double ms = median(serviceMs), floorMedian = median(floorMs);
    std::printf("bom explosion (%s): %d tree lines over %d levels from %d BOM rows (%d read per explosion), "
                "%d rounds\n",
                backendName(o.backend), lines, boms.levels, boms.bomRows, floorRows, o.rounds);
    std::printf("  service median %.2f ms, floor (bare prepared statements, one per level) median %.2f ms\n", ms,
                floorMedian);
    std::printf("bom_explode_ms_%s = %.2f\n", be, ms);
    std::printf("bom_explode_ratio_%s = %.2f\n", be, ms / floorMedian);
    if (o.backend == Backend::SQLite) std::printf("bom_explode_statements = %llu\n", (unsigned long long)statements);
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
        std::fprintf(stderr, "bench_bom: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
