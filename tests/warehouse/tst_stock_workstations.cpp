// Two workstations moving the same materials at once: one posting
// stocktaking notes, the other goods receipts and issues. Both finish, and
// every stock row holds exactly what its journal says.
//
// The test program doubles as the workstation: started with
//   --stock count <n> <connection...>   it saves n stocktaking notes on M1..M3
//   --stock move <n> <connection...>    it saves n receipts, each followed by
//                                       an issue of part of what it brought
// (connection as support/Workstation.h writes it) and exits 0, printing
// nothing but errors.

#include "admin/LedgerCheck.h"
#include "core/DbError.h"
#include "support/TestMain.h"
#include "support/Workstation.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/Stocktaking.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList kMaterials = {u"M1"_s, u"M2"_s, u"M3"_s};
const QDate kDay(2026, 12, 13);
constexpr int kSaves = 30;

// The i-th count finds a surplus of 2 on every material, the next a loss of
// 1: the counting station never takes out more than it put in.
double difference(int i) { return i % 2 == 0 ? 2 : -1; }
// The moving station brings 3 of each material in and takes 2 out again.
constexpr double kIn = 3, kOut = 2;

Result count(AppContext& ctx, int i) {
    StocktakingService s(ctx);
    StocktakingNote note;
    note.date = kDay;
    note.counter = u"赵盘点"_s;
    note.storekeeper = u"李仓管"_s;
    for (const QString& m : kMaterials) {
        ResultOf<StocktakingLine> l = s.materialLine(m, {});
        if (!l) return l.status();
        l.value().difference = difference(i);
        note.lines << l.value();
    }
    return s.save(note).status();
}

// The materials in the opposite order to the counts: the saves lock them
// in one order whatever the lines say.
Result move(AppContext& ctx) {
    GoodsReceiptService receipts(ctx);
    GoodsReceipt r;
    r.date = kDay;
    r.typeCode = u"105"_s;
    r.refNo = u"手工"_s;
    r.partyName = u"街头供货人"_s;
    r.payment = u"即结"_s;
    GoodsIssueService issues(ctx);
    GoodsIssue g;
    g.date = kDay;
    g.typeCode = u"207"_s;
    g.refNo = u"WX-手工"_s;
    g.partyCode = u"P01"_s;
    g.partyName = u"华东塑胶原料公司"_s;
    g.signer = u"张师傅"_s;
    for (auto m = kMaterials.crbegin(); m != kMaterials.crend(); ++m) {
        std::optional<ReceiptLine> in = receipts.materialLine(*m);
        if (!in) return Result::fail(u"no receipt line for "_s + *m);
        in->quantity = kIn;
        in->price = 2.5;
        r.lines << *in;
    }
    if (const ResultOf<QString> no = receipts.save(r); !no) return no.status();
    for (auto m = kMaterials.crbegin(); m != kMaterials.crend(); ++m) {
        ResultOf<IssueLine> out = issues.materialLine(*m);
        if (!out) return out.status();
        out.value().quantity = kOut;
        g.lines << out.value();
    }
    return issues.save(g).status();
}

int runStation(const QStringList& args) {
    // args: --stock count|move n backend connection...
    const QString role = args.value(1);
    bool ok = false;
    const int n = args.value(2).toInt(&ok);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 3);
    if ((role != u"count"_s && role != u"move"_s) || !ok || !c) {
        std::fprintf(stderr, "usage: --stock count|move <n> sqlite <file> | ... postgresql <host> <port> <user> <db>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        for (int i = 0; i < n; ++i)
            if (const Result r = role == u"count"_s ? count(ws.ctx(), i) : move(ws.ctx()); !r) {
                std::fprintf(stderr, "%s %d not saved: %s\n", qPrintable(role), i, qPrintable(r.message()));
                return 1;
            }
    } catch (const DbError& e) {
        std::fprintf(stderr, "database error: %s [%s]\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}

// A warehouse, a provider and three materials, each with a stock row at zero
// (a count needs a row to adjust).
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
    for (const QString& no : kMaterials) {
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', '18')"_s,
                {no, u"膜"_s + no});
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
                u"VALUES ('18', '1801', ?, 0, 0, 0, 0)"_s,
                {no});
    }
}

} // namespace

class TestStockWorkstations : public QObject {
    Q_OBJECT
private slots:
    void countsAndMovesAtOnce() {
        TestDb t;
        seed(t.db());
        QProcess stations[2];
        const QStringList roles{u"count"_s, u"move"_s};
        for (int k = 0; k < 2; ++k) {
            stations[k].setProcessChannelMode(QProcess::SeparateChannels);
            stations[k].start(QCoreApplication::applicationFilePath(),
                              QStringList{u"--stock"_s, roles[k], QString::number(kSaves)} + connectionArgs(t.connection()));
        }
        for (int k = 0; k < 2; ++k) {
            QProcess& p = stations[k];
            const bool finished = p.waitForFinished(120000);
            if (!finished) p.kill(), p.waitForFinished(10000);
            const QString err = QString::fromLocal8Bit(p.readAllStandardError());
            QVERIFY2(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                     qPrintable(roles[k] + u": "_s + err));
            QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
        }

        Database& db = t.db();
        const LedgerReport report = checkLedger(db);
        QVERIFY2(report.ok(), qPrintable(report.violations.mid(0, 10).join(u'\n')));
        double counted = 0;
        for (int i = 0; i < kSaves; ++i) counted += difference(i);
        for (const QString& m : kMaterials) {
            const double stock =
                db.scalar(u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s, {m}).toDouble();
            const double journal =
                db.scalar(u"SELECT COALESCE(SUM(入库数量), 0) - COALESCE(SUM(出库数量), 0) FROM Lib_库存变动表 WHERE 物料编号 = ?"_s, {m}).toDouble();
            QCOMPARE(stock, journal);
            QCOMPARE(stock, counted + kSaves * (kIn - kOut));
        }
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--stock", runStation)
TARVIK_TEST_MAIN(TestStockWorkstations)
#include "tst_stock_workstations.moc"
