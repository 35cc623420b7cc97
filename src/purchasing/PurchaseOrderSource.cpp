/*
 * Lets goods receipts draw on purchase orders. offer lists the organisation's approved,
 * uncompleted orders. fill turns one order into prefilled lines holding each line's outstanding
 * quantity. claim locks and checks the order, then returns a PurchaseOrderClaim. That claim raises
 * each order line's arrived quantity in applyLine, and in finish it marks the order complete and
 * records the receipt on the order header.
 */
#include "purchasing/PurchaseOrderSource.h"
#include "purchasing/PurchaseReturns.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "purchasing/PurchaseSourceSql.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// fill and claim both return this message when no order header matches, tagging the field "对应单号".
QString orderMissingMessage() { return u"系统中没有您所选择的采购单信息!"_s; }

// An approved, open purchase order locked by a receipt: each line raises
// 已到货量 of its order line; the order records the receipt, its arrived
// amount, and is complete when every line has arrived.
class PurchaseOrderClaim : public SourceClaim {
public:
    explicit PurchaseOrderClaim(QString number) : m_number(std::move(number)) {}

    // Every receipt line yields an effect built from its own price and quantity; this method never
    // returns nullopt.
    std::optional<PurchaseReceiptEffect> stockEffect(const SourceLine& line) const override {
        return PurchaseReceiptEffect{line.price, line.quantity};
    }

    void applyLine(PostingRun& run, const SourceLine& line) override {
        // The order line is found by order number and material, not by line number.
        run.db().exec(u"UPDATE Pur_采购单子表 SET 已到货量 = 已到货量 + ? WHERE 采购单号 = ? AND 物料编号 = ?"_s,
                      {line.quantity, m_number, line.material});
    }

    void finish(PostingRun& run, const QString& number, double total) override {
        Database& db = run.db();
        const QString organ = run.ctx().organCode();
        // A line has arrived when 已到货量 + 0.0005 >= 采购数量; the order
        // is complete when every line has.
        Query c(db, u"SELECT COUNT(*), SUM(CASE WHEN 已到货量 + 0.0005 >= 采购数量 THEN 1 ELSE 0 END) "
                    u"FROM Pur_采购单子表 WHERE 采购单号 = ?"_s);
        c.bind(m_number).exec();
        // applyLine writes through run.db() directly, so this count already includes this receipt.
        // For example, with 3 lines of which 2 have arrived, the result is count 3 and sum 2, so
        // the order is not completed. The 0.0005 tolerance means 999.9996 of 1000 counts as
        // arrived. An order with no lines has count 0 and is never completed here.
        if (c.next() && c.integer(0) > 0 && c.integer(0) == c.integer(1))
            db.exec(u"UPDATE Pur_采购单主表 SET 完成标志 = 1 WHERE 采购单号 = ? AND 机构编号 = ?"_s, {m_number, organ});
        // 到货金额 accumulates across receipts, while 入库单号 keeps only the latest receipt's number.
        run.batch().add(u"UPDATE Pur_采购单主表 SET 入库标志 = 1, 入库单号 = ?, 到货金额 = 到货金额 + ? "
                        u"WHERE 采购单号 = ? AND 机构编号 = ?"_s,
                        {number, total, m_number, organ});
    }

private:
    QString m_number;
};

class PurchaseOrderSource : public SourceDocuments {
public:
    explicit PurchaseOrderSource(const AppContext& ctx) : m_ctx(ctx) {}

    DocumentRows offer(const QString& materialText) const override {
        return offerPurchaseDocuments(
            m_ctx,
            u"SELECT h.采购单号, h.日期, p.供应商名称, h.到货金额, h.入库标志, h.入库单号 FROM "
            u"Pur_采购单主表 h "
            u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
            u"WHERE h.机构编号 = ? AND h.通过标志 = 1 AND h.完成标志 = 0"_s,
            {m_ctx.organCode()}, u"Pur_采购单子表"_s, u"采购单号"_s, materialText);
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        Database& db = m_ctx.db();
        SourceFill fill;
        // A false return means no header row exists for this number in the organisation.
        if (!fillSupplier(m_ctx, u"Pur_采购单主表"_s, u"采购单号"_s, number, fill))
            return Result::fail(orderMissingMessage(), u"对应单号"_s);
        Query l(db, u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.采购数量, d.已到货量, "
                    u"d.单价, m.条形码 "
                    u"FROM Pur_采购单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                    u"WHERE d.采购单号 = ? ORDER BY d.序号"_s);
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
            // The receipt proposes what is still outstanding: 1000 ordered and 600 arrived gives
            // 400.
            line.quantity = roundQty(line.ordered - line.done);
            line.price = roundPrice(l.num(7));
            // The remark field is filled with the material's barcode from column 8.
            line.remark = l.text(8);
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) override {
        Database& db = m_ctx.db();
        // forUpdate locks the header row, so the approval and completion checks below hold until
        // the posting ends.
        Query h(db, u"SELECT 通过标志, 完成标志 FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(orderMissingMessage(), u"对应单号"_s);
        if (!h.flag(u"通过标志"_s)) return Result::fail(u"该采购单没有被审批通过, 不能入库!"_s, u"对应单号"_s);
        if (h.flag(u"完成标志"_s)) return Result::fail(u"该采购单已经完成, 不能再入库!"_s, u"对应单号"_s);
        QStringList materials;
        for (const SourceLine& l : lines) materials << l.material;
        QSet<QString> onOrder;
        // selectByKeys expands {keys} over the materials, collecting those that are on this order.
        selectByKeys(db, u"SELECT 物料编号 FROM Pur_采购单子表 WHERE 采购单号 = ? AND 物料编号 IN ({keys})"_s, {number},
                     materials, [&](Query& q) { onOrder.insert(q.text(0)); });
        // The first receipt material not on the order fails the claim; an empty line list passes.
        for (const SourceLine& l : lines)
            if (!onOrder.contains(l.material))
                return Result::fail(u"采购单中没有物料%1, 不能入库!"_s.arg(l.material), u"物料编号"_s);
        return std::unique_ptr<SourceClaim>(std::make_unique<PurchaseOrderClaim>(number));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerPurchasingModule() {
    // Receipts look this source up under the key "采购单"; each call of the factory builds a fresh
    // source bound to the given context.
    registerSourceDocuments(u"采购单"_s, [](const AppContext& ctx) { return std::make_unique<PurchaseOrderSource>(ctx); });
    registerPurchaseReturnSource();
}

} // namespace tarvik
