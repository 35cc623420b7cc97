/*
 * Offers approved outsourced production orders as the sources of 委外领料 issues and writes each issue
 * back to its order. fill checks the order without a lock and lists each material row with what is
 * still to draw. claim checks it again under a row lock and returns the OutsourcedIssueClaim that
 * orderDrawClaim builds. The claim sums the issue lines per material in applyLine, then in finish
 * adds batch statements that raise 已领数量 and set the header's 领料状态 and 领料标志.
 */
#include "production/OutsourcedIssueSource.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "production/ProductionOrders.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNumberField = u"对应单号"_s;
const QString kAllDrawn = u"全部"_s;
const QString kPartlyDrawn = u"部分"_s;

QString orderMissingMessage() { return u"系统中没有您所选择的委外生产单信息!"_s; }

// Whether the organisation's order may still give out materials (locked when `lock`).
Result issuable(const AppContext& ctx, const QString& number, bool lock) {
    // The checks run in this order: missing, not passed, not outsourced, already wholly drawn.
    // Each failure names 对应单号 as the field. With lock, the dialect's FOR UPDATE clause keeps the
    // header row locked for the rest of the save.
    Database& db = ctx.db();
    Query q(db, u"SELECT 通过标志, 委外标志, 领料状态 FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return Result::fail(orderMissingMessage(), kNumberField);
    if (!q.flag(u"通过标志"_s)) return Result::fail(u"该生产单没有被审批通过, 不能委外出库!"_s, kNumberField);
    if (!q.flag(u"委外标志"_s)) return Result::fail(u"该生产单不是委外生产单, 不能委外出库!"_s, kNumberField);
    // Column 2 is 领料状态; NULL or "部分" lets the order through.
    if (q.text(2) == kAllDrawn) return Result::fail(u"该委外生产单的物料已经全部领完, 不能再出库!"_s, kNumberField);
    return Result::ok();
}

// One material row of an order: what it needs and what was drawn before this save.
struct MaterialRow {
    QString material;
    double need = 0, drawn = 0;
};

// An order locked by an issue: the lines add up per material; at the end
// each material issued raises its rows' 已领数量 once, and the order's
// state follows what its rows have drawn with this issue.
class OutsourcedIssueClaim : public SourceClaim {
public:
    OutsourcedIssueClaim(QString number, QList<MaterialRow> rows) : m_number(std::move(number)), m_rows(std::move(rows)) {}

    void applyLine(PostingRun&, const SourceLine& line) override {
        // m_order keeps the materials in first-seen order, so finish issues its UPDATEs in line
        // order. Lines of one material merge: A 3, B 2, A 1 give A 4 and B 2.
        if (!m_issued.contains(line.material)) m_order << line.material;
        m_issued[line.material] += line.quantity;
    }

    void finish(PostingRun& run, const QString&, double) override {
        WriteBatch& batch = run.batch();
        // One UPDATE per issued material. It matches every row of that material on the order, and
        // each such row is raised by the summed quantity.
        for (const QString& m : std::as_const(m_order))
            batch.add(u"UPDATE Pro_生产单物料子表 SET 已领数量 = COALESCE(已领数量, 0) + ? WHERE 生产单号 = ? AND 物料编号 = ?"_s,
                      {roundQty(m_issued.value(m)), m_number, m});
        int done = 0;
        // A row counts as drawn when its earlier draw plus this issue, rounded, reaches need −
        // 0.001. Example: need 10, drawn 6, issued 4 gives 10 ≥ 9.999, so the row counts; issued 3
        // gives 9, so it does not. A row whose material is not issued adds 0.
        for (const MaterialRow& r : std::as_const(m_rows))
            if (roundQty(r.drawn + m_issued.value(r.material)) >= roundQty(r.need - 0.001)) ++done;
        // The order is "全部" only when every row counts. With no material rows, done and size are
        // both 0, so it is "全部" as well.
        batch.add(u"UPDATE Pro_生产单主表 SET 领料状态 = ?, 领料标志 = 1 WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                  {done == m_rows.size() ? kAllDrawn : kPartlyDrawn, m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
    QList<MaterialRow> m_rows;
    QHash<QString, double> m_issued; // material -> quantity of this issue
    // Materials of m_issued in the order their first line arrived.
    QStringList m_order;
};

class OutsourcedIssueSource : public SourceDocuments {
public:
    explicit OutsourcedIssueSource(const AppContext& ctx) : m_ctx(ctx) {}

    DocumentRows offer(const QString& text) const override {
        return ProductionOrderService(m_ctx).pickList(ProductionOrderService::PickFor::OutsourcedIssue, {}, text, false);
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        // fill only reads, so no lock is taken here.
        if (Result r = issuable(m_ctx, number, false); !r) return r;
        Database& db = m_ctx.db();
        // The party is the supplier whose code equals the order's 部门编号 in the same organisation.
        // Without such a supplier, the order's own 部门名称 is used.
        Query h(db, u"SELECT h.部门编号, COALESCE(p.供应商名称, h.部门名称) FROM Pro_生产单主表 h "
                    u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.部门编号 AND p.机构编号 = h.机构编号 "
                    u"WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(orderMissingMessage(), kNumberField);
        SourceFill fill;
        fill.partyCode = h.text(0);
        fill.partyName = h.text(1);
        // The unit is the row's own, falling back to the material master's when the row's is NULL
        // or empty.
        Query l(db, u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, COALESCE(NULLIF(d.单位, ''), m.单位), "
                    u"d.需要数量, d.已领数量 FROM Pro_生产单物料子表 d "
                    u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE d.生产单号 = ? ORDER BY d.序号"_s);
        l.bind(number).exec();
        while (l.next()) {
            SourceFillLine line;
            line.warehouse = l.text(0);
            line.material = l.text(1);
            line.name = l.text(2);
            line.size = l.text(3);
            line.unit = l.text(4);
            line.ordered = l.num(5);
            line.done = l.num(6);
            // A row drawn in full (or beyond) offers nothing more.
            line.quantity = std::max(0.0, roundQty(line.ordered - line.done));
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        // The lock taken here is the one orderDrawClaim relies on when it reads the rows. The
        // lines passed to claim are not used in this method.
        if (Result r = issuable(m_ctx, number, true); !r) return r;
        return orderDrawClaim(m_ctx, number);
    }

private:
    const AppContext& m_ctx;
};

} // namespace

// The rows hold 需要数量 and 已领数量 as they stand before this save. finish adds the issue to them when
// it decides the order's 领料状态.
std::unique_ptr<SourceClaim> orderDrawClaim(const AppContext& ctx, const QString& number) {
    // The rows are read under the order's lock: every change of them locks the order first.
    QList<MaterialRow> rows;
    Query q(ctx.db(), u"SELECT 物料编号, 需要数量, 已领数量 FROM Pro_生产单物料子表 WHERE 生产单号 = ? ORDER BY 序号"_s);
    q.bind(number).exec();
    while (q.next()) rows.append({q.text(0), q.num(1), q.num(2)});
    return std::make_unique<OutsourcedIssueClaim>(number, std::move(rows));
}

void registerOutsourcedIssueSource() {
    // Registers a factory, so each use builds a fresh source over the context it is given.
    registerSourceDocuments(u"委外领料"_s,
                            [](const AppContext& ctx) { return std::make_unique<OutsourcedIssueSource>(ctx); });
}

} // namespace tarvik
