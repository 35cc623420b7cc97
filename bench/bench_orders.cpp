// Production-order entry against the bare-statement floor, and the order
// query over five years.
//
//   bench_orders [--backend sqlite|postgresql] [--plant large|small] [--orders N] [--runs N]
//
// A fresh database is filled by the plant generator (the large plant: five
// years of purchasing and of production orders). Orders of 12 materials and
// 6 processes are then entered through ProductionOrderService::create, and
// the same rows (header, materials, summary, processes, process data,
// pictures, the product's stock in production, log line) are written the
// fastest way the backend offers, one transaction per order: on SQLite by
// statements prepared once for the whole run; on PostgreSQL by the same rows
// sent with the commit in one pipelined round trip after BEGIN. The two paths
// run in alternating blocks on one connection, so both see the same database.
// Then 生产订单查询 (queryList) over the plant's five years, median of --runs.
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
#include "production/ProcessData.h"
#include "production/ProductionOrders.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tarvik;
using namespace tarvik::bench;
using namespace Qt::StringLiterals;

namespace {

// Measures how much slower ProductionOrderService::create is than writing the same order rows
// directly, and how long the order list query takes. run builds and fills a scratch database,
// reads the products, clients, processes and materials an order can use into an OrderStock, and
// builds every order in advance from a seeded generator. saveOne drives the service and writeOne
// drives FloorWriter; alternate times them on one connection. A count of order headers then checks
// both paths, queryList is timed, and the figures are printed.
constexpr int kMaterials = 12;
constexpr int kProcesses = 6;

// Defaults used when an option is not given on the command line.
struct Options {
    Backend backend = Backend::SQLite;
    QString plant = QStringLiteral("large");
    int orders = 200;
    int runs = 7;
};

// Prints the reason and the usage line to stderr, then ends the process with exit code 2.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "%s\nusage: bench_orders [--backend sqlite|postgresql] [--plant large|small] [--orders N] "
                         "[--runs N]\n",
                 why);
    std::exit(2);
}

// The callback returns false for an option it does not know. For the two counts it leaves ok as
// toInt sets it, so a non-numeric value clears it. The range checks run after every option has
// been read.
Options parse(const QStringList& args) {
    Options o;
    parseOptions(
        args,
        [&](const QString& a, const QString& v, bool& ok) {
            if (a == u"--backend"_s) {
                o.backend = backendOption(v, usage);
            } else if (a == u"--plant"_s) {
                o.plant = plantOption(v, {u"large"_s, u"small"_s}, usage);
            } else if (a == u"--orders"_s) {
                o.orders = v.toInt(&ok);
            } else if (a == u"--runs"_s) {
                o.runs = v.toInt(&ok);
            } else {
                return false;
            }
            return true;
        },
        usage);
    // Both limits are inclusive, so --orders 1 and --runs 100 are accepted.
    if (o.orders < 1 || o.orders > 50000) usage("--orders must be 1..50000");
    if (o.runs < 1 || o.runs > 100) usage("--runs must be 1..100");
    return o;
}

// Numbers are drawn per day and run to 999; a long run moves on every 900 orders.
QDate dayOf(const QDate& first, int index) { return first.addDays(index / 900); }

// Second-precision text form used for every date and time value FloorWriter binds, on both
// backends.
QString stamp(const QDateTime& dt) { return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s); }

// What the orders of a run are made of.
struct OrderStock {
    // products is sorted by material number and holds exactly the keys of productRows; clients and
    // processes are sorted by their codes.
    QStringList products, clients, processes;
    QList<QPair<QString, QString>> materials; // number, unit
    QHash<QString, qint64> productRows;       // the product's first stock row
};

// Runs the query and returns its first column as text, one entry per row, in the order the query
// gives.
QStringList listOf(Database& db, const QString& sql) {
    QStringList out;
    Query q(db, sql);
    q.exec();
    while (q.next()) out << q.text(0);
    return out;
}

// Products are organ-18 materials whose category starts with 3 and which have a stock row; each
// keeps its lowest 序号. Materials are organ-18 materials whose category starts with 1 and which
// appear anywhere in the stock table.
OrderStock orderStock(Database& db) {
    OrderStock s;
    Query p(db, u"SELECT s.物料编号, MIN(s.序号) FROM Lib_库存信息表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                u"WHERE s.机构编号 = '18' AND m.类别编号 LIKE '3%' GROUP BY s.物料编号 ORDER BY s.物料编号"_s);
    p.exec();
    while (p.next()) {
        s.products << p.text(0);
        s.productRows.insert(p.text(0), p.integer(1));
    }
    s.clients = listOf(db, u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 机构编号 = '18' ORDER BY 客户编号"_s);
    s.processes = listOf(db, u"SELECT 工序编号 FROM Bas_工序信息表 WHERE 机构编号 = '18' ORDER BY 工序编号"_s);
    Query m(db, u"SELECT m.物料编号, m.单位 FROM Bas_物料信息表 m WHERE m.机构编号 = '18' AND m.类别编号 LIKE '1%' "
                u"AND EXISTS (SELECT 1 FROM Lib_库存信息表 s WHERE s.物料编号 = m.物料编号) ORDER BY m.物料编号"_s);
    m.exec();
    while (m.next() && s.materials.size() < 400) s.materials.append({m.text(0), m.text(1)});
    // These are the least orderOf needs: one product and one client to draw, the first kProcesses
    // processes, and kMaterials distinct materials.
    if (s.products.isEmpty() || s.clients.isEmpty() || s.processes.size() < kProcesses || s.materials.size() < kMaterials)
        throw DbError(u"the plant has too few products, clients, processes or materials for an order"_s);
    return s;
}

// Returns a value in 0..n-1; with n = 60 that is 0..59. n must be positive, and orderStock
// guarantees that for every list this is used on.
inline int below(std::mt19937_64& rng, qsizetype n) { return int(rng() % quint64(n)); }

// An order as the entry window gathers it: 12 materials, 6 processes, the
// process data of a laminated bag.
ProductionOrder orderOf(const OrderStock& s, std::mt19937_64& rng, const QDate& day) {
    ProductionOrder o;
    o.date = day;
    o.due = day.addDays(20);
    o.client = s.clients.at(below(rng, s.clients.size()));
    o.clientOrderNo = u"KH-%1"_s.arg(below(rng, 100000));
    o.product = s.products.at(below(rng, s.products.size()));
    // Quantity is a whole number of thousands from 2000 to 61000; metres is 0.4 of it, so 10000
    // gives 4000.
    o.quantity = 1000.0 * (2 + below(rng, 60));
    o.price = 0.35;
    o.metres = roundQty(o.quantity * 0.4);
    o.materialText = u"BOPP/VMCPP"_s;
    o.machine = u"8色凹印机 2#"_s;
    o.special = u"食品级油墨，溶剂残留≤5mg/m²"_s;
    // Draws until kMaterials distinct indices are held. This ends because orderStock guarantees at
    // least that many materials.
    QList<int> picked;
    while (picked.size() < kMaterials) {
        const int m = below(rng, s.materials.size());
        if (!picked.contains(m)) picked << m;
    }
    const QStringList roles = ProductionOrderService::partRoles();
    for (int k = 0; k < kMaterials; ++k) {
        OrderMaterial row;
        // Part names cycle through the roles when there are fewer than kMaterials of them.
        row.partName = roles.at(k % roles.size());
        row.material = s.materials.at(picked[k]).first;
        row.unit = s.materials.at(picked[k]).second;
        // Usage runs from 0.001 to 0.050 per unit. With 0.010 and quantity 10000, needed is 100
        // and stock is 80, so FloorWriter writes a 差额 of -20.
        row.unitUsage = roundTo(0.001 * (1 + below(rng, 50)), 5);
        row.needed = roundQty(row.unitUsage * o.quantity);
        row.stock = roundQty(row.needed * 0.8);
        o.materials << row;
    }
    for (int k = 0; k < kProcesses; ++k) {
        OrderProcess p;
        // Always the first six processes in code order, with rates 0.003 to 0.008.
        p.code = s.processes.at(k);
        p.content = u"按工艺单"_s;
        p.rate = 0.003 + 0.001 * k;
        p.output = o.quantity;
        o.processes << p;
    }
    ProcessData& d = o.process;
    d.setText(u"材质"_s, o.materialText);
    d.setText(u"用料规格"_s, u"0.045*1050"_s);
    d.setText(u"版号"_s, u"BG-%1"_s.arg(below(rng, 1000)));
    d.setText(u"色数"_s, u"6"_s);
    d.setText(u"复合方式"_s, u"干式复合"_s);
    d.setText(u"制袋类型"_s, u"三边封"_s);
    d.setText(u"上封"_s, u"10"_s);
    d.setText(u"边封"_s, u"8"_s);
    // These flags are stored as booleans here; FloorWriter turns them into 1 or 0 before binding.
    for (const QString& f : {u"印刷"_s, u"复合"_s, u"制袋"_s, u"里印"_s}) d.setFlag(f, true);
    return o;
}

// The least an order can cost: its rows written by statements prepared once,
// no reads and no locks, the number known.
class FloorWriter {
public:
    // dataColumns starts with 生产单号, then adds each order-copy process field that has a column.
    // m_dataKeys lists the same fields in the same order without the order number, so write can
    // bind values by position. m_sql must follow the order of the enum below. Only SQLite prepares
    // each statement once here; PostgreSQL sends the text with each order.
    explicit FloorWriter(Database& db) : m_db(db), m_begin(db.handle()), m_commit(db.handle()) {
        m_begin.setForwardOnly(true);
        m_commit.setForwardOnly(true);
        QStringList dataColumns{u"生产单号"_s};
        for (const process::FieldDef* f : process::fields(ProcessCopy::Order)) {
            const QString c = process::column(*f, ProcessCopy::Order);
            if (!c.isEmpty()) {
                dataColumns << c;
                m_dataKeys << process::key(*f);
            }
        }
        // The header takes 24 bound values. Approval is fixed at 1 and 1, and the stock, delivery
        // and completion states start at zero or '没有'. The header row built in write must keep
        // exactly this column order.
        m_sql = {u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 产品条码, "
                 u"成品规格, 订单数量, 单价, 生产数量, 工价, 委外标志, 部门编号, 部门名称, 材料, 机台, 特别要求, 备注, 制单员, "
                 u"制版状态, 审批标志, 通过标志, 审批人, 审批日期, 领料标志, 领料状态, 入库标志, 入库状态, 入库数量, 送货标志, "
                 u"送货状态, 已送数量, 完成标志, 排产标志) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 u"?, ?, 1, 1, ?, ?, 0, '没有', 0, '没有', 0, 0, '没有', 0, 0, 0)"_s,
                 u"INSERT INTO Pro_生产单物料子表 (生产单号, 部件名称, 物料编号, 单位, 单位用量, 需要数量, 库存数量, 差额, 备注, "
                 u"已领数量) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"_s,
                 u"INSERT INTO Pro_生产工艺子表 (生产单号, 印刷基材, 印刷1数量, 复合基材一, 复合1数量) VALUES (?, ?, ?, ?, ?)"_s,
                 u"INSERT INTO Pro_生产工序子表 (生产单号, 工序编号, 工序内容, 工序单价, 生产数量, 备注, 完成数量, 废品总数) "
                 u"VALUES (?, ?, ?, ?, ?, ?, 0, 0)"_s,
                 u"INSERT INTO Pro_生产单工艺子表 ("_s + dataColumns.join(u", "_s) + u") VALUES ("_s +
                     QStringList(dataColumns.size(), u"?"_s).join(u", "_s) + u")"_s,
                 u"INSERT INTO Pro_生产单图片子表 (生产单号, 图一, 图二, 图三) VALUES (?, ?, ?, ?)"_s,
                 u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 + ? WHERE 序号 = ?"_s,
                 u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s};
        // m_prepared is filled in m_sql order, so an enum value indexes both.
        if (!m_db.isPostgres())
            for (const QString& sql : m_sql) {
                m_prepared.push_back(std::make_unique<QSqlQuery>(db.handle()));
                m_prepared.back()->setForwardOnly(true);
                if (!m_prepared.back()->prepare(sql)) m_db.fail(*m_prepared.back(), sql);
            }
    }

    // Builds every row of the order as an enum index and its positional values, then sends them in
    // one transaction. The values of each row must line up with the placeholders of its statement.
    void write(const ProductionOrder& o, const QString& no, const OrderStock& s, const QDateTime& now) {
        const QString op = u"管理员"_s;
        // A null value typed as a byte array, bound to each of the three picture columns.
        const QVariant noPicture(QMetaType(QMetaType::QByteArray));
        QList<QPair<int, QVariantList>> rows;
        rows.append({kHeader, {no, u"18"_s, stamp(QDateTime(o.date, QTime(0, 0))), stamp(QDateTime(o.due, QTime(0, 0))),
                               o.clientOrderNo, o.client, o.product, o.productBarcode, o.productSize, o.quantity, o.price,
                               o.metres, o.outsourcePrice, 0, QString(), QString(), o.materialText, o.machine, o.special,
                               o.remark, op, u"部分"_s, u"系统自动审批"_s, stamp(now)}});
        for (const OrderMaterial& m : o.materials)
            rows.append({kMaterial, {no, m.partName, m.material, m.unit, m.unitUsage, m.needed, m.stock,
                                     roundQty(m.stock - m.needed), m.remark}});
        // The process summary names materials 0 and 2 with their needed amount and unit, for
        // example "100 kg", so an order needs at least three materials.
        rows.append({kSummary, {no, o.materials[0].material, u"%1 %2"_s.arg(o.materials[0].needed).arg(o.materials[0].unit),
                                o.materials[2].material, u"%1 %2"_s.arg(o.materials[2].needed).arg(o.materials[2].unit)}});
        for (const OrderProcess& p : o.processes)
            rows.append({kProcess, {no, p.code, p.content, p.rate, p.output, p.remark}});
        QVariantList data{no};
        for (const QString& k : m_dataKeys) {
            const QVariant v = o.process.value(k);
            // Boolean values are bound as 1 or 0; every other value is bound as the process data
            // holds it.
            data << (v.metaType().id() == QMetaType::Bool ? QVariant(v.toBool() ? 1 : 0) : v);
        }
        rows.append({kData, data});
        rows.append({kPictures, {no, noPicture, noPicture, noPicture}});
        // Adds the order quantity to the in-production stock of the product's first stock row.
        // Every product orderOf can pick has an entry in productRows.
        rows.append({kStock, {o.quantity, s.productRows.value(o.product)}});
        rows.append({kLog, {stamp(now), u"新建生产单, 单号: "_s + no, u"18"_s, op}});

        // On PostgreSQL the transaction is opened first, then all rows and the commit go through
        // runAndCommit. A false result counts as the pipeline not being used and throws.
        if (m_db.isPostgres()) {
            m_db.begin();
            QList<Database::Statement> statements;
            for (const auto& [statement, values] : rows) statements.append({m_sql.at(statement), values});
            if (!m_db.runAndCommit(statements)) throw DbError(u"the pipeline was not used"_s);
            return;
        }
        // On SQLite the dialect's begin statement opens the transaction, and the prepared
        // statements are reused for every order.
        if (!m_begin.exec(m_db.dialect().beginStatement())) m_db.fail(m_begin, m_begin.lastQuery());
        for (const auto& [statement, values] : rows) {
            QSqlQuery& q = *m_prepared.at(statement);
            // Values are rebound by position on each use, because the same prepared query serves
            // every order.
            for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
            if (!q.exec()) m_db.fail(q, q.lastQuery());
        }
        if (!m_commit.exec(u"COMMIT"_s)) m_db.fail(m_commit, m_commit.lastQuery());
    }

    // Statements of one order: begin and commit count as one each.
    int statements(const ProductionOrder& o) const { return 2 + 1 + int(o.materials.size()) + 1 + int(o.processes.size()) + 4; }

private:
    // Indices into m_sql and m_prepared; changing their order means reordering m_sql too.
    enum { kHeader, kMaterial, kSummary, kProcess, kData, kPictures, kStock, kLog };
    Database& m_db;
    QSqlQuery m_begin, m_commit;
    QStringList m_sql, m_dataKeys;
    std::vector<std::unique_ptr<QSqlQuery>> m_prepared;
};

// Sorts its own copy. For an even count it takes the upper middle value, and an empty list gives
// 0; seven runs give the value at index 3.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

int run(const Options& o) {
    Scratch scratch(o.backend, u"orders"_s);
    auto db = Database::open(scratch.settings());
    QElapsedTimer setupTimer;
    setupTimer.start();
    prepareDatabase(*db, u"802613"_s);
    const PlantScale scale = o.plant == u"large"_s ? PlantScale::large() : PlantScale::small();
    // Starting at -10 makes the first report print. After that, one line prints each time the
    // percentage enters a new band of ten: 0 prints, 5 does not, 10 does.
    int shown = -10;
    // A fixed seed makes every run generate the same plant.
    generatePlant(*db, scale, 20261212, GenerateMode::Bulk, [&](int percent) {
        if (percent / 10 != shown / 10) {
            shown = percent;
            std::fprintf(stderr, "generating the %s plant: %d%%\n", qPrintable(o.plant), percent);
        }
        return true;
    });
    // Refreshes the planner statistics after the bulk fill, before any order is entered or
    // queried.
    db->exec(u"ANALYZE"_s);
    const OrderStock stock = orderStock(*db);
    // The header count before entry, used by the row check below.
    const qint64 ordersBefore = db->scalar(u"SELECT COUNT(*) FROM Pro_生产单主表"_s).toLongLong();
    const double setupSeconds = setupTimer.nsecsElapsed() / 1e9;

    // New orders start on the day after the plant's last day, so their dates follow the generated
    // history.
    const QDate firstDay = scale.lastDay.addDays(1);
    Session session;
    session.userNo = u"180001"_s;
    session.userName = u"管理员"_s;
    session.organCode = u"18"_s;
    session.loginDate = firstDay;
    // The clock starts at 10:00 on the first new day; saveOne moves its date for each order.
    FixedClock clock(QDateTime(firstDay, QTime(10, 0)));
    SilentPrompts prompts;
    QTemporaryDir settingsDir;
    Settings settings(settingsDir.path() + u"/Database.bin"_s);
    AppContext ctx(*db, session, clock, prompts, settings);
    ProductionOrderService service(ctx);

    // The first kWarmUp orders of each path are written untimed, before the timed blocks begin.
    constexpr int kWarmUp = 8;
    // One seeded stream builds the service orders first and then the floor orders. The two lists
    // differ but are the same on every run.
    std::mt19937_64 rng(20261213);
    QList<ProductionOrder> saves, floors;
    for (int i = 0; i < o.orders + kWarmUp; ++i) saves << orderOf(stock, rng, dayOf(firstDay, i));
    for (int i = 0; i < o.orders + kWarmUp; ++i) floors << orderOf(stock, rng, dayOf(firstDay, i));
    FloorWriter floor(*db);

    // Sets the clock and session to the order's day before create, and throws with the service's
    // message if create fails.
    auto saveOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        clock.setDate(day);
        session.loginDate = day;
        const ResultOf<QString> no = service.create(saves.at(index));
        if (!no) throw DbError(u"save failed: "_s + no.message());
    };
    // Numbers run 001 to 900 within a day, and the day moves on every 900 indices. Index 905
    // therefore gives the second day with suffix 006, and no number repeats.
    auto writeOne = [&](int index) {
        const QDate day = dayOf(firstDay, index);
        // Numbers of their own, so that the service's numbering is undisturbed.
        const QString no = u"18PF"_s + day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(index % 900 + 1, 3, 10, QLatin1Char('0'));
        floor.write(floors.at(index), no, stock, QDateTime(day, QTime(10, 0)));
    };

    for (int i = 0; i < kWarmUp; ++i) saveOne(i);
    for (int i = 0; i < kWarmUp; ++i) writeOne(i);

    // Times o.orders orders of each path, starting after the warm-up indices. It returns the
    // nanoseconds of each path and the number of statements the service path ran.
    const Alternated timed = alternate(*db, kWarmUp, o.orders, saveOne, writeOne, [] {});
    const qint64 saveNs = timed.saveNs, floorNs = timed.floorNs;
    const quint64 saveStatements = timed.saveStatements;

    // Every order really landed, each with its rows.
    const qint64 orders = db->scalar(u"SELECT COUNT(*) FROM Pro_生产单主表"_s).toLongLong();
    // Both paths write one header for each timed and warm-up order; with 200 orders that is 416
    // more headers than before.
    const qint64 expected = ordersBefore + 2LL * (o.orders + kWarmUp);
    if (orders != expected) {
        std::fprintf(stderr, "row check failed: %lld orders (expected %lld)\n", (long long)orders, (long long)expected);
        return 1;
    }

    // 生产订单查询 over the plant's five years: the rows the window shows.
    OrderFilter filter;
    // The range runs from the plant's first day to the first new day, so it includes the new
    // orders.
    filter.from = scale.firstDay();
    filter.to = firstDay;
    QList<double> queryMs;
    qsizetype queryRows = 0;
    QElapsedTimer t;
    // One extra run is made because the first run's time is dropped.
    for (int r = 0; r < o.runs + 1; ++r) {
        t.start();
        const DataSet rows = service.queryList(filter);
        const double ms = t.nsecsElapsed() / 1e6;
        queryRows = rows.rows.size();
        if (r > 0) queryMs << ms; // the first run fills the caches
    }

    const double saveS = saveNs / 1e9, floorS = floorNs / 1e9;
    // How many times the floor's time entry takes; a value of 2.00 means twice as long.
    const double ratio = saveS / floorS;
    // Counted over the timed orders only; the warm-up orders are not included.
    const double perOrder = double(saveStatements) / o.orders;
    const char* be = backendName(o.backend);
    std::printf("production orders on %s into the %s plant (%lld orders before, set-up %.1f s); %d orders of %d materials "
                "and %d processes\n",
                be, qPrintable(o.plant), (long long)ordersBefore, setupSeconds, o.orders, kMaterials, kProcesses);
    std::printf("  %-26s %10s %12s %12s %12s\n", "path", "seconds", "orders/s", "ms/order", "stmts/order");
    std::printf("  %-26s %10.3f %12.1f %12.3f %12.1f\n", "ProductionOrderService", saveS, o.orders / saveS,
                1000 * saveS / o.orders, perOrder);
    // The floor's statement count comes from the first floor order. With 12 materials and 6
    // processes it is 2 + 1 + 12 + 1 + 6 + 4 = 26.
    std::printf("  %-26s %10.3f %12.1f %12.3f %12d\n",
                o.backend == Backend::PostgreSQL ? "pipelined rows" : "prepared statements", floorS, o.orders / floorS,
                1000 * floorS / o.orders, floor.statements(floors.first()));
    std::printf("  entry is %.2f times the floor; 生产订单查询 over %lld rows: median %.1f ms of %d runs\n", ratio,
                (long long)queryRows, median(queryMs), o.runs);
    // Suffix that names the backend in the runner's figure names.
    const char* fig = o.backend == Backend::PostgreSQL ? "pg" : "sqlite";
    std::printf("order_save_ratio_%s = %.2f\n", fig, ratio);
    std::printf("order_save_ms_%s = %.3f\n", fig, 1000 * saveS / o.orders);
    if (o.backend == Backend::PostgreSQL) std::printf("statements_per_order = %.1f\n", perOrder);
    else std::printf("statements_per_order_sqlite = %.1f\n", perOrder);
    std::printf("order_query_ms_%s = %.1f\n", fig, median(queryMs));
    return 0;
}

} // namespace

// The plant modules are registered before the options are read. A DbError from run is printed with
// its statement and gives exit code 1, while bad options leave through usage with code 2.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerPlantModules();
    const Options o = parse(app.arguments());
    try {
        return run(o);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_orders: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
}
