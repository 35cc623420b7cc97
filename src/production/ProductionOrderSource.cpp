#include "production/ProductionOrderSource.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "production/Deliveries.h"
#include "production/OrderStates.h"
#include "production/OutsourcedIssueSource.h"
#include "production/ProductionOrders.h"
#include "production/RequisitionPlans.h"
#include "production/SendNotes.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNumberField = u"对应单号"_s;

QString orderMissingMessage() { return u"系统中没有您所选择的委外生产单信息!"_s; }

// An order number as numbering composes it: organisation, "PN", yyyymmdd and
// a three-digit sequence. A 委外入库 entered by hand carries free text instead.
bool looksLikeOrderNumber(const QString& number) {
    if (number.size() != 15 || number.mid(2, 2) != u"PN"_s) return false;
    for (const QChar c : number.mid(4))
        if (!c.isDigit()) return false;
    return true;
}

// The header columns a receipt reads of an order.
struct OrderHead {
    QString product;
    double ordered = 0, stored = 0;
    bool passed = false, outsourced = false, finished = false;
};

// The organisation's order (locked when `lock`); nullopt when it has none of that number.
std::optional<OrderHead> readOrder(const AppContext& ctx, const QString& number, bool lock) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 物料编号, 订单数量, 入库数量, 通过标志, 委外标志, 完成标志 FROM Pro_生产单主表 "
                u"WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return std::nullopt;
    return OrderHead{q.text(0), q.num(1), q.num(2), q.flag(u"通过标志"_s), q.flag(u"委外标志"_s), q.flag(u"完成标志"_s)};
}

// Whether a receipt may take the order.
Result receivable(const OrderHead& o) {
    if (!o.passed) return Result::fail(u"该生产单没有被审批通过, 不能委外入库!"_s, kNumberField);
    if (!o.outsourced) return Result::fail(u"该生产单不是委外生产单, 不能委外入库!"_s, kNumberField);
    if (o.finished) return Result::fail(u"该生产单已经完成, 不能再入库!"_s, kNumberField);
    return Result::ok();
}

// An outsourced order locked by a receipt: each line of the order's product
// raises 入库数量 and lowers the product's stock in production by what it
// receives; at the end the order's 入库状态 follows what it has received.
class OutsourcedOrderClaim : public SourceClaim {
public:
    OutsourcedOrderClaim(QString number, OrderHead order) : m_number(std::move(number)), m_order(std::move(order)) {}

    void applyLine(PostingRun& run, const SourceLine& line) override {
        if (line.material != m_order.product) return; // a line added by hand beside the order's
        m_received += line.quantity;
        // The stock row is locked by the runner (the product is one of the receipt's materials).
        run.ledger().addInProduction(m_order.product, -line.quantity);
    }

    void finish(PostingRun& run, const QString&, double) override {
        if (m_received == 0) return;
        // The header is locked since the claim: absolute values are safe.
        const double stored = roundQty(m_order.stored + m_received);
        run.batch().add(u"UPDATE Pro_生产单主表 SET 入库数量 = ?, 入库状态 = ? WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                        {stored, warehouseWord(stored, m_order.ordered), m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
    OrderHead m_order;
    double m_received = 0;
};

// A 委外入库 entered by hand: its lines post to stock only.
class ByHandClaim : public SourceClaim {
public:
    void applyLine(PostingRun&, const SourceLine&) override {}
    void finish(PostingRun&, const QString&, double) override {}
};

class OutsourcedOrderSource : public SourceDocuments {
public:
    explicit OutsourcedOrderSource(const AppContext& ctx) : m_ctx(ctx) {}

    // The orders the order picker offers a 委外入库 receipt.
    DocumentRows offer(const QString& text) const override {
        return ProductionOrderService(m_ctx).pickList(ProductionOrderService::PickFor::OutsourcedReceipt, {}, text,
                                                      false);
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        const std::optional<OrderHead> o = readOrder(m_ctx, number, false);
        if (!o) return Result::fail(orderMissingMessage(), kNumberField);
        if (Result r = receivable(*o); !r) return r;
        Query q(m_ctx.db(), u"SELECT h.部门编号, COALESCE(p.供应商名称, h.部门名称), m.仓库编号, m.物料描述, m.规格, m.单位, "
                            u"m.参考销价, h.工价, m.条形码 FROM Pro_生产单主表 h "
                            u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.部门编号 AND p.机构编号 = h.机构编号 "
                            u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 "
                            u"WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
        q.bind(number).bind(m_ctx.organCode()).exec();
        if (!q.next()) return Result::fail(orderMissingMessage(), kNumberField);
        SourceFill fill;
        fill.partyCode = q.text(0);
        fill.partyName = q.text(1);
        SourceFillLine line;
        line.warehouse = q.text(2);
        line.material = o->product;
        line.name = q.text(3);
        line.size = q.text(4);
        line.unit = q.text(5);
        line.price = roundPrice(q.num(6));
        line.feePrice = q.num(7);
        line.remark = q.text(8);
        line.ordered = o->ordered;
        line.done = o->stored;
        line.quantity = roundQty(o->ordered - o->stored);
        fill.lines << line;
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        std::optional<OrderHead> o = readOrder(m_ctx, number, true);
        if (!o) {
            // An order gone since it was chosen is refused; free text is a receipt by hand.
            if (looksLikeOrderNumber(number)) return Result::fail(orderMissingMessage(), kNumberField);
            return std::unique_ptr<SourceClaim>(std::make_unique<ByHandClaim>());
        }
        if (Result r = receivable(*o); !r) return r;
        return std::unique_ptr<SourceClaim>(std::make_unique<OutsourcedOrderClaim>(number, std::move(*o)));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerProductionModule() {
    registerSourceDocuments(u"委外生产单"_s,
                            [](const AppContext& ctx) { return std::make_unique<OutsourcedOrderSource>(ctx); });
    registerOutsourcedIssueSource();
    registerDeliverySource();
    registerSendNoteSource();
    registerRequisitionPlanSource();
}

} // namespace tarvik
