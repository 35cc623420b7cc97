/*
 * Tests the other-issue request workflow: entry, approval or refusal, issue through the
 * goods-issue service, query and printing. OtherRequestService creates a request, and the
 * organisation's approval switch decides whether it waits in the approval list or is approved by
 * the system at once. approve and refuse then rewrite the request. GoodsIssueService takes an
 * approved, unissued request as the source of an issue and marks it issued on save. Each test
 * seeds a fresh TestDb and stores requests through stored(). It compares snapshot() before and
 * after each refused call to prove nothing was written.
 */
#include "core/ApprovalSwitches.h"
#include "core/FieldCheck.h"
#include "core/report/Renderer.h"
#include "core/report/StoredPrint.h"
#include "support/PdfText.h"
#include "support/TestDb.h"
#include "support/TestMain.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/OtherIssueRequests.h"

#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// The number previewNumber reports and create assigns to the first request on the test clock's
// starting day.
const QString kFirst = u"18OR20261213001"_s;

// Single-value query shorthands returning an int or a double.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }

// A warehouse, a department, materials M1 (10 in stock at 12.34567 in this
// organisation, 99 in another's row) and M2 (never received).
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    // The issue must resolve the request's department name to the code D1.
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{u"M1"_s, u"BOPP印刷膜"_s}, {u"M2"_s, u"PE热封膜"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', '18')"_s,
                {no, name});
    // Organisation 19's row of M1, with 99 on hand, is inserted first. Results showing 10 or
    // 7.50049 prove that organisation 18's row was picked.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('19', '1901', 'M1', 99, 99, 1)"_s);
    // 10.00049 and 12.34567 carry more decimals than the request view shows, so the tests can see
    // where figures are rounded. Request lines show 10.0 and 12.3457, while the issue shows
    // 12.34567.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M1', 10.00049, 123.4567, 12.34567)"_s);
}

// An empty optional deletes the organisation's control row instead of writing false, so a missing
// setting can be tested.
void setSwitch(Database& db, std::optional<bool> on) {
    if (on)
        setApprovalSwitch(db, u"18"_s, ApprovalSwitch::OtherIssueRequest, *on);
    else
        db.exec(u"DELETE FROM Sys_业务流程控制表 WHERE 机构编号 = '18'"_s);
}

// Builds a line in 公斤 with the material, requested quantity and an optional remark.
OtherRequestLine line(const QString& material, double requested, const QString& remark = {}) {
    OtherRequestLine l;
    l.material = material;
    l.unit = u"公斤"_s;
    l.requested = requested;
    l.remark = remark;
    return l;
}

// All requests share these dates, department, reason and requester. The remark mixes quotes, a
// semicolon and SQL text and must come back unchanged.
OtherRequest request(const QList<OtherRequestLine>& lines) {
    OtherRequest r;
    r.date = QDate(2026, 12, 13);
    r.needed = QDate(2026, 12, 14);
    r.department = u"制袋车间"_s;
    r.reason = u"样品试机"_s;
    r.requester = u"张师傅"_s;
    r.remark = u"O'Brien'); DELETE FROM Lib_库存信息表; --"_s;
    r.lines = lines;
    return r;
}

// A request of 3 × M1 and 2 × M2 stored with the switch on or off.
QString stored(TestDb& t, bool needsApproval) {
    // Sets the switch, then creates a request of 3 × M1 and 2 × M2. A refused create ends the run,
    // because every later check needs the number.
    setSwitch(t.db(), needsApproval);
    const ResultOf<QString> no = OtherRequestService(t.ctx()).create(request({line(u"M1"_s, 3), line(u"M2"_s, 2)}));
    if (!no) qFatal("%s", qPrintable(no.message()));
    return no.value();
}

// Everything a request and its decisions write.
QString snapshot(Database& db) {
    // Lists one line per row: the request headers with their decision and issue fields, the
    // request lines and the operation log. An empty result means no request and no log row exist.
    QStringList out;
    for (const QString& sql : {u"SELECT 申请编号, 审批标志, 通过标志, 审批人, 审批意见, 出库标志, 出库单号 "
                               u"FROM Lib_其他出库申请单主表 ORDER BY 申请编号"_s,
                               u"SELECT 申请编号, 物料编号, 申请数量, 审批数量, 备注 FROM Lib_其他出库申请单子表 ORDER BY 序号"_s,
                               u"SELECT 操作内容 FROM Sys_操作流水表 ORDER BY 序号"_s}) {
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

// The database refuses any line of material M2 from now on.
void refuseLinesOfM2(Database& db) {
    // PostgreSQL needs a trigger function to raise the refusal. SQLite lets the trigger raise the
    // abort itself, with the WHEN clause limiting it to M2.
    if (db.isPostgres()) {
        db.exec(u"CREATE FUNCTION tst_refuse() RETURNS trigger AS $$ BEGIN "
                u"IF NEW.物料编号 = 'M2' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"_s);
        db.exec(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON Lib_其他出库申请单子表 FOR EACH ROW "
                u"EXECUTE FUNCTION tst_refuse()"_s);
    } else {
        db.exec(u"CREATE TRIGGER tst_refuse BEFORE INSERT ON Lib_其他出库申请单子表 WHEN NEW.物料编号 = 'M2' "
                u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    }
}

// Collects the first column of every row, which in the lists checked here is the request number.
QStringList numbers(const DataSet& rows) {
    QStringList out;
    for (int r = 0; r < rows.rows.size(); ++r) out << rows.value(r, 0).toString();
    return out;
}

} // namespace

class TestOtherRequests : public QObject {
    Q_OBJECT
private slots:
    // The organisation's switch decides whether a new request waits for the
    // approver; without a row it is approved by the system at once. Lines
    // without a quantity are left out; texts are kept as typed.
    void entryApprovesByTheSwitch_data() {
        QTest::addColumn<int>("setting"); // the switch: 1 on, 0 off, -1 no row
        QTest::newRow("switch on") << 1;
        QTest::newRow("switch off") << 0;
        QTest::newRow("no setting row") << -1;
    }
    void entryApprovesByTheSwitch() {
        QFETCH(int, setting);
        // Maps -1 to an empty optional, so setSwitch deletes the control row.
        const std::optional<bool> needsApproval = setting < 0 ? std::nullopt : std::optional<bool>(setting == 1);
        TestDb t;
        Database& db = t.db();
        seed(db);
        setSwitch(db, needsApproval);
        OtherRequestService s(t.ctx());
        QCOMPARE(s.previewNumber(QDate(2026, 12, 13)), kFirst);
        // 3.0004 is stored as 3.0. The M2 lines of 0 and 0.0004 count as having no quantity and
        // are dropped without a duplicate-material refusal, leaving one line.
        const ResultOf<QString> no =
            s.create(request({line(u"M1"_s, 3.0004, u"\"急用\" ' OR 1=1"_s), line(u"M2"_s, 0), line(u"M2"_s, 0.0004)}));
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(no.value(), kFirst);

        const std::optional<OtherRequest> r = s.load(kFirst);
        QVERIFY(r);
        QCOMPARE(r->department, u"制袋车间"_s);
        QCOMPARE(r->needed, QDate(2026, 12, 14));
        QCOMPARE(r->enteredBy, t.ctx().operatorName());
        QCOMPARE(r->remark, u"O'Brien'); DELETE FROM Lib_库存信息表; --"_s);
        QVERIFY(!r->issued);
        // A missing control row behaves like the switch off.
        const bool waits = needsApproval.value_or(false);
        QCOMPARE(r->decided, !waits);
        QCOMPARE(r->approved, !waits);
        QCOMPARE(r->approver, waits ? QString() : u"系统"_s);
        QCOMPARE(r->approvalRemark, waits ? QString() : u"通过审批"_s);
        // The decision date is the test clock's date only when the system approved.
        QCOMPARE(r->decidedAt.date(), waits ? QDate() : QDate(2026, 12, 13));
        QCOMPARE(r->lines.size(), 1);
        QCOMPARE(r->lines[0].requested, 3.0);
        // Even the system's approval fills in no approved quantity.
        QCOMPARE(r->lines[0].approved, 0.0);
        QCOMPARE(r->lines[0].remark, u"\"急用\" ' OR 1=1"_s);
        QCOMPARE(r->lines[0].description, u"BOPP印刷膜"_s);
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"录入其他出库申请单 申请编号: "_s + kFirst}));
        // Only a waiting request appears in the approval list.
        QCOMPARE(numbers(s.approvalList({})), waits ? QStringList{kFirst} : QStringList{});
    }

    void entryRefusalsWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no department") << u"department"_s << u"请选择申请部门的信息, 这是必填项!"_s << u"申请部门"_s;
        QTest::newRow("blank reason") << u"reason"_s << u"请填入申请原因, 这是必填项!"_s << u"申请原因"_s;
        QTest::newRow("no lines") << u"no lines"_s << u"请选择申请的物料信息, 这是必填项!"_s << u"物料编号"_s;
        QTest::newRow("no line with a quantity")
            << u"zero"_s << u"您没有输入其他出库申请的物料信息, 请先输入再进行保存!"_s << u"申请数量"_s;
        QTest::newRow("a material twice") << u"twice"_s << u"该项物料已经存在, 不能重复选择!"_s << u"物料编号"_s;
        QTest::newRow("remark over its width") << u"long"_s << tooLongMessage(u"备注"_s, 50) << u"备注"_s;
    }
    void entryRefusalsWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t.db());
        OtherRequest r = request({line(u"M1"_s, 1)});
        if (fault == u"department"_s) r.department.clear();
        if (fault == u"reason"_s) r.reason = u"   "_s;
        if (fault == u"no lines"_s) r.lines.clear();
        // Neither a zero quantity nor a line without a material counts as a line with a quantity.
        if (fault == u"zero"_s) r.lines = {line(u"M1"_s, 0), line(QString(), 5)};
        if (fault == u"twice"_s) r.lines << line(u"M1"_s, 2);
        // 51 characters against a width of 50.
        if (fault == u"long"_s) r.lines[0].remark = QString(51, u'备');
        const ResultOf<QString> no = OtherRequestService(t.ctx()).create(r);
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        QCOMPARE(no.field(), field);
        // An empty snapshot means no header, line or log row was written, and the transaction must
        // also be closed.
        QCOMPARE(snapshot(t.db()), QString());
        QVERIFY(!t.db().inTransaction());
    }

    // A refusal needs a remark (spaces are none) and keeps the lines; the
    // request stays in the approval list, newest first, and can be approved
    // later: the lines are then stored again as the approver left them.
    void approverRefusesThenApproves() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        const QString older = stored(t, true);
        // Moving the clock a day makes the second request the newer one.
        t.clock().setDate(QDate(2026, 12, 14));
        const QString newer = stored(t, true);
        OtherRequestService s(t.ctx());
        const QString before = snapshot(db);
        // A remark of spaces only is treated as no remark.
        const Result blank = s.refuse(older, u"  "_s);
        QCOMPARE(blank.message(), u"您既然不通过本申请单, 请写入审批意见, 让申请人重新申请!"_s);
        QCOMPARE(blank.field(), u"审批意见"_s);
        QCOMPARE(snapshot(db), before);

        QVERIFY(s.refuse(older, u"数量太多"_s));
        std::optional<OtherRequest> r = s.load(older);
        QVERIFY(r->decided && !r->approved);
        QCOMPARE(r->approver, t.ctx().operatorName());
        QCOMPARE(r->approvalRemark, u"数量太多"_s);
        // A refusal keeps both lines as entered.
        QCOMPARE(r->lines.size(), 2);
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                          {u"审批其他出库申请单, 编号: "_s + older + u" 为不通过"_s}));
        // The refused request stays listed, after the newer waiting one.
        QCOMPARE(numbers(s.approvalList({})), (QStringList{newer, older}));

        // The approver drops M2, approves 2.5 of M1 and changes its remark;
        // the line shows the organisation's stock row of M1.
        QCOMPARE(r->lines[0].price, 12.3457);
        // The price is the stock row's 12.34567 at four decimals and the stock is its 10.00049
        // shown as 10.0. M2, never received, shows price 0.
        QCOMPARE(r->lines[0].stock, 10.0);
        QCOMPARE(r->lines[1].price, 0.0);
        QList<OtherRequestLine> lines = {r->lines[0]};
        lines[0].approved = 2.5;
        lines[0].remark = u"先发一半"_s;
        // 2.5 × 12.3457 = 30.86425, using the rounded price the line shows.
        QCOMPARE(lines[0].amount(), 2.5 * 12.3457);
        // Approving with only the M1 line rewrites the stored lines to just that one.
        QVERIFY(s.approve(older, u"同意"_s, lines));
        r = s.load(older);
        QVERIFY(r->decided && r->approved);
        QCOMPARE(r->approvalRemark, u"同意"_s);
        QCOMPARE(r->lines.size(), 1);
        // The requested 3 stays; only the approved quantity and the remark change.
        QCOMPARE(r->lines[0].requested, 3.0);
        QCOMPARE(r->lines[0].approved, 2.5);
        QCOMPARE(r->lines[0].remark, u"先发一半"_s);
        // The approval log says 单号 where the refusal's says 编号, and both texts are checked
        // exactly.
        QVERIFY(db.exists(u"SELECT 1 FROM Sys_操作流水表 WHERE 操作内容 = ?"_s,
                          {u"审批其他出库申请单, 单号: "_s + older + u" 为通过"_s}));
        QCOMPARE(numbers(s.approvalList({})), QStringList{newer});
    }

    // A decision on a request issued or deleted meanwhile changes nothing.
    void decisionsNeedARequestNotIssued_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("message");
        const QString issued = u"该其他出库申请单已经出库, 不能再审批!"_s;
        const QString gone = u"您所选择的单据, 在前一秒钟被人为删除了!"_s;
        QTest::newRow("approve an issued one") << u"issued"_s << true << issued;
        QTest::newRow("refuse an issued one") << u"issued"_s << false << issued;
        QTest::newRow("approve a deleted one") << u"deleted"_s << true << gone;
        QTest::newRow("refuse a deleted one") << u"deleted"_s << false << gone;
    }
    void decisionsNeedARequestNotIssued() {
        QFETCH(QString, state);
        QFETCH(bool, approve);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        seed(db);
        const QString no = stored(t, true);
        OtherRequestService s(t.ctx());
        const std::optional<OtherRequest> r = s.load(no);
        // The request is issued or deleted directly in the database after the load, as another
        // workstation would do.
        if (state == u"issued"_s)
            db.exec(u"UPDATE Lib_其他出库申请单主表 SET 出库标志 = 1, 出库单号 = '18OL20261213001'"_s);
        else
            db.exec(u"DELETE FROM Lib_其他出库申请单主表"_s);
        const QString before = snapshot(db);
        // The approval passes the lines loaded before the change.
        const Result done = approve ? s.approve(no, u"同意"_s, r->lines) : s.refuse(no, u"不同意"_s);
        QCOMPARE(done.message(), message);
        QCOMPARE(snapshot(db), before);
        QVERIFY(!db.inTransaction());
    }

    // The database refuses a line half-way through the approval: the header
    // and the lines stay as they were, and the approval says it did not happen.
    void approvalFailingHalfWayChangesNothing() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        const QString no = stored(t, true);
        OtherRequestService s(t.ctx());
        // Every line gets an approved quantity of 1, so the approval writes both lines and the M2
        // line trips the trigger after M1.
        QList<OtherRequestLine> lines = s.load(no)->lines;
        for (OtherRequestLine& l : lines) l.approved = 1;
        refuseLinesOfM2(db);
        const QString before = snapshot(db);
        const Result done = s.approve(no, u"同意"_s, lines);
        QVERIFY(!done);
        // The database error surfaces as this general save-not-completed message.
        QCOMPARE(done.message(), u"因为通讯质量问题刚才的保存操作没有完成, 待通讯正常后再进行保存!"_s);
        QCOMPARE(snapshot(db), before);
        QVERIFY(!db.inTransaction());
        // The request still waits for approval.
        QCOMPARE(numbers(s.approvalList({})), QStringList{no});
    }

    // An approved request issued by "其他出库": the picker offers it, the
    // issue takes the department, the approved quantities and the
    // organisation's stock row; the save marks the request issued, which
    // then is offered no more and cannot be issued again. Requests waiting
    // or refused are never offered.
    void issueTakesAnApprovedRequest() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        // Three waiting requests: one to approve, one left waiting and one refused.
        const QString no = stored(t, true);
        const QString waiting = stored(t, true);
        const QString refused = stored(t, true);
        OtherRequestService requests(t.ctx());
        QVERIFY(requests.refuse(refused, u"不需要"_s));
        QList<OtherRequestLine> lines = requests.load(no)->lines;
        lines[0].approved = 2.5;
        lines[1].approved = 1;
        QVERIFY(requests.approve(no, u"同意"_s, lines));

        GoodsIssueService issues(t.ctx());
        const IssueType& type = *issueType(u"其他出库"_s);
        // Only approved, unissued requests are offered as sources of the other-issue type.
        QVERIFY(issues.sourceAvailable(type));
        QCOMPARE(numbers(issues.sources(type, {})), QStringList{no});
        ResultOf<GoodsIssue> fill = issues.fromSource(type, no);
        QVERIFY2(fill, qPrintable(fill.message()));
        GoodsIssue g = fill.value();
        QCOMPARE(g.refNo, no);
        // The request's department name is resolved to the code D1 and its name.
        QCOMPARE(g.partyCode, u"D1"_s);
        QCOMPARE(g.partyName, u"制袋车间"_s);
        QCOMPARE(g.lines.size(), 2);
        QCOMPARE(g.lines[0].quantity, 2.5);
        QCOMPARE(g.lines[0].unit, u"公斤"_s);
        QCOMPARE(g.lines[0].warehouse, u"1801"_s);
        // The issue price is the stock row's full 12.34567, not the request's rounded 12.3457.
        QCOMPARE(g.lines[0].price, 12.34567);
        // M2 was never received: no stock, no warehouse, left out at save
        QCOMPARE(g.lines[1].warehouse, QString());
        QCOMPARE(g.lines[1].stock, 0.0);
        g.typeCode = u"204"_s;
        const ResultOf<QString> issued = issues.save(g);
        QVERIFY2(issued, qPrintable(issued.message()));
        // 10.00049 − 2.5 = 7.50049 is left in organisation 18's row.
        QCOMPARE(num(db, u"SELECT 实有库存 FROM Lib_库存信息表 WHERE 机构编号 = '18'"_s), 7.50049);
        // Only the M1 line is stored, because the M2 line has no warehouse.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单子表"_s), 1);

        const std::optional<OtherRequest> r = requests.load(no);
        QVERIFY(r->issued);
        QCOMPARE(r->issueNo, issued.value());
        QCOMPARE(numbers(issues.sources(type, {})), QStringList{});
        // Saving the same issue again is refused once the request is marked issued.
        const ResultOf<QString> again = issues.save(g);
        QCOMPARE(again.message(), u"该其他出库申请单已经出库, 不能再出库!"_s);
        // The waiting and refused requests are both refused at save as not approved.
        for (const QString& n : {waiting, refused}) {
            g.refNo = n;
            QCOMPARE(issues.save(g).message(), u"该其他出库申请单没有通过审批, 不能出库!"_s);
        }
        // Of all the saves tried, only the first issue header was stored.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单主表"_s), 1);
        const std::optional<OtherRequest> approvedAgain = requests.load(no);
        // An issued request can no longer be approved.
        QCOMPARE(requests.approve(no, u"再批"_s, approvedAgain->lines).message(), u"该其他出库申请单已经出库, 不能再审批!"_s);
    }

    // A request approved by the system has no approved quantities: its
    // issue lines come with 0 and issue nothing until quantities are typed.
    void autoApprovedRequestIssuesTypedQuantities() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        // With the switch off, the system approves the request at once.
        const QString no = stored(t, false);
        GoodsIssueService issues(t.ctx());
        GoodsIssue g = issues.fromSource(*issueType(u"其他出库"_s), no).value();
        g.typeCode = u"204"_s;
        QCOMPARE(g.lines[0].quantity, 0.0);
        // With every line at 0 the save fails, and the request stays unissued.
        QVERIFY(!issues.save(g));
        QCOMPARE(num(db, u"SELECT 出库标志 FROM Lib_其他出库申请单主表"_s), 0.0);
        g.lines[0].quantity = 3;
        // Typing a quantity lets the same issue save and marks the request issued.
        QVERIFY(issues.save(g));
        QCOMPARE(num(db, u"SELECT 出库标志 FROM Lib_其他出库申请单主表"_s), 1.0);
    }

    // The query: the organisation's requests of the dates, narrowed by a
    // column's text, newest number first; the printout carries the request.
    void queryAndPrint() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        const QString a = stored(t, true);
        const QString b = stored(t, false);
        // Organisation 19's request on the same date must never appear in the results.
        db.exec(u"INSERT INTO Lib_其他出库申请单主表 (申请编号, 机构编号, 申请部门, 申请日期, 审批标志, 通过标志, 出库标志) "
                u"VALUES ('19OR20261213001', '19', '制袋车间', ?, 0, 0, 0)"_s,
                {QDateTime(QDate(2026, 12, 13), QTime(0, 0))});
        // Renaming a's department lets the text filter tell a from b.
        db.exec(u"UPDATE Lib_其他出库申请单主表 SET 申请部门 = '印刷车间' WHERE 申请编号 = ?"_s, {a});
        OtherRequestService s(t.ctx());
        const OtherRequestFilter defaults = s.findDefaults();
        // The defaults span one month back to the test clock's date.
        QCOMPARE(defaults.from, QDate(2026, 11, 13));
        QCOMPARE(defaults.to, QDate(2026, 12, 13));
        QVERIFY(s.criteriaColumns().contains(defaults.column));
        const DataSet all = s.findList(defaults);
        // Newest number first: b was created after a on the same day.
        QCOMPARE(numbers(all), (QStringList{b, a}));
        QCOMPARE(all.columns, (QStringList{u"申请编号"_s, u"申请部门"_s, u"申请日期"_s, u"需求日期"_s, u"申请人"_s,
                                           u"审批标志"_s, u"通过标志"_s, u"出库标志"_s}));
        OtherRequestFilter f = defaults;
        f.column = u"申请部门"_s;
        // Surrounding spaces are trimmed before the text is matched against part of the
        // department.
        f.text = u" 印刷 "_s;
        QCOMPARE(numbers(s.findList(f)), QStringList{a});
        // % matches as a literal character, not as a wildcard, so nothing is found.
        f.text = u"%"_s;
        QCOMPARE(numbers(s.findList(f)), QStringList{});
        f = defaults;
        // Ending the range a day before the requests' date leaves nothing.
        f.to = QDate(2026, 12, 12);
        QCOMPARE(numbers(s.findList(f)), QStringList{});

        // Prints request a through the query's function. The PDF text must hold its number, its
        // changed department, the reason, both material descriptions and the requester.
        const ResultOf<RenderedReport> report = s.print(OtherRequestService::findFunction(), a);
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/request.pdf"_s;
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        for (const QString& p : {a, u"印刷车间"_s, u"样品试机"_s, u"BOPP印刷膜"_s, u"PE热封膜"_s, u"张师傅"_s})
            QVERIFY2(text.contains(p), qPrintable(p + u" in "_s + text));

        // Without the stored print format, printing is refused with the shared message.
        db.exec(u"DELETE FROM Sys_打印格式表 WHERE 报表名称 = '其他出库申请单'"_s);
        QCOMPARE(s.print(OtherRequestService::findFunction(), a).message(), printFormatMissingMessage());
        QCOMPARE(printFormatMissingMessage(), u"报表系统表的数据被人为破坏，请与开发商联系！"_s);
    }
};

TARVIK_TEST_MAIN(TestOtherRequests)
#include "tst_other_requests.moc"
