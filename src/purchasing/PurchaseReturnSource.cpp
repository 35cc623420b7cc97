// Approved purchase returns not yet booked out, as the source "购退单" of
// "购退入库" receipts: the receipt takes the goods out of stock with
// negative quantities, the order lines record what went back, and the
// return is marked booked out by that receipt.

#include "purchasing/PurchaseReturns.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "purchasing/PurchaseSourceSql.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

#include <QHash>
#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNumberField = u"对应单号"_s;

QString returnMissingMessage() { return u"系统中没有您所选择的购退单信息!"_s; }

// A return locked by a receipt: each line's quantity goes back on its order
// line (one update per order line, after all lines), and the return is
// booked out by the receipt.
class PurchaseReturnClaim : public SourceClaim {
public:
    PurchaseReturnClaim(QString number, QString order) : m_number(std::move(number)), m_order(std::move(order)) {}

    void applyLine(PostingRun&, const SourceLine& line) override {
        if (!m_returned.contains(line.material)) m_materials << line.material;
        m_returned[line.material] += std::abs(line.quantity);
    }

    void finish(PostingRun& run, const QString& number, double) override {
        WriteBatch& batch = run.batch();
        for (const QString& m : m_materials)
            batch.add(u"UPDATE Pur_采购单子表 SET 已退货量 = 已退货量 + ? WHERE 采购单号 = ? AND 物料编号 = ?"_s,
                      {roundQty(m_returned.value(m)), m_order, m});
        batch.add(u"UPDATE Pur_购退单主表 SET 出库标志 = 1, 出库单号 = ? WHERE 购退单号 = ? AND 机构编号 = ?"_s,
                  {number, m_number, run.ctx().organCode()});
    }

private:
    QString m_number, m_order;
    QStringList m_materials;
    QHash<QString, double> m_returned;
};

class PurchaseReturnSource : public SourceDocuments {
public:
    explicit PurchaseReturnSource(const AppContext& ctx) : m_ctx(ctx) {}

    DocumentRows offer(const QString& materialText) const override {
        return offerPurchaseDocuments(
            m_ctx,
            u"SELECT h.购退单号, h.日期, p.供应商名称, h.处理方式, h.通过标志 FROM Pur_购退单主表 h "
            u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
            u"WHERE h.机构编号 = ? AND h.通过标志 = 1 AND h.出库标志 = 0"_s,
            {m_ctx.organCode()}, u"Pur_购退单子表"_s, u"购退单号"_s, materialText);
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        Database& db = m_ctx.db();
        SourceFill fill;
        if (!fillSupplier(m_ctx, u"Pur_购退单主表"_s, u"购退单号"_s, number, fill))
            return Result::fail(returnMissingMessage(), kNumberField);
        Query l(db,
                u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.购退数量, d.单价, m.条形码 "
                u"FROM Pur_购退单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.购退单号 = ? ORDER BY d.序号"_s);
        l.bind(number).exec();
        while (l.next()) {
            SourceFillLine line;
            line.warehouse = l.text(0);
            line.material = l.text(1);
            line.name = l.text(2);
            line.size = l.text(3);
            line.unit = l.text(4);
            line.ordered = roundQty(l.num(5));
            line.quantity = -line.ordered;
            line.price = roundPrice(l.num(6));
            line.remark = l.text(7);
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) override {
        Database& db = m_ctx.db();
        // The return first, then its order's lines: the order every save
        // touching both keeps.
        Query h(db, u"SELECT 通过标志, 出库标志, 采购单号 FROM Pur_购退单主表 WHERE 购退单号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(returnMissingMessage(), kNumberField);
        if (h.flag(u"出库标志"_s)) return Result::fail(u"该购退单已经出库, 不能再出库!"_s, kNumberField);
        if (!h.flag(u"通过标志"_s)) return Result::fail(u"该购退单没有被审批通过, 不能出库!"_s, kNumberField);
        const QString order = h.text(2);
        Query o(db, u"SELECT 物料编号 FROM Pur_采购单子表 WHERE 采购单号 = ? ORDER BY 序号"_s + db.dialect().forUpdate());
        o.bind(order).exec();
        QSet<QString> onOrder;
        while (o.next()) onOrder.insert(o.text(0));

        // The receipt takes exactly what the return holds, material by material.
        QHash<QString, double> held, taken;
        QStringList materials;
        Query d(db, u"SELECT 物料编号, 购退数量 FROM Pur_购退单子表 WHERE 购退单号 = ? ORDER BY 序号"_s);
        d.bind(number).exec();
        while (d.next()) {
            if (!held.contains(d.text(0))) materials << d.text(0);
            held[d.text(0)] += d.num(1);
        }
        for (const SourceLine& l : lines) {
            if (!held.contains(l.material) || !onOrder.contains(l.material))
                return Result::fail(u"购退单中没有物料%1, 不能入库!"_s.arg(l.material), u"物料编号"_s);
            taken[l.material] += -l.quantity;
        }
        for (const QString& m : materials)
            if (!qtyEqual(held.value(m), taken.value(m)))
                return Result::fail(u"物料%1的入库数量与购退单的购退数量不符, 请重新选择购退单!"_s.arg(m), u"入库数量"_s);
        return std::unique_ptr<SourceClaim>(std::make_unique<PurchaseReturnClaim>(number, order));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerPurchaseReturnSource() {
    registerSourceDocuments(u"购退单"_s, [](const AppContext& ctx) { return std::make_unique<PurchaseReturnSource>(ctx); });
}

} // namespace tarvik
