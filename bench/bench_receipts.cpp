// Goods-receipt save throughput against the bare-statement floor.
//
//   bench_receipts [--backend sqlite|postgresql] [--plant large|small|seeded] [--materials N]
//                  [--documents N] [--lines N]
//
// A fresh database is prepared and filled by the plant generator (the large
// plant: 10,000 materials, five years of documents, over a million stock
// journal rows), or, with --plant seeded, given just N materials with stock
// rows, a warehouse and a provider. "其他入库" receipts are then saved through
// GoodsReceiptService::save, and the same rows (header, lines, stock-row
// updates, journal rows, log line) are written the fastest way the backend
// offers, one transaction per document: on SQLite by prepared statements kept
// open for the whole run; on PostgreSQL by the same rows sent with the commit
// in one pipelined round trip after BEGIN, as the service sends its numbered
// writes. The two paths run in alternating blocks on one connection, so both
// see the same database size.
//
// The figures end the output as "name = value" lines for the runner script.

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "generator/PlantGenerator.h"
#include "plant/Modules.h"
#include "support/BenchSupport.h"
#include "warehouse/GoodsReceipts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

struct Options {
    Backend backend = Backend::SQLite;
    QString plant = QStringLiteral("large");
    QString copyOf; // SQLite: a generated plant to copy instead of generating one
    int materials = 2000; // of the seeded plant
    int documents = 300;
    int lines = 20;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: bench_receipts [--backend sqlite|postgresql] [--plant large|small|seeded] "
                         "[--copy-of FILE] [--materials N] [--documents N] "
                         "[--lines N]\n",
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
            } else if (a == u"--copy-of"_s) {
                o.copyOf = v;
            } else if (a == u"--plant"_s) {
                o.plant = plantOption(v, {u"large"_s, u"small"_s, u"seeded"_s}, usage);
            } else if (a == u"--materials"_s) {
                o.materials = v.toInt(&ok);
            } else if (a == u"--documents"_s) {
                o.documents = v.toInt(&ok);
            } else if (a == u"--lines"_s) {
                o.lines = v.toInt(&ok);
            } else {
                return false;
            }
            return true;
        },
        usage);
    if (o.lines < 1 || o.lines > 200) usage("--lines must be 1..200");
    if (o.materials < o.lines) usage("--materials must be at least --lines");
    if (o.documents < 1 || o.documents > 100000) usage("--documents must be 1..100000");
    return o;
}

// Document numbers are drawn per day and run to 999; a long run moves on to
// the next day every 900 documents.
QDate dayOf(const QDate& first, int index) { return first.addDays(index / 900); }

QString stamp(const QDateTime& dt) { return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s); }

// The least a receipt can cost: its rows written by statements prepared once,
// with the stock balances known in memory, no reads and no locks.
class FloorWriter {
public:
    FloorWriter(Database& db, const QString& typeCode, const ReceiptStock& stock)
        : m_db(db), m_typeCode(typeCode), m_plant(stock), m_begin(db.handle()), m_commit(db.handle()), m_header(db.handle()),
          m_line(db.handle()), m_stock(db.handle()), m_journal(db.handle()), m_log(db.handle()) {
        // Transaction control cannot be prepared on every driver; it is sent as text.
        m_begin.setForwardOnly(true);
        m_commit.setForwardOnly(true);
        m_sql = {u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 单位编号, 类型编号, 支付方式, "
                 u"合计金额, 仓管员, 制单员, 质检员, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                 u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 单据数量, 单据单位, 换算率, 库存数量, 单价, 金额合计, "
                 u"费用单价, 费用金额, 备注) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"_s,
                 u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ?, 平均成本 = ? WHERE 序号 = ?"_s,
                 u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, "
                 u"出库数量, 出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) "
                 u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                 u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s};
        m_prepared = {&m_header, &m_line, &m_stock, &m_journal, &m_log};
        for (int i = 0; i < m_sql.size(); ++i) prepare(*m_prepared.at(i), m_sql.at(i));
    }

    // Reads the stock rows again (the saves in between moved them); untimed.
    void reloadStock() {
        m_rows.clear();
        QSqlQuery q(m_db.handle());
        q.setForwardOnly(true);
        if (!q.exec(u"SELECT 物料编号, 序号, 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 机构编号 = '18'"_s))
            m_db.fail(q, q.lastQuery());
        while (q.next())
            m_rows.insert(q.value(0).toString(),
                          {q.value(1).toLongLong(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble()});
    }

    void write(const Plan& p, const QString& no, const QDate& date, const QDateTime& now) {
        const QString day = stamp(QDateTime(date, QTime(0, 0)));
        double total = 0;
        for (const PlannedLine& l : p) total += l.quantity * l.price;
        total = std::round(total * 100) / 100;
        const QString op = u"管理员"_s;

        // The rows of the receipt, in the order they are written.
        QList<QPair<int, QVariantList>> rows; // statement, values
        rows.append({kHeader, {u"18"_s, no, day, u"手工"_s, m_plant.providerName, m_plant.providerCode, m_typeCode,
                               u"即结"_s, total, u"王仓管"_s, op, QString(), QString()}});
        for (const PlannedLine& l : p) {
            const QString& material = m_plant.materials.at(l.material);
            const double amount = l.quantity * l.price;
            rows.append({kLine, {no, material, l.quantity, u"公斤"_s, l.quantity, l.price, amount, 0.0, 0.0, QString()}});
            const auto found = m_rows.find(material);
            if (found == m_rows.end()) throw DbError(u"no stock row for "_s + material);
            Row& row = *found;
            row.quantity += l.quantity;
            row.value += amount;
            if (std::fabs(row.quantity) >= 0.0005) row.average = row.value / row.quantity;
            rows.append({kStock, {row.quantity, row.value, row.average, row.id}});
            rows.append({kJournal, {u"18"_s, day, day, material, m_plant.warehouse, l.quantity, l.price, 0.0, 0.0,
                                    m_typeCode, no, u"入库单"_s, row.quantity, row.value, op}});
        }
        rows.append({kLog, {stamp(now), u"新建入库单, 单号: "_s + no, u"18"_s, op}});

        if (m_db.isPostgres()) {
            // PostgreSQL: every row and the commit in one pipelined round trip
            // after BEGIN, as the service sends its numbered writes.
            m_db.begin();
            QList<Database::Statement> statements;
            for (const auto& [statement, values] : rows) statements.append({m_sql.at(statement), values});
            if (!m_db.runAndCommit(statements)) throw DbError(u"the pipeline was not used"_s);
            return;
        }
        if (!m_begin.exec(m_db.dialect().beginStatement())) m_db.fail(m_begin, m_begin.lastQuery());
        for (const auto& [statement, values] : rows) run(*m_prepared.at(statement), values);
        if (!m_commit.exec(u"COMMIT"_s)) m_db.fail(m_commit, m_commit.lastQuery());
    }

private:
    struct Row {
        qint64 id = 0;
        double quantity = 0, value = 0, average = 0;
    };

    void prepare(QSqlQuery& q, const QString& sql) {
        q.setForwardOnly(true);
        if (!q.prepare(sql)) m_db.fail(q, sql);
    }
    void run(QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
        if (!q.exec()) m_db.fail(q, q.lastQuery());
    }

    Database& m_db;
    QString m_typeCode;
    ReceiptStock m_plant;
    QSqlQuery m_begin, m_commit, m_header, m_line, m_stock, m_journal, m_log;
    // The statements by kHeader…kLog: their text, and prepared (SQLite).
    enum { kHeader, kLine, kStock, kJournal, kLog };
    QStringList m_sql;
    QList<QSqlQuery*> m_prepared;
    QHash<QString, Row> m_rows;
};

int run(const Options& o) {
    Scratch scratch(o.backend, u"bench"_s);
    if (!o.copyOf.isEmpty()) {
        if (o.backend != Backend::SQLite) throw DbError(u"--copy-of takes an SQLite file"_s);
        if (!QFile::copy(o.copyOf, scratch.settings().sqliteFile)) throw DbError(u"cannot copy "_s + o.copyOf);
    }
    auto db = Database::open(scratch.settings());
    QElapsedTimer setupTimer;
    setupTimer.start();
    prepareDatabase(*db, u"802613"_s);
    ReceiptStock stock;
    QString plantText;
    if (!o.copyOf.isEmpty()) {
        // A plant generated before: its stocked materials, first warehouse and provider.
        Query m(*db, u"SELECT DISTINCT 物料编号 FROM Lib_库存信息表 ORDER BY 物料编号"_s);
        m.exec();
        while (m.next()) stock.materials << m.text(0);
        stock.warehouse = db->scalar(u"SELECT MIN(仓库编号) FROM Bas_仓库信息表"_s).toString();
        stock.providerCode = db->scalar(u"SELECT MIN(供应商编号) FROM Bas_供应商信息表"_s).toString();
        stock.providerName =
            db->scalar(u"SELECT 供应商名称 FROM Bas_供应商信息表 WHERE 供应商编号 = ?"_s, {stock.providerCode}).toString();
        db->exec(u"ANALYZE"_s);
        plantText = u"copy of %1"_s.arg(o.copyOf);
    } else if (o.plant == u"seeded"_s) {
        seedMaterials(*db, o.materials);
        stock = seededStock(o.materials);
        plantText = u"%1 seeded materials"_s.arg(o.materials);
    } else {
        const PlantScale scale = o.plant == u"large"_s ? PlantScale::large() : PlantScale::small();
        int shown = -10;
        const GeneratedPlant plant = generatePlant(*db, scale, 20261212, GenerateMode::Bulk, [&](int percent) {
            if (percent / 10 != shown / 10) {
                shown = percent;
                std::fprintf(stderr, "generating the %s plant: %d%%\n", qPrintable(o.plant), percent);
            }
            return true;
        });
        db->exec(u"ANALYZE"_s); // as the server's autovacuum would soon
        stock.materials = plant.materials;
        stock.warehouse = plant.warehouse;
        stock.providerCode = plant.provider;
        stock.providerName = plant.providerName;
        plantText = u"%1 plant: %2 materials, %3 stock journal rows"_s.arg(o.plant)
                        .arg(db->scalar(u"SELECT COUNT(*) FROM Bas_物料信息表"_s).toLongLong())
                        .arg(db->scalar(u"SELECT COUNT(*) FROM Lib_库存变动表"_s).toLongLong());
    }
    const int materialCount = int(stock.materials.size());
    if (materialCount < o.lines) throw DbError(u"the plant has fewer materials than a receipt has lines"_s);
    const double setupSeconds = setupTimer.nsecsElapsed() / 1e9;
    const qint64 headersBefore = db->scalar(u"SELECT COUNT(*) FROM Lib_入库单主表"_s).toLongLong();
    const qint64 journalBefore = db->scalar(u"SELECT COUNT(*) FROM Lib_库存变动表"_s).toLongLong();

    const QDate firstDay(2026, 12, 13);
    Session session;
    session.userNo = u"180001"_s;
    session.userName = u"管理员"_s;
    session.organCode = u"18"_s;
    session.loginDate = firstDay;
    FixedClock clock(QDateTime(firstDay, QTime(10, 0)));
    SilentPrompts prompts;
    QTemporaryDir settingsDir;
    Settings settings(settingsDir.path() + u"/Database.bin"_s);
    AppContext ctx(*db, session, clock, prompts, settings);
    GoodsReceiptService service(ctx);

    const QString typeCode = typeCodeOf(service, u"其他入库"_s);

    std::mt19937_64 rng(20261213);
    // Past the server's first plans of each statement (see bench_writers).
    constexpr int kWarmUp = 8;
    const QList<Plan> savePlans = plan(o.documents + kWarmUp, o.lines, materialCount, rng);
    const QList<Plan> floorPlans = plan(o.documents + kWarmUp, o.lines, materialCount, rng);
    FloorWriter floor(*db, typeCode, stock);

    int saved = 0, written = 0;
    auto saveOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        clock.setDate(day);
        session.loginDate = day;
        const ResultOf<QString> no = service.save(receiptOf(savePlans.at(index), stock, typeCode, day));
        if (!no) throw DbError(u"save failed: "_s + no.message());
        ++saved;
    };
    auto writeOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        // Numbers of their own, so that the service's numbering is undisturbed.
        const QString no = u"18IF"_s + day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(index % 900 + 1, 3, 10, QLatin1Char('0'));
        floor.write(floorPlans.at(index), no, day, QDateTime(day, QTime(10, 0)));
        ++written;
    };

    // Warm-up: first statements compile, caches fill.
    for (int i = 0; i < kWarmUp; ++i) saveOne(i);
    floor.reloadStock();
    for (int i = 0; i < kWarmUp; ++i) writeOne(i);

    // Alternating blocks keep both paths on the same database size.
    constexpr int kBlock = 25;
    qint64 saveNs = 0, floorNs = 0;
    quint64 saveStatements = 0;
    QElapsedTimer t;
    for (int start = kWarmUp; start < o.documents + kWarmUp; start += kBlock) {
        const int end = std::min(start + kBlock, o.documents + kWarmUp);
        const quint64 before = db->statementCount();
        t.start();
        for (int i = start; i < end; ++i) saveOne(i);
        saveNs += t.nsecsElapsed();
        saveStatements += db->statementCount() - before;

        floor.reloadStock();
        t.start();
        for (int i = start; i < end; ++i) writeOne(i);
        floorNs += t.nsecsElapsed();
    }

    // The statements of a receipt of half the lines: the difference is the
    // cost of a line, the rest is fixed per receipt.
    const int halfLines = std::max(1, o.lines / 2);
    quint64 halfStatements = 0;
    {
        std::mt19937_64 other(7);
        const QList<Plan> halfPlans = plan(3, halfLines, materialCount, other);
        const QDate day = dayOf(firstDay, o.documents + kWarmUp).addDays(1);
        clock.setDate(day);
        for (const Plan& p : halfPlans) {
            const quint64 before = db->statementCount();
            const ResultOf<QString> no = service.save(receiptOf(p, stock, typeCode, day));
            if (!no) throw DbError(u"save failed: "_s + no.message());
            halfStatements += db->statementCount() - before;
        }
        halfStatements /= halfPlans.size();
    }

    // Every document really landed.
    const qint64 headers = db->scalar(u"SELECT COUNT(*) FROM Lib_入库单主表"_s).toLongLong();
    const qint64 journal = db->scalar(u"SELECT COUNT(*) FROM Lib_库存变动表"_s).toLongLong();
    const qint64 expectedHeaders = headersBefore + saved + written + 3;
    const qint64 expectedJournal = journalBefore + qint64(saved + written) * o.lines + 3LL * halfLines;
    if (headers != expectedHeaders || journal != expectedJournal) {
        std::fprintf(stderr, "row check failed: %lld headers (expected %lld), %lld journal rows (expected %lld)\n",
                     (long long)headers, (long long)expectedHeaders, (long long)journal, (long long)expectedJournal);
        return 1;
    }

    const double saveS = saveNs / 1e9, floorS = floorNs / 1e9;
    const double saveRate = o.documents / saveS, floorRate = o.documents / floorS;
    const double ratio = saveS / floorS;
    const double perReceipt = double(saveStatements) / o.documents;
    const double perLine = o.lines == halfLines ? 0 : (perReceipt - double(halfStatements)) / (o.lines - halfLines);
    const double fixed = perReceipt - perLine * o.lines;
    // begin/commit, header, 3 per line, log line
    const int floorStatements = 2 + 1 + 3 * o.lines + 1;

    const char* be = backendName(o.backend);
    std::printf("goods receipts on %s into the %s; %d documents of %d lines (set-up %.1f s)\n", be,
                qPrintable(plantText), o.documents, o.lines, setupSeconds);
    std::printf("  %-22s %10s %12s %12s %12s\n", "path", "seconds", "docs/s", "ms/doc", "stmts/doc");
    std::printf("  %-22s %10.3f %12.1f %12.3f %12.1f\n", "GoodsReceiptService", saveS, saveRate, 1000 * saveS / o.documents,
                perReceipt);
    const char* floorName = o.backend == Backend::PostgreSQL ? "pipelined rows" : "prepared statements";
    std::printf("  %-22s %10.3f %12.1f %12.3f %12d\n", floorName, floorS, floorRate,
                1000 * floorS / o.documents, floorStatements);
    std::printf("  save is %.2f times the floor; statements per receipt = %.1f fixed + %.1f per line "
                "(%llu at %d lines)\n",
                ratio, fixed, perLine, (unsigned long long)halfStatements, halfLines);
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    std::printf("receipt_save_docs_per_s_%s = %.1f\n", fig, saveRate);
    std::printf("receipt_floor_docs_per_s_%s = %.1f\n", fig, floorRate);
    std::printf("receipt_save_ratio_%s = %.2f\n", fig, ratio);
    std::printf("statements_per_receipt_%s = %.1f\n", fig, perReceipt);
    std::printf("statements_per_receipt_line_%s = %.1f\n", fig, perLine);
    std::printf("statements_per_receipt_fixed_%s = %.1f\n", fig, fixed);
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
        std::fprintf(stderr, "bench_receipts: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
