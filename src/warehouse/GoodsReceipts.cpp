#include "warehouse/GoodsReceipts.h"

#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"
#include "finance/OpenItems.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kHeader = u"Lib_入库单主表"_s;
const QString kLines = u"Lib_入库单子表"_s;
const QString kOnCredit = u"待付"_s;
const QString kAtOnce = u"即结"_s;

// Tables of the source documents that other modules own.
const QString kSendNotes = u"Pro_生产送库单主表"_s;
const QString kSendLines = u"Pro_生产送库单子表"_s;
const QString kProductionOrders = u"Pro_生产单主表"_s;
const QString kReturns = u"Pur_购退单主表"_s;
const QString kReturnLines = u"Pur_购退单子表"_s;

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

QString zeroQuantityMessage() { return u"有一种物料的入库数量为零! 请修改!"_s; }
QString notProviderMessage() { return u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s; }
QString orderMissingMessage() { return u"系统中没有您所选择的采购单信息!"_s; }

// The receipt kinds whose "待付" receipts owe the party a payable.
bool createsPayable(ReceiptKind k) {
    return k == ReceiptKind::Purchase || k == ReceiptKind::PurchaseReturn || k == ReceiptKind::Other ||
           k == ReceiptKind::Subcontract || k == ReceiptKind::Outsourced;
}

ReceiptRows rowsOf(Query& q, const QStringList& columns) {
    ReceiptRows out;
    out.columns = columns;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) row << q.value(i);
        out.rows << row;
    }
    return out;
}

// What the save reads and locks of the source document before writing.
struct SourceState {
    QString returnOrderNo;  // the purchase order a return came with
    bool returnOut = false; // 出库标志 of the return
    bool outsourcedOrder = false; // a production order exists to advance
};

} // namespace

ReceiptKind receiptKindOf(const QString& name) {
    static const QHash<QString, ReceiptKind> kinds{
        {u"生产入库"_s, ReceiptKind::Production},   {u"委外入库"_s, ReceiptKind::Outsourced},
        {u"采购入库"_s, ReceiptKind::Purchase},     {u"购退入库"_s, ReceiptKind::PurchaseReturn},
        {u"其他入库"_s, ReceiptKind::Other},        {u"外协入库"_s, ReceiptKind::Subcontract},
        {u"半成品入库"_s, ReceiptKind::SemiFinished},
    };
    return kinds.value(name.trimmed(), ReceiptKind::Unknown);
}

double ReceiptLine::amount() const { return roundQty(quantity) * price; }
double ReceiptLine::feeAmount() const { return roundMoney(roundQty(quantity) * feePrice); }

double GoodsReceipt::total() const {
    const bool fees = receiptKindOf(typeName) == ReceiptKind::Outsourced;
    double sum = 0;
    for (const ReceiptLine& l : lines) sum += fees ? l.feeAmount() : l.amount();
    return roundMoney(sum);
}

QString GoodsReceiptService::entryFunction() { return u"入库单录入"_s; }
QString GoodsReceiptService::findFunction() { return u"入库单查询"_s; }
QStringList GoodsReceiptService::paymentModes() { return {kOnCredit, kAtOnce}; }
QString GoodsReceiptService::savedMessage() { return u"新建的入库单信息保存成功!"_s; }
QString GoodsReceiptService::usageHint() { return u"选择入库类型，双击对应单号选择框拉出对应的单据。"_s; }

bool GoodsReceiptService::settlesAtOnce(ReceiptKind kind) {
    return kind == ReceiptKind::Other || kind == ReceiptKind::SemiFinished;
}

QList<QPair<QString, QString>> GoodsReceiptService::receiptTypes() const {
    Query q(m_ctx.db(), u"SELECT 类型编号, 类型名称 FROM Bas_移动类型表 WHERE 类型编号 LIKE '1%' ORDER BY 类型编号"_s);
    q.exec();
    QList<QPair<QString, QString>> out;
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

QString GoodsReceiptService::typeName(const QString& code) const {
    return m_ctx.db()
        .scalar(u"SELECT 类型名称 FROM Bas_移动类型表 WHERE 类型编号 = ? AND 类型编号 LIKE '1%'"_s, {code})
        .toString();
}

QString GoodsReceiptService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"IL"_s, day);
    return n ? n.value() : QString();
}

bool GoodsReceiptService::sourceAvailable(ReceiptKind kind) const {
    Database& db = m_ctx.db();
    switch (kind) {
    case ReceiptKind::Production: return db.tableExists(kSendNotes) && db.tableExists(kSendLines);
    case ReceiptKind::Outsourced: return db.tableExists(kProductionOrders);
    case ReceiptKind::PurchaseReturn: return db.tableExists(kReturns) && db.tableExists(kReturnLines);
    default: return true;
    }
}

QString GoodsReceiptService::sourceMissingMessage(ReceiptKind kind) {
    switch (kind) {
    case ReceiptKind::Production: return u"系统中还没有生产送库单, 不能进行生产入库!"_s;
    case ReceiptKind::Outsourced: return u"系统中还没有委外生产单, 只能手工选择物料进行委外入库!"_s;
    case ReceiptKind::PurchaseReturn: return u"系统中还没有购退单, 不能进行购退入库!"_s;
    default: return {};
    }
}

// ------------------------------------------------------------ source documents

ReceiptRows GoodsReceiptService::purchaseOrders(const QString& materialText) const {
    QString sql = u"SELECT h.采购单号, h.日期, p.供应商名称, h.到货金额, h.入库标志, h.入库单号 FROM Pur_采购单主表 h "
                  u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
                  u"WHERE h.机构编号 = ? AND h.通过标志 = 1 AND h.完成标志 = 0"_s;
    QVariantList values{m_ctx.organCode()};
    if (!materialText.trimmed().isEmpty()) {
        sql += u" AND EXISTS (SELECT 1 FROM Pur_采购单子表 d JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
               u"WHERE d.采购单号 = h.采购单号 AND m.物料描述 LIKE ?"_s + likeEscapeClause() + u")"_s;
        values << containsPattern(materialText.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY h.采购单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, {u"采购单号"_s, u"日期"_s, u"供应商名称"_s, u"到货金额"_s, u"入库标志"_s, u"入库单号"_s});
}

ReceiptRows GoodsReceiptService::sendNotes(const QString& customerText) const {
    const QStringList columns{u"送库编号"_s, u"送库部门"_s, u"日期"_s, u"生产单号"_s, u"客户名称"_s};
    if (!sourceAvailable(ReceiptKind::Production)) return {columns, {}};
    QString sql = u"SELECT s.送库编号, dp.部门名称, s.日期, s.生产单号, c.客户名称 FROM Pro_生产送库单主表 s "
                  u"LEFT JOIN Bas_部门信息表 dp ON dp.部门编号 = s.部门编号 AND dp.机构编号 = s.机构编号 "
                  u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = s.生产单号 "
                  u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = o.客户编号 AND c.机构编号 = s.机构编号 "
                  u"WHERE s.机构编号 = ? AND s.入库标志 = 0"_s;
    QVariantList values{m_ctx.organCode()};
    if (!customerText.trimmed().isEmpty()) {
        sql += u" AND c.客户名称 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(customerText.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY s.送库编号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, columns);
}

ReceiptRows GoodsReceiptService::purchaseReturns(const QString& materialText) const {
    const QStringList columns{u"购退单号"_s, u"日期"_s, u"供应商名称"_s, u"处理方式"_s, u"通过标志"_s};
    if (!sourceAvailable(ReceiptKind::PurchaseReturn)) return {columns, {}};
    QString sql = u"SELECT h.购退单号, h.日期, p.供应商名称, h.处理方式, h.通过标志 FROM Pur_购退单主表 h "
                  u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
                  u"WHERE h.机构编号 = ? AND h.通过标志 = 1 AND h.出库标志 = 0"_s;
    QVariantList values{m_ctx.organCode()};
    if (!materialText.trimmed().isEmpty()) {
        sql += u" AND EXISTS (SELECT 1 FROM Pur_购退单子表 d JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
               u"WHERE d.购退单号 = h.购退单号 AND m.物料描述 LIKE ?"_s + likeEscapeClause() + u")"_s;
        values << containsPattern(materialText.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY h.购退单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, columns);
}

ReceiptRows GoodsReceiptService::outsourcedOrders(const QString& text) const {
    const QStringList columns{u"生产单号"_s, u"单据日期"_s, u"部门名称"_s, u"物料编号"_s, u"订单数量"_s, u"入库数量"_s};
    if (!sourceAvailable(ReceiptKind::Outsourced)) return {columns, {}};
    QString sql = u"SELECT 生产单号, 单据日期, 部门名称, 物料编号, 订单数量, 入库数量 FROM Pro_生产单主表 "
                  u"WHERE 机构编号 = ? AND 入库状态 <> '全部' AND 通过标志 = 1 AND 委外标志 = 1 AND 完成标志 = 0"_s;
    QVariantList values{m_ctx.organCode()};
    if (!text.trimmed().isEmpty()) {
        sql += u" AND 部门名称 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(text.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY 生产单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, columns);
}

namespace {

// The first columns every line statement reads: warehouse, material,
// description, size and unit.
ReceiptLine lineOf(const Query& l) {
    ReceiptLine line;
    line.warehouse = l.text(0);
    line.material = l.text(1);
    line.name = l.text(2);
    line.size = l.text(3);
    line.unit = l.text(4);
    return line;
}

// A source document read into a new receipt. The header statement gives the
// party's number and name, the payment mode and the remark, in that order
// (NULL where the source has none: the payment mode then keeps the
// receipt's default); the line statement gives warehouse,
// material, description, size and unit, then what `fill` reads.
ResultOf<GoodsReceipt> readSource(Database& db, const QString& organ, const QString& number, const QString& headerSql,
                                  const QString& missingMessage, const QString& linesSql,
                                  const std::function<void(const Query&, ReceiptLine&)>& fill) {
    Query h(db, headerSql);
    h.bind(number).bind(organ).exec();
    if (!h.next()) return Result::fail(missingMessage, u"对应单号"_s);
    GoodsReceipt r;
    r.refNo = number;
    r.partyCode = h.text(0);
    r.partyName = h.text(1);
    if (!h.value(2).isNull()) r.payment = h.text(2); // else the receipt's default
    r.remark = h.text(3);
    Query l(db, linesSql);
    l.bind(number).exec();
    while (l.next()) {
        ReceiptLine line = lineOf(l);
        fill(l, line);
        r.lines << line;
    }
    return r;
}

} // namespace

ResultOf<GoodsReceipt> GoodsReceiptService::fromPurchaseOrder(const QString& number) const {
    return readSource(
        m_ctx.db(), m_ctx.organCode(), number,
        u"SELECT h.供应商编号, p.供应商名称, h.结算方式, NULL FROM Pur_采购单主表 h LEFT JOIN Bas_供应商信息表 p "
        u"ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 WHERE h.采购单号 = ? AND h.机构编号 = ?"_s,
        orderMissingMessage(),
        u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.采购数量, d.已到货量, d.单价, m.条形码 "
        u"FROM Pur_采购单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"WHERE d.采购单号 = ? ORDER BY d.序号"_s,
        [](const Query& l, ReceiptLine& line) {
            line.ordered = l.num(5);
            line.arrived = l.num(6);
            line.quantity = roundQty(line.ordered - line.arrived);
            line.price = roundPrice(l.num(7));
            line.remark = l.text(8);
        });
}

ResultOf<GoodsReceipt> GoodsReceiptService::fromSendNote(const QString& number) const {
    if (!sourceAvailable(ReceiptKind::Production))
        return Result::fail(sourceMissingMessage(ReceiptKind::Production), u"对应单号"_s);
    return readSource(
        m_ctx.db(), m_ctx.organCode(), number,
        u"SELECT s.部门编号, dp.部门名称, NULL, s.备注 FROM Pro_生产送库单主表 s LEFT JOIN Bas_部门信息表 dp "
        u"ON dp.部门编号 = s.部门编号 AND dp.机构编号 = s.机构编号 WHERE s.送库编号 = ? AND s.机构编号 = ?"_s,
        u"系统中没有您所选择的送库单信息!"_s,
        u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.送库数量, d.单价, m.条形码 "
        u"FROM Pro_生产送库单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"WHERE d.送库编号 = ? ORDER BY d.序号"_s,
        [](const Query& l, ReceiptLine& line) {
            line.quantity = roundQty(l.num(5));
            line.price = roundPrice(l.num(6));
            line.remark = l.text(7);
        });
}

ResultOf<GoodsReceipt> GoodsReceiptService::fromPurchaseReturn(const QString& number) const {
    if (!sourceAvailable(ReceiptKind::PurchaseReturn))
        return Result::fail(sourceMissingMessage(ReceiptKind::PurchaseReturn), u"对应单号"_s);
    return readSource(
        m_ctx.db(), m_ctx.organCode(), number,
        u"SELECT h.供应商编号, p.供应商名称, h.结算方式, NULL FROM Pur_购退单主表 h LEFT JOIN Bas_供应商信息表 p "
        u"ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 WHERE h.购退单号 = ? AND h.机构编号 = ?"_s,
        u"系统中没有您所选择的购退单信息!"_s,
        u"SELECT m.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.购退数量, d.单价, m.条形码 "
        u"FROM Pur_购退单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"WHERE d.购退单号 = ? ORDER BY d.序号"_s,
        [](const Query& l, ReceiptLine& line) {
            // Goods going back: a negative quantity.
            line.quantity = -roundQty(l.num(5));
            line.price = roundPrice(l.num(6));
            line.remark = l.text(7);
        });
}

ResultOf<GoodsReceipt> GoodsReceiptService::fromOutsourcedOrder(const QString& number) const {
    if (!sourceAvailable(ReceiptKind::Outsourced))
        return Result::fail(sourceMissingMessage(ReceiptKind::Outsourced), u"对应单号"_s);
    Database& db = m_ctx.db();
    Query h(db, u"SELECT o.部门编号, p.供应商名称, o.物料编号, m.物料描述, m.规格, m.单位, m.仓库编号, m.参考销价, o.工价, "
                u"o.订单数量, o.入库数量, m.条形码 FROM Pro_生产单主表 o "
                u"LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = o.部门编号 AND p.机构编号 = o.机构编号 "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = o.物料编号 WHERE o.生产单号 = ? AND o.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return Result::fail(u"系统中没有您所选择的生产单信息!"_s, u"对应单号"_s);
    GoodsReceipt r;
    r.refNo = number;
    r.partyCode = h.text(0);
    r.partyName = h.text(1);
    ReceiptLine line;
    line.material = h.text(2);
    line.name = h.text(3);
    line.size = h.text(4);
    line.unit = h.text(5);
    line.warehouse = h.text(6);
    line.price = h.num(7);
    line.feePrice = h.num(8);
    line.quantity = roundQty(h.num(9) - h.num(10));
    line.remark = h.text(11);
    r.lines << line;
    return r;
}

std::optional<ReceiptLine> GoodsReceiptService::materialLine(const QString& material) const {
    Query q(m_ctx.db(), u"SELECT 物料编号, 物料描述, 规格, 单位, 仓库编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return std::nullopt;
    ReceiptLine l;
    l.material = q.text(0);
    l.name = q.text(1);
    l.size = q.text(2);
    l.unit = q.text(3);
    l.warehouse = q.text(4);
    return l;
}

std::optional<QString> GoodsReceiptService::providerByName(const QString& name) const {
    const QVariant code = m_ctx.db().scalar(
        u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 供应商名称 = ? AND 机构编号 = ?"_s, {name.trimmed(), m_ctx.organCode()});
    if (!code.isValid()) return std::nullopt;
    return code.toString();
}

// ------------------------------------------------------------------------ save

// The checks that need no lock: lines, header fields, widths.
Result GoodsReceiptService::check(const GoodsReceipt& r, ReceiptKind kind) const {
    if (r.lines.isEmpty()) return Result::fail(u"请选择对应的入库物料信息再进行保存!"_s, u"物料编号"_s);
    for (const ReceiptLine& l : r.lines) {
        if (l.material.trimmed().isEmpty() || isZeroQty(l.quantity))
            return Result::fail(zeroQuantityMessage(), u"入库数量"_s);
        // A purchase-return receipt takes goods out; every other receipt brings them in.
        if (kind == ReceiptKind::PurchaseReturn ? roundQty(l.quantity) > 0 : roundQty(l.quantity) < 0)
            return Result::fail(kind == ReceiptKind::PurchaseReturn ? u"购退入库的入库数量必须为负数, 请修改!"_s
                                                                    : u"入库数量不能为负数, 请修改!"_s,
                                u"入库数量"_s);
        if (Result c = checkText(kLines, u"单据单位"_s, l.unit, u"单位"_s); !c) return c;
        if (Result c = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
    }
    if (r.refNo.trimmed().isEmpty()) return Result::fail(u"请选择或填上对应的单据编号再进行保存!"_s, u"对应单号"_s);
    if (r.partyName.trimmed().isEmpty())
        return Result::fail(u"请选择或填上对应的交库单位再进行保存!"_s, u"交库单位"_s);
    if (!paymentModes().contains(r.payment)) return Result::fail(u"请选择支付方式!"_s, u"支付方式"_s);
    const QList<QPair<QString, QString>> fields{{u"对应单号"_s, r.refNo}, {u"交库单位"_s, r.partyName},
                                                {u"单位编号"_s, r.partyCode}, {u"仓管员"_s, r.storekeeper},
                                                {u"质检员"_s, r.inspector},   {u"备注"_s, r.remark}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    return Result::ok();
}

ResultOf<QString> GoodsReceiptService::save(const GoodsReceipt& in) {
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    const QString typeName = this->typeName(in.typeCode);
    const ReceiptKind kind = receiptKindOf(typeName);
    if (kind == ReceiptKind::Unknown) return Result::fail(u"请选择入库类型!"_s, u"入库类型"_s);
    GoodsReceipt r = in;
    r.typeName = typeName;
    if (Result c = check(r, kind); !c) return c;

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);

    // Every check that reads the database, under the locks the writes need.
    const bool payable = r.payment == kOnCredit && createsPayable(kind);
    if (payable && (r.partyCode.isEmpty() ||
                    !db.exists(u"SELECT 1 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s,
                               {r.partyCode, organ})))
        return Result::fail(notProviderMessage(), u"交库单位"_s);

    QStringList materials;
    for (const ReceiptLine& l : r.lines) materials << l.material;

    SourceState source;
    switch (kind) {
    case ReceiptKind::Purchase: {
        Query h(db, u"SELECT 通过标志, 完成标志 FROM Pur_采购单主表 WHERE 采购单号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        h.bind(r.refNo).bind(organ).exec();
        if (!h.next()) return Result::fail(orderMissingMessage(), u"对应单号"_s);
        if (!h.flag(u"通过标志"_s)) return Result::fail(u"该采购单没有被审批通过, 不能入库!"_s, u"对应单号"_s);
        if (h.flag(u"完成标志"_s)) return Result::fail(u"该采购单已经完成, 不能再入库!"_s, u"对应单号"_s);
        QSet<QString> onOrder;
        selectByKeys(db, u"SELECT 物料编号 FROM Pur_采购单子表 WHERE 采购单号 = ? AND 物料编号 IN ({keys})"_s, {r.refNo},
                     materials, [&](Query& q) { onOrder.insert(q.text(0)); });
        for (const ReceiptLine& l : r.lines)
            if (!onOrder.contains(l.material))
                return Result::fail(u"采购单中没有物料%1, 不能入库!"_s.arg(l.material), u"物料编号"_s);
        break;
    }
    case ReceiptKind::Production: {
        if (!sourceAvailable(kind)) return Result::fail(sourceMissingMessage(kind), u"对应单号"_s);
        Query s(db, u"SELECT 入库标志 FROM Pro_生产送库单主表 WHERE 送库编号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        s.bind(r.refNo).bind(organ).exec();
        if (!s.next()) return Result::fail(u"系统中没有您所选择的送库单信息!"_s, u"对应单号"_s);
        if (s.flag(u"入库标志"_s)) return Result::fail(u"该送库单已经入库, 不能再入库!"_s, u"对应单号"_s);
        break;
    }
    case ReceiptKind::PurchaseReturn: {
        if (!sourceAvailable(kind)) return Result::fail(sourceMissingMessage(kind), u"对应单号"_s);
        Query s(db, u"SELECT 通过标志, 出库标志, 入库标志, 采购单号 FROM Pur_购退单主表 WHERE 购退单号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        s.bind(r.refNo).bind(organ).exec();
        if (!s.next()) return Result::fail(u"系统中没有您所选择的购退单信息!"_s, u"对应单号"_s);
        if (!s.flag(u"通过标志"_s)) return Result::fail(u"该购退单没有被审批通过, 不能出库!"_s, u"对应单号"_s);
        if (s.flag(u"出库标志"_s) && s.flag(u"入库标志"_s))
            return Result::fail(u"该购退单已经处理完毕!"_s, u"对应单号"_s);
        source.returnOut = s.flag(u"出库标志"_s);
        source.returnOrderNo = s.text(3);
        break;
    }
    case ReceiptKind::Outsourced:
        // Without production orders in this database the lines are chosen by hand
        // and no order is advanced.
        if (sourceAvailable(kind)) {
            Query o(db, u"SELECT 委外标志 FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                            db.dialect().forUpdate());
            o.bind(r.refNo).bind(organ).exec();
            if (!o.next()) return Result::fail(u"系统中没有您所选择的生产单信息!"_s, u"对应单号"_s);
            source.outsourcedOrder = true;
        }
        break;
    default:
        break;
    }

    // The materials' master records, read with their stock rows locked in
    // material order (after the source document, as every save that touches
    // both takes them), then the postings that need no number; the number is
    // drawn last, so that the lock it takes (held to the commit) covers only
    // the writes that carry it.
    StockLedger ledger(m_ctx);
    const QHash<QString, QString> homeWarehouse = ledger.lockMaterialsOfMaster(materials);
    for (ReceiptLine& l : r.lines) {
        const auto home = homeWarehouse.constFind(l.material);
        if (home == homeWarehouse.constEnd())
            return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(l.material), u"物料编号"_s);
        if (l.warehouse.isEmpty()) l.warehouse = *home;
    }
    ledger.deferWrites();
    const double total = r.total();
    const QDate date = r.date.isValid() ? r.date : m_ctx.today();
    QList<QVariantList> lineRows;
    for (const ReceiptLine& l : r.lines) {
        const double q = roundQty(l.quantity);
        const double amount = q * l.price;
        lineRows.append({QString(), l.material, q, l.unit, q, l.price, amount, l.feePrice, roundTo(l.feeAmount(), 4),
                         l.remark});
        std::optional<PurchaseReceiptEffect> purchase;
        switch (kind) {
        case ReceiptKind::Purchase:
            db.exec(u"UPDATE Pur_采购单子表 SET 已到货量 = 已到货量 + ? WHERE 采购单号 = ? AND 物料编号 = ?"_s,
                    {q, r.refNo, l.material});
            purchase = PurchaseReceiptEffect{l.price, q};
            break;
        case ReceiptKind::PurchaseReturn:
            db.exec(u"UPDATE Pur_采购单子表 SET 已退货量 = 已退货量 + ? WHERE 采购单号 = ? AND 物料编号 = ?"_s,
                    {std::fabs(q), source.returnOrderNo, l.material});
            break;
        case ReceiptKind::Outsourced:
            if (source.outsourcedOrder)
                db.exec(u"UPDATE Pro_生产单主表 SET 入库数量 = 入库数量 + ? WHERE 生产单号 = ? AND 物料编号 = ? "
                        u"AND 机构编号 = ?"_s,
                        {q, r.refNo, l.material, organ});
            break;
        default:
            break;
        }
        StockMove move;
        move.material = l.material;
        move.warehouse = l.warehouse;
        move.quantity = q;
        move.price = l.price;
        move.amount = amount;
        move.typeCode = r.typeCode;
        move.documentDate = date;
        ledger.postReceipt(move, purchase);
    }
    // The stock rows' new balances, sent with the writes that carry the
    // number (ahead of its lock).
    WriteBatch batch(db);
    ledger.writeStockRows(batch);

    // What the source gets that needs no number.
    switch (kind) {
    case ReceiptKind::Purchase: {
        // A line has arrived when 已到货量 + 0.0005 >= 采购数量; the order
        // is complete when every line has.
        Query c(db, u"SELECT COUNT(*), SUM(CASE WHEN 已到货量 + 0.0005 >= 采购数量 THEN 1 ELSE 0 END) "
                    u"FROM Pur_采购单子表 WHERE 采购单号 = ?"_s);
        c.bind(r.refNo).exec();
        if (c.next() && c.integer(0) > 0 && c.integer(0) == c.integer(1))
            db.exec(u"UPDATE Pur_采购单主表 SET 完成标志 = 1 WHERE 采购单号 = ? AND 机构编号 = ?"_s, {r.refNo, organ});
        break;
    }
    case ReceiptKind::Production:
        db.exec(u"UPDATE Pro_生产送库单主表 SET 入库标志 = 1 WHERE 送库编号 = ? AND 机构编号 = ?"_s, {r.refNo, organ});
        break;
    case ReceiptKind::Outsourced:
        if (source.outsourcedOrder)
            db.exec(u"UPDATE Pro_生产单主表 SET 入库状态 = CASE WHEN 入库数量 >= 订单数量 THEN '全部' ELSE '部分' END "
                    u"WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                    {r.refNo, organ});
        break;
    default:
        break;
    }

    // The number, and everything that carries it, sent together with the
    // commit (see WriteBatch::commitNumbered): the numbering lock is held
    // only while the server writes them.
    const QString no = batch.drawNumber(*noteKind(u"IL"_s), organ, m_ctx.today());
    batch.add(u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 单位编号, 类型编号, 支付方式, "
              u"合计金额, 仓管员, 制单员, 质检员, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {organ, no, dayStart(date), r.refNo, r.partyName, r.partyCode, r.typeCode, r.payment, total,
               r.storekeeper, m_ctx.operatorName(), r.inspector, r.remark});
    for (QVariantList& row : lineRows) row[0] = no;
    batch.addRows(u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 单据数量, 单据单位, 换算率, 库存数量, 单价, 金额合计, "
                  u"费用单价, 费用金额, 备注) VALUES "_s,
                  u"(?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"_s, lineRows);
    ledger.writeJournal(no, batch);
    if (payable) addPayable(m_ctx, PayableItem{r.partyCode, no, r.refNo, date, total, typeName}, batch);
    switch (kind) {
    case ReceiptKind::Purchase:
        batch.add(u"UPDATE Pur_采购单主表 SET 入库标志 = 1, 入库单号 = ?, 到货金额 = 到货金额 + ? "
                  u"WHERE 采购单号 = ? AND 机构编号 = ?"_s,
                  {no, total, r.refNo, organ});
        break;
    case ReceiptKind::PurchaseReturn:
        if (!source.returnOut)
            batch.add(u"UPDATE Pur_购退单主表 SET 出库标志 = 1, 出库单号 = ? WHERE 购退单号 = ? AND 机构编号 = ?"_s,
                      {no, r.refNo, organ});
        else
            batch.add(u"UPDATE Pur_购退单主表 SET 入库标志 = 1, 入库单号 = ?, 完成标志 = 1 WHERE 购退单号 = ? "
                      u"AND 机构编号 = ?"_s,
                      {no, r.refNo, organ});
        break;
    default:
        break;
    }
    addWorkflow(m_ctx, u"新建入库单, 单号: "_s + no, batch);
    return batch.commitNumbered(tx);
}

// ------------------------------------------------------------ query, display

std::optional<GoodsReceipt> GoodsReceiptService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.入库单号, h.日期, h.对应单号, h.类型编号, t.类型名称, h.交库单位, h.单位编号, h.支付方式, "
                u"h.仓管员, h.质检员, h.备注, h.制单员, h.合计金额 FROM Lib_入库单主表 h "
                u"LEFT JOIN Bas_移动类型表 t ON t.类型编号 = h.类型编号 WHERE h.入库单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    GoodsReceipt r;
    r.number = h.text(0);
    r.date = h.dateTime(u"日期"_s).date();
    r.refNo = h.text(2);
    r.typeCode = h.text(3);
    r.typeName = h.text(4);
    r.partyName = h.text(5);
    r.partyCode = h.text(6);
    r.payment = h.text(7);
    r.storekeeper = h.text(8);
    r.inspector = h.text(9);
    r.remark = h.text(10);
    r.operatorName = h.text(11);
    r.storedTotal = h.num(12);
    Query l(db, u"SELECT d.仓库编号, d.物料编号, m.物料描述, m.规格, d.单据单位, d.库存数量, d.单价, d.费用单价, d.备注 "
                u"FROM Lib_入库单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.入库单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        ReceiptLine line = lineOf(l);
        line.quantity = l.num(5);
        line.price = l.num(6);
        line.feePrice = l.num(7);
        line.remark = l.text(8);
        r.lines << line;
    }
    return r;
}

QStringList GoodsReceiptService::criteriaColumns() {
    return {u"入库单号"_s, u"交库单位"_s, u"类型名称"_s, u"对应单号"_s, u"单位编号"_s, u"支付方式"_s,
            u"仓管员"_s,   u"制单员"_s,   u"质检员"_s,   u"备注"_s,     u"类型编号"_s};
}

ReceiptRows GoodsReceiptService::find(const ReceiptFilter& f) const {
    QString sql = u"SELECT h.入库单号, h.日期, h.交库单位, t.类型名称, h.对应单号, h.备注, h.制单员 FROM Lib_入库单主表 h "
                  u"LEFT JOIN Bas_移动类型表 t ON t.类型编号 = h.类型编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (f.from.isValid()) {
        sql += u" AND h.日期 >= ?"_s;
        values << dayStart(f.from);
    }
    if (f.to.isValid()) {
        sql += u" AND h.日期 < ?"_s;
        values << dayStart(f.to.addDays(1));
    }
    if (!f.text.isEmpty() && criteriaColumns().contains(f.column)) {
        // The column comes from the fixed list; the text is a bound pattern.
        const QString expr = f.column == u"类型名称"_s ? u"t.类型名称"_s : u"h."_s + f.column;
        sql += u" AND "_s + expr + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(f.text);
    }
    Query q(m_ctx.db(), sql + u" ORDER BY h.入库单号"_s);
    q.bindAll(values).exec();
    return rowsOf(q, {u"入库单号"_s, u"日期"_s, u"交库单位"_s, u"类型名称"_s, u"对应单号"_s, u"备注"_s, u"制单员"_s});
}

ResultOf<RenderedReport> GoodsReceiptService::print(const QString& function, const QString& number,
                                                    bool withAmounts) const {
    const std::optional<GoodsReceipt> r = load(number);
    const bool outsourced = r && receiptKindOf(r->typeName) == ReceiptKind::Outsourced;
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"入库单"_s;
    req.keyColumn = u"Lib_入库单主表.入库单号"_s;
    req.documentNo = number;
    req.storedMaster = true;
    req.layoutName = outsourced ? u"委外入库单"_s : withAmounts ? u"入库单"_s : u"入库单NO"_s;
    req.ownSets << loadDataSet(
        m_ctx.db(), u"SubDB"_s,
        u"SELECT d.序号, d.物料编号, m.物料描述, m.规格, d.单据单位 AS 单位, d.库存数量 AS 数量, d.单价, d.金额合计, "
        u"d.费用单价, d.费用金额, d.备注, w.仓库名称 FROM Lib_入库单子表 d "
        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = COALESCE(NULLIF(d.仓库编号, ''), m.仓库编号) "
        u"WHERE d.入库单号 = ? ORDER BY d.序号"_s,
        {number});
    // The stored total is the amount total, or the fee total of an outsourced receipt.
    if (outsourced || withAmounts) req.texts.insert(u"Memo29"_s, cnCapitalAmount(r ? r->storedTotal : 0.0));
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
