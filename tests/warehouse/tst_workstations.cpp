// Several workstations posting goods receipts, issues and deliveries into one
// database at once, and a workstation killed in the middle of its work: the
// books must stay whole.
//
// The test program doubles as the workstation: started with
//   --post <n> sqlite <file>
//   --post <n> postgresql <host> <port> <user> <database>
// it logs in as the administrator of organisation "18" on a connection of its
// own, saves n receipts, after some of them an issue or a delivery note of
// part of what the receipt brought, and exits 0, printing nothing but errors.
// The clock day is 2026-12-13 plus TARVIK_WS_DAY days (numbers are drawn per
// day).

#include "admin/LedgerCheck.h"
#include "core/Database.h"
#include "core/DbError.h"
#include "support/TestMain.h"
#include "support/Workstation.h"
#include "production/Deliveries.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/GoodsReceipts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList kMaterials = {u"M1"_s, u"M2"_s, u"M3"_s};
const QString kOrder = u"18PO20261201001"_s;

bool isPurchase(int i) { return i % 5 == 4; }

// The i-th receipt a workstation saves: every fifth a purchase receipt on
// credit against the one open order (M1 and M2), the others a mix of 其他入库
// (settled at once, unknown supplier), 外协入库 on credit (owes a payable) and
// 半成品入库 from a department, on one or two of the three materials.
GoodsReceipt nthReceipt(int i, const QDate& day) {
    GoodsReceipt r;
    r.date = day;
    r.refNo = u"手工"_s;
    auto add = [&](const QString& material, double q, double p) {
        ReceiptLine l;
        l.material = material;
        l.unit = u"公斤"_s;
        l.quantity = q;
        l.price = p;
        r.lines << l;
    };
    if (isPurchase(i)) {
        r.typeCode = u"101"_s;
        r.refNo = kOrder;
        r.partyCode = u"P01"_s;
        r.partyName = u"华东塑胶原料公司"_s;
        r.payment = u"待付"_s;
        add(u"M2"_s, 0.5, 10);
        add(u"M1"_s, 1, 2.5);
        return r;
    }
    switch (i % 3) {
    case 0:
        r.typeCode = u"105"_s;
        r.partyName = u"街头供货人"_s;
        r.payment = u"即结"_s;
        break;
    case 1:
        r.typeCode = u"107"_s;
        r.partyCode = u"P01"_s;
        r.partyName = u"华东塑胶原料公司"_s;
        r.payment = u"待付"_s;
        break;
    default:
        r.typeCode = u"106"_s;
        r.partyCode = u"D1"_s;
        r.partyName = u"制袋车间"_s;
        r.payment = u"即结"_s;
        break;
    }
    add(kMaterials[i % 3], (i % 4) + 1, 2.5);
    if (i % 2 == 0) add(kMaterials[(i + 1) % 3], 1, 10);
    return r;
}

// After some receipts a workstation takes a quarter unit of the receipt's
// first material out again: by a "外协出库" issue, or by a delivery note
// without an order on credit. A workstation never takes out more than it
// brought in, so no save is short of stock.
constexpr double kTaken = 0.25;
bool isIssue(int i) { return i % 4 == 1; }
bool isDelivery(int i) { return i % 4 == 3; }
QString takenMaterial(int i) { return nthReceipt(i, QDate(2026, 12, 13)).lines.first().material; }

// What n saves of one workstation take out of each material's stock.
QMap<QString, double> takenBy(int n) {
    QMap<QString, double> q;
    for (int i = 0; i < n; ++i)
        if (isIssue(i) || isDelivery(i)) q[takenMaterial(i)] += kTaken;
    return q;
}

int countBy(int n, bool (*which)(int)) {
    int c = 0;
    for (int i = 0; i < n; ++i) c += which(i) ? 1 : 0;
    return c;
}

Result takeOut(AppContext& ctx, int i, const QDate& day) {
    const QString material = takenMaterial(i);
    if (isIssue(i)) {
        GoodsIssueService issues(ctx);
        const ResultOf<IssueLine> line = issues.materialLine(material);
        if (!line) return line.status();
        GoodsIssue g;
        g.date = day;
        g.typeCode = u"207"_s;
        g.refNo = u"WX-手工"_s;
        g.partyCode = u"P01"_s;
        g.partyName = u"华东塑胶原料公司"_s;
        g.signer = u"张师傅"_s;
        g.lines << line.value();
        g.lines.last().quantity = kTaken;
        return issues.save(g).status();
    }
    DeliveryService deliveries(ctx);
    const ResultOf<DeliveryLine> line = deliveries.materialLine(material);
    if (!line) return line.status();
    DeliveryNote n;
    n.date = day;
    n.clientCode = u"C01"_s;
    n.clientName = u"东方食品有限公司"_s;
    n.deliveredBy = u"陈师傅"_s;
    n.lines << line.value();
    n.lines.last().quantity = kTaken;
    n.lines.last().billPrice = 12;
    return deliveries.save(n).status();
}

// What n receipts of one workstation add to each material's stock.
QMap<QString, double> postedBy(int n) {
    QMap<QString, double> q;
    for (int i = 0; i < n; ++i)
        for (const ReceiptLine& l : nthReceipt(i, QDate(2026, 12, 13)).lines) q[l.material] += l.quantity;
    return q;
}

int payablesBy(int n) {
    int c = 0;
    for (int i = 0; i < n; ++i) c += isPurchase(i) || i % 3 == 1 ? 1 : 0;
    return c;
}

int purchasesBy(int n) {
    int c = 0;
    for (int i = 0; i < n; ++i) c += isPurchase(i) ? 1 : 0;
    return c;
}

// ---- the workstation (child mode) ------------------------------------------

int runWorkstation(const QStringList& args) {
    // args: --post n backend connection...
    bool ok = false;
    const int n = args.value(1).toInt(&ok);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 2);
    if (!ok || n < 0 || !c) {
        std::fprintf(stderr, "usage: --post <n> sqlite <file> | --post <n> postgresql <host> <port> <user> <database>\n");
        return 2;
    }
    try {
        const QDate day = QDate(2026, 12, 13).addDays(qEnvironmentVariableIntValue("TARVIK_WS_DAY"));
        Workstation ws(*c, day);
        GoodsReceiptService service(ws.ctx());
        for (int i = 0; i < n; ++i) {
            const ResultOf<QString> no = service.save(nthReceipt(i, day));
            if (!no) {
                std::fprintf(stderr, "receipt %d not saved: %s\n", i, qPrintable(no.message()));
                return 1;
            }
            if (!isIssue(i) && !isDelivery(i)) continue;
            if (const Result out = takeOut(ws.ctx(), i, day); !out) {
                std::fprintf(stderr, "issue or delivery %d not saved: %s\n", i, qPrintable(out.message()));
                return 1;
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}

// ---- the parent's side -----------------------------------------------------

// A provider, a department, a warehouse and three materials; M1 has a stock
// row at zero, M2 and M3 none yet (the first receipt creates it).
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C01', '东方食品有限公司', '18')"_s);
    for (const QString& no : kMaterials)
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 条形码, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', ?, '18')"_s,
                {no, u"膜"_s + no, u"69"_s + no});
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', 'M1', 0, 0, 0, 0)"_s);
    // An approved order for far more than the workstations receive.
    db.exec(u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号, 日期, 供应商编号, 结算方式, 到货金额, 入库标志, 完成标志, "
            u"审批标志, 通过标志) VALUES (?, '18', ?, 'P01', '待付', 0, 0, 0, 1, 1)"_s,
            {kOrder, QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    for (const auto& [material, price] : QList<QPair<QString, double>>{{u"M1"_s, 2.5}, {u"M2"_s, 10}})
        db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量) "
                u"VALUES (?, ?, '公斤', 100000, ?, ?, 0, 0)"_s,
                {kOrder, material, price, 100000 * price});
}

QStringList workstationArgs(const ConnectionSettings& c, int n) {
    return QStringList{u"--post"_s, QString::number(n)} + connectionArgs(c);
}

void startWorkstation(QProcess& p, const ConnectionSettings& c, int n, int day) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TARVIK_WS_DAY"_s, QString::number(day));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), workstationArgs(c, n));
}

int count(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }

double stockOf(Database& db, const QString& material) {
    return db.scalar(u"SELECT SUM(实有库存) FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {material}).toDouble();
}

QString violations(const LedgerReport& r) { return r.violations.mid(0, 10).join(u"\n"_s); }

} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT
private slots:
    // Four, then eight workstations save receipts of the same materials and
    // against the same order, and issues and deliveries of them, at the same
    // time: all succeed, numbers stay unique and the books agree.
    void workstationsAtOnce_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<int>("perStation");
        QTest::newRow("4 workstations") << 4 << 40;
        QTest::newRow("8 workstations") << 8 << 25;
    }
    void workstationsAtOnce() {
        QFETCH(int, stations);
        QFETCH(int, perStation);
        TestDb t;
        seed(t.db());

        std::vector<std::unique_ptr<QProcess>> procs;
        for (int k = 0; k < stations; ++k) {
            procs.push_back(std::make_unique<QProcess>());
            startWorkstation(*procs.back(), t.connection(), perStation, 0);
        }
        for (int k = 0; k < stations; ++k) {
            QVERIFY2(procs[k]->waitForStarted(30000), qPrintable(procs[k]->errorString()));
        }
        for (int k = 0; k < stations; ++k) {
            QProcess& p = *procs[k];
            const bool finished = p.waitForFinished(120000);
            if (!finished) p.kill(), p.waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            QVERIFY2(finished, qPrintable(u"workstation %1 did not finish: "_s.arg(k) + err));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(u"workstation %1 exit %2: "_s.arg(k).arg(p.exitCode()) + err));
            QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
            QVERIFY(p.readAllStandardOutput().trimmed().isEmpty());
        }

        Database& db = t.db();
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(violations(report)));
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s), stations * perStation);
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 入库单号) FROM Lib_入库单主表"_s), stations * perStation);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表"_s), stations * payablesBy(perStation));
        // one stock row per material, holding what the four posted
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_库存信息表"_s), kMaterials.size());
        const QMap<QString, double> posted = postedBy(perStation), taken = takenBy(perStation);
        for (const QString& m : kMaterials)
            QCOMPARE(stockOf(db, m), stations * (posted.value(m) - taken.value(m)));
        // every issue and delivery stored, the deliveries with their issue and receivable
        const int issues = stations * countBy(perStation, isIssue), deliveries = stations * countBy(perStation, isDelivery);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产送货单主表"_s), deliveries);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单主表"_s), issues + deliveries);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单主表 h JOIN Pro_生产送货单主表 d ON d.出库单号 = h.出库单号 "
                           u"WHERE h.类型编号 = '202'"_s),
                 deliveries);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 单据类别 = '送货单' AND 单据金额 = 3"_s), deliveries);
        QCOMPARE(db.scalar(u"SELECT MAX(出库单号) FROM Lib_出库单主表"_s).toString(),
                 u"18OL20261213%1"_s.arg(issues + deliveries, 3, 10, QLatin1Char('0')));
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 送货单号) FROM Pro_生产送货单主表"_s), deliveries);
        // the order saw every purchase receipt
        const int purchases = stations * purchasesBy(perStation);
        QCOMPARE(db.scalar(u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 物料编号 = 'M1'"_s).toDouble(), purchases * 1.0);
        QCOMPARE(db.scalar(u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 物料编号 = 'M2'"_s).toDouble(), purchases * 0.5);
        QCOMPARE(db.scalar(u"SELECT 到货金额 FROM Pur_采购单主表"_s).toDouble(), purchases * 7.5);
        // 001 to N of the day, none skipped
        QCOMPARE(db.scalar(u"SELECT MAX(入库单号) FROM Lib_入库单主表"_s).toString(),
                 u"18IL20261213%1"_s.arg(stations * perStation, 3, 10, QLatin1Char('0')));
    }

    // A workstation killed at random moments while it saves: every receipt,
    // issue and delivery is wholly there or wholly absent, and the next
    // workstation works on.
    void killedAtRandomMoments() {
        const int rounds = 15;
        TestDb t;
        seed(t.db());
        Database& db = t.db();
        QRandomGenerator random(20261213);
        int killed = 0;
        for (int round = 0; round < rounds; ++round) {
            const int delayMs = 20 + int(random.bounded(281));
            {
                QProcess p;
                startWorkstation(p, t.connection(), 1000, round + 1);
                QVERIFY2(p.waitForStarted(30000), qPrintable(p.errorString()));
                QThread::msleep(delayMs);
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    ++killed;
                }
                QVERIFY(p.waitForFinished(30000));
                if (p.exitStatus() == QProcess::NormalExit)
                    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            }

            const QString at = u"round %1 (killed after %2 ms): "_s.arg(round).arg(delayMs);
            QVERIFY2(waitForOtherSessions(db), qPrintable(at + u"the killed workstation's session stays"_s));
            LedgerReport report = checkLedger(db);
            QVERIFY2(report.ok(), qPrintable(at + violations(report)));
            const int before = count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s);

            // the next workstation starts on the same day and posts fine
            QProcess next;
            startWorkstation(next, t.connection(), 3, round + 1);
            QVERIFY2(next.waitForFinished(60000), qPrintable(at + u"next workstation did not finish"_s));
            const QString err = QString::fromLocal8Bit(next.readAllStandardError());
            QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0, qPrintable(at + err));
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s), before + 3);

            report = checkLedger(db);
            QVERIFY2(report.ok(), qPrintable(at + violations(report)));
            QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 入库单号) FROM Lib_入库单主表"_s), before + 3);
            // the stock holds exactly the lines of the receipts and issues stored
            for (const QString& m : kMaterials) {
                const double in = db.scalar(u"SELECT SUM(库存数量) FROM Lib_入库单子表 WHERE 物料编号 = ?"_s, {m}).toDouble();
                const double out =
                    db.scalar(u"SELECT COALESCE(SUM(数量), 0) FROM Lib_出库单子表 WHERE 物料编号 = ?"_s, {m}).toDouble();
                QCOMPARE(stockOf(db, m), in - out);
            }
            // each delivery with its issue and its receivable, none without its note
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Pro_生产送货单主表 d WHERE NOT EXISTS (SELECT 1 FROM Lib_出库单主表 h "
                               u"WHERE h.出库单号 = d.出库单号 AND h.对应单号 = d.送货单号)"_s),
                     0);
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表 WHERE 单据类别 = '送货单'"_s),
                     count(db, u"SELECT COUNT(*) FROM Pro_生产送货单子表"_s));
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表 r WHERE NOT EXISTS "
                               u"(SELECT 1 FROM Pro_生产送货单主表 d WHERE d.送货单号 = r.对应单号)"_s),
                     0);
            // a payable for each stored 外协入库 and purchase receipt, and none without its receipt
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表"_s),
                     count(db, u"SELECT COUNT(*) FROM Lib_入库单主表 WHERE 类型编号 IN ('101', '107')"_s));
            // the order's arrivals are exactly the purchase receipts stored
            QCOMPARE(db.scalar(u"SELECT 已到货量 FROM Pur_采购单子表 WHERE 物料编号 = 'M1'"_s).toDouble(),
                     db.scalar(u"SELECT COALESCE(SUM(d.库存数量), 0) FROM Lib_入库单子表 d JOIN Lib_入库单主表 h "
                               u"ON h.入库单号 = d.入库单号 WHERE h.类型编号 = '101' AND d.物料编号 = 'M1'"_s)
                         .toDouble());
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应付款信息表 p WHERE NOT EXISTS "
                               u"(SELECT 1 FROM Lib_入库单主表 h WHERE h.入库单号 = p.入库单号)"_s),
                     0);
        }
        qInfo("%d of %d workstations killed while running; %d receipts stored", killed, rounds,
              count(db, u"SELECT COUNT(*) FROM Lib_入库单主表"_s));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--post", runWorkstation)
TARVIK_TEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
