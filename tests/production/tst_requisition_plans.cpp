/*
 * Tests requisition plans for a production order: opening a plan from the order's outstanding
 * material, saving it with or without an immediate goods issue, filling it from a unit count, its
 * refusals, querying and printing. Each test builds a fresh database with seedRequisitionPlant and
 * opens the plan through planOf on kPlanDay, so every figure starts from the same order and stock
 * row. Saving with issue at once writes the plan, the stock row, the stock journal, an issue and
 * the order's drawn quantities in one go; saving without it raises only the drawn quantities and
 * leaves the plan open until the warehouse issue type "领用出库" takes it. Refusals are checked by
 * comparing a text snapshot of every table a save writes from before and after the call.
 */
#include "core/Rounding.h"
#include "core/report/Renderer.h"
#include "production/RequisitionPlans.h"
#include "production/RequisitionTestPlant.h"
#include "support/PdfText.h"
#include "support/TestDb.h"
#include "support/TestMain.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/IssueTypes.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The number save() assigns to the first plan, and the number of the issue written with it.
const QString kFirstPlan = u"18PD20261213001"_s;
const QString kFirstIssue = u"18OL20261213001"_s;
const QDate kPlanDay(2026, 12, 10);

// Run a one-value query and return the value as a number or as text.
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }
QString text(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toString();
}

// The plan as the window shows it when opened on kPlanDay.
RequisitionPlan opened(TestDb& t) { return planOf(t.ctx(), kPlanDay); }

// Everything a plan's save writes.
QString snapshot(Database& db) {
    // Each row becomes its fields joined by '|', rows joined by newlines, so any write, reordering
    // or log line changes the returned text.
    QStringList out;
    for (const QString& sql :
         {u"SELECT 计划编号, 完成标志, 出库单号 FROM Pro_领料计划主表 ORDER BY 计划编号"_s,
          u"SELECT 计划编号, 物料编号, 领料数量 FROM Pro_领料计划子表 ORDER BY 序号"_s,
          u"SELECT 机构编号, 物料编号, 实有库存, 库存成本 FROM Lib_库存信息表 ORDER BY 序号"_s,
          u"SELECT 物料编号, 出库数量 FROM Lib_库存变动表 ORDER BY 序号"_s, u"SELECT 出库单号 FROM Lib_出库单主表"_s,
          u"SELECT 物料编号, 已领数量 FROM Pro_生产单物料子表 ORDER BY 序号"_s,
          u"SELECT 领料标志, 领料状态 FROM Pro_生产单主表"_s, u"SELECT 操作内容 FROM Sys_操作流水表 ORDER BY 序号"_s}) {
        Query q(db, sql);
        q.exec();
        while (q.next()) {
            QStringList row;
            for (const QVariant& v : q.row()) row << v.toString();
            out << row.join(u'|');
        }
    }
    return out.join(u'\n');
}

// The text of column c in each row, for comparing lists of numbers or names.
QStringList column(const DataSet& rows, int c = 0) {
    QStringList out;
    for (int r = 0; r < rows.rows.size(); ++r) out << rows.value(r, c).toString();
    return out;
}

} // namespace

class TestRequisitionPlans : public QObject {
    Q_OBJECT
private slots:
    // The order's outstanding material against this organisation's stock row;
    // "同时出库" posts the issue in the same save at that row's average, the
    // amount at 2 decimals, the journal dated the plan date.
    void drawAndIssueAtOnce() {
        TestDb t;
        Database& db = t.db();
        seedRequisitionPlant(db);
        RequisitionPlanService s(t.ctx());
        // Only a preview: the number save() returns later is kFirstPlan.
        QCOMPARE(s.previewNumber(t.ctx().today()), u"18PP20261213001"_s);
        QCOMPARE(column(s.orders({}), 1), QStringList{kOrder});

        RequisitionPlan plan = opened(t);
        QCOMPARE(plan.remark, u"订单编号:DF-118 产品名称:茶叶自立袋"_s);
        QCOMPARE(plan.clientName, u"东方食品有限公司"_s);
        QVERIFY(plan.issueAtOnce);
        QCOMPARE(plan.lines.size(), 1);
        const RequisitionLine& l = plan.lines[0];
        // Need 250 less 100 already drawn proposes 150, within the stock of 180.
        QCOMPARE(l.need, 250.0);
        QCOMPARE(l.drawn, 100.0);
        QCOMPARE(l.quantity, 150.0);
        QCOMPARE(l.stock, 180.0);
        QCOMPARE(l.price, 12.345678);
        QCOMPARE(l.warehouse, u"1801"_s);
        QCOMPARE(l.remark, u"批号A"_s);
        // 150 × 12.345678 = 1851.8517, rounded to 1851.85.
        QCOMPARE(plan.total(), 1851.85);

        const ResultOf<QString> no = s.save(plan);
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(no.value(), kFirstPlan);

        const std::optional<RequisitionPlan> stored = s.load(kFirstPlan);
        QVERIFY(stored);
        QVERIFY(stored->complete);
        QCOMPARE(stored->issueNo, kFirstIssue);
        QCOMPARE(stored->drawer, u"O'Neil 李"_s);
        QCOMPARE(stored->date, kPlanDay);
        QCOMPARE(stored->lines[0].drawn, 100.0);
        QCOMPARE(num(db, u"SELECT 金额合计 FROM Pro_领料计划子表"_s), 1851.85);

        // 180 − 150 leaves 30 on hand.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 30.0);
        // The cost drops by the rounded amount: 180 × 12.345678 = 2222.22204, less 1851.85 gives
        // 370.37204, not 30 × 12.345678.
        QCOMPARE(roundTo(num(db, u"SELECT 库存成本 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 5),
                 370.37204);
        // The other organisation's stock row of the same material stays untouched.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '19'"_s), 999.0);
        // Exactly one journal row: 150 out, 30 left, pointing at the issue and dated the plan
        // date.
        Query j(db, u"SELECT 类型编号, 出库数量, 当时库存, 对应单号, 单据日期 FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.text(0), u"201"_s);
        QCOMPARE(j.num(1), 150.0);
        QCOMPARE(j.num(2), 30.0);
        QCOMPARE(j.text(3), kFirstIssue);
        QCOMPARE(j.dateTime(u"单据日期"_s).date(), kPlanDay);
        QVERIFY(!j.next());

        const std::optional<GoodsIssue> issue = GoodsIssueService(t.ctx()).load(kFirstIssue);
        QVERIFY(issue);
        QCOMPARE(issue->typeCode, u"201"_s);
        QCOMPARE(issue->refNo, kFirstPlan);
        QCOMPARE(issue->partyName, u"制袋车间"_s);
        QCOMPARE(issue->order, kOrder);
        // The issue itself is dated today, while its journal row carries the plan date.
        QCOMPARE(issue->date, t.ctx().today());
        QCOMPARE(num(db, u"SELECT 金额合计 FROM Lib_出库单子表"_s), 1851.85);

        // 100 + 150 = 250 reaches the need, so the order counts as fully drawn.
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 250.0);
        QCOMPARE(text(db, u"SELECT 领料状态 FROM Pro_生产单主表"_s), u"全部"_s);
        QCOMPARE(num(db, u"SELECT 领料标志 FROM Pro_生产单主表"_s), 1.0);
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                          {u"新建领料计划, 计划编号: "_s + kFirstPlan + u", 出库单号: "_s + kFirstIssue}));
        // A completed plan no longer appears among the open plans.
        QCOMPARE(column(s.openPlans({})), QStringList{});
    }

    // Without "同时出库" the plan raises 已领数量 and waits; the warehouse's
    // "领用出库" takes its lines, posts them and closes it, leaving 已领数量.
    void planWaitsForTheWarehouse() {
        TestDb t;
        Database& db = t.db();
        seedRequisitionPlant(db);
        RequisitionPlanService s(t.ctx());
        RequisitionPlan plan = opened(t);
        plan.issueAtOnce = false;
        // 100 + 120 = 220 stays below the need of 250, so the order is only partly drawn.
        plan.lines[0].quantity = 120;
        const ResultOf<QString> no = s.save(plan);
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 220.0);
        QCOMPARE(text(db, u"SELECT 领料状态 FROM Pro_生产单主表"_s), u"部分"_s);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 180.0);
        QVERIFY(!db.exists(u"SELECT 1 FROM Lib_库存变动表"_s));
        QVERIFY(!s.load(kFirstPlan)->complete);
        QCOMPARE(column(s.openPlans({})), QStringList{kFirstPlan});
        QCOMPARE(column(s.openPlans(u"PN2026"_s)), QStringList{kFirstPlan});
        // "%" is matched literally and finds no plan.
        QCOMPARE(column(s.openPlans(u"%"_s)), QStringList{});

        GoodsIssueService issues(t.ctx());
        // Dereferenced directly: the test expects the type to exist.
        const IssueType& type = *issueType(u"领用出库"_s);
        QVERIFY(issues.sourceAvailable(type));
        QCOMPARE(column(issues.sources(type, {})), QStringList{kFirstPlan});
        // Builds the issue from the plan's lines: 120 from warehouse 1801, with the 180 then on
        // hand.
        ResultOf<GoodsIssue> g = issues.fromSource(type, kFirstPlan);
        QVERIFY2(g, qPrintable(g.message()));
        QCOMPARE(g.value().partyName, u"制袋车间"_s);
        QCOMPARE(g.value().signer, u"O'Neil 李"_s);
        QCOMPARE(g.value().order, kOrder);
        QCOMPARE(g.value().lines.size(), 1);
        QCOMPARE(g.value().lines[0].quantity, 120.0);
        QCOMPARE(g.value().lines[0].warehouse, u"1801"_s);
        QCOMPARE(g.value().lines[0].stock, 180.0);
        const ResultOf<QString> issueNo = issues.save(g.value());
        QVERIFY2(issueNo, qPrintable(issueNo.message()));
        const std::optional<RequisitionPlan> closed = s.load(kFirstPlan);
        QVERIFY(closed->complete);
        QCOMPARE(closed->issueNo, issueNo.value());
        // The issue closes the plan without raising the drawn quantity a second time; stock falls
        // 180 − 120 = 60.
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 220.0);
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 60.0);
        // the plan gives one issue only
        const ResultOf<QString> again = issues.save(g.value());
        QVERIFY(!again);
        QCOMPARE(again.message(), u"该领料计划已经出库, 不能再出库!"_s);
    }

    // "批量": the bill of materials for a number of units, loss included; a
    // text that is not a number, or a count not above 0, leaves the plan.
    void drawForUnits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The spaces are trimmed and 2000 is accepted.
        QTest::newRow("2000 units") << u" 2000 "_s << QString();
        QTest::newRow("not a number") << u"两千"_s << RequisitionPlanService::notNumberMessage();
        QTest::newRow("zero") << u"0"_s << u"成品数量必须大于0, 请重新输入!"_s;
        QTest::newRow("negative") << u"-5"_s << u"成品数量必须大于0, 请重新输入!"_s;
    }
    void drawForUnits() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDb t;
        seedRequisitionPlant(t.db());
        RequisitionPlanService s(t.ctx());
        RequisitionPlan plan = opened(t);
        const RequisitionPlan before = plan;
        // On success the plan's lines are replaced by the bill of materials; on refusal the plan
        // is left as opened.
        const Result r = s.fillForUnits(plan, typed);
        if (!message.isEmpty()) {
            QVERIFY(!r);
            QCOMPARE(r.message(), message);
            QCOMPARE(plan.remark, before.remark);
            QCOMPARE(plan.lines.size(), 1);
            QCOMPARE(plan.lines[0].material, u"M1"_s);
            return;
        }
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(plan.remark, u"生产单批量领料 2000 套。"_s);
        QCOMPARE(plan.lines.size(), 2);
        QCOMPARE(plan.lines[0].material, u"M2"_s);
        QCOMPARE(plan.lines[0].quantity, 252.0);
        QCOMPARE(plan.lines[0].stock, 5000.0);
        // Lines from the bill of materials carry no order need.
        QCOMPARE(plan.lines[0].need, 0.0);
        QCOMPARE(plan.lines[1].material, u"M3"_s);
        QCOMPARE(plan.lines[1].quantity, 800.0);
        QVERIFY(plan.lines[1].warehouse.isEmpty()); // never received
        QVERIFY(plan.lines[1].short_());
    }

    // Every refusal comes before anything is written.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString shortText = u"所需要的物料最少有一种是库存不足, 不能领料出库!"_s;
        // Each fault spoils one part of the plan or the database; an empty message means only the
        // refusal itself is checked.
        QTest::newRow("no department") << u"department"_s << u"请选择对应的领料部门再进行保存!"_s;
        QTest::newRow("no lines") << u"no lines"_s << u"请输入物料信息和领料数量再进行保存!"_s;
        QTest::newRow("zero drawn") << u"zero"_s << u"有一种物料的领料数量为0, 请修改后再保存!"_s;
        QTest::newRow("negative drawn") << u"negative"_s << u"领料数量不能为负数, 请修改后再保存!"_s;
        QTest::newRow("more than shown") << u"short"_s << shortText;
        QTest::newRow("drawn meanwhile") << u"meanwhile"_s << shortText;
        QTest::newRow("never received") << u"no stock row"_s << u"该物料在仓库中没有出现过, 不能领料出库!"_s;
        QTest::newRow("a material twice") << u"twice"_s << u"该项物料已经存在, 不能重复选择!"_s;
        QTest::newRow("order reversed meanwhile") << u"unapproved"_s << u"该生产单没有被审批通过, 不能领料!"_s;
        QTest::newRow("no right") << u"rights"_s << QString();
    }
    void refusalsWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        seedRequisitionPlant(db);
        RequisitionPlanService s(t.ctx());
        RequisitionPlan plan = opened(t);
        // Taken before any fault is set up, so a fault that writes on its own must be allowed for
        // below.
        const QString before = snapshot(db);
        if (fault == u"department"_s) plan.department.clear();
        if (fault == u"no lines"_s) plan.lines.clear();
        // 0.0004 counts as zero when quantities are taken at three decimals.
        if (fault == u"zero"_s) plan.lines[0].quantity = 0.0004;
        if (fault == u"negative"_s) plan.lines[0].quantity = -1;
        // 180.0006 rounds to 180.001, above the 180 on hand.
        if (fault == u"short"_s) plan.lines[0].quantity = 180.0006;
        if (fault == u"meanwhile"_s) {
            // another workstation's plan took 100 of the 180 after this one was opened
            RequisitionPlan other = opened(t);
            other.lines[0].quantity = 100;
            // The other plan issues at once, leaving 80 on hand against this plan's 150.
            QVERIFY(s.save(other));
        }
        // The line for a material never received is built and appended; save() must refuse it.
        if (fault == u"no stock row"_s) plan.lines << s.materialLine(plan, u"M3"_s).value();
        if (fault == u"twice"_s) {
            // materialLine() already refuses M1 twice, so the duplicate is appended by hand to
            // reach save()'s own check.
            QCOMPARE(s.materialLine(plan, u"M1"_s).message(), message);
            plan.lines << plan.lines[0];
        }
        // Withdraws approval after the plan was opened.
        if (fault == u"unapproved"_s) db.exec(u"UPDATE Pro_生产单主表 SET 通过标志 = 0"_s);
        if (fault == u"rights"_s) {
            // The new user holds only the find function's right.
            t.addUser(u"180002"_s, u"张三"_s, {{RequisitionPlanService::findFunction(), u"*"_s}});
            t.actAs(u"180002"_s);
        }
        // For "meanwhile" the other plan's save is expected to remain; for every other fault
        // nothing may change.
        const QString expected = fault == u"meanwhile"_s ? snapshot(db) : before;
        const ResultOf<QString> no = s.save(plan);
        QVERIFY(!no);
        if (!message.isEmpty()) QCOMPARE(no.message(), message);
        QCOMPARE(snapshot(db), expected);
        // A refusal leaves no transaction open.
        QVERIFY(!db.inTransaction());
    }

    // Exactly the stock on hand (at 3 decimals) may be drawn.
    void drawsTheLastStock() {
        TestDb t;
        seedRequisitionPlant(t.db());
        RequisitionPlan plan = opened(t);
        // 180.0004 rounds to 180.000, exactly the stock, so it is allowed; drawn becomes 100 + 180
        // = 280.
        plan.lines[0].quantity = 180.0004;
        const ResultOf<QString> no = RequisitionPlanService(t.ctx()).save(plan);
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(num(t.db(), u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = 'M1'"_s), 0.0);
        QCOMPARE(num(t.db(), u"SELECT 已领数量 FROM Pro_生产单物料子表"_s), 280.0);
    }

    // The query lists plan lines by the column's text; the printout carries the plan.
    void queryAndPrint() {
        TestDb t;
        Database& db = t.db();
        seedRequisitionPlant(db);
        RequisitionPlanService s(t.ctx());
        RequisitionPlan plan = opened(t);
        // Filling for 1000 units gives the M2 and M3 lines; the M3 line is dropped and the opened
        // M1 line added.
        QVERIFY(s.fillForUnits(plan, u"1000"_s));
        plan.lines.removeLast();
        plan.lines << opened(t).lines;
        // The remark on the M1 line carries a literal "%".
        plan.lines[1].remark = u"50%批"_s;
        QVERIFY(s.save(plan));
        PlanFilter f{u"物料描述"_s, u"BOPP"_s, kPlanDay, kPlanDay};
        DataSet rows = s.find(f);
        QCOMPARE(column(rows), QStringList{kFirstPlan});
        QCOMPARE(rows.columns.at(8), u"备注（材料批号）"_s);
        QCOMPARE(column(rows, 2), QStringList{u"DF-118"_s});
        f = {u"备注"_s, u"%"_s, kPlanDay, kPlanDay};
        // Only the M1 line's remark contains a literal "%", so only its material is listed.
        QCOMPARE(column(s.find(f), 5), QStringList{u"BOPP印刷膜"_s});
        f = {u"订单编号"_s, u"DF"_s, kPlanDay.addDays(1), kPlanDay.addDays(3)};
        // A date range after the plan day finds nothing.
        QCOMPARE(column(s.find(f)), QStringList{});

        const ResultOf<RenderedReport> report = s.print(RequisitionPlanService::findFunction(), kFirstPlan);
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/plan.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString printed = pdfText(pdf);
        // 126 × 2 + 150 × 12.345678 = 252.00 + 1851.85
        for (const QString& p : {kFirstPlan, u"制袋车间"_s, u"东方食品有限公司"_s, u"PE热封膜"_s, u"BOPP印刷膜"_s,
                                 u"1,851.85"_s, u"2,103.85"_s})
            QVERIFY2(printed.contains(p), qPrintable(p + u" in "_s + printed));
    }
};

TARVIK_TEST_MAIN(TestRequisitionPlans)
#include "tst_requisition_plans.moc"
