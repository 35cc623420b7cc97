// The posting runner with several workstations at once: a save that draws two
// numbers, and receipts and purchase orders over the same materials in
// opposite line order.
//
// The test program doubles as the workstation: started with
//   --runner <job> <n> sqlite <file>
//   --runner <job> <n> postgresql <host> <port> <user> <database>
// it saves n documents of the job and exits 0, printing nothing but errors.

#include "admin/LedgerCheck.h"
#include "core/BatchSql.h"
#include "core/DbError.h"
#include "core/Rights.h"
#include "purchasing/PurchaseOrders.h"
#include "support/TestMain.h"
#include "support/Workstation.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/PostingSave.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 12, 13);

// Two kinds of a document pair (a delivery with its issue note, say), each
// header naming the other's number.
const DocumentKind kFirst{.prefix = u"TA"_s, .table = u"Tst_甲单表"_s, .column = u"甲单号"_s};
const DocumentKind kSecond{.prefix = u"TB"_s, .table = u"Tst_乙单表"_s, .column = u"乙单号"_s};

void createPairTables(Database& db) {
    db.exec(u"CREATE TABLE Tst_甲单表 (甲单号 VARCHAR(15) NOT NULL UNIQUE, 机构编号 VARCHAR(2), 乙单号 VARCHAR(15))"_s);
    db.exec(u"CREATE TABLE Tst_乙单表 (乙单号 VARCHAR(15) NOT NULL UNIQUE, 机构编号 VARCHAR(2), 甲单号 VARCHAR(15))"_s);
}

// Both numbers are drawn in one save; the second is asked for first, so
// that the runner's fixed lock order, not the caller's, decides.
ResultOf<QStringList> savePair(const AppContext& ctx) {
    PostingSave save;
    save.function = GoodsReceiptService::entryFunction();
    save.numbers = {&kSecond, &kFirst};
    save.write = [](PostingRun& run) {
        run.batch().add(u"INSERT INTO Tst_乙单表 (乙单号, 机构编号, 甲单号) VALUES (?, '18', ?)"_s,
                        {run.number(0), run.number(1)});
        run.batch().add(u"INSERT INTO Tst_甲单表 (甲单号, 机构编号, 乙单号) VALUES (?, '18', ?)"_s,
                        {run.number(1), run.number(0)});
    };
    save.logLine = [](PostingRun& run) { return u"成对单据 "_s + run.number(1) + u" / "_s + run.number(0); };
    return PostingRunner(ctx).save(save);
}

const QStringList kMaterials = {u"N1"_s, u"N2"_s};

QStringList inOrder(const QString& order) {
    return order == u"ab"_s ? kMaterials : QStringList{kMaterials[1], kMaterials[0]};
}

GoodsReceipt receiptOf(const QStringList& materials) {
    GoodsReceipt r;
    r.typeCode = u"105"_s; // 其他入库
    r.refNo = u"手工"_s;
    r.partyName = u"街头供货人"_s;
    r.payment = u"即结"_s;
    for (const QString& m : materials) {
        ReceiptLine l;
        l.material = m;
        l.unit = u"公斤"_s;
        l.quantity = 2;
        l.price = 3;
        r.lines << l;
    }
    return r;
}

PurchaseOrder orderOf(const QStringList& materials) {
    PurchaseOrder o;
    o.provider = u"P01"_s;
    for (const QString& m : materials) {
        PurchaseLine l;
        l.material = m;
        l.unit = u"公斤"_s;
        l.quantity = 5;
        l.price = 3;
        o.lines << l;
    }
    return o;
}

// ---- the workstation (child mode) ------------------------------------------

int runWorkstation(const QStringList& args) {
    // args: --runner job n backend connection...
    bool ok = false;
    const QString job = args.value(1);
    const int n = args.value(2).toInt(&ok);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if (!ok || !c) {
        std::fprintf(stderr, "usage: --runner pair|receipts-ab|receipts-ba|orders-ab|orders-ba <n> <connection>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        for (int i = 0; i < n; ++i) {
            Result r;
            if (job == u"pair"_s) {
                r = savePair(ws.ctx()).status();
            } else if (job.startsWith(u"receipts-"_s)) {
                r = GoodsReceiptService(ws.ctx()).save(receiptOf(inOrder(job.mid(9)))).status();
            } else if (job.startsWith(u"orders-"_s)) {
                r = PurchaseOrderService(ws.ctx()).create(orderOf(inOrder(job.mid(7)))).status();
            } else {
                std::fprintf(stderr, "unknown job %s\n", qPrintable(job));
                return 2;
            }
            if (!r) {
                std::fprintf(stderr, "%s %d not saved: %s\n", qPrintable(job), i, qPrintable(r.message()));
                return 1;
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}

// ---- the parent's side -----------------------------------------------------

// Runs the jobs at once, one workstation each; an empty text when all of
// them saved everything, else what went wrong.
QString runAtOnce(const ConnectionSettings& c, const QStringList& jobs, int n) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QString& job : jobs) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(QCoreApplication::applicationFilePath(),
                            QStringList{u"--runner"_s, job, QString::number(n)} + connectionArgs(c));
    }
    QString failures;
    for (qsizetype k = 0; k < jobs.size(); ++k) {
        QProcess& p = *procs[k];
        const bool finished = p.waitForFinished(180000);
        if (!finished) p.kill(), p.waitForFinished(10000);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.isEmpty())
            failures += u"%1 (exit %2): %3\n"_s.arg(jobs[k]).arg(p.exitCode()).arg(err);
    }
    return failures;
}

QStringList column(Database& db, const QString& sql) {
    Query q(db, sql);
    q.exec();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

QStringList dayNumbers(const QString& prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i) out << u"18%1%2%3"_s.arg(prefix, kDay.toString(u"yyyyMMdd"_s)).arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

} // namespace

class TestPostingRunner : public QObject {
    Q_OBJECT
private slots:
    // One save, two numbers: each comes from its own kind's sequence, the
    // writes get the right one wherever it stands, nothing is lost.
    void twoNumbersInOneSave() {
        TestDb t;
        createPairTables(t.db());
        const ResultOf<QStringList> saved = savePair(t.ctx());
        QVERIFY2(saved.isOk(), qPrintable(saved.message()));
        QCOMPARE(saved.value(), (QStringList{u"18TB20261213001"_s, u"18TA20261213001"_s}));
        QCOMPARE(t.db().scalar(u"SELECT 乙单号 FROM Tst_甲单表 WHERE 甲单号 = '18TA20261213001'"_s).toString(),
                 u"18TB20261213001"_s);
        QCOMPARE(t.db().scalar(u"SELECT 操作内容 FROM Sys_操作流水表"_s).toString(),
                 u"成对单据 18TA20261213001 / 18TB20261213001"_s);
    }

    // The first round trip carries the transaction, the right and the stock
    // rows: a refusal there or on a later check writes nothing and leaves no
    // transaction open, and material codes with quotes, commas, backslashes
    // and braces reach the stock rows as they are.
    void openingRoundTrip() {
        TestDb t;
        Database& db = t.db();
        db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
        const QStringList odd = {u"M\"1,2"_s, u"M\\3{}"_s, u"M'4 NULL"_s, u"膜 5"_s};
        for (const QString& m : odd)
            db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 仓库编号, 机构编号) VALUES (?, ?, '公斤', '1801', '18')"_s,
                    {m, u"膜"_s});
        auto written = [&db] {
            return db.scalar(u"SELECT (SELECT COUNT(*) FROM Lib_入库单主表) + (SELECT COUNT(*) FROM Lib_库存信息表) + "
                             u"(SELECT COUNT(*) FROM Lib_库存变动表)"_s)
                .toInt();
        };

        t.addUser(u"180077"_s, u"仓管"_s, {{u"入库单查询"_s, u"*"_s}});
        t.actAs(u"180077"_s);
        ResultOf<QString> refused = GoodsReceiptService(t.ctx()).save(receiptOf(odd));
        QVERIFY(!refused.isOk());
        QCOMPARE(refused.message(), noRightMessage());
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(written(), 0);

        t.actAs(u"180001"_s);
        refused = GoodsReceiptService(t.ctx()).save(receiptOf(odd + QStringList{u"不存在"_s}));
        QVERIFY(!refused.isOk());
        QVERIFY2(refused.message().contains(u"不存在"_s), qPrintable(refused.message()));
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(written(), 0);

        for (int round = 0; round < 2; ++round) { // a row created, then a row found
            const ResultOf<QString> saved = GoodsReceiptService(t.ctx()).save(receiptOf(odd));
            QVERIFY2(saved.isOk(), qPrintable(saved.message()));
        }
        QCOMPARE(db.transactionDepth(), 0);
        for (const QString& m : odd)
            QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {m}).toDouble(), 4.0);
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u"\n"_s)));
    }

    // Four workstations draw both numbers at once: each kind runs 001..N
    // without a gap, and every pair names its partner.
    void twoNumbersUnderFourWorkstations() {
        TestDb t;
        Database& db = t.db();
        createPairTables(db);
        const int perStation = 25;
        const QString failures = runAtOnce(t.connection(), {u"pair"_s, u"pair"_s, u"pair"_s, u"pair"_s}, perStation);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
        QCOMPARE(column(db, u"SELECT 甲单号 FROM Tst_甲单表 ORDER BY 甲单号"_s), dayNumbers(u"TA"_s, 4 * perStation));
        QCOMPARE(column(db, u"SELECT 乙单号 FROM Tst_乙单表 ORDER BY 乙单号"_s), dayNumbers(u"TB"_s, 4 * perStation));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Tst_甲单表 a JOIN Tst_乙单表 b ON b.乙单号 = a.乙单号 AND b.甲单号 = a.甲单号"_s)
                     .toInt(),
                 4 * perStation);
    }

    // Receipts and purchase orders over the same two materials, half of them
    // in the opposite line order, neither with a stock row at first: every
    // save goes through (no deadlock), and the books agree.
    void receiptsAndOrdersInOppositeOrder() {
        TestDb t;
        Database& db = t.db();
        db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
        db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
        for (const QString& m : kMaterials)
            db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 仓库编号, 机构编号) VALUES (?, ?, '公斤', '1801', '18')"_s,
                    {m, u"膜"_s + m});
        const int perStation = 30;
        const QString failures = runAtOnce(
            t.connection(), {u"receipts-ab"_s, u"orders-ba"_s, u"receipts-ba"_s, u"orders-ab"_s}, perStation);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));

        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u"\n"_s)));
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Lib_库存信息表"_s).toInt(), kMaterials.size());
        for (const QString& m : kMaterials) {
            QCOMPARE(db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {m}).toDouble(),
                     2.0 * 2 * perStation);
            QCOMPARE(db.scalar(u"SELECT 在途库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {m}).toDouble(),
                     5.0 * 2 * perStation);
        }
        QCOMPARE(column(db, u"SELECT 采购单号 FROM Pur_采购单主表 ORDER BY 采购单号"_s), dayNumbers(u"PO"_s, 2 * perStation));
        QCOMPARE(column(db, u"SELECT 入库单号 FROM Lib_入库单主表 ORDER BY 入库单号"_s), dayNumbers(u"IL"_s, 2 * perStation));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--runner", runWorkstation)
TARVIK_TEST_MAIN(TestPostingRunner)
#include "tst_posting_runner.moc"
