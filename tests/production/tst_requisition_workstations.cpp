// Three workstations drawing one material's last stock through requisition
// plans with "同时出库" at once: the stock row is checked again under its
// lock in each save, so exactly the plans the stock covers are stored, the
// rest refused with the stock message, and the order, the plans, the issue
// notes and the journal agree with what was stored.
//
// The test program doubles as the workstation: started with
//   --requisitions <n> sqlite <file>
//   --requisitions <n> postgresql <host> <port> <user> <database>
// it logs in as the administrator of organisation "18" on a connection of its
// own and saves n plans of 7 of M1 for the plant's order. It prints
// "+number" for each plan stored and "!message" for each refused, and
// nothing but errors on stderr.

#include "admin/LedgerCheck.h"
#include "core/DbError.h"
#include "production/RequisitionTestPlant.h"
#include "support/TestDb.h"
#include "support/TestMain.h"
#include "support/Workstation.h"

#include <cstdio>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(2026, 12, 13);
constexpr double kEach = 7;

int runRequisitionStation(const QStringList& args) {
    bool ok = false;
    const int n = args.value(1).toInt(&ok);
    const std::optional<ConnectionSettings> c = connectionFromArgs(args, 2);
    if (!ok || n < 0 || !c) {
        std::fprintf(stderr, "usage: --requisitions <n> sqlite <file> | postgresql <host> <port> <user> <db>\n");
        return 2;
    }
    try {
        Workstation ws(*c, kDay);
        RequisitionPlanService service(ws.ctx());
        for (int i = 0; i < n; ++i) {
            RequisitionPlan plan = planOf(ws.ctx(), kDay);
            plan.lines[0].quantity = kEach;
            const ResultOf<QString> no = service.save(plan);
            if (no) std::printf("+%s\n", qPrintable(no.value()));
            else std::printf("!%s\n", qPrintable(no.message()));
            std::fflush(stdout);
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

int count(Database& db, const QString& sql) { return db.scalar(sql).toInt(); }
double number(Database& db, const QString& sql) { return db.scalar(sql).toDouble(); }

} // namespace

class TestRequisitionWorkstations : public QObject {
    Q_OBJECT
private slots:
    // 180 in stock; three workstations each save 10 plans of 7: 25 stored
    // (175), 5 refused, 5 left; every stored plan has its own issue.
    void drawTheLastStockAtOnce() {
        constexpr int kStations = 3, kPerStation = 10;
        TestDb t;
        Database& db = t.db();
        seedRequisitionPlant(db, 1000);
        // M1's 180 as its journal has it, so that the ledger runs on from there.
        db.exec(u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, 出库数量, "
                u"出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) VALUES ('18', ?, ?, 'M1', '1801', 180, "
                u"12.345678, 0, 0, '101', '期初', '入库单', 180, 2222.22204, '系统')"_s,
                {QDateTime(kDay.addDays(-5), QTime(0, 0)), QDateTime(kDay.addDays(-5), QTime(0, 0))});
        // What the hand-made plant lacks (the order's other tables, the other
        // rows' journals) is there before; the plans add nothing to it.
        const QStringList before = checkLedger(db).violations;

        const StationsRun run =
            runStations(kStations, {u"--requisitions"_s, QString::number(kPerStation)}, t.connection());
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QStringList& stored = run.stored;
        const QStringList& refused = run.refused;

        QCOMPARE(stored.size(), 25);
        for (const QString& message : std::as_const(refused))
            QCOMPARE(message, u"所需要的物料最少有一种是库存不足, 不能领料出库!"_s);
        QCOMPARE(refused.size(), 5);
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 计划编号) FROM Pro_领料计划主表 WHERE 完成标志 = 1"_s), 25);
        // Each plan names its own issue, and the issue the plan.
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT h.出库单号) FROM Pro_领料计划主表 h JOIN Lib_出库单主表 o "
                           u"ON o.出库单号 = h.出库单号 AND o.对应单号 = h.计划编号 AND o.类型编号 = '201'"_s),
                 25);
        QCOMPARE(number(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 5.0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_库存变动表 WHERE 当时库存 < 0"_s), 0);
        QCOMPARE(number(db, u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 275.0);
        QCOMPARE(db.scalar(u"SELECT 领料状态 FROM Pro_生产单主表"_s).toString(), u"部分"_s);

        const QStringList after = checkLedger(db).violations;
        QVERIFY2(after == before, qPrintable(after.mid(0, 10).join(u'\n')));
    }
};

// A workstation started by the tests: no window system, no test run.
TARVIK_TEST_CHILD_MODE("--requisitions", runRequisitionStation)
TARVIK_TEST_MAIN(TestRequisitionWorkstations)
#include "tst_requisition_workstations.moc"
