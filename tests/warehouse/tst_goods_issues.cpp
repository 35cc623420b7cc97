/*
 * Exercises the goods-issue service against a fresh database fixture in each test. Each test seeds
 * a warehouse, materials, parties and an open sales note, sets stock rows, then saves issues built
 * by hand or filled from a source document. It then checks what the save wrote to the stock row,
 * stock journal, issue tables, receivables and operation log. Refusals are checked to write
 * nothing and to leave no transaction open. One test runs four threads on separate connections
 * against the same rows to check locking and numbering.
 */
#include "core/FieldCheck.h"
#include "core/Rounding.h"
#include "core/report/Renderer.h"
#include "support/PdfText.h"
#include "support/TestDb.h"
#include "support/TestMain.h"
#include "warehouse/GoodsIssues.h"

#include <QTest>
#include <QThread>
#include <atomic>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Number of the open sales note seeded below and of the outsourced production order; some refusal
// cases move refNo away from them.
const QString kSalesNote = u"18SN20261212001"_s;
const QString kOrder = u"18PN20261201001"_s;
const QString kStaff = u"李明"_s;

// Both helpers read the first column of the first row: count suits COUNT(*), num suits decimal
// columns.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }
double num(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toDouble(); }

// A stock row of the organisation in warehouse 1801.
void setStock(Database& db, const QString& material, double quantity, double value) {
    // The average cost is value over quantity, or 0 for a zero quantity: 10 worth 125 gives 12.5.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', ?, ?, ?, ?)"_s,
            {material, quantity, value, quantity == 0 ? 0.0 : value / quantity});
}

// Two materials without stock, a customer, an outside processor, a
// department, and an open counter-sales note of the customer:
// 3 × M1 at 20.556 and 2 × M2 at 7.5, to be paid later.
void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('C01', '东方食品有限公司', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东彩印加工厂', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{u"M1"_s, u"BOPP印刷膜"_s}, {u"M2"_s, u"PE热封膜"_s}})
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 机构编号) "
                u"VALUES (?, ?, '0.03*520', '公斤', '1801', '18')"_s,
                {no, name});
    // The header total 76.67 equals the lines at note prices, which the sales test expects on the
    // receivable.
    db.exec(u"INSERT INTO Sel_销售单主表 (销售单号, 机构编号, 日期, 客户名称, 支付方式, 销售员, 销售总价, 完成标志) "
            u"VALUES (?, '18', ?, '东方食品有限公司', '待付', ?, 76.67, 0)"_s,
            {kSalesNote, QDateTime(QDate(2026, 12, 12), QTime(0, 0)), kStaff});
    db.exec(u"INSERT INTO Sel_销售单子表 (销售单号, 物料编号, 销售数量, 销售单位, 销售单价, 仓库编号) "
            u"VALUES (?, 'M1', 3, '公斤', 20.556, '1801')"_s,
            {kSalesNote});
    db.exec(u"INSERT INTO Sel_销售单子表 (销售单号, 物料编号, 销售数量, 销售单位, 销售单价, 仓库编号) "
            u"VALUES (?, 'M2', 2, '卷', 7.5, '1801')"_s,
            {kSalesNote});
}

// An approved order outsourced to P01 needing 50 of M1 (none drawn) and 20
// of M2 (all drawn).
void seedOutsourcedOrder(Database& db) {
    // 委外标志 1 marks the order outsourced, and the party fields carry the processor P01 instead of a
    // department; fromSource is expected to copy them into the issue.
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 物料编号, 订单数量, 委外标志, 部门编号, 部门名称, 审批标志, "
            u"通过标志, 领料标志, 领料状态) VALUES (?, '18', 'M2', 1000, 1, 'P01', '华东彩印加工厂', 1, 1, 0, '')"_s,
            {kOrder});
    db.exec(u"INSERT INTO Pro_生产单物料子表 (生产单号, 物料编号, 单位, 需要数量, 已领数量) VALUES (?, 'M1', '公斤', 50, 0)"_s,
            {kOrder});
    db.exec(u"INSERT INTO Pro_生产单物料子表 (生产单号, 物料编号, 单位, 需要数量, 已领数量) VALUES (?, 'M2', '公斤', 20, 20)"_s,
            {kOrder});
}

// Any material other than M1 gets the M2 name; callers set the name of M3 or M404 themselves.
IssueLine line(const QString& material, double quantity, const QString& warehouse = u"1801"_s) {
    IssueLine l;
    l.material = material;
    l.name = material == u"M1"_s ? u"BOPP印刷膜"_s : u"PE热封膜"_s;
    l.unit = u"公斤"_s;
    l.warehouse = warehouse;
    l.quantity = quantity;
    return l;
}

// An issue by hand to the department.
GoodsIssue issue(const QString& typeCode, const QList<IssueLine>& lines) {
    // The header is filled so that, with a valid type and usable lines, the save has nothing to
    // refuse; refusal cases then break one field at a time.
    GoodsIssue g;
    g.date = QDate(2026, 12, 12);
    g.typeCode = typeCode;
    g.refNo = u"手工"_s;
    g.partyCode = u"D1"_s;
    g.partyName = u"制袋车间"_s;
    g.signer = kStaff;
    g.storekeeper = u"王仓管"_s;
    g.lines = lines;
    return g;
}

struct StockRow {
    double qty = 0, value = 0, avg = 0;
};
// Reads the material's stock row in any warehouse. With no row, all three values are 0, which the
// no-stock-row case relies on.
StockRow stock(Database& db, const QString& material) {
    Query q(db, u"SELECT 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return {};
    return {q.num(0), q.num(1), q.num(2)};
}

// Whatever an issue writes.
int writtenRows(Database& db) {
    // Sum of row counts over the five tables an issue writes, compared before and after a refused
    // save to show that none of it was kept.
    int rows = 0;
    for (const QString& t : {u"Lib_出库单主表"_s, u"Lib_出库单子表"_s, u"Lib_库存变动表"_s, u"Cas_应收款信息表"_s,
                             u"Sys_操作流水表"_s})
        rows += count(db, u"SELECT COUNT(*) FROM "_s + t);
    return rows;
}

} // namespace

class TestGoodsIssues : public QObject {
    Q_OBJECT
private slots:
    // Each material's lines together against its stock row as the save
    // locks it, at 3 decimals, whatever stock the lines were filled with.
    void stockIsCheckedUnderTheLock_data() {
        QTest::addColumn<double>("onHand"); // negative: no stock row
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<bool>("saved");
        // 7.5004 and 7.5001 both come to 7.500 at 3 decimals, so the issue fits, and the stored
        // stock drops to 7.5004 − 7.5 = 0.0004.
        QTest::newRow("equal at the third decimal") << 7.5004 << QList<double>{7.5001} << true;
        QTest::newRow("above at the third decimal") << 7.5 << QList<double>{7.501} << false;
        // 6 + 5 = 11 against 10: each line alone fits, but the sum per material is refused.
        QTest::newRow("two lines of one material above") << 10.0 << QList<double>{6, 5} << false;
        QTest::newRow("two lines of one material within") << 10.0 << QList<double>{6, 4} << true;
        // −1 skips setStock, so there is no row to lock and any quantity is short.
        QTest::newRow("no stock row") << -1.0 << QList<double>{1} << false;
    }
    void stockIsCheckedUnderTheLock() {
        QFETCH(double, onHand);
        QFETCH(QList<double>, quantities);
        QFETCH(bool, saved);
        TestDb t;
        Database& db = t.db();
        seed(db);
        if (onHand >= 0) setStock(db, u"M1"_s, onHand, onHand * 2);
        GoodsIssue g = issue(u"207"_s, {});
        double sum = 0;
        for (double q : quantities) {
            IssueLine l = line(u"M1"_s, q);
            l.stock = 1000; // what a window once showed counts for nothing
            g.lines << l;
            sum += q;
        }
        const int before = writtenRows(db);
        const ResultOf<QString> no = GoodsIssueService(t.ctx()).save(g);
        // bool(no) is true only when a number came back.
        QCOMPARE(bool(no), saved);
        if (saved) {
            QCOMPARE(stock(db, u"M1"_s).qty, onHand - roundQty(sum)); // quantities are kept to 3 decimals
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Lib_出库单子表"_s), quantities.size());
        } else {
            // The refusal carries the service's short-stock message and points at the quantity
            // field.
            QCOMPARE(no.message(), GoodsIssueService::shortMessage());
            QCOMPARE(no.field(), u"出库数量"_s);
            QCOMPARE(writtenRows(db), before);
            // With no stock row, stock() gives 0, hence the max with 0.
            QCOMPARE(stock(db, u"M1"_s).qty, std::max(onHand, 0.0));
        }
        // A save and a refusal alike must release the transaction the lock was taken in.
        QVERIFY(!db.inTransaction());
    }

    // An issue by hand of 4 from a stock of 10 worth 125: the row, the
    // journal, the note as stored and read back; quotes and SQL-looking
    // text are kept as typed. Only a requisition keeps its production order.
    void issuePostsAtTheAverageCost_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("storedOrder");
        // 201 is the requisition type, and only it stores g.order. Type 207 drops the order set
        // below, so it loads back empty.
        QTest::newRow("requisition keeps its order") << u"201"_s << kOrder;
        QTest::newRow("subcontract issue") << u"207"_s << QString();
    }
    void issuePostsAtTheAverageCost() {
        QFETCH(QString, type);
        QFETCH(QString, storedOrder);
        TestDb t;
        Database& db = t.db();
        seed(db);
        setStock(db, u"M1"_s, 10, 125);
        GoodsIssueService s(t.ctx());
        GoodsIssue g = issue(type, {line(u"M1"_s, 4)});
        g.order = kOrder;
        if (type == u"201"_s) {
            // a requisition issue takes an open plan, which it closes
            g.refNo = u"18PD20261212001"_s;
            // The plan starts open (完成标志 0); the save must close it and write the issue number
            // into it, as checked after the save.
            db.exec(u"INSERT INTO Pro_领料计划主表 (计划编号, 生产单号, 日期, 机构编号, 部门编号, 完成标志) "
                    u"VALUES (?, ?, ?, '18', 'D1', 0)"_s,
                    {g.refNo, kOrder, QDateTime(QDate(2026, 12, 12), QTime(0, 0))});
        }
        // The remark and line remark must come back unchanged from load and find, and the stock
        // table must survive them.
        g.remark = u"O'Brien'); DELETE FROM Lib_库存信息表; --"_s;
        g.lines[0].remark = u"\"引号\" ' OR 1=1"_s;
        const ResultOf<QString> no = s.save(g);
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(no.value(), u"18OL20261213001"_s);

        const StockRow m1 = stock(db, u"M1"_s);
        // 10 worth 125 averages 12.5. Issuing 4 takes 4 × 12.5 = 50, leaving 6 worth 75 at the
        // same average.
        QCOMPARE(m1.qty, 6.0);
        QCOMPARE(m1.value, 75.0);
        QCOMPARE(m1.avg, 12.5);
        // The journal gets exactly one row for the one line: an outflow priced at the average
        // cost, with the stock and value left after it.
        Query j(db, u"SELECT 入库数量, 出库数量, 出库单价, 当时库存, 库存金额, 类型编号, 对应单号, 单据类型, 单据日期, 仓库编号 "
                    u"FROM Lib_库存变动表"_s);
        j.exec();
        QVERIFY(j.next());
        QCOMPARE(j.num(0), 0.0);
        QCOMPARE(j.num(1), 4.0);
        QCOMPARE(j.num(2), 12.5);
        QCOMPARE(j.num(3), 6.0);
        QCOMPARE(j.num(4), 75.0);
        QCOMPARE(j.text(5), type);
        QCOMPARE(j.text(6), no.value());
        QCOMPARE(j.text(7), u"出库单"_s);
        // The journal carries the issue's own date, not the clock's day on which the save ran.
        QCOMPARE(j.date(u"单据日期"_s), QDate(2026, 12, 12));
        QCOMPARE(j.text(9), u"1801"_s);
        QVERIFY(!j.next());
        if (type == u"201"_s)
            QVERIFY(db.exists(u"SELECT 1 FROM Pro_领料计划主表 WHERE 完成标志 = 1 AND 出库单号 = ?"_s, {no.value()}));

        Query l(db, u"SELECT 数量, 单价, 金额合计, 单位 FROM Lib_出库单子表"_s);
        l.exec();
        QVERIFY(l.next());
        QCOMPARE(l.num(0), 4.0);
        QCOMPARE(l.num(1), 12.5);
        QCOMPARE(l.num(2), 50.0);
        QCOMPARE(l.text(3), u"公斤"_s);
        // Exactly one operation-log row names the new number.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {u"新建出库单, 单号: "_s + no.value()}),
                 1);

        const std::optional<GoodsIssue> back = s.load(no.value());
        QVERIFY(back);
        QCOMPARE(back->typeName, s.typeName(type));
        QCOMPARE(back->partyCode, u"D1"_s);
        QCOMPARE(back->signer, kStaff);
        QCOMPARE(back->storekeeper, u"王仓管"_s);
        QCOMPARE(back->order, storedOrder);
        QCOMPARE(back->remark, g.remark);
        QCOMPARE(back->lines.size(), 1);
        QCOMPARE(back->lines[0].name, u"BOPP印刷膜"_s);
        QCOMPARE(back->lines[0].remark, g.lines[0].remark);
        // find matches 备注 by substring within the dates. Part of the injected remark finds the
        // issue; an unrelated text finds nothing, even with open dates.
        const DocumentRows found = s.find({u"备注"_s, u"'); DELETE"_s, QDate(2026, 12, 12), QDate(2026, 12, 12)});
        QCOMPARE(found.rows.size(), 1);
        QCOMPARE(found.value(0, found.columnIndex(u"类型名称"_s)).toString(), s.typeName(type));
        QVERIFY(s.find({u"备注"_s, u"x"_s, {}, {}}).rows.isEmpty());
    }

    // An outsourced order needing 50 of M1 and 20 of M2 (drawn): an issue
    // of M1 draws it; within 0.001 of the need the order is drawn in full.
    void outsourcedIssueDrawsTheOrder_data() {
        QTest::addColumn<QList<double>>("quantities"); // lines of M1
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QString>("state");
        // 49.9992 is kept as 49.999, which is 0.001 short of the 50 needed and still counts as
        // drawn in full (全部).
        QTest::newRow("the rest to within 0.001") << QList<double>{49.9992} << 49.999 << u"全部"_s;
        // 30 + 19.9992 likewise ends as 49.999 on the one material row.
        QTest::newRow("two lines of the material") << QList<double>{30, 19.9992} << 49.999 << u"全部"_s;
        // 30 of 50 leaves the order partly drawn (部分).
        QTest::newRow("a part") << QList<double>{30} << 30.0 << u"部分"_s;
    }
    void outsourcedIssueDrawsTheOrder() {
        QFETCH(QList<double>, quantities);
        QFETCH(double, drawn);
        QFETCH(QString, state);
        TestDb t;
        Database& db = t.db();
        seed(db);
        seedOutsourcedOrder(db);
        setStock(db, u"M1"_s, 60, 120);
        GoodsIssueService s(t.ctx());
        const IssueType& type = *issueType(u"委外出库"_s);
        // Before the save, the order is the only source offered.
        QCOMPARE(s.sources(type, {}).rows.size(), 1);
        const ResultOf<GoodsIssue> filled = s.fromSource(type, kOrder);
        QVERIFY2(filled, qPrintable(filled.message()));
        GoodsIssue g = filled.value();
        QCOMPARE(g.partyCode, u"P01"_s);
        QCOMPARE(g.partyName, u"华东彩印加工厂"_s);
        QCOMPARE(g.lines.size(), 2);
        QCOMPARE(g.lines[0].material, u"M1"_s);
        // The line asks for the need minus what was drawn: 50 − 0.
        QCOMPARE(g.lines[0].quantity, 50.0);
        QCOMPARE(g.lines[0].stock, 60.0);
        // 60 worth 120 averages 2.0, the price fromSource fills in from the stock row.
        QCOMPARE(g.lines[0].price, 2.0);
        QCOMPARE(g.lines[0].warehouse, u"1801"_s);
        QCOMPARE(g.lines[1].quantity, 0.0); // drawn already: skipped at save

        const IssueLine first = g.lines[0];
        g.lines.clear();
        for (double q : quantities) {
            // Copies keep the price, stock and warehouse that fromSource filled in; only the
            // quantity changes, and M2's zero line is dropped.
            IssueLine l = first;
            l.quantity = q;
            g.lines << l;
        }
        const ResultOf<QString> no = s.save(g);
        QVERIFY2(no, qPrintable(no.message()));
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表 WHERE 物料编号 = 'M1'"_s), drawn);
        QCOMPARE(num(db, u"SELECT 已领数量 FROM Pro_生产单物料子表 WHERE 物料编号 = 'M2'"_s), 20.0);
        QCOMPARE(db.scalar(u"SELECT 领料状态 FROM Pro_生产单主表"_s).toString(), state);
        // 领料标志 becomes 1 whether the order is drawn in full or in part.
        QCOMPARE(num(db, u"SELECT 领料标志 FROM Pro_生产单主表"_s), 1.0);
        QCOMPARE(stock(db, u"M1"_s).qty, 60 - drawn);
        // an order drawn in full is offered and taken no more
        const bool full = state == u"全部"_s;
        QCOMPARE(s.sources(type, {}).rows.size(), full ? 0 : 1);
        // A partly drawn order accepts the same issue again, while one drawn in full refuses it.
        QCOMPARE(bool(s.save(g)), !full);
    }

    // A sales issue on credit bills the customer the note's prices, not the
    // stock's cost, and closes the note: a second issue of it is refused.
    void salesIssueBillsAndClosesTheNote() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        setStock(db, u"M1"_s, 10, 125);
        setStock(db, u"M2"_s, 5, 20);
        GoodsIssueService s(t.ctx());
        const IssueType& type = *issueType(u"销售出库"_s);
        // sources filters open notes by customer-name text: 东方 matches the seeded customer, 西部
        // matches none.
        QCOMPARE(s.sources(type, u"东方"_s).rows.size(), 1);
        QCOMPARE(s.sources(type, u"西部"_s).rows.size(), 0);
        const ResultOf<GoodsIssue> filled = s.fromSource(type, kSalesNote);
        QVERIFY2(filled, qPrintable(filled.message()));
        GoodsIssue g = filled.value();
        QCOMPARE(g.partyName, u"东方食品有限公司"_s);
        // The note stores only the customer's name, so the code C01 comes from the customer table.
        QCOMPARE(g.partyCode, u"C01"_s);
        QCOMPARE(g.payment, u"待付"_s);
        QCOMPARE(g.signer, kStaff);
        QCOMPARE(g.lines.size(), 2);
        QCOMPARE(g.lines[1].unit, u"卷"_s);
        QCOMPARE(g.lines[1].quantity, 2.0);
        QCOMPARE(g.lines[1].stock, 5.0);
        // M2 at 5 worth 20 averages 4.0, and the line carries that cost, not the note's 7.5.
        QCOMPARE(g.lines[1].price, 4.0);
        // 3 × 12.5 + 2 × 4.0 = 45.5.
        QCOMPARE(g.total(), 45.5); // the value at average cost
        // fromSource sets the sales type code 203.
        QCOMPARE(g.typeCode, u"203"_s);

        const ResultOf<QString> no = s.save(g);
        QVERIFY2(no, qPrintable(no.message()));
        // The same save closes the note (完成标志 1).
        QCOMPARE(num(db, u"SELECT 完成标志 FROM Sel_销售单主表"_s), 1.0);
        QCOMPARE(db.scalar(u"SELECT 仓管员 FROM Lib_出库单主表"_s).toString(), u"管理员"_s); // the operator by default
        Query r(db, u"SELECT 客户编号, 订单编号, 对应单号, 单据金额, 已收金额, 单据类别, 款项类别 FROM Cas_应收款信息表"_s);
        r.exec();
        QVERIFY(r.next());
        QCOMPARE(r.text(0), u"C01"_s);
        QCOMPARE(r.text(1), kSalesNote);
        QCOMPARE(r.text(2), no.value());
        QCOMPARE(r.num(3), 76.67); // 3 × 20.556 = 61.668 → 61.67, 2 × 7.5 = 15
        // Nothing has yet been received on a 待付 note.
        QCOMPARE(r.num(4), 0.0);
        QCOMPARE(r.text(5), u"送货单"_s);
        QCOMPARE(r.text(6), u"应收货款"_s);
        QVERIFY(!r.next());
        // 5 − 2 = 3.
        QCOMPARE(stock(db, u"M2"_s).qty, 3.0);

        // picked on another workstation before the first issue was saved
        QCOMPARE(s.sources(type, {}).rows.size(), 0);
        const int before = writtenRows(db);
        // Saving the same filled issue again is refused because the note is closed; no rows are
        // written and the stock stays unchanged.
        const ResultOf<QString> again = s.save(g);
        QVERIFY(!again);
        QCOMPARE(again.message(), u"该销售单已经出库, 不能再出库!"_s);
        QCOMPARE(writtenRows(db), before);
        QCOMPARE(stock(db, u"M2"_s).qty, 3.0);
    }

    // Four workstations at once: each issues the sales note, then three
    // times 1 of M3 out of a stock of 10. The note is issued once; the stock
    // never goes below zero; every number is drawn once.
    void concurrentIssuesNeitherRepeatNorOverdraw() {
        TestDb t;
        Database& db = t.db();
        seed(db);
        // Stocks of 100 for M1 and M2 let the winning sales issue pass, so only the note decides
        // the sales outcomes.
        setStock(db, u"M1"_s, 100, 100);
        setStock(db, u"M2"_s, 100, 100);
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES ('M3', '油墨', '1801', '18')"_s);
        setStock(db, u"M3"_s, 10, 10);
        GoodsIssue sales = GoodsIssueService(t.ctx()).fromSource(*issueType(u"销售出库"_s), kSalesNote).value();
        // M3 is issued under type 207 as one line of 1: 4 threads × 3 attempts = 12 tries against
        // a stock of 10.
        IssueLine ink = line(u"M3"_s, 1);
        ink.name = u"油墨"_s;
        const GoodsIssue other = issue(u"207"_s, {ink});
        std::atomic<int> salesSaved{0}, salesRefused{0}, inkSaved{0}, inkShort{0}, unexpected{0};
        QList<QThread*> threads;
        for (int w = 0; w < 4; ++w)
            threads << QThread::create([&] {
                try {
                    auto conn = t.openAnother();
                    Session session = t.session();
                    AppContext ctx(*conn, session, t.clock(), t.prompts(), t.settings());
                    GoodsIssueService s(ctx);
                    const ResultOf<QString> a = s.save(sales);
                    // The ternary picks which counter to increment; any other message counts as
                    // unexpected.
                    ++(a ? salesSaved : a.message() == u"该销售单已经出库, 不能再出库!"_s ? salesRefused : unexpected);
                    for (int d = 0; d < 3; ++d) {
                        const ResultOf<QString> b = s.save(other);
                        ++(b ? inkSaved : b.message() == GoodsIssueService::shortMessage() ? inkShort : unexpected);
                    }
                } catch (const DbError& e) {
                    qWarning() << e.message();
                    ++unexpected;
                }
            });
        for (QThread* th : threads) th->start();
        for (QThread* th : threads) {
            // Joined before asserting, and deleted here because QThread::create leaves ownership
            // with the caller.
            th->wait();
            delete th;
        }
        QCOMPARE(unexpected.load(), 0);
        QCOMPARE(salesSaved.load(), 1);
        QCOMPARE(salesRefused.load(), 3);
        // Exactly 10 of the 12 ink issues fit a stock of 10; the other 2 are refused as short.
        QCOMPARE(inkSaved.load(), 10);
        QCOMPARE(inkShort.load(), 2);
        QCOMPARE(stock(db, u"M3"_s).qty, 0.0);
        // 1 sales issue plus 10 ink issues: 11 distinct numbers means no number was given twice.
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT 出库单号) FROM Lib_出库单主表"_s), 11);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Cas_应收款信息表"_s), 1);
        QCOMPARE(num(db, u"SELECT SUM(出库数量) FROM Lib_库存变动表 WHERE 物料编号 = 'M3'"_s), 10.0);
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no type") << u"no type"_s << u"请选择出库的类型，然后再进行保存！"_s << u"出库类型"_s;
        QTest::newRow("no source number") << u"no ref"_s << u"请输入或选择对应的单据再进行保存！"_s << u"对应单号"_s;
        QTest::newRow("no party") << u"no party"_s << u"请输入或带出对应的客户然后再进行保存！"_s << u"签收单位"_s;
        QTest::newRow("no material name") << u"no name"_s << u"没有物料名称, 不能保存出库!"_s << u"物料名称"_s;
        QTest::newRow("no line with warehouse and quantity")
            << u"no usable line"_s << u"请选择对应的出库物料信息再进行保存!"_s << u"物料编号"_s;
        QTest::newRow("sales note without a usable line")
            << u"sales, no usable line"_s << u"请选择对应的出库物料信息再进行保存!"_s << u"物料编号"_s;
        QTest::newRow("negative quantity") << u"negative"_s << u"出库数量不能为负数, 请修改!"_s << u"出库数量"_s;
        QTest::newRow("signer over its width") << u"long signer"_s << tooLongMessage(u"签收人"_s, 24) << u"签收人"_s;
        QTest::newRow("material not in the master")
            << u"unknown material"_s << u"系统中没有编号为M404的物料信息!"_s << u"物料编号"_s;
        QTest::newRow("sales on credit to a non-customer")
            << u"not a customer"_s << u"系统中没有您所输入的客户信息,只能进行即结支付!"_s << u"签收单位"_s;
        QTest::newRow("sales note gone") << u"note gone"_s << u"系统中没有您所选择的销售单信息!"_s << u"对应单号"_s;
        QTest::newRow("material not on the sales note")
            << u"not on note"_s << u"销售单中没有物料M3, 不能出库!"_s << u"物料编号"_s;
    }
    void refusalsWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        Database& db = t.db();
        seed(db);
        setStock(db, u"M1"_s, 10, 125);
        db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 仓库编号, 机构编号) VALUES ('M3', '油墨', '1801', '18')"_s);
        setStock(db, u"M3"_s, 10, 10);
        GoodsIssueService s(t.ctx());
        GoodsIssue g = issue(u"207"_s, {line(u"M1"_s, 2)});
        GoodsIssue sales = s.fromSource(*issueType(u"销售出库"_s), kSalesNote).value();
        if (fault == u"no type"_s) g.typeCode.clear();
        // A reference of only a space counts as missing.
        if (fault == u"no ref"_s) g.refNo = u" "_s;
        if (fault == u"no party"_s) g.partyName.clear();
        // A line with a material and a quantity but no name.
        if (fault == u"no name"_s) g.lines << IssueLine{.material = u"M1"_s, .quantity = 1};
        // 0.0004 falls below the 3-decimal resolution, and the second line has no warehouse, so
        // neither line is usable.
        if (fault == u"no usable line"_s) g.lines = {line(u"M1"_s, 0.0004), line(u"M1"_s, 2, QString())};
        if (fault == u"sales, no usable line"_s) {
            // A sales note with every quantity zeroed hits the same check as a hand issue.
            g = sales;
            for (IssueLine& l : g.lines) l.quantity = 0;
        }
        if (fault == u"negative"_s) g.lines << line(u"M1"_s, -1);
        // 25 characters against a width of 24.
        if (fault == u"long signer"_s) g.signer = QString(25, u'签');
        if (fault == u"unknown material"_s) {
            IssueLine l = line(u"M404"_s, 1);
            l.name = u"无此物料"_s;
            g.lines << l;
        }
        if (fault == u"not a customer"_s) {
            g = sales;
            // On a 待付 note, a party code that is not a customer is refused, as the message says
            // only immediate payment may proceed.
            g.partyCode = u"P01"_s; // a supplier's code
        }
        if (fault == u"note gone"_s) {
            g = sales;
            // A note number that was never seeded.
            g.refNo = u"18SN20261212009"_s;
        }
        if (fault == u"not on note"_s) {
            g = sales;
            IssueLine l = line(u"M3"_s, 1);
            l.name = u"油墨"_s;
            // M3 exists in the master and has stock, but it is not on the note.
            g.lines << l;
        }

        const int before = writtenRows(db);
        const ResultOf<QString> no = s.save(g);
        QVERIFY(!no);
        QCOMPARE(no.message(), message);
        QCOMPARE(no.field(), field);
        // Whatever the fault, nothing is written, M1 stays at 10, the note stays open, and no
        // transaction is left open.
        QCOMPARE(writtenRows(db), before);
        QCOMPARE(stock(db, u"M1"_s).qty, 10.0);
        QCOMPARE(num(db, u"SELECT 完成标志 FROM Sel_销售单主表"_s), 0.0);
        QVERIFY(!db.inTransaction());
    }

    // The printout: lines, totals and the total in capital figures; without
    // amounts the layout shows none.
    void printingProducesTheDocument_data() {
        QTest::addColumn<bool>("withAmounts");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // M1 gives 4 × 12.5 = 50.00 and M2 gives 2 × 4.0 = 8, making 58.00, which is also printed
        // in capital figures, along with the type name, the department and the warehouse name.
        QTest::newRow("with amounts") << true
                                      << QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s, u"50.00"_s, u"58.00"_s,
                                                     u"伍拾捌元整"_s, u"外协出库"_s, u"制袋车间"_s, u"原料仓"_s}
                                      << QStringList{};
        // Without amounts, the total and its capital form must not appear, while the names still
        // do.
        QTest::newRow("without amounts") << false
                                         << QStringList{u"BOPP印刷膜"_s, u"PE热封膜"_s, u"原料仓"_s, u"外协出库"_s}
                                         << QStringList{u"58.00"_s, u"伍拾捌元整"_s};
    }
    void printingProducesTheDocument() {
        QFETCH(bool, withAmounts);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TestDb t;
        seed(t.db());
        setStock(t.db(), u"M1"_s, 10, 125);
        setStock(t.db(), u"M2"_s, 5, 20);
        GoodsIssueService s(t.ctx());
        const ResultOf<QString> no = s.save(issue(u"207"_s, {line(u"M1"_s, 4), line(u"M2"_s, 2)}));
        QVERIFY2(no, qPrintable(no.message()));
        const ResultOf<RenderedReport> report = s.print(GoodsIssueService::findFunction(), no.value(), withAmounts);
        QVERIFY2(report, qPrintable(report.message()));
        const QString pdf = t.tempDir() + u"/issue.pdf"_s;
        // The report is written into the fixture's temporary directory, and its text is read back
        // from the PDF.
        QVERIFY(writePdf(report.value(), pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(no.value()), qPrintable(text));
        for (const QString& p : present) QVERIFY2(text.contains(p), qPrintable(p + u" in "_s + text));
        for (const QString& a : absent) QVERIFY2(!text.contains(a), qPrintable(a));
    }
};

// Registers the class under tst_goods_issues, the file's base name, for TestMain's dispatch.
TARVIK_TEST_MAIN(TestGoodsIssues)
#include "tst_goods_issues.moc"
