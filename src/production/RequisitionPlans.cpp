/*
 * Builds and saves material requisition plans for production orders, and lets an open plan act as
 * the source of a goods issue. RequisitionPlanService starts a plan from an order's material
 * lines, a single material or the product's BOM. save then hands the checked lines to
 * PostingRunner with PlanOrder as the source, so the order is locked, rechecked and claimed while
 * each line is priced against its locked stock row. With issueAtOnce, a goods issue is posted and
 * written in the same run. PlanSource is registered under 领料计划; it offers open plans and fills an
 * issue from one, and its PlanClaim marks the plan complete with the issue number.
 */
#include "production/RequisitionPlans.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/DocumentKinds.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/report/StoredPrint.h"
#include "production/OutsourcedIssueSource.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kHeader = u"Pro_领料计划主表"_s;
const QString kLines = u"Pro_领料计划子表"_s;
const QString kIssueType = u"201"_s;
// These field names are returned with failures so the window can go back to that input.
const QString kOrderField = u"生产单号"_s;
const QString kPlanField = u"对应单号"_s;

QString noWarehouseMessage() { return u"该物料在仓库中没有出现过, 不能领料出库!"_s; }
QString shortMessage() { return u"所需要的物料最少有一种是库存不足, 不能领料出库!"_s; }
QString duplicateMessage() { return u"该项物料已经存在, 不能重复选择!"_s; }

// The organisation's stock row of a line's material: the one with the lowest
// 序号, the row a save locks and posts to. Binds the organisation first.
QString stockJoin(const QString& material) {
    // The subquery's placeholder comes before any placeholder of the outer WHERE, so callers bind
    // the organisation code first. When a material has no stock row, the s columns are NULL, the
    // warehouse is empty, and check() then reports the material as never stocked.
    return u" LEFT JOIN Lib_库存信息表 s ON s.序号 = (SELECT MIN(x.序号) FROM Lib_库存信息表 x "
           u"WHERE x.机构编号 = ? AND x.物料编号 = "_s +
           material + u")"_s;
}

// Lines read with the columns: material, name, size, unit, remark, need,
// drawn, quantity, 实有库存, 平均成本, 仓库编号.
QList<RequisitionLine> readLines(Query& q) {
    // Quantities are rounded here. Stock and price are kept as read, so short_() and amount()
    // round them themselves.
    QList<RequisitionLine> out;
    while (q.next()) {
        RequisitionLine l;
        l.material = q.text(0);
        l.name = q.text(1);
        l.size = q.text(2);
        l.unit = q.text(3);
        l.remark = q.text(4);
        l.need = roundQty(q.num(5));
        l.drawn = roundQty(q.num(6));
        l.quantity = roundQty(q.num(7));
        l.stock = q.num(8);
        l.price = q.num(9);
        l.warehouse = q.text(10);
        out << l;
    }
    return out;
}

// Whether an order may still have materials drawn by a plan, from its row
// (通过标志, 完成标志, 委外标志) or none.
Result drawable(const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return Result::fail(u"系统中没有您所选择的生产单信息!"_s, kOrderField);
    const QVariantList& r = rows.first();
    // An approved flag of 0 refuses, and so does any nonzero complete or outsourced flag. The
    // first failing test decides the message.
    if (r.value(0).toInt() == 0) return Result::fail(u"该生产单没有被审批通过, 不能领料!"_s, kOrderField);
    if (r.value(1).toInt() != 0) return Result::fail(u"该生产单已经完成, 不能再领料!"_s, kOrderField);
    if (r.value(2).toInt() != 0) return Result::fail(u"该生产单是委外生产单, 请在委外出库中领料!"_s, kOrderField);
    return Result::ok();
}

Result orderDrawable(const AppContext& ctx, const QString& order, bool lock) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 通过标志, 完成标志, 委外标志 FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(order).bind(ctx.organCode()).exec();
    QList<QVariantList> rows;
    while (q.next()) rows << q.row();
    return drawable(rows);
}

// The order a plan draws for, as the plan's save claims it: locked and
// checked, then its material rows raised and its requisition state set.
class PlanOrder : public SourceDocuments {
public:
    explicit PlanOrder(const AppContext& ctx) : m_ctx(ctx) {}
    // The order is never offered or filled as an issue source. It takes part only through the
    // claim during a plan's save.
    DocumentRows offer(const QString&) const override { return {}; }
    ResultOf<SourceFill> fill(const QString&) const override { return SourceFill{}; }
    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        // The order is checked again under lock, since its flags may have changed since the window
        // opened it.
        if (Result r = orderDrawable(m_ctx, number, true); !r) return r;
        return orderDrawClaim(m_ctx, number);
    }

private:
    const AppContext& m_ctx;
};

// ---------------------------------------------------------------- the plan as a source of issues

// The plan's state (locked when `lock`): a row of 完成标志, or none.
Database::Statement planState(const AppContext& ctx, const QString& number, bool lock) {
    // Shared by openPlan and claimStatement, so both claim paths read the same row.
    return {u"SELECT 完成标志 FROM Pro_领料计划主表 WHERE 计划编号 = ? AND 机构编号 = ?"_s +
                (lock ? ctx.db().dialect().forUpdate() : QString()),
            {number, ctx.organCode()}};
}

Result issuable(const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return Result::fail(u"系统中没有您所选择的领料计划信息!"_s, kPlanField);
    // Any nonzero 完成标志 means the plan has already been issued.
    if (rows[0].value(0).toInt() != 0) return Result::fail(u"该领料计划已经出库, 不能再出库!"_s, kPlanField);
    return Result::ok();
}

Result openPlan(const AppContext& ctx, const QString& number, bool lock) {
    const Database::Statement st = planState(ctx, number, lock);
    Query q(ctx.db(), st.sql);
    q.bindAll(st.values).exec();
    QList<QVariantList> rows;
    while (q.next()) rows << q.row();
    return issuable(rows);
}

// A plan locked by a "领用出库" issue: marked complete with the issue's
// number. The order's 已领数量 stays: the plan raised it when it was saved.
class PlanClaim : public SourceClaim {
public:
    explicit PlanClaim(QString number) : m_number(std::move(number)) {}
    void applyLine(PostingRun&, const SourceLine&) override {}
    void finish(PostingRun& run, const QString& number, double) override {
        // Added to the run's batch, so it is written with the issue itself.
        run.batch().add(u"UPDATE Pro_领料计划主表 SET 完成标志 = 1, 出库单号 = ? WHERE 计划编号 = ? AND 机构编号 = ?"_s,
                        {number, m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
};

class PlanSource : public SourceDocuments {
public:
    explicit PlanSource(const AppContext& ctx) : m_ctx(ctx) {}

    DocumentRows offer(const QString& text) const override { return RequisitionPlanService(m_ctx).openPlans(text); }

    ResultOf<SourceFill> fill(const QString& number) const override {
        if (Result r = openPlan(m_ctx, number, false); !r) return r;
        // openPlan has checked without a lock, so load can still find nothing if the plan has gone
        // in the meantime.
        const std::optional<RequisitionPlan> p = RequisitionPlanService(m_ctx).load(number);
        if (!p) return Result::fail(u"系统中没有您所选择的领料计划信息!"_s, kPlanField);
        SourceFill fill;
        fill.partyCode = p->department;
        fill.partyName = p->departmentName;
        fill.signer = p->drawer;
        fill.order = p->order;
        fill.remark = p->remark;
        // Warehouses come from each material's master row, not from the stock row the plan was
        // checked against.
        QHash<QString, QString> home; // the material's warehouse
        Query w(m_ctx.db(), u"SELECT d.物料编号, m.仓库编号 FROM Pro_领料计划子表 d JOIN Bas_物料信息表 m "
                            u"ON m.物料编号 = d.物料编号 WHERE d.计划编号 = ?"_s);
        w.bind(number).exec();
        while (w.next()) home.insert(w.text(0), w.text(1));
        for (const RequisitionLine& l : p->lines) {
            SourceFillLine line;
            line.warehouse = home.value(l.material);
            line.material = l.material;
            line.name = l.name;
            line.size = l.size;
            line.unit = l.unit;
            line.remark = l.remark;
            line.quantity = l.quantity;
            // quantity and ordered both start at the plan quantity.
            line.ordered = l.quantity;
            line.order = p->order;
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        // Unlike fill, this read is locked, so the plan's state holds for the rest of the issue's
        // save.
        if (Result r = openPlan(m_ctx, number, true); !r) return r;
        return std::unique_ptr<SourceClaim>(std::make_unique<PlanClaim>(number));
    }
    std::optional<Database::Statement> claimStatement(const QString& number, const QList<SourceLine>&) const override {
        return planState(m_ctx, number, true);
    }
    // The second claim path: the caller runs claimStatement's locked query and passes its rows,
    // which get the same issuable test.
    ResultOf<std::unique_ptr<SourceClaim>> claimFrom(const QString& number, const QList<SourceLine>&,
                                                     const QList<QVariantList>& rows) override {
        if (Result r = issuable(rows); !r) return r;
        return std::unique_ptr<SourceClaim>(std::make_unique<PlanClaim>(number));
    }

private:
    const AppContext& m_ctx;
};

// The checks that need no database, in line order.
Result check(const RequisitionPlan& p, const QList<RequisitionLine>& lines) {
    if (p.department.trimmed().isEmpty()) return Result::fail(u"请选择对应的领料部门再进行保存!"_s, u"领料部门"_s);
    if (lines.isEmpty()) return Result::fail(u"请输入物料信息和领料数量再进行保存!"_s, u"物料编号"_s);
    QSet<QString> seen;
    for (const RequisitionLine& l : lines) {
        // Duplicates are matched on the exact material code, so the first repeat fails.
        if (seen.contains(l.material)) return Result::fail(duplicateMessage(), u"物料编号"_s);
        seen.insert(l.material);
        // An empty warehouse means no stock row was found (see stockJoin).
        if (l.warehouse.trimmed().isEmpty()) return Result::fail(noWarehouseMessage(), u"物料编号"_s);
        if (isZeroQty(l.quantity)) return Result::fail(u"有一种物料的领料数量为0, 请修改后再保存!"_s, u"领料数量"_s);
        if (roundQty(l.quantity) < 0) return Result::fail(u"领料数量不能为负数, 请修改后再保存!"_s, u"领料数量"_s);
        // Uses the stock read when the line was filled. save repeats the test against the locked
        // balance.
        if (l.short_()) return Result::fail(shortMessage(), u"领料数量"_s);
        const QList<QPair<QString, QString>> widths{{u"物料编号"_s, l.material}, {u"单位"_s, l.unit}, {u"备注"_s, l.remark}};
        for (const auto& [column, value] : widths)
            if (Result c = checkText(kLines, column, value, column); !c) return c;
    }
    const QList<QPair<QString, QString>> fields{
        {u"生产单号"_s, p.order}, {u"部门编号"_s, p.department}, {u"领料人"_s, p.drawer}, {u"备注"_s, p.remark}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    if (p.issueAtOnce)
        if (Result c = checkText(u"Lib_出库单主表"_s, u"备注"_s, p.remark, u"备注"_s); !c) return c;
    return Result::ok();
}

} // namespace

// Quantity and price are rounded first, then the product, so the amount follows the rounded
// figures.
double RequisitionLine::amount() const { return roundMoney(roundQty(quantity) * roundPrice(price)); }
// Example: rounded stock 5 and quantity 6 is short, while equal rounded values are not.
bool RequisitionLine::short_() const { return roundQty(stock) < roundQty(quantity); }

double RequisitionPlan::total() const {
    double sum = 0;
    for (const RequisitionLine& l : lines) sum += l.amount();
    // Sums the line amounts, each already rounded, then rounds the total once more.
    return roundMoney(sum);
}

QString RequisitionPlanService::entryFunction() { return u"生产领料录入"_s; }
QString RequisitionPlanService::findFunction() { return u"生产领料查询"_s; }
QString RequisitionPlanService::savedMessage() { return u"新建的领料单保存成功!"_s; }
QString RequisitionPlanService::notNumberMessage() { return u"您输入的成品数量不是数字! 请重新输入!"_s; }

DataSet RequisitionPlanService::orders(const OrderFilter& filter) const {
    return ProductionOrderService(m_ctx).requisitionList(filter);
}

QString RequisitionPlanService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"PP"_s, day);
    // Only a preview: a failure gives an empty string, not an error.
    return n ? n.value() : QString();
}

ResultOf<RequisitionPlan> RequisitionPlanService::open(const QString& order) const {
    // An unlocked check that only decides whether the plan may be opened.
    if (Result r = orderDrawable(m_ctx, order, false); !r) return r;
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Query h(db, u"SELECT h.订单编号, h.客户编号, c.客户名称, h.物料编号, m.物料描述 FROM Pro_生产单主表 h "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
    h.bind(order).bind(organ).exec();
    if (!h.next()) return Result::fail(u"系统中没有您所选择的生产单信息!"_s, kOrderField);
    RequisitionPlan p;
    p.order = order;
    p.orderNo = h.text(0);
    p.clientCode = h.text(1);
    p.clientName = h.text(2);
    p.product = h.text(3);
    p.productName = h.text(4);
    // The remark defaults to the customer order number and product name.
    p.remark = u"订单编号:"_s + p.orderNo + u" 产品名称:"_s + p.productName;
    p.date = m_ctx.today();
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, COALESCE(NULLIF(d.单位, ''), m.单位), d.备注, d.需要数量, "
                u"d.已领数量, 0, s.实有库存, s.平均成本, s.仓库编号 FROM Pro_生产单物料子表 d "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号"_s +
                    stockJoin(u"d.物料编号"_s) + u" WHERE d.生产单号 = ? ORDER BY d.序号"_s);
    // The organisation code comes first for the stockJoin placeholder, then the order.
    l.bind(organ).bind(order).exec();
    p.lines = readLines(l);
    // What is still to draw; a row drawn in full (or beyond) offers nothing more.
    for (RequisitionLine& line : p.lines) line.quantity = std::max(0.0, roundQty(line.need - line.drawn));
    return p;
}

ResultOf<RequisitionLine> RequisitionPlanService::materialLine(const RequisitionPlan& plan,
                                                               const QString& material) const {
    for (const RequisitionLine& l : plan.lines)
        if (l.material == material) return Result::fail(duplicateMessage(), u"物料编号"_s);
    // need, drawn and quantity come back as 0, so check() refuses the line until the user enters a
    // quantity.
    Query q(m_ctx.db(), u"SELECT m.物料编号, m.物料描述, m.规格, m.单位, '', 0, 0, 0, s.实有库存, s.平均成本, s.仓库编号 "
                        u"FROM Bas_物料信息表 m"_s +
                            stockJoin(u"m.物料编号"_s) + u" WHERE m.物料编号 = ?"_s);
    q.bind(m_ctx.organCode()).bind(material).exec();
    const QList<RequisitionLine> lines = readLines(q);
    // Empty only when Bas_物料信息表 has no such code. A material without a stock row still gives a
    // line, with an empty warehouse.
    if (lines.isEmpty()) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material), u"物料编号"_s);
    return lines.first();
}

Result RequisitionPlanService::fillForUnits(RequisitionPlan& plan, const QString& units) const {
    bool ok = false;
    const double n = units.trimmed().toDouble(&ok);
    if (!ok) return Result::fail(notNumberMessage(), u"成品数量"_s);
    // Both zero and negative set counts are refused.
    if (n <= 0) return Result::fail(u"成品数量必须大于0, 请重新输入!"_s, u"成品数量"_s);
    Query q(m_ctx.db(), u"SELECT b.子物料号, m.物料描述, m.规格, m.单位, b.备注, 0, 0, "
                        u"COALESCE(b.数量, 0) * (COALESCE(b.损耗率, 0) + 1), s.实有库存, s.平均成本, s.仓库编号 "
                        u"FROM Bas_物料BOM表 b LEFT JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号"_s +
                            stockJoin(u"b.子物料号"_s) + u" WHERE b.物料编号 = ? ORDER BY b.序号"_s);
    q.bind(m_ctx.organCode()).bind(plan.product).exec();
    QList<RequisitionLine> lines;
    while (q.next()) {
        RequisitionLine l;
        l.material = q.text(0);
        l.name = q.text(1);
        l.size = q.text(2);
        l.unit = q.text(3);
        l.remark = q.text(4);
        l.quantity = roundQty(n * q.num(7));
        l.stock = q.num(8);
        l.price = q.num(9);
        l.warehouse = q.text(10);
        lines << l;
    }
    // Replaces every existing line, edited ones included, and the remark.
    plan.lines = lines;
    // The 'g' format with 15 digits writes 10 as "10" and 2.5 as "2.5".
    plan.remark = u"生产单批量领料 "_s + QString::number(n, 'g', 15) + u" 套。"_s;
    return Result::ok();
}

// ---------------------------------------------------------------- save

ResultOf<QString> RequisitionPlanService::save(const RequisitionPlan& in) {
    RequisitionPlan p = in;
    QList<RequisitionLine> lines;
    for (RequisitionLine l : std::as_const(p.lines)) {
        // Lines without a material code are blank grid rows and are dropped before any check.
        if (l.material.trimmed().isEmpty()) continue;
        l.quantity = roundQty(l.quantity);
        lines << l;
    }
    if (Result c = check(p, lines); !c) return c;
    const QString organ = m_ctx.organCode();
    const QVariant departmentName = m_ctx.db().scalar(
        u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s, {p.department, organ});
    // An unknown department or a NULL name gets the same message as an empty department.
    if (!departmentName.isValid() || departmentName.isNull())
        return Result::fail(u"请选择对应的领料部门再进行保存!"_s, u"领料部门"_s);
    p.departmentName = departmentName.toString();
    p.date = p.date.isValid() ? p.date : m_ctx.today();

    PlanOrder orderSide(m_ctx);
    PostingSave save;
    save.function = entryFunction();
    // One SourceLine is added per line, all carrying the plan's order number.
    SourceRef ref{&orderSide, p.order, {}};
    for (const RequisitionLine& l : lines) {
        save.materials << l.material;
        ref.lines.append({l.material, l.quantity, l.price, p.order});
    }
    save.sources << ref;
    // The plan's number comes first, and the issue number second when issuing at once. write and
    // logLine read them by index 0 and 1.
    save.numbers = {documentKind(u"PD"_s)};
    if (p.issueAtOnce) save.numbers << documentKind(u"OL"_s);
    save.date = p.date;
    QList<IssueLine> issued;
    // lines and issued are captured by reference and shared with write. The prices set here and
    // the issue lines built here are what write stores, provided this step runs before it.
    save.post = [&](PostingRun& run) -> Result {
        // Each line against its stock row as locked by this save, whose average is the unit cost.
        for (RequisitionLine& l : lines) {
            const StockBalance b = run.ledger().lockedBalance(l.material);
            if (!b.rowExists) return Result::fail(noWarehouseMessage(), u"物料编号"_s);
            // Repeats check()'s shortage test against the locked balance, which may have moved
            // since the window read it.
            if (roundQty(l.quantity) > roundQty(b.quantity)) return Result::fail(shortMessage(), u"领料数量"_s);
            // The price is replaced by the locked average cost.
            l.price = roundPrice(b.averageCost);
        }
        if (p.issueAtOnce) {
            for (const RequisitionLine& l : std::as_const(lines)) {
                IssueLine i;
                i.warehouse = l.warehouse;
                i.material = l.material;
                i.unit = l.unit;
                i.quantity = l.quantity;
                i.remark = l.remark;
                i.roundedAmount = true;
                issued << i;
            }
            if (Result r = GoodsIssueService::postLines(run, kIssueType, p.date, issued, shortMessage()); !r) return r;
        }
        // Every line is applied to the order's claim, whether or not it was issued at once.
        for (const RequisitionLine& l : std::as_const(lines))
            run.source().applyLine(run, SourceLine{l.material, l.quantity, l.price, p.order});
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        WriteBatch& batch = run.batch();
        const QString& no = run.number(0);
        const QString issueNo = p.issueAtOnce ? run.number(1) : QString();
        // 完成标志 is 1 only for an immediate issue, whose number goes into 出库单号. Otherwise the plan
        // stays open for a later issue.
        batch.add(u"INSERT INTO Pro_领料计划主表 (计划编号, 生产单号, 日期, 机构编号, 部门编号, 领料人, 备注, 完成标志, 出库单号, "
                  u"创建人, 创建日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {no, p.order, dayStart(p.date), organ, p.department, p.drawer, p.remark, p.issueAtOnce ? 1 : 0, issueNo,
                   m_ctx.operatorName(), dayStart(m_ctx.today())});
        QList<QVariantList> rows;
        for (const RequisitionLine& l : std::as_const(lines))
            rows.append({no, l.material, l.need, l.quantity, l.drawn, l.unit, l.price, l.amount(), l.remark});
        batch.addRows(u"INSERT INTO Pro_领料计划子表 (计划编号, 物料编号, 需要数量, 领料数量, 审批领量, 单位, 单价, 金额合计, 备注) "
                      u"VALUES "_s,
                      u"(?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, rows);
        if (p.issueAtOnce) {
            GoodsIssue g;
            // The issue is dated today, even when the plan carries an earlier date.
            g.date = m_ctx.today();
            g.refNo = no;
            g.partyCode = p.department;
            g.partyName = p.departmentName;
            g.order = p.order;
            g.typeCode = kIssueType;
            g.storekeeper = m_ctx.operatorName();
            g.signer = p.drawer;
            g.remark = p.remark;
            g.lines = issued;
            GoodsIssueService::write(run, g, issueNo);
        }
        // Finishes the order's claim with the plan number and a zero amount.
        run.source().finish(run, no, 0);
    };
    save.logLine = [&](PostingRun& run) {
        QString text = u"新建领料计划, 计划编号: "_s + run.number(0);
        if (p.issueAtOnce) text += u", 出库单号: "_s + run.number(1);
        return text;
    };
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    // The first number is the plan's, in the order of save.numbers.
    return numbers.value().first();
}

// ---------------------------------------------------------------- query, display, print

std::optional<RequisitionPlan> RequisitionPlanService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.计划编号, h.生产单号, h.日期, h.部门编号, p.部门名称, h.领料人, h.备注, h.完成标志, h.出库单号, "
                u"h.创建人, o.订单编号, o.客户编号, c.客户名称, o.物料编号, m.物料描述 FROM Pro_领料计划主表 h "
                u"LEFT JOIN Bas_部门信息表 p ON p.部门编号 = h.部门编号 AND p.机构编号 = h.机构编号 "
                u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = h.生产单号 AND o.机构编号 = h.机构编号 "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = o.客户编号 AND c.机构编号 = o.机构编号 "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = o.物料编号 WHERE h.计划编号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    RequisitionPlan p;
    p.number = h.text(0);
    p.order = h.text(1);
    p.date = h.dateTime(u"日期"_s).date();
    p.department = h.text(3);
    p.departmentName = h.text(4);
    p.drawer = h.text(5);
    p.remark = h.text(6);
    p.complete = h.flag(u"完成标志"_s);
    // The immediate-issue choice is not stored, so a loaded plan reads false. issueNo shows
    // whether an issue was made.
    p.issueAtOnce = false;
    p.issueNo = h.text(8);
    p.createdBy = h.text(9);
    p.orderNo = h.text(10);
    p.clientCode = h.text(11);
    p.clientName = h.text(12);
    p.product = h.text(13);
    p.productName = h.text(14);
    // No stockJoin here: 审批领量 fills drawn, 领料数量 fills quantity, stock is 0, and the warehouse
    // comes from the material master.
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, d.备注, d.需要数量, d.审批领量, d.领料数量, 0, d.单价, "
                u"m.仓库编号 FROM Pro_领料计划子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.计划编号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    p.lines = readLines(l);
    return p;
}

QStringList RequisitionPlanService::criteriaColumns() {
    return {u"计划编号"_s, u"生产单号"_s, u"订单编号"_s, u"物料描述"_s, u"出库单号"_s,
            u"部门编号"_s, u"领料人"_s,   u"备注"_s,     u"创建人"_s};
}

DataSet RequisitionPlanService::find(const PlanFilter& f) const {
    QString sql = u"SELECT h.计划编号, h.日期, o.订单编号, h.生产单号, h.出库单号, m.物料描述, d.单位, d.领料数量, d.备注, "
                  u"h.完成标志 FROM Pro_领料计划子表 d JOIN Pro_领料计划主表 h ON h.计划编号 = d.计划编号 "
                  u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = h.生产单号 AND o.机构编号 = h.机构编号 "
                  u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (f.from.isValid()) {
        sql += u" AND h.日期 >= ?"_s;
        values << dayStart(f.from);
    }
    if (f.to.isValid()) {
        // Both bounds are optional. The end day is inclusive because it is compared with the start
        // of the next day: to = day D gives h.日期 < start of D+1.
        sql += u" AND h.日期 < ?"_s;
        values << dayStart(f.to.addDays(1));
    }
    // The column name reaches the SQL text only when it is one of criteriaColumns(). Three labels
    // map to other aliases, and the rest to the header column of the same name.
    if (!f.text.trimmed().isEmpty() && criteriaColumns().contains(f.column)) {
        const QString expr = f.column == u"物料描述"_s   ? u"m.物料描述"_s
                             : f.column == u"备注"_s     ? u"d.备注"_s
                             : f.column == u"订单编号"_s ? u"o.订单编号"_s
                                                         : u"h."_s + f.column;
        sql += u" AND "_s + expr + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(f.text.trimmed());
    }
    sql += u" ORDER BY h.计划编号, d.序号"_s;
    DataSet out = loadDataSet(m_ctx.db(), {}, sql, values);
    out.columns = {u"计划编号"_s, u"日期"_s,     u"订单编号"_s, u"生产单号"_s,         u"出库单号"_s,
                   u"物料描述"_s, u"单位"_s,     u"领料数量"_s, u"备注（材料批号）"_s, u"完成标志"_s};
    return out;
}

DataSet RequisitionPlanService::openPlans(const QString& text) const {
    QString sql = u"SELECT h.计划编号, h.日期, h.生产单号, p.部门名称, h.领料人, h.备注 FROM Pro_领料计划主表 h "
                  u"LEFT JOIN Bas_部门信息表 p ON p.部门编号 = h.部门编号 AND p.机构编号 = h.机构编号 "
                  u"WHERE h.机构编号 = ? AND h.完成标志 = 0"_s;
    QVariantList values{m_ctx.organCode()};
    // With no text, every open plan is listed, newest number first. With text, only plans whose
    // order number contains it are listed, lowest number first.
    if (text.trimmed().isEmpty()) {
        sql += u" ORDER BY h.计划编号 DESC"_s;
    } else {
        sql += u" AND h.生产单号 LIKE ?"_s + likeEscapeClause() + u" ORDER BY h.计划编号"_s;
        values << containsPattern(text.trimmed());
    }
    DataSet out = loadDataSet(m_ctx.db(), {}, sql, values);
    out.columns = {u"计划编号"_s, u"日期"_s, u"生产单号"_s, u"领料部门"_s, u"领料人"_s, u"备注"_s};
    return out;
}

// Prints a saved plan by number through printStoredDocument, with header and lines keyed on 计划编号.
ResultOf<RenderedReport> RequisitionPlanService::print(const QString& function, const QString& number) const {
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"领料计划"_s;
    req.keyColumn = u"Pro_领料计划主表.计划编号"_s;
    req.detailKeyColumn = u"Pro_领料计划子表.计划编号"_s;
    req.documentNo = number;
    req.layoutName = u"领料计划"_s;
    req.storedMaster = true;
    req.storedDetail = true;
    return printStoredDocument(m_ctx, req);
}

void registerRequisitionPlanSource() {
    // The factory builds a new PlanSource for each context it is given.
    registerSourceDocuments(u"领料计划"_s, [](const AppContext& ctx) { return std::make_unique<PlanSource>(ctx); });
}

} // namespace tarvik
