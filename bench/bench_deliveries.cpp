// Delivery notes against production orders, against the bare-statement floor.
//
//   bench_deliveries [--backend sqlite|postgresql] [--plant large|small] [--deliveries N]
//
// A fresh database is filled by the plant generator (the large plant: five
// years of stock documents, orders, deliveries and money). One client then
// gets eight open orders of eight products, each product received into
// stock. Delivery notes of 8 lines (one per order) are saved through
// DeliveryService::save, and the same rows (note, lines, issue note, issue
// lines, stock rows, journal, the orders' delivered quantities and states,
// receivables, log line) are written the fastest way the backend offers, one
// transaction per note: on SQLite by statements prepared once for the whole
// run; on PostgreSQL by the same rows sent with the commit in one pipelined
// round trip after BEGIN. The two paths run in alternating blocks on one
// connection, so both see the same database.
//
// The figures end the output as "name = value" lines for the runner script.

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/DbError.h"
#include "core/Rounding.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "generator/PlantGenerator.h"
#include "plant/Modules.h"
#include "production/Deliveries.h"
#include "production/ProductionOrders.h"
#include "support/BenchSupport.h"
#include "warehouse/GoodsReceipts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 8;

struct Options {
    Backend backend = Backend::SQLite;
    QString plant = QStringLiteral("large");
    int deliveries = 200;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: bench_deliveries [--backend sqlite|postgresql] [--plant large|small] "
                         "[--deliveries N]\n",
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
            } else if (a == u"--deliveries"_s) {
                o.deliveries = v.toInt(&ok);
            } else {
                return false;
            }
            return true;
        },
        usage);
    if (o.deliveries < 1 || o.deliveries > 50000) usage("--deliveries must be 1..50000");
    return o;
}

// Numbers are drawn per day and run to 999; a long run moves on every 900 notes.
QDate dayOf(const QDate& first, int index) { return first.addDays(index / 900); }

QString stamp(const QDateTime& dt) { return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s); }

// The client, its eight orders (one line each) and the products' names.
struct DeliveryStock {
    QString client, clientName;
    QList<DeliveryLine> lines; // as the order list fills them
};

template <class T> T must(const ResultOf<T>& r, const QString& what) {
    if (!r) throw DbError(what + u": "_s + r.message());
    return r.value();
}

// Untimed set-up through the services: eight products of the plant received
// into stock (far more than the run delivers) and eight orders of them for
// the first client.
DeliveryStock prepareStock(AppContext& ctx) {
    Database& db = ctx.db();
    DeliveryStock s;
    Query c(db, u"SELECT 客户编号, 客户名称 FROM Bas_客户信息表 WHERE 机构编号 = '18' ORDER BY 客户编号"_s);
    c.exec();
    if (!c.next()) throw DbError(u"the plant has no client"_s);
    s.client = c.text(0);
    s.clientName = c.text(1);
    QList<QPair<QString, QString>> products; // number, warehouse
    Query p(db, u"SELECT 物料编号, 仓库编号, 单位 FROM Bas_物料信息表 WHERE 机构编号 = '18' AND 类别编号 LIKE '3%' "
                u"ORDER BY 物料编号"_s);
    p.exec();
    GoodsReceipt receipt;
    receipt.date = ctx.today();
    receipt.typeCode = u"105"_s;
    receipt.refNo = u"成品入库"_s;
    receipt.partyName = u"制袋车间"_s;
    receipt.payment = u"即结"_s;
    receipt.storekeeper = u"王仓管"_s;
    while (p.next() && products.size() < kLines) {
        products.append({p.text(0), p.text(1)});
        ReceiptLine l;
        l.warehouse = p.text(1);
        l.material = p.text(0);
        l.unit = p.text(2);
        l.quantity = 1.0e7;
        l.price = 0.21 + 0.01 * products.size();
        receipt.lines << l;
    }
    if (products.size() < kLines) throw DbError(u"the plant has too few products"_s);
    must(GoodsReceiptService(ctx).save(receipt), u"receipt"_s);

    ProductionOrderService orders(ctx);
    DeliveryService deliveries(ctx);
    for (int i = 0; i < kLines; ++i) {
        ProductionOrder o;
        o.date = ctx.today();
        o.due = ctx.today().addDays(30);
        o.client = s.client;
        o.clientOrderNo = u"KH-BENCH-%1"_s.arg(i + 1);
        o.product = products[i].first;
        o.quantity = 1.0e8;
        o.price = 0.35 + 0.01 * i;
        o.materialText = u"BOPP/CPP"_s;
        const QString no = must(orders.create(o), u"order"_s);
        s.lines << must(deliveries.orderLine(no, {}), u"order line"_s);
    }
    return s;
}

// The i-th note: eight lines of 10..89 each, billed at the order's price.
DeliveryNote noteOf(const DeliveryStock& s, int index, const QDate& day) {
    DeliveryNote n;
    n.date = day;
    n.clientCode = s.client;
    n.clientName = s.clientName;
    n.deliveredBy = u"陈师傅"_s;
    n.remark = u"送货"_s;
    for (int k = 0; k < s.lines.size(); ++k) {
        DeliveryLine l = s.lines[k];
        l.quantity = 10 + (index * 7 + k * 13) % 80;
        l.billPrice = l.receivablePrice;
        l.remark = u"%1件"_s.arg(1 + k);
        l.weight = roundQty(l.quantity * 0.012);
        n.lines << l;
    }
    return n;
}

// The least a delivery can cost: its rows written by statements prepared
// once, no reads and no locks, the numbers known; the stock rows and the
// orders are followed in memory (read again, untimed, before each block).
class FloorWriter {
public:
    explicit FloorWriter(Database& db) : m_db(db), m_begin(db.handle()), m_commit(db.handle()) {
        m_begin.setForwardOnly(true);
        m_commit.setForwardOnly(true);
        m_sql = {u"INSERT INTO Pro_生产送货单主表 (送货单号, 日期, 客户编号, 送货人, 备注, 支付方式, 已收金额, 金额合计, 机构编号, "
                 u"完成标志, 出库标志, 出库单号, 创建人, 创建日期) VALUES (?, ?, ?, ?, ?, ?, 0, ?, '18', 1, 1, ?, ?, ?)"_s,
                 u"INSERT INTO Pro_生产送货单子表 (送货单号, 物料编号, 生产单号, 客户订单号, 客户图号, 单位, 备注, 送货数量, "
                 u"已送数量, 应收金额, 应收单价, 开单单价, 开单金额, 总重量) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"_s,
                 u"INSERT INTO Lib_出库单主表 (出库单号, 日期, 对应单号, 单位编号, 签收单位, 类型编号, 仓管员, 签收人, 机构编号, "
                 u"备注) VALUES (?, ?, ?, ?, ?, '202', ?, ?, '18', ?)"_s,
                 u"INSERT INTO Lib_出库单子表 (出库单号, 物料编号, 单位, 数量, 单价, 金额合计, 备注) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                 u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ? WHERE 序号 = ?"_s,
                 u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, 出库数量, "
                 u"出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) "
                 u"VALUES ('18', ?, ?, ?, ?, 0, 0, ?, ?, '202', ?, '出库单', ?, ?, ?)"_s,
                 u"UPDATE Pro_生产单主表 SET 已送数量 = ?, 送货状态 = ?, 完成标志 = ? WHERE 生产单号 = ?"_s,
                 u"INSERT INTO Cas_应收款信息表 (机构编号, 客户编号, 订单编号, 对应单号, 送货员, 单据金额, 已收金额, 日期, "
                 u"物料编号, 物料描述, 单位, 数量, 单价, 金额合计, 单据类别, 款项类别, 完成标志) "
                 u"VALUES ('18', ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, '送货单', '应收货款', 0)"_s,
                 u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, '18', ?)"_s};
        if (!m_db.isPostgres())
            for (const QString& sql : m_sql) {
                m_prepared.push_back(std::make_unique<QSqlQuery>(db.handle()));
                m_prepared.back()->setForwardOnly(true);
                if (!m_prepared.back()->prepare(sql)) m_db.fail(*m_prepared.back(), sql);
            }
    }

    // The stock rows and orders as the saves left them; untimed.
    void reload(const DeliveryStock& s) {
        m_rows.clear();
        m_orders.clear();
        for (const DeliveryLine& l : s.lines) {
            Query r(m_db, u"SELECT 序号, 实有库存, 库存成本, 平均成本, 仓库编号 FROM Lib_库存信息表 WHERE 机构编号 = '18' "
                          u"AND 物料编号 = ? ORDER BY 序号"_s);
            r.bind(l.material).exec();
            if (!r.next()) throw DbError(u"no stock row for "_s + l.material);
            m_rows.insert(l.material, {r.integer(0), r.num(1), r.num(2), r.num(3), r.text(4)});
            m_orders.insert(l.order, {l.ordered, m_db.scalar(u"SELECT 已送数量 FROM Pro_生产单主表 WHERE 生产单号 = ?"_s,
                                                             {l.order}).toDouble()});
        }
    }

    void write(const DeliveryNote& n, const QString& no, const QString& issueNo, const QDateTime& now) {
        const QString day = stamp(QDateTime(n.date, QTime(0, 0)));
        const QString op = u"管理员"_s;
        QList<QPair<int, QVariantList>> rows;
        rows.append({kNote, {no, day, n.clientCode, n.deliveredBy, n.remark, n.payment, n.total(), issueNo, op, day}});
        for (const DeliveryLine& l : n.lines)
            rows.append({kNoteLine, {no, l.material, l.order, l.customerOrderNo, l.drawingNo, l.unit, l.remark,
                                     roundQty(l.quantity), roundTo(l.receivableAmount(), 6), roundTo(l.receivablePrice, 6),
                                     roundTo(l.billPrice, 6), roundTo(l.billAmount(), 6), roundQty(l.weight)}});
        rows.append({kIssue, {issueNo, day, no, n.clientCode, n.clientName, op, n.deliveredBy, n.payment}});
        for (const DeliveryLine& l : n.lines) {
            Row& row = m_rows[l.material];
            const double amount = row.average * l.quantity;
            rows.append({kIssueLine, {issueNo, l.material, l.unit, l.quantity, row.average, amount, l.customerOrderNo}});
            row.quantity -= l.quantity;
            row.value -= amount;
            rows.append({kStock, {row.quantity, row.value, row.id}});
            rows.append({kJournal, {day, day, l.material, row.warehouse, l.quantity, row.average, issueNo, row.quantity,
                                    row.value, op}});
            Order& o = m_orders[l.order];
            o.delivered = roundQty(o.delivered + l.quantity);
            const bool all = o.delivered >= o.ordered;
            rows.append({kOrder, {o.delivered, all ? u"全部"_s : u"部分"_s, all ? 1 : 0, l.order}});
            rows.append({kReceivable, {n.clientCode, l.customerOrderNo, no, n.deliveredBy, l.billAmount(), day, l.material,
                                       l.name, l.unit, l.quantity, l.billPrice, l.billAmount()}});
        }
        rows.append({kLog, {stamp(now), u"新建送货单, 单号: "_s + no, op}});

        if (m_db.isPostgres()) {
            m_db.begin();
            QList<Database::Statement> statements;
            for (const auto& [statement, values] : rows) statements.append({m_sql.at(statement), values});
            if (!m_db.runAndCommit(statements)) throw DbError(u"the pipeline was not used"_s);
            return;
        }
        if (!m_begin.exec(m_db.dialect().beginStatement())) m_db.fail(m_begin, m_begin.lastQuery());
        for (const auto& [statement, values] : rows) {
            QSqlQuery& q = *m_prepared.at(statement);
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
            if (!q.exec()) m_db.fail(q, q.lastQuery());
        }
        if (!m_commit.exec(u"COMMIT"_s)) m_db.fail(m_commit, m_commit.lastQuery());
    }

    // Statements of one note: begin and commit count as one each.
    static int statements() { return 2 + 1 + kLines + 1 + 5 * kLines + 1; }

private:
    enum { kNote, kNoteLine, kIssue, kIssueLine, kStock, kJournal, kOrder, kReceivable, kLog };
    struct Row {
        qint64 id = 0;
        double quantity = 0, value = 0, average = 0;
        QString warehouse;
    };
    struct Order {
        double ordered = 0, delivered = 0;
    };
    Database& m_db;
    QSqlQuery m_begin, m_commit;
    QStringList m_sql;
    std::vector<std::unique_ptr<QSqlQuery>> m_prepared;
    QHash<QString, Row> m_rows;
    QHash<QString, Order> m_orders;
};

int run(const Options& o) {
    Scratch scratch(o.backend, u"deliveries"_s);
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
    const qint64 notesBefore = db->scalar(u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s).toLongLong();

    const QDate firstDay = scale.lastDay.addDays(1);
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
    const DeliveryStock stock = prepareStock(ctx);
    db->exec(u"ANALYZE"_s);
    const double setupSeconds = setupTimer.nsecsElapsed() / 1e9;
    DeliveryService service(ctx);

    constexpr int kWarmUp = 8;
    FloorWriter floor(*db);
    auto saveOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        clock.setDate(day);
        session.loginDate = day;
        const ResultOf<QString> no = service.save(noteOf(stock, index, day));
        if (!no) throw DbError(u"save failed: "_s + no.message());
    };
    auto writeOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        // Numbers of their own, so that the service's numbering is undisturbed.
        const QString seq = day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(index % 900 + 1, 3, 10, QLatin1Char('0'));
        floor.write(noteOf(stock, index, day), u"18SF"_s + seq, u"18OF"_s + seq, QDateTime(day, QTime(10, 0)));
    };

    for (int i = 0; i < kWarmUp; ++i) saveOne(i);
    floor.reload(stock);
    for (int i = 0; i < kWarmUp; ++i) writeOne(i);

    const Alternated timed = alternate(*db, kWarmUp, o.deliveries, saveOne, writeOne, [&] { floor.reload(stock); });

    // Every note landed with its issue, lines and receivables.
    const qint64 expected = notesBefore + 2LL * (o.deliveries + kWarmUp);
    const qint64 notes = db->scalar(u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s).toLongLong();
    const qint64 receivables =
        db->scalar(u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 客户编号 = ? AND 订单编号 LIKE 'KH-BENCH-%'"_s, {stock.client})
            .toLongLong();
    if (notes != expected || receivables != 2LL * kLines * (o.deliveries + kWarmUp)) {
        std::fprintf(stderr, "row check failed: %lld notes (expected %lld), %lld receivables\n", (long long)notes,
                     (long long)expected, (long long)receivables);
        return 1;
    }

    const double saveS = timed.saveNs / 1e9, floorS = timed.floorNs / 1e9;
    const double ratio = saveS / floorS;
    const double perNote = double(timed.saveStatements) / o.deliveries;
    const char* be = backendName(o.backend);
    std::printf("delivery notes on %s into the %s plant (%lld notes before; generated in %.1f s, set-up %.1f s); %d notes "
                "of %d lines\n",
                be, qPrintable(o.plant), (long long)notesBefore, generateSeconds, setupSeconds, o.deliveries, kLines);
    std::printf("  %-26s %10s %12s %12s %12s\n", "path", "seconds", "notes/s", "ms/note", "stmts/note");
    std::printf("  %-26s %10.3f %12.1f %12.3f %12.1f\n", "DeliveryService", saveS, o.deliveries / saveS,
                1000 * saveS / o.deliveries, perNote);
    std::printf("  %-26s %10.3f %12.1f %12.3f %12d\n",
                o.backend == Backend::PostgreSQL ? "pipelined rows" : "prepared statements", floorS, o.deliveries / floorS,
                1000 * floorS / o.deliveries, FloorWriter::statements());
    std::printf("  a delivery is %.2f times the floor\n", ratio);
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    std::printf("delivery_save_ratio_%s = %.2f\n", fig, ratio);
    std::printf("delivery_save_ms_%s = %.3f\n", fig, 1000 * saveS / o.deliveries);
    if (o.plant == u"large"_s) std::printf("plant_generate_s_%s = %.1f\n", fig, generateSeconds);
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
        std::fprintf(stderr, "bench_deliveries: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
