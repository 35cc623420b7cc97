/*
 * Builds the production order lists that ProductionOrderService shows, and writes schedules back
 * to the order header. A ListQuery collects the shown column names, the WHERE conditions and their
 * bound values. Each list method adds its conditions in order, then run turns the names into
 * expressions over the header joined with its client and product. scheduleList reuses the same
 * clauses to fill ScheduleRow values by position. saveSchedule checks every row before writing,
 * then updates the rows in one transaction and sorts the order numbers into written, refused and
 * skipped.
 */
#include "production/ProductionOrders.h"

#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The table name handed to checkText, so each value saveSchedule writes is checked against this
// table's columns.
const QString kHeader = u"Pro_生产单主表"_s;

// The header with its client and product, as every list reads it.
const QString kFrom = u" FROM Pro_生产单主表 h LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                      u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号"_s;

// What a list column shows (fixed text of the program).
QString listExpression(const QString& column) {
    // Names that are not header columns map to a joined client or product column, or to a renamed
    // header column; any other name falls through to the header column of the same name.
    if (column == u"客户名称"_s) return u"c.客户名称"_s;
    if (column == u"产品名称"_s) return u"m.物料描述"_s;
    if (column == u"规格"_s) return u"h.成品规格"_s;
    if (column == u"单位"_s) return u"m.单位"_s;
    if (column == u"材料状态"_s) return u"h.制版状态"_s;
    if (column == u"委外加工商"_s) return u"h.部门名称"_s;
    // Computed rather than stored: ordered 100 with 30 delivered gives 70, and COALESCE counts a
    // NULL quantity as 0.
    if (column == u"未交数量"_s) return u"COALESCE(h.订单数量, 0) - COALESCE(h.已送数量, 0)"_s;
    return u"h."_s + column;
}

// The 条件类别 the lists accept are ProductionOrderService::criteriaColumns();
// the product's description also under its column name (the scheduling window's).
QString criterionExpression(const QString& column) {
    // 物料描述 is accepted only as a criterion; as a shown column it would fall through to h.物料描述.
    if (column == u"物料描述"_s) return u"m.物料描述"_s;
    return listExpression(column);
}

// The statement of a list: columns from the fixed names, the organisation,
// the list's own condition (fixed text), the criterion and the dates bound.
struct ListQuery {
    QStringList columns;
    QStringList where;
    QVariantList values;
    QString orderBy = u"h.生产单号"_s;

    // The organisation is always the first condition and the first bound value, so every later
    // placeholder must be appended in the same order as its value.
    ListQuery(const AppContext& ctx, QStringList shown) : columns(std::move(shown)) {
        where << u"h.机构编号 = ?"_s;
        values << ctx.organCode();
    }
    void condition(const QString& fixed) {
        // The parentheses keep an OR inside fixed text from mixing with the AND join; empty text,
        // such as pickCondition for Any, adds nothing.
        if (!fixed.isEmpty()) where << u"("_s + fixed + u")"_s;
    }
    void criterion(const QString& column, const QString& text) {
        // Blank text adds no condition, and a column outside the accepted set is dropped without
        // error, because the column name is spliced into the SQL text.
        if (text.trimmed().isEmpty()) return;
        if (!ProductionOrderService::criteriaColumns().contains(column) && column != u"物料描述"_s) return;
        where << criterionExpression(column) + u" LIKE ?"_s + likeEscapeClause();
        // The text itself is bound, never spliced; the pattern and its escape clause come from the
        // text helpers.
        values << containsPattern(text.trimmed());
    }
    void dates(const QString& column, const QDate& from, const QDate& to) {
        // The range is half-open on whole days: day 1 to day 3 becomes >= start of day 1 and <
        // start of day 4, so all of day 3 counts. An invalid date leaves that side open.
        if (from.isValid()) {
            where << u"h."_s + column + u" >= ?"_s;
            values << dayStart(from);
        }
        if (to.isValid()) {
            where << u"h."_s + column + u" < ?"_s;
            values << dayStart(to.addDays(1));
        }
    }
    // Any other value of Done adds no condition.
    void done(OrderFilter::Done d) {
        if (d == OrderFilter::Done::Open) condition(u"h.完成标志 = 0"_s);
        if (d == OrderFilter::Done::Finished) condition(u"h.完成标志 = 1"_s);
    }
    // The select list is a parameter so scheduleList can pair these clauses with its own raw
    // column list.
    QString sql(const QStringList& selected) const {
        return u"SELECT "_s + selected.join(u", "_s) + kFrom + u" WHERE "_s + where.join(u" AND "_s) + u" ORDER BY "_s +
               orderBy;
    }
    DataSet run(Database& db) const {
        QStringList select;
        // Each expression is aliased by its fixed name.
        for (const QString& c : columns) select << listExpression(c) + u" AS "_s + c;
        DataSet out = loadDataSet(db, {}, sql(select), values);
        out.columns = columns; // as named here, whatever case the backend gives them
        return out;
    }
};

// The columns of the approval, reversal and modification lists.
QStringList reviewColumns() {
    return {u"订单编号"_s, u"生产单号"_s, u"单据日期"_s, u"客户名称"_s, u"产品名称"_s, u"订单数量"_s, u"制单员"_s, u"委外标志"_s};
}

// The approval, reversal and edit lists share these columns and filters; only the named list's
// condition differs.
DataSet stateList(const AppContext& ctx, OrderList list, const OrderFilter& f) {
    ListQuery q(ctx, reviewColumns());
    q.condition(orderListCondition(list));
    q.criterion(f.column, f.text);
    q.dates(u"单据日期"_s, f.from, f.to);
    return q.run(ctx.db());
}

// The conditions the callers of the order picker put on it (fixed text).
QString pickCondition(ProductionOrderService::PickFor kind) {
    using P = ProductionOrderService::PickFor;
    // Any and OldOrder add no condition; OldOrder is still limited to the client through
    // pickByClient.
    switch (kind) {
    case P::Any:
    case P::OldOrder: return {};
    case P::Progress: return orderListCondition(OrderList::ProgressPicker);
    case P::SendToWarehouse:
        return u"h.通过标志 = 1 AND h.委外标志 = 0 AND h.完成标志 = 0 AND COALESCE(h.入库状态, '') <> '全部'"_s;
    case P::Delivery: return u"h.通过标志 = 1 AND h.完成标志 = 0 AND COALESCE(h.已送数量, 0) < h.订单数量"_s;
    case P::OutsourcedReceipt: return orderListCondition(OrderList::OutsourcedReceipt);
    case P::OutsourcedIssue: return u"h.通过标志 = 1 AND h.委外标志 = 1 AND COALESCE(h.领料状态, '') <> '全部'"_s;
    }
    return {};
}

// Callers whose condition names the client.
bool pickByClient(ProductionOrderService::PickFor kind) {
    // Only these two kinds bind the client, and only when the picker is not showing all orders.
    return kind == ProductionOrderService::PickFor::OldOrder || kind == ProductionOrderService::PickFor::Delivery;
}

// Every scheduling list: approved, open, made in the plant.
const QString kSchedulable = u"h.通过标志 = 1 AND h.完成标志 = 0 AND h.委外标志 = 0"_s;

} // namespace

DataSet ProductionOrderService::approvalList(const OrderFilter& filter, bool start) const {
    // start picks the ApprovalStart list; otherwise the ApprovalQuery list.
    return stateList(m_ctx, start ? OrderList::ApprovalStart : OrderList::ApprovalQuery, filter);
}

DataSet ProductionOrderService::reversalList(const OrderFilter& filter) const {
    return stateList(m_ctx, OrderList::Reversal, filter);
}

DataSet ProductionOrderService::editList(const OrderFilter& filter) const {
    return stateList(m_ctx, OrderList::ModifyDelete, filter);
}

DataSet ProductionOrderService::findList(const OrderFilter& f) const {
    ListQuery q(m_ctx, {u"订单编号"_s, u"生产单号"_s, u"排产编号"_s, u"产品名称"_s, u"规格"_s, u"单据日期"_s, u"交货日期"_s,
                        u"订单数量"_s, u"单位"_s, u"领料标志"_s, u"领料状态"_s, u"入库数量"_s, u"已送数量"_s, u"未交数量"_s,
                        u"材料状态"_s, u"入库状态"_s, u"送货状态"_s, u"完成标志"_s, u"委外标志"_s, u"委外加工商"_s});
    // Only approved orders are found; the done filter narrows them further.
    q.condition(u"h.通过标志 = 1"_s);
    q.done(f.done);
    q.criterion(f.column, f.text);
    q.dates(u"单据日期"_s, f.from, f.to);
    return q.run(m_ctx.db());
}

DataSet ProductionOrderService::queryList(const OrderFilter& f) const {
    ListQuery q(m_ctx, {u"订单编号"_s, u"生产单号"_s, u"交货日期"_s, u"客户名称"_s, u"产品名称"_s, u"规格"_s, u"单价"_s,
                        u"订单数量"_s, u"单位"_s, u"审批标志"_s, u"通过标志"_s, u"入库数量"_s, u"已送数量"_s, u"未交数量"_s,
                        u"材料状态"_s, u"入库状态"_s, u"送货状态"_s, u"完成标志"_s, u"委外标志"_s, u"委外加工商"_s,
                        u"制单员"_s});
    // No approval condition here, so unapproved orders are listed too.
    q.done(f.done);
    q.criterion(f.column, f.text);
    q.dates(u"单据日期"_s, f.from, f.to);
    return q.run(m_ctx.db());
}

DataSet ProductionOrderService::requisitionList(const OrderFilter& f) const {
    ListQuery q(m_ctx, {u"订单编号"_s, u"生产单号"_s, u"单据日期"_s, u"产品名称"_s, u"订单数量"_s, u"领料标志"_s, u"制单员"_s});
    q.condition(kSchedulable);
    q.criterion(f.column, f.text);
    q.dates(u"单据日期"_s, f.from, f.to);
    // Listed in descending 生产单号 order, unlike the other lists.
    q.orderBy = u"h.生产单号 DESC"_s;
    return q.run(m_ctx.db());
}

DataSet ProductionOrderService::progressList(const OrderFilter& f) const {
    ListQuery q(m_ctx, {u"订单编号"_s, u"单据日期"_s, u"交货日期"_s, u"生产单号"_s, u"客户名称"_s, u"产品名称"_s, u"规格"_s,
                        u"订单数量"_s, u"单位"_s, u"领料标志"_s, u"入库数量"_s, u"完成标志"_s, u"制单员"_s});
    q.condition(orderListCondition(OrderList::ProgressGrid));
    q.criterion(f.column, f.text);
    q.dates(u"单据日期"_s, f.from, f.to);
    return q.run(m_ctx.db());
}

DataSet ProductionOrderService::pickList(PickFor kind, const QString& client, const QString& text, bool all) const {
    ListQuery q(m_ctx, {u"生产单号"_s, u"客户名称"_s, u"订单编号"_s, u"单据日期"_s, u"订单数量"_s, u"入库数量"_s, u"已送数量"_s,
                        u"制单员"_s, u"产品名称"_s});
    // "全部生产订单" drops the caller's condition; the organisation stays.
    if (!all) {
        q.condition(pickCondition(kind));
        // The client value follows the pick condition's placeholders, which are fixed text and
        // bind nothing.
        if (pickByClient(kind)) {
            q.where << u"h.客户编号 = ?"_s;
            q.values << client;
        }
    }
    if (!text.trimmed().isEmpty()) {
        // One pattern matches either the product description or the order number, so it is bound
        // twice, once for each placeholder.
        q.where << u"(m.物料描述 LIKE ?"_s + likeEscapeClause() + u" OR h.订单编号 LIKE ?"_s + likeEscapeClause() + u")"_s;
        q.values << containsPattern(text.trimmed()) << containsPattern(text.trimmed());
    }
    return q.run(m_ctx.db());
}

QList<ScheduleRow> ProductionOrderService::scheduleList(const ScheduleFilter& f) const {
    // No shown columns: this list supplies its own select text and reads results by position.
    ListQuery q(m_ctx, {});
    using S = ScheduleFilter::Show;
    // Start mode ignores show, criterion and dates and lists every unscheduled order of the
    // organisation.
    if (f.start) {
        q.condition(orderListCondition(OrderList::Unscheduled));
    } else {
        q.condition(f.show == S::Unscheduled ? orderListCondition(OrderList::Unscheduled)
                    : f.show == S::Scheduled ? orderListCondition(OrderList::Scheduled)
                                             : kSchedulable);
        q.criterion(f.column, f.text);
        // The Scheduled view filters and sorts on 排产日期; the other views filter on 单据日期.
        q.dates(f.show == S::Scheduled ? u"排产日期"_s : u"单据日期"_s, f.from, f.to);
        if (f.show == S::Scheduled) q.orderBy = u"h.排产日期, h.排产编号"_s;
    }
    // The positions 0 to 16 in this select must match the indexes read below; reordering one side
    // breaks the mapping.
    Query r(m_ctx.db(), q.sql({u"h.生产单号, h.生产班组, h.机台, h.排产编号, h.排产日期, h.交货日期, h.物料编号, m.物料描述, "
                               u"m.规格, m.单位, h.订单数量, h.特别要求, h.备注, h.客户编号, h.公差, h.扎重, h.质量标准"_s}));
    r.bindAll(q.values).exec();
    QList<ScheduleRow> out;
    const QDate today = m_ctx.today();
    while (r.next()) {
        ScheduleRow s;
        s.number = r.text(0);
        s.team = r.text(1);
        s.machine = r.text(2);
        s.scheduleNo = r.text(3);
        // A NULL or invalid schedule date becomes today, so every row has a usable date.
        s.scheduleDate = r.value(4).isNull() ? today : r.value(4).toDateTime().date();
        if (!s.scheduleDate.isValid()) s.scheduleDate = today;
        // A NULL due date gives an invalid QDate.
        s.due = r.value(5).toDateTime().date();
        s.product = r.text(6);
        s.productName = r.text(7);
        s.size = r.text(8);
        s.unit = r.text(9);
        s.quantity = r.num(10);
        s.special = r.text(11);
        s.remark = r.text(12);
        s.client = r.text(13);
        s.tolerance = r.value(14).toDouble();
        s.bundleWeight = r.num(15);
        s.qualityStandard = r.text(16);
        out.append(s);
    }
    return out;
}

ResultOf<ScheduleOutcome> ProductionOrderService::saveSchedule(const QList<ScheduleRow>& rows) {
    // An empty list fails before the rights check.
    if (rows.isEmpty()) return Result::fail(u"没有排产的信息, 无需进行保存!"_s);
    if (Result r = requireRight(m_ctx, scheduleFunction()); !r) return r;
    // Checks first: every value that would be written fits its column.
    for (const ScheduleRow& s : rows) {
        // Rows without a schedule number are not checked here and are reported as skipped below.
        if (s.scheduleNo.trimmed().isEmpty()) continue;
        for (const auto& [column, value, label] :
             {std::tuple{u"排产编号"_s, s.scheduleNo.trimmed(), u"排产编号"_s}, std::tuple{u"生产班组"_s, s.team, u"生产班组"_s},
              std::tuple{u"机台"_s, s.machine, u"生产机台"_s}, std::tuple{u"备注"_s, s.remark, u"备注"_s}})
            if (Result r = checkText(kHeader, column, value, label); !r)
                return Result::fail(s.number + u": "_s + r.message(), r.field());
    }
    ScheduleOutcome out;
    Database& db = m_ctx.db();
    // All updates and workflow records run under one transaction that is committed only after the
    // loop.
    Transaction tx(db);
    for (const ScheduleRow& s : rows) {
        if (s.scheduleNo.trimmed().isEmpty()) {
            out.skipped << s.number;
            continue;
        }
        // Only an order still approved and open takes the schedule; one
        // reversed or finished since the grid was read is named, not written.
        Query q(db, u"UPDATE Pro_生产单主表 SET 排产编号 = ?, 排产日期 = ?, 生产班组 = ?, 机台 = ?, 备注 = ?, 排产标志 = 1 "
                    u"WHERE 生产单号 = ? AND 机构编号 = ? AND 通过标志 = 1 AND 完成标志 = 0"_s);
        // A row without a valid schedule date is stored with today's date.
        q.bindAll({s.scheduleNo.trimmed(), dayStart(s.scheduleDate.isValid() ? s.scheduleDate : m_ctx.today()), s.team,
                   s.machine, s.remark, s.number, m_ctx.organCode()})
            .exec();
        // A refused row does not stop the others; the caller receives its number in refused.
        if (q.rowsAffected() == 0) {
            out.refused << s.number;
            continue;
        }
        // A workflow record is added only for rows actually updated.
        addWorkflow(m_ctx, u"录入排产信息, 生产单号: "_s + s.number);
        out.written << s.number;
    }
    // The outcome lists every input row once, as written, refused or skipped.
    tx.commit();
    return out;
}

} // namespace tarvik
