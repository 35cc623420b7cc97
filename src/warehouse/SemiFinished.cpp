/*
 * Builds the lines and checks the notes of semi-finished receipts and issues; the shared receipt
 * and issue services do the saving. Both line builders read the material master through one
 * helper, and an unknown material gives both the same failure on 物料编号. The issue line also reads
 * the material's stock row in the chosen warehouse for its quantity and price. Each save copies
 * the note, forces its type code (and a receipt's payment), checks every line and the party, and
 * only then hands the note over under its function name.
 */
#include "warehouse/SemiFinished.h"

#include "core/Database.h"
#include "core/Rounding.h"
#include "warehouse/StockLedger.h"

using namespace Qt::StringLiterals;

namespace tarvik {

QString SemiFinishedService::receiptFunction() { return u"半成品入库"_s; }
QString SemiFinishedService::issueFunction() { return u"半成品出库"_s; }
QString SemiFinishedService::receiptType() { return u"106"_s; }
QString SemiFinishedService::issueType() { return u"206"_s; }
QString SemiFinishedService::receiptPickTag() { return u"半成品入库录入"_s; }
QString SemiFinishedService::issuePickTag() { return u"半成品出库录入"_s; }
QString SemiFinishedService::noWarehouseMessage() {
    return u"请先选择入库的仓库然后再进行选择入库的半成品!"_s;
}

namespace {

// A material's master data as a line shows it.
struct Master {
    QString number, name, size, unit;
    double salesPrice = 0;
};

// One row by 物料编号, or std::nullopt when the master has none; salesPrice is the material's 参考销价.
std::optional<Master> master(Database& db, const QString& material) {
    Query q(db, u"SELECT 物料编号, 物料描述, 规格, 单位, 参考销价 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return std::nullopt;
    return Master{q.text(0), q.text(1), q.text(2), q.text(3), q.num(4)};
}

Result unknown(const QString& material) {
    return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material), u"物料编号"_s);
}

} // namespace

ResultOf<ReceiptLine> SemiFinishedService::receiptLine(const QString& material, const QString& warehouse) const {
    // The warehouse is checked before the master is read, so an empty warehouse is reported on
    // 收料仓库 even when the material is also unknown.
    if (warehouse.trimmed().isEmpty()) return Result::fail(noWarehouseMessage(), u"收料仓库"_s);
    const std::optional<Master> m = master(m_ctx.db(), material);
    if (!m) return unknown(material);
    ReceiptLine l;
    l.warehouse = warehouse;
    l.material = m->number;
    l.name = m->name;
    l.size = m->size;
    l.unit = m->unit;
    // The line is priced at the reference sales price, not at a stock cost.
    l.price = m->salesPrice;
    return l;
}

ResultOf<IssueLine> SemiFinishedService::issueLine(const QString& material, const QString& warehouse) const {
    const std::optional<Master> m = master(m_ctx.db(), material);
    if (!m) return unknown(material);
    // With an empty warehouse, balance() would read the material's first row in any warehouse; the
    // check below refuses that case, so only a row in the named warehouse lets the line through.
    const StockBalance b = StockLedger(m_ctx).balance(m->number, warehouse);
    if (warehouse.trimmed().isEmpty() || !b.rowExists)
        return Result::fail(u"该项物料从来没有入过仓库, 不能出库!"_s, u"物料编号"_s);
    IssueLine l;
    l.warehouse = warehouse;
    l.material = m->number;
    l.name = m->name;
    l.size = m->size;
    l.unit = m->unit;
    // Stock and price come from an unlocked read, so they show the row as it stood when the line
    // was picked.
    l.stock = b.quantity;
    l.price = b.averageCost;
    return l;
}

ResultOf<QString> SemiFinishedService::saveReceipt(const GoodsReceipt& in) {
    GoodsReceipt r = in;
    r.typeCode = receiptType();
    // The payment is set to 即结 whatever the window passed in.
    r.payment = u"即结"_s;
    for (const ReceiptLine& l : r.lines) {
        if (l.material.trimmed().isEmpty() || l.name.trimmed().isEmpty())
            return Result::fail(u"没有物料名称, 不能保存入库单!"_s, u"物料名称"_s);
        // The first failing line ends the check; a quantity that isZeroQty counts as zero, float
        // noise included, refuses the whole note before anything is written.
        if (isZeroQty(l.quantity)) return Result::fail(u"有一种物料的入库数量为零! 请修改!"_s, u"入库数量"_s);
    }
    if (r.partyName.trimmed().isEmpty())
        return Result::fail(u"请选择或填上对应的交库单位再进行保存!"_s, u"交库部门"_s);
    return m_receipts.save(r, receiptFunction(), false);
}

ResultOf<QString> SemiFinishedService::saveIssue(const GoodsIssue& in) {
    GoodsIssue g = in;
    g.typeCode = issueType();
    // Issue lines are checked for material, name and warehouse only; a zero quantity is not
    // refused here.
    for (const IssueLine& l : g.lines) {
        if (l.material.trimmed().isEmpty() || l.name.trimmed().isEmpty())
            return Result::fail(u"没有物料名称, 不能保存出库单!"_s, u"物料名称"_s);
        if (l.warehouse.trimmed().isEmpty())
            return Result::fail(u"有一种出库物料的仓库编号为空! 请修改!"_s, u"出库数量"_s);
    }
    if (g.partyName.trimmed().isEmpty())
        return Result::fail(u"请输入或带出对应的签收单位然后再进行保存！"_s, u"签收部门"_s);
    // The last argument is the refusal text for a note in which some material is short of stock.
    return m_issues.save(g, issueFunction(), false,
                         u"所需要出库的物料最少有一种是库存不足, 不能保存出库单!"_s);
}

} // namespace tarvik
