/*
 * Handles production delivery notes. It builds lines from production orders or materials along
 * with their current stock, and saves a note that also issues the goods from stock. When lines
 * name production orders, the save also settles against those orders as a source, and a 待付 note
 * records one receivable per line. A note can be modified or deleted only while none of its
 * receivables has been received on. The file also lists and prints notes and answers the reminder
 * and finished-goods queries. save goes through PostingRunner: the post step checks the reads,
 * issues stock and applies source lines, and the write step batches the header, lines, goods
 * issue, source finish and receivables. modify and remove run their own transaction and lock the
 * header row first.
 */
#include "production/Deliveries.h"

#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"
#include "production/DeliverySource.h"
#include "warehouse/GoodsIssues.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/PostingSave.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// kHeader and kLines name the tables whose column widths checkText measures against.
const QString kHeader = u"Pro_生产送货单主表"_s;
const QString kLines = u"Pro_生产送货单子表"_s;
// A 待付 note creates receivables and stores 已收金额 as 0. A 即结 note creates none and stores the whole
// total as 已收金额.
const QString kOnCredit = u"待付"_s;
const QString kAtOnce = u"即结"_s;
// This is the issue type passed to GoodsIssueService when a note takes goods out of stock.
const QString kIssueType = u"202"_s; // 发货出库
// The limit comes from the printed format: a note with more than 8 lines must be split, as the
// refusal says.
constexpr int kMaxLines = 8;

QString notClientMessage() { return u"系统中没有您所输入的客户信息, 不能送货!"_s; }
QString noteMissingMessage() { return u"系统中没有该送货单的信息, 可能已被其他用户删除!"_s; }

// The note as it is stored: quantities at 3 decimals, prices at 6.
DeliveryNote normalised(const DeliveryNote& in, const QDate& today) {
    // Runs before checkNote so that the checks see the values that will be stored. A price of
    // -0.0000001 rounds to 0 at 6 decimals and passes the sign test.
    DeliveryNote n = in;
    if (!n.date.isValid()) n.date = today;
    for (DeliveryLine& l : n.lines) {
        l.quantity = roundQty(l.quantity);
        l.receivablePrice = roundPrice(l.receivablePrice);
        l.billPrice = roundPrice(l.billPrice);
        l.weight = roundQty(l.weight);
    }
    return n;
}

// The checks of entry and modification that need no database.
Result checkNote(const DeliveryNote& n) {
    // Material and name are checked across all lines before the header. An empty note therefore
    // passes this loop and is refused further down.
    for (const DeliveryLine& l : n.lines)
        if (l.material.trimmed().isEmpty() || l.name.trimmed().isEmpty())
            return Result::fail(u"没有物料名称, 不能保存出库!"_s, u"物料名称"_s);
    if (n.clientCode.trimmed().isEmpty())
        return Result::fail(u"请选择对应的客户名称, 选择要送货的生产单再进行保存!"_s, u"客户名称"_s);
    // The line-count test comes before the empty test; each gives its own message.
    if (n.lines.size() > kMaxLines)
        return Result::fail(u"送货单打印格式不能多于8行,若超过8行请分成两张送货单！"_s, u"物料编号"_s);
    if (n.lines.isEmpty()) return Result::fail(u"请选择要送货的生产单或物料再进行保存!"_s, u"物料编号"_s);
    if (n.payment != kOnCredit && n.payment != kAtOnce)
        return Result::fail(u"支付方式只能是\"待付\"或\"即结\"!"_s, u"支付方式"_s);
    for (const DeliveryLine& l : n.lines) {
        // Zero is tested before the sign, so a zero quantity gets its own message rather than the
        // negative one.
        if (isZeroQty(l.quantity)) return Result::fail(u"有物料的送货数量为零, 不能保存出库!"_s, u"送货数量"_s);
        if (l.quantity < 0) return Result::fail(u"送货数量不能为负数, 请修改!"_s, u"送货数量"_s);
        if (l.receivablePrice < 0 || l.billPrice < 0)
            return Result::fail(u"送货单价不能为负数, 请修改!"_s, u"送货单价"_s);
        // Each line's text fields are width-checked against the lines table, in this order.
        const QList<QPair<QString, QString>> fields{{u"生产单号"_s, l.order},     {u"物料编号"_s, l.material},
                                                    {u"单位"_s, l.unit},          {u"备注"_s, l.remark},
                                                    {u"客户订单号"_s, l.customerOrderNo}, {u"客户图号"_s, l.drawingNo}};
        for (const auto& [column, value] : fields)
            if (Result c = checkText(kLines, column, value, column); !c) return c;
    }
    // Header fields are checked last, after every line has passed.
    const QList<QPair<QString, QString>> fields{
        {u"客户编号"_s, n.clientCode}, {u"送货人"_s, n.deliveredBy}, {u"备注"_s, n.remark}, {u"支付方式"_s, n.payment}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    return Result::ok();
}

void addLines(WriteBatch& batch, const QString& number, const QList<DeliveryLine>& lines) {
    QList<QVariantList> rows;
    for (const DeliveryLine& l : lines)
        rows.append({number, l.order, l.material, l.quantity, l.unit, l.receivablePrice, roundPrice(l.receivableAmount()),
                     l.billPrice, roundPrice(l.billAmount()), l.remark, l.customerOrderNo, l.drawingNo, l.weight});
    batch.addRows(u"INSERT INTO Pro_生产送货单子表 (送货单号, 生产单号, 物料编号, 送货数量, 已送数量, 单位, 应收单价, 应收金额, "
                  u"开单单价, 开单金额, 备注, 客户订单号, 客户图号, 总重量) VALUES "_s,
                  u"(?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, rows);
}

// One receivable per line of a note "待付".
void addReceivables(PartyLedger& parties, WriteBatch& batch, const DeliveryNote& n, const QString& number) {
    // A 即结 note gets no receivables at all.
    if (n.payment != kOnCredit) return;
    for (const DeliveryLine& l : n.lines) {
        ReceivableItem item;
        item.clientNo = n.clientCode;
        item.orderNo = l.customerOrderNo;
        item.refNo = number;
        item.deliveredBy = n.deliveredBy;
        // The receivable uses the bill price and amount, not 应收单价. For example, 5 units billed at
        // 3.00 but receivable at 2.80 give a receivable of 15.00.
        item.amount = l.billAmount();
        item.date = n.date;
        item.materialNo = l.material;
        item.materialName = l.name;
        item.unit = l.unit;
        item.quantity = l.quantity;
        item.price = l.billPrice;
        item.lineAmount = l.billAmount();
        item.documentKind = u"送货单"_s;
        parties.addReceivable(item, batch);
    }
}

// The client's name; nullopt when the organisation has no such customer.
std::optional<QString> clientName(Database& db, const QString& organ, const QString& code) {
    const QVariant name =
        db.scalar(u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s, {code, organ});
    // No valid value from scalar is taken to mean there is no such customer in this organisation.
    if (!name.isValid()) return std::nullopt;
    return name.toString();
}

// Locks a stored note of the organisation for a change; fails when it is
// gone or any of its receivables was received on.
Result lockUnsettled(const AppContext& ctx, const QString& number, const QString& refusal) {
    Database& db = ctx.db();
    // The dialect's locking clause holds the header row for the caller's open transaction. Both
    // modify and remove open a Transaction before calling this.
    Query q(db, u"SELECT 送货单号 FROM Pro_生产送货单主表 WHERE 送货单号 = ? AND 机构编号 = ?"_s + db.dialect().forUpdate());
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return Result::fail(noteMissingMessage());
    // The settled test runs after the lock, so no receipt can land between the test and the
    // rewrite that follows under the same transaction.
    if (partyLedger(ctx)->receivablesSettled(number)) return Result::fail(refusal);
    return Result::ok();
}

} // namespace

// The quantity is rounded before multiplying and the product is rounded to money, e.g. 2.5 × 1.2 =
// 3.00.
double DeliveryLine::billAmount() const { return roundMoney(roundQty(quantity) * billPrice); }
double DeliveryLine::receivableAmount() const { return roundMoney(roundQty(quantity) * receivablePrice); }
bool DeliveryLine::short_() const { return roundQty(quantity) > roundQty(stock); }
// The total sums bill amounts only; 应收单价 never affects 金额合计.
double DeliveryNote::total() const {
    double sum = 0;
    for (const DeliveryLine& l : lines) sum += l.billAmount();
    return roundMoney(sum);
}
QString DeliveryService::entryFunction() { return u"送货单录入"_s; }
QString DeliveryService::editFunction() { return u"送货单修改"_s; }
QString DeliveryService::findFunction() { return u"送货单查询"_s; }
QString DeliveryService::orderReminderFunction() { return u"订单交货提醒"_s; }
QString DeliveryService::productionReminderFunction() { return u"生产交货提醒"_s; }
QString DeliveryService::goodsInfoFunction() { return u"成品信息查询"_s; }
QString DeliveryService::savedMessage() { return u"新建的送货单信息保存成功!"_s; }
QString DeliveryService::modifiedMessage() { return u"送货单修改保存成功!"_s; }
QString DeliveryService::shortMessage() { return u"所需要的物料最少有一种是库存不足, 不能同时出库!"_s; }
QString DeliveryService::zeroAmountQuestion() { return u"有物料的金额为零,真的吗?"_s; }
// Offers only 待付, although checkNote also accepts 即结.
QStringList DeliveryService::paymentModes() { return {kOnCredit}; }
// These choices are the keys of the layout table in print. Any other choice prints with 送货单新.
QStringList DeliveryService::printChoices() {
    return {u"通用送货单"_s, u"通用送货单(不打单价)"_s, u"送货单格式1"_s, u"送货单格式2"_s};
}
QStringList DeliveryService::criteriaColumns() {
    return {u"客户名称"_s, u"物料名称"_s, u"物料编号"_s, u"客户订单号"_s,
            u"送货单号"_s, u"生产单号"_s, u"送货人"_s,   u"出库单号"_s};
}

QString DeliveryService::previewNumber(const QDate& day) const {
    // Previews the next SG number for the day. If the number cannot be drawn, the window gets an
    // empty string.
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"SG"_s, day);
    return n ? n.value() : QString();
}

// ------------------------------------------------------------ lines for the entry window

ResultOf<DeliveryLine> DeliveryService::orderLine(const QString& order, const QStringList& onNote) const {
    // An order already on the note is refused before any query runs.
    if (onNote.contains(order)) return Result::fail(u"该份单已经选择过, 请选择其他的生产单!"_s, u"生产单号"_s);
    Database& db = m_ctx.db();
    Query q(db, u"SELECT h.物料编号, m.物料描述, h.成品规格, h.订单编号, h.生产电脑码, m.单位, h.订单数量, h.已送数量, h.单价 "
                u"FROM Pro_生产单主表 h LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 "
                u"WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
    q.bind(order).bind(m_ctx.organCode()).exec();
    if (!q.next()) return Result::fail(u"系统中没有生产单%1的信息, 不能送货!"_s.arg(order), u"生产单号"_s);
    DeliveryLine l;
    l.order = order;
    l.material = q.text(0);
    l.name = q.text(1);
    l.size = q.text(2);
    l.customerOrderNo = q.text(3);
    l.drawingNo = q.text(4);
    l.unit = q.text(5);
    l.ordered = roundQty(q.num(6));
    l.delivered = roundQty(q.num(7));
    // The quantity defaults to what remains of the order: 1000 ordered with 600 delivered gives
    // 400. If more was delivered than ordered, the default is negative, which checkNote refuses at
    // save.
    l.quantity = roundQty(l.ordered - l.delivered);
    // Both prices start from the order's 单价; the user may change either one later.
    l.receivablePrice = l.billPrice = roundPrice(q.num(8));
    // Takes only the first stock row by 序号, in whatever warehouse it sits. With no stock row at
    // all, the order cannot be delivered.
    Query s(db, u"SELECT 实有库存, 仓库编号 FROM Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ? ORDER BY 序号 LIMIT 1"_s);
    s.bind(m_ctx.organCode()).bind(l.material).exec();
    if (!s.next()) return Result::fail(u"在仓库中没有您所输入的物料信息, 该种物料不能送货!"_s, u"生产单号"_s);
    l.stock = s.num(0);
    l.warehouse = s.text(1);
    return l;
}

ResultOf<DeliveryLine> DeliveryService::materialLine(const QString& material) const {
    // Only stock in the material's own warehouse (m.仓库编号) for this organisation qualifies. Both
    // prices start from 参考销价.
    Query q(m_ctx.db(), u"SELECT m.物料描述, m.规格, m.单位, m.参考销价, s.仓库编号, s.实有库存 FROM Bas_物料信息表 m "
                        u"JOIN Lib_库存信息表 s ON s.物料编号 = m.物料编号 AND s.机构编号 = ? AND s.仓库编号 = m.仓库编号 "
                        u"WHERE m.物料编号 = ? ORDER BY s.序号 LIMIT 1"_s);
    q.bind(m_ctx.organCode()).bind(material).exec();
    if (!q.next()) return Result::fail(u"该项物料从来没有入过仓库, 不能送货!"_s, u"物料编号"_s);
    DeliveryLine l;
    l.material = material;
    l.name = q.text(0);
    l.size = q.text(1);
    l.unit = q.text(2);
    l.receivablePrice = l.billPrice = roundPrice(q.num(3));
    l.warehouse = q.text(4);
    l.stock = q.num(5);
    return l;
}

std::optional<QString> DeliveryService::clientByName(const QString& name) const {
    // The name is trimmed, then matched exactly within the organisation.
    const QVariant code = m_ctx.db().scalar(u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 客户名称 = ? AND 机构编号 = ?"_s,
                                            {name.trimmed(), m_ctx.organCode()});
    if (!code.isValid()) return std::nullopt;
    return code.toString();
}

// ------------------------------------------------------------ save

ResultOf<QString> DeliveryService::save(const DeliveryNote& in) {
    const DeliveryNote n = normalised(in, m_ctx.today());
    if (Result c = checkNote(n); !c) return c;

    const QString organ = m_ctx.organCode();
    const double total = n.total();
    QList<IssueLine> issueLines;
    bool againstOrders = false;
    // Each note line becomes an issue line. The customer order number travels as the issue line's
    // remark, and a line naming an order marks the whole note as delivered against orders.
    for (const DeliveryLine& l : n.lines) {
        IssueLine i;
        i.warehouse = l.warehouse;
        i.material = l.material;
        i.name = l.name;
        i.size = l.size;
        i.unit = l.unit;
        i.quantity = l.quantity;
        i.stock = l.stock;
        i.order = l.order;
        i.remark = l.customerOrderNo;
        i.billPrice = l.billPrice;
        issueLines << i;
        againstOrders = againstOrders || !l.order.isEmpty();
    }

    PostingSave save;
    save.function = entryFunction();
    save.readMasters = true;
    // post uses run.homeWarehouses() with these materials as keys to fill any line that has no
    // warehouse.
    for (const DeliveryLine& l : n.lines) save.materials << l.material;
    // The orders delivered against are one source: locked before the stock rows.
    const std::unique_ptr<SourceDocuments> orders = againstOrders ? deliveryOrders(m_ctx, n.clientCode) : nullptr;
    if (orders) {
        SourceRef ref{orders.get(), {}, {}};
        for (const DeliveryLine& l : n.lines) ref.lines.append({l.material, l.quantity, l.billPrice, l.order});
        save.sources << ref;
    }
    save.reads << Database::Statement{u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s,
                                      {n.clientCode, organ}};
    // Two numbers are drawn: number(0) is the SG note number and number(1) is the OL goods-issue
    // number. save returns only the first.
    save.numbers = {documentKind(u"SG"_s), documentKind(u"OL"_s)};
    QString client;
    save.post = [&](PostingRun& run) -> Result {
        if (run.read(0).isEmpty()) return Result::fail(notClientMessage(), u"客户名称"_s);
        client = run.read(0).first().value(0).toString();
        // issueLines is changed in place, and write captures it by reference, so the goods issue
        // is written with the filled warehouses.
        for (IssueLine& l : issueLines) {
            if (l.warehouse.isEmpty()) l.warehouse = run.homeWarehouses().value(l.material);
            if (l.warehouse.isEmpty())
                return Result::fail(u"物料%1没有对应的仓库, 不能出库!"_s.arg(l.material), u"物料编号"_s);
        }
        if (Result r = GoodsIssueService::postLines(run, kIssueType, n.date, issueLines, shortMessage()); !r) return r;
        if (run.hasSource())
            for (const DeliveryLine& l : n.lines) run.source().applyLine(run, {l.material, l.quantity, l.billPrice, l.order});
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        const QString& number = run.number(0);
        const QString& issueNo = run.number(1);
        WriteBatch& batch = run.batch();
        // 完成标志 and 出库标志 are written as 1, because the goods issue is written in the same batch.
        // 创建日期 is the login day, not the note's date.
        batch.add(u"INSERT INTO Pro_生产送货单主表 (送货单号, 日期, 客户编号, 送货人, 备注, 支付方式, 已收金额, 金额合计, "
                  u"机构编号, 完成标志, 出库标志, 出库单号, 创建人, 创建日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)"_s,
                  {number, dayStart(n.date), n.clientCode, n.deliveredBy, n.remark, n.payment,
                   n.payment == kAtOnce ? total : 0.0, total, organ, issueNo, m_ctx.operatorName(),
                   dayStart(m_ctx.today())});
        addLines(batch, number, n.lines);
        GoodsIssue issue;
        issue.date = n.date;
        issue.refNo = number;
        issue.typeCode = kIssueType;
        issue.partyCode = n.clientCode;
        issue.partyName = client;
        issue.signer = n.deliveredBy;
        issue.storekeeper = m_ctx.operatorName();
        issue.remark = n.payment;
        issue.payment = n.payment;
        issue.lines = issueLines;
        GoodsIssueService::write(run, issue, issueNo);
        // The source is closed with the note number and its bill total.
        if (run.hasSource()) run.source().finish(run, number, total);
        addReceivables(run.parties(), batch, n, number);
    };
    save.logLine = [](PostingRun& run) { return u"新建送货单, 单号: "_s + run.number(0); };
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// ------------------------------------------------------------ modification, deletion

Result DeliveryService::modify(const DeliveryNote& in) {
    // Needs the 修改 right of 送货单修改. The note is normalised and checked exactly as in save.
    if (Result r = requireRight(m_ctx, editFunction(), u"修改"_s); !r) return r;
    const DeliveryNote n = normalised(in, m_ctx.today());
    if (Result c = checkNote(n); !c) return c;
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    // The lock comes before the client test, so the header row stays held from here until the
    // commit.
    if (Result r = lockUnsettled(m_ctx, n.number, u"该送货单的应收款已经收过款, 不能修改!"_s); !r) return r;
    if (!clientName(db, organ, n.clientCode)) return Result::fail(notClientMessage(), u"客户名称"_s);
    const std::unique_ptr<PartyLedger> parties = partyLedger(m_ctx);
    // The old receivables are removed and rebuilt from the edited note, so a change of client,
    // price or payment mode carries over to them; switching to 即结 leaves none.
    parties->removeReceivables(n.number);
    const double total = n.total();
    WriteBatch batch(db);
    // Lines are deleted and reinserted rather than updated. This code rewrites only the note's
    // header, lines and receivables.
    batch.add(u"DELETE FROM Pro_生产送货单子表 WHERE 送货单号 = ?"_s, {n.number});
    batch.add(u"UPDATE Pro_生产送货单主表 SET 日期 = ?, 送货人 = ?, 备注 = ?, 支付方式 = ?, 已收金额 = ?, 金额合计 = ?, "
              u"客户编号 = ? WHERE 送货单号 = ? AND 机构编号 = ?"_s,
              {dayStart(n.date), n.deliveredBy, n.remark, n.payment, n.payment == kAtOnce ? total : 0.0, total,
               n.clientCode, n.number, organ});
    addLines(batch, n.number, n.lines);
    addReceivables(*parties, batch, n, n.number);
    addWorkflow(m_ctx, u"送货单修改保存成功, 单号: "_s + n.number, batch);
    batch.run();
    tx.commit();
    return Result::ok();
}

Result DeliveryService::remove(const QString& number) {
    // Needs the 删除 right of 送货单修改, then locks the note and refuses it if any receivable was
    // already received on.
    if (Result r = requireRight(m_ctx, editFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    if (Result r = lockUnsettled(m_ctx, number, u"该送货单的应收款已经收过款, 不能删除!"_s); !r) return r;
    partyLedger(m_ctx)->removeReceivables(number);
    WriteBatch batch(db);
    // The workflow entry is queued before the deletes. Lines are deleted before the header, all in
    // one batch and transaction.
    addWorkflow(m_ctx, u"删除送货单, 送货单号: "_s + number, batch);
    batch.add(u"DELETE FROM Pro_生产送货单子表 WHERE 送货单号 = ?"_s, {number});
    batch.add(u"DELETE FROM Pro_生产送货单主表 WHERE 送货单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()});
    batch.run();
    tx.commit();
    return Result::ok();
}

// ------------------------------------------------------------ reading

std::optional<DeliveryNote> DeliveryService::load(const QString& number) const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    // The header is filtered by organisation and carries the goods-issue number and flag for the
    // window.
    Query h(db, u"SELECT h.送货单号, h.日期, h.客户编号, c.客户名称, h.送货人, h.支付方式, h.备注, h.出库单号, h.出库标志 "
                u"FROM Pro_生产送货单主表 h "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                u"WHERE h.送货单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(organ).exec();
    if (!h.next()) return std::nullopt;
    DeliveryNote n;
    n.number = h.text(0);
    n.date = h.dateTime(u"日期"_s).date();
    n.clientCode = h.text(2);
    n.clientName = h.text(3);
    n.deliveredBy = h.text(4);
    n.payment = h.text(5);
    n.remark = h.text(6);
    n.issueNo = h.text(7);
    n.issued = h.flag(u"出库标志"_s);
    // Ordered and delivered quantities come from the production order joined within the
    // organisation. For a line without an order these values come from a join that found nothing.
    Query l(db, u"SELECT d.客户订单号, d.生产单号, d.物料编号, m.物料描述, m.规格, d.单位, o.订单数量, d.送货数量, d.应收单价, "
                u"d.开单单价, o.已送数量, m.仓库编号, d.客户图号, d.备注, d.总重量 FROM Pro_生产送货单子表 d "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = d.生产单号 AND o.机构编号 = ? "
                u"WHERE d.送货单号 = ? ORDER BY d.序号"_s);
    l.bind(organ).bind(number).exec();
    while (l.next()) {
        DeliveryLine line;
        line.customerOrderNo = l.text(0);
        line.order = l.text(1);
        line.material = l.text(2);
        line.name = l.text(3);
        line.size = l.text(4);
        line.unit = l.text(5);
        line.ordered = l.num(6);
        line.quantity = l.num(7);
        line.receivablePrice = l.num(8);
        line.billPrice = l.num(9);
        line.delivered = l.num(10);
        line.warehouse = l.text(11);
        line.drawingNo = l.text(12);
        line.remark = l.text(13);
        line.weight = l.num(14);
        n.lines << line;
    }
    return n;
}

DataSet DeliveryService::list(const DeliveryFilter& f) const {
    // There is one row per note line, filtered by organisation and day range, and sorted by note
    // and line order.
    QString sql = u"SELECT h.送货单号, h.日期, d.客户订单号, c.客户名称, m.物料描述, m.规格, d.送货数量, d.开单单价 AS 送货单价, "
                  u"d.开单金额 AS 金额合计, d.总重量, h.出库单号, h.送货人, h.出库标志, d.物料编号, d.生产单号 "
                  u"FROM Pro_生产送货单子表 d JOIN Pro_生产送货单主表 h ON h.送货单号 = d.送货单号 "
                  u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                  u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    appendDayRange(sql, values, u"h.日期"_s, f.from, f.to);
    // The column comes from a fixed list; the text is always bound.
    static const QHash<QString, QString> expressions{
        {u"客户名称"_s, u"c.客户名称"_s}, {u"物料名称"_s, u"m.物料描述"_s}, {u"物料编号"_s, u"d.物料编号"_s},
        {u"客户订单号"_s, u"d.客户订单号"_s}, {u"送货单号"_s, u"h.送货单号"_s}, {u"生产单号"_s, u"d.生产单号"_s},
        {u"送货人"_s, u"h.送货人"_s},     {u"出库单号"_s, u"h.出库单号"_s}};
    // An empty text or an unknown column adds no criterion. Only 物料编号 is matched exactly, on the
    // trimmed text; the other columns search the text as typed.
    if (!f.text.isEmpty() && expressions.contains(f.column)) {
        const bool exact = f.column == u"物料编号"_s;
        appendCriterion(sql, values, expressions.value(f.column), exact ? f.text.trimmed() : f.text, exact);
    }
    return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY h.送货单号, d.序号"_s, values);
}

ResultOf<RenderedReport> DeliveryService::print(const QString& function, const QString& number,
                                                const QString& choice) const {
    static const QHash<QString, QString> layouts{{u"通用送货单"_s, u"送货单新"_s},
                                                 {u"通用送货单(不打单价)"_s, u"送货单新No"_s},
                                                 {u"送货单格式1"_s, u"送货单格式1"_s},
                                                 {u"送货单格式2"_s, u"送货单格式2"_s}};
    // An unknown choice falls back to 送货单新. Only 送货单新 and 送货单格式1 print prices and the
    // capital-figure amount.
    const QString layout = layouts.value(choice, u"送货单新"_s);
    const bool withPrices = layout == u"送货单新"_s || layout == u"送货单格式1"_s;
    Database& db = m_ctx.db();
    // The join restricts lines to this organisation's header, so a note of another organisation
    // also ends in the "nothing to print" failure below.
    DataSet lines = loadDataSet(
        db, u"SubDB"_s,
        u"SELECT d.序号, d.客户订单号, d.生产单号, d.物料编号, m.物料描述, m.规格, d.单位, d.送货数量, d.开单单价 AS 送货单价, "
        u"d.开单金额 AS 金额合计, d.总重量, d.备注, d.客户图号 FROM Pro_生产送货单子表 d "
        u"JOIN Pro_生产送货单主表 h ON h.送货单号 = d.送货单号 AND h.机构编号 = ? "
        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE d.送货单号 = ? ORDER BY d.序号"_s,
        {m_ctx.organCode(), number});
    if (lines.rows.isEmpty()) return Result::fail(u"没有送货物品可打印!"_s);
    const DataSet head = loadDataSet(
        db, u"MainDB"_s,
        u"SELECT h.送货单号, h.日期, h.客户编号, c.客户名称, c.联系人, c.联系电话, c.手机号码, c.联系地址, h.送货人, "
        u"h.支付方式, h.备注, h.金额合计, h.出库单号, h.创建人 FROM Pro_生产送货单主表 h "
        u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
        u"WHERE h.送货单号 = ? AND h.机构编号 = ?"_s,
        {number, m_ctx.organCode()});
    QHash<QString, QString> texts;
    if (withPrices) {
        // The amount is looked up by the column's alias and summed from the printed lines, then
        // rounded and written in capital figures into Memo28.
        const int amount = lines.columns.indexOf(u"金额合计"_s);
        double sum = 0;
        for (const QVariantList& row : lines.rows) sum += row.at(amount).toDouble();
        texts.insert(u"Memo28"_s, cnCapitalAmount(roundMoney(sum)));
    }
    return printOwnResult(m_ctx, function, layout, {head, lines}, texts);
}

DataSet DeliveryService::dueOrders() const {
    // The cut-off is the start of the day four days ahead. If today is the 10th, orders due up to
    // the 13th, or already overdue, are listed while 完成标志 is 0 or NULL.
    return loadDataSet(
        m_ctx.db(), {},
        u"SELECT h.单据日期, h.交货日期, h.订单编号, h.生产单号, c.客户名称, m.物料描述 AS 产品名称, h.订单数量, m.单位, "
        u"h.入库数量, h.已送数量, h.制版状态 AS 材料状态, h.入库状态, h.送货状态, h.制单员 FROM Pro_生产单主表 h "
        u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 "
        u"WHERE h.机构编号 = ? AND h.交货日期 < ? AND COALESCE(h.完成标志, 0) = 0 ORDER BY h.生产单号"_s,
        {m_ctx.organCode(), dayStart(m_ctx.today().addDays(4))});
}

DataSet DeliveryService::finishedGoods(const QString& clientCode) const {
    const QString organ = m_ctx.organCode();
    // Stock is summed across all warehouses of the organisation. The LEFT JOIN keeps materials
    // that have no stock row, with empty totals.
    QString sql = u"SELECT m.物料编号, m.物料描述, m.规格, m.单位, s.实有库存, s.库存成本 FROM Bas_物料信息表 m "
                  u"LEFT JOIN (SELECT 物料编号, SUM(实有库存) AS 实有库存, SUM(库存成本) AS 库存成本 FROM Lib_库存信息表 "
                  u"WHERE 机构编号 = ? GROUP BY 物料编号) s ON s.物料编号 = m.物料编号 WHERE m.机构编号 = ?"_s;
    QVariantList values{organ, organ};
    // With no client given, lists every material tied to any client; otherwise lists only that
    // client's materials.
    if (clientCode.isEmpty()) {
        sql += u" AND COALESCE(m.客户编号, '') <> ''"_s;
    } else {
        sql += u" AND m.客户编号 = ?"_s;
        values << clientCode;
    }
    return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY m.物料编号"_s, values);
}

} // namespace tarvik
