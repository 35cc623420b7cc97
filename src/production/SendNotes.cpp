/*
 * Stores and reads production send-to-warehouse notes, and offers unreceived notes as the source
 * of production receipts. A save filters and checks the lines, then hands a PostingSave to
 * PostingRunner. Through SendOrderSource, the runner locks and checks the order; the post callback
 * applies each line to the claim and can post receipt stock. The write callback inserts the note,
 * lets the claim update the order and can write the receipt under the second drawn number.
 * WaitingNoteSource, registered under "送库单", lists, fills and claims notes, and its claim sets
 * 入库标志 so a note is received once.
 */
#include "production/SendNotes.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/DocumentKinds.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "production/OrderStates.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"
#include "warehouse/StockLedger.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// kHeader and kLines name the tables whose column limits checkText applies in save; the SQL
// strings spell these table names out again.
const QString kHeader = u"Pro_生产送库单主表"_s;
const QString kLines = u"Pro_生产送库单子表"_s;
// The same type code is passed to GoodsReceiptService both when posting the receipt lines and when
// writing the automatic receipt.
const QString kReceiptType = u"102"_s; // 生产入库
// Field name attached to every failure about the production order, so the window can point at that
// field.
const QString kOrderField = u"生产单号"_s;

QString orderMissingMessage() { return u"系统中没有您所选择的生产单信息!"_s; }
QString noteMissingMessage() { return u"系统中没有该送库单的信息!"_s; }

// The order columns a send note reads.
struct SendOrder {
    QString product;
    double ordered = 0, stored = 0, price = 0;
    bool passed = false, outsourced = false, finished = false;
    QString client;     // 客户名称
};

// With lock, the dialect's row-lock clause is appended, so the order row stays locked until the
// posting transaction ends. The client name needs a second query from column 7, because the first
// query selects only the client code.
std::optional<SendOrder> readOrder(const AppContext& ctx, const QString& number, bool lock) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 物料编号, 订单数量, 入库数量, 单价, 通过标志, 委外标志, 完成标志, 客户编号 FROM Pro_生产单主表 "
                u"WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return std::nullopt;
    // The three flags are read by column name and the rest by position; client stays empty until
    // the lookup below.
    SendOrder o{q.text(0), q.num(1), q.num(2), q.num(3), q.flag(u"通过标志"_s), q.flag(u"委外标志"_s),
                q.flag(u"完成标志"_s), {}};
    o.client = db.scalar(u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s,
                         {q.text(7), ctx.organCode()})
                   .toString();
    return o;
}

// Whether a note may be sent against the order.
Result sendable(const SendOrder& o) {
    if (!o.passed) return Result::fail(u"该生产单没有被审批通过, 不能送库!"_s, kOrderField);
    if (o.outsourced) return Result::fail(u"该生产单是委外生产单, 不能送库!"_s, kOrderField);
    if (o.finished) return Result::fail(u"该生产单已经完成, 不能再送库!"_s, kOrderField);
    return Result::ok();
}

// The order locked by a note's save: each line raises 入库数量 and lowers the
// product's 在产库存 by what it sends; at the end the order's 入库状态 follows.
class SendOrderClaim : public SourceClaim {
public:
    SendOrderClaim(QString number, SendOrder order) : m_number(std::move(number)), m_order(std::move(order)) {}

    void applyLine(PostingRun& run, const SourceLine& line) override {
        // Sent quantities are summed here so that finish writes one update for the whole note
        // instead of one per line.
        m_sent += line.quantity;
        // The product's stock row is locked by the runner (it is the note's material).
        run.ledger().addInProduction(m_order.product, -line.quantity);
    }

    // Example: 入库数量 40 read under the lock, 60 sent and 100 ordered give stored 100. 完成标志 is set
    // to 1 only if warehouseWord gives orderword::all and the client is the internal one.
    // Otherwise it is written as 0.
    void finish(PostingRun& run, const QString&, double) override {
        // The header is locked since the claim: absolute values are safe.
        const double stored = roundQty(m_order.stored + m_sent);
        const QString word = warehouseWord(stored, m_order.ordered);
        const bool completes = word == orderword::all && m_order.client == SendNoteService::internalClient();
        run.batch().add(u"UPDATE Pro_生产单主表 SET 入库数量 = ?, 入库状态 = ?, 完成标志 = ? "
                        u"WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                        {stored, word, completes ? 1 : 0, m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
    SendOrder m_order;
    double m_sent = 0;
};

// The order a note is sent against, as the note's save claims it.
class SendOrderSource : public SourceDocuments {
public:
    // Only claim does work here. offer and fill return nothing, because save names the order
    // itself.
    explicit SendOrderSource(const AppContext& ctx) : m_ctx(ctx) {}
    DocumentRows offer(const QString&) const override { return {}; }
    ResultOf<SourceFill> fill(const QString&) const override { return SourceFill{}; }

    // Reads the order under lock, checks it is sendable, then requires every line's material to be
    // the order's product. The first mismatch fails the save. The returned claim owns the order
    // values read under the lock.
    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) override {
        std::optional<SendOrder> o = readOrder(m_ctx, number, true);
        if (!o) return Result::fail(orderMissingMessage(), kOrderField);
        if (Result r = sendable(*o); !r) return r;
        for (const SourceLine& l : lines)
            if (l.material != o->product)
                return Result::fail(u"物料%1不是该生产单的产品, 不能送库!"_s.arg(l.material), u"物料编号"_s);
        return std::unique_ptr<SourceClaim>(std::make_unique<SendOrderClaim>(number, std::move(*o)));
    }

private:
    const AppContext& m_ctx;
};

// ---- waiting notes as the source of "生产入库" receipts

// A waiting note locked by a receipt: the receipt marks it received.
class WaitingNoteClaim : public SourceClaim {
public:
    // A waiting note has nothing to do per line; only finish writes.
    explicit WaitingNoteClaim(QString number) : m_number(std::move(number)) {}
    void applyLine(PostingRun&, const SourceLine&) override {}
    // The number and amount arguments are ignored; the update is queued in the run's batch with
    // the note's own number.
    void finish(PostingRun& run, const QString&, double) override {
        run.batch().add(u"UPDATE Pro_生产送库单主表 SET 入库标志 = 1 WHERE 送库编号 = ? AND 机构编号 = ?"_s,
                        {m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
};

class WaitingNoteSource : public SourceDocuments {
public:
    explicit WaitingNoteSource(const AppContext& ctx) : m_ctx(ctx) {}

    // The organisation's notes not yet received, narrowed by the client's name.
    DocumentRows offer(const QString& text) const override {
        QString sql = u"SELECT h.送库编号, d.部门名称 AS 送库部门, h.日期, h.生产单号, c.客户名称 FROM Pro_生产送库单主表 h "
                      u"LEFT JOIN Bas_部门信息表 d ON d.部门编号 = h.部门编号 AND d.机构编号 = h.机构编号 "
                      u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = h.生产单号 AND o.机构编号 = h.机构编号 "
                      u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = o.客户编号 AND c.机构编号 = o.机构编号 "
                      u"WHERE h.机构编号 = ? AND COALESCE(h.入库标志, 0) = 0"_s;
        QVariantList values{m_ctx.organCode()};
        if (!text.trimmed().isEmpty()) {
            sql += u" AND c.客户名称 LIKE ?"_s + likeEscapeClause();
            values << containsPattern(text.trimmed());
        }
        return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY h.送库编号"_s, values);
    }

    // Fails when the note is missing or already received. The receipt is filled from the note's
    // header (department as party) and from its lines in 序号 order.
    ResultOf<SourceFill> fill(const QString& number) const override {
        Database& db = m_ctx.db();
        Query h(db, u"SELECT h.部门编号, d.部门名称, h.备注, h.入库标志 FROM Pro_生产送库单主表 h "
                    u"LEFT JOIN Bas_部门信息表 d ON d.部门编号 = h.部门编号 AND d.机构编号 = h.机构编号 "
                    u"WHERE h.送库编号 = ? AND h.机构编号 = ?"_s);
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(noteMissingMessage(), u"对应单号"_s);
        if (h.flag(u"入库标志"_s)) return Result::fail(receivedMessage(), u"对应单号"_s);
        SourceFill fill;
        fill.partyCode = h.text(0);
        fill.partyName = h.text(1);
        fill.remark = h.text(2);
        Query l(db, u"SELECT m.仓库编号, l.物料编号, m.物料描述, m.规格, l.单位, l.送库数量, l.单价, m.条形码 "
                    u"FROM Pro_生产送库单子表 l LEFT JOIN Bas_物料信息表 m ON m.物料编号 = l.物料编号 "
                    u"WHERE l.送库编号 = ? ORDER BY l.序号"_s);
        l.bind(number).exec();
        while (l.next()) {
            SourceFillLine f;
            f.warehouse = l.text(0);
            f.material = l.text(1);
            f.name = l.text(2);
            f.size = l.text(3);
            f.unit = l.text(4);
            f.quantity = l.num(5);
            // ordered and quantity both take 送库数量, and the receipt line's remark takes the
            // material's 条形码 column.
            f.ordered = l.num(5);
            f.price = roundPrice(l.num(6));
            f.remark = l.text(7);
            fill.lines << f;
        }
        return fill;
    }

    // The note is locked and taken once: a second receipt is refused.
    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        Database& db = m_ctx.db();
        Query q(db, u"SELECT 入库标志 FROM Pro_生产送库单主表 WHERE 送库编号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        q.bind(number).bind(m_ctx.organCode()).exec();
        if (!q.next()) return Result::fail(noteMissingMessage(), u"对应单号"_s);
        if (q.flag(u"入库标志"_s)) return Result::fail(receivedMessage(), u"对应单号"_s);
        return std::unique_ptr<SourceClaim>(std::make_unique<WaitingNoteClaim>(number));
    }

    static QString receivedMessage() { return u"该送库单已经入库, 不能重复入库!"_s; }

private:
    const AppContext& m_ctx;
};

} // namespace

// entryFunction also serves as the PostingSave function name in save.
QString SendNoteService::entryFunction() { return u"生产送库录入"_s; }
QString SendNoteService::findFunction() { return u"生产送库查询"_s; }
QString SendNoteService::savedMessage() { return u"生产送库单录入保存成功，现在可以录入新送库单！"_s; }
// Compared with the order's client name in SendOrderClaim::finish to decide whether a fully stored
// order is completed.
QString SendNoteService::internalClient() { return u"内部生产订单"_s; }

// The order of these names must match the qualified list in find, which is indexed by position.
QStringList SendNoteService::criteriaColumns() {
    return {u"送库编号"_s, u"生产单号"_s, u"部门编号"_s, u"送库人"_s, u"备注"_s, u"创建人"_s, u"物料描述"_s, u"订单编号"_s};
}

// Gives the next SL number for the day as a preview, or an empty string if drawing it fails.
QString SendNoteService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"SL"_s, day);
    return n ? n.value() : QString();
}

// Does not check whether the order can be sent; claim does that at save. Quantity is what remains:
// 100 ordered and 35.5 already stored give 64.5.
ResultOf<SendNote> SendNoteService::fromOrder(const QString& order) const {
    Query q(m_ctx.db(), u"SELECT h.客户编号, c.客户名称, h.订单编号, h.物料编号, m.物料描述, h.成品规格, m.单位, h.订单数量, "
                        u"h.入库数量, h.单价 FROM Pro_生产单主表 h "
                        u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 "
                        u"WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
    q.bind(order).bind(m_ctx.organCode()).exec();
    if (!q.next()) return Result::fail(orderMissingMessage(), kOrderField);
    SendNote n;
    n.order = order;
    n.clientCode = q.text(0);
    n.clientName = q.text(1);
    n.remark = q.text(2);
    SendLine l;
    l.material = q.text(3);
    l.name = q.text(4);
    l.size = q.text(5);
    l.unit = q.text(6);
    l.ordered = q.num(7);
    l.sent = q.num(8);
    l.price = q.num(9);
    l.quantity = roundQty(l.ordered - l.sent);
    n.lines << l;
    return n;
}

// ------------------------------------------------------------ save

ResultOf<QString> SendNoteService::save(const SendNote& in) {
    // Works on a copy, so the caller's note keeps its missing date and unrounded values.
    SendNote n = in;
    if (!n.date.isValid()) n.date = m_ctx.today();
    // The lines stored: a material and a non-zero quantity; quantities at 3
    // decimals, prices at 6.
    QList<SendLine> lines;
    // Lines are taken by value so rounding leaves n.lines untouched. The negative check comes
    // before the blank check, so a negative quantity fails even on a line with no material. Lines
    // with no material or a zero quantity are dropped without a message.
    for (SendLine l : n.lines) {
        l.quantity = roundQty(l.quantity);
        l.price = roundPrice(l.price);
        if (l.quantity < 0) return Result::fail(u"送库数量不能为负数, 请修改!"_s, u"送库数量"_s);
        if (l.material.trimmed().isEmpty() || l.quantity == 0) continue;
        if (Result c = checkText(kLines, u"单位"_s, l.unit, u"单位"_s); !c) return c;
        if (Result c = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
        lines << l;
    }
    // Tested after filtering, so a note whose lines all round to zero is refused.
    if (lines.isEmpty()) return Result::fail(u"没有可以送库在物料, 不能这样保存!"_s, u"送库数量"_s);
    if (n.order.trimmed().isEmpty())
        return Result::fail(u"请输入或点击小按钮在弹出窗口选择生产单，然后输入相关信息后再进行保存！"_s, kOrderField);
    if (n.departmentCode.trimmed().isEmpty()) return Result::fail(u"请选择送库部门， 然后再进行保存！"_s, u"送库部门"_s);
    if (n.sentBy.trimmed().isEmpty()) return Result::fail(u"请选择送库人， 然后再进行保存！"_s, u"送库人"_s);
    // Header texts are checked against the header table's column limits, the same way lines are
    // checked against kLines.
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{u"送库人"_s, n.sentBy}, {u"备注"_s, n.remark}})
        if (Result c = checkText(kHeader, column, value, column); !c) return c;

    const QString organ = m_ctx.organCode();
    const QDate today = m_ctx.today();
    // Built from the filtered lines before the run, because post and write both use them.
    QList<ReceiptLine> receiptLines;
    for (const SendLine& l : lines) {
        ReceiptLine r;
        r.material = l.material;
        r.name = l.name;
        r.unit = l.unit;
        r.quantity = l.quantity;
        r.price = l.price;
        r.remark = l.remark;
        receiptLines << r;
    }

    // orders lives on this stack frame and ref holds its address, which is valid because the
    // runner finishes inside this call.
    SendOrderSource orders(m_ctx);
    PostingSave save;
    save.function = entryFunction();
    save.readMasters = true;
    SourceRef ref{&orders, n.order, {}};
    for (const SendLine& l : lines) {
        // materials names the stock rows the runner locks, which SendOrderClaim::applyLine relies
        // on.
        save.materials << l.material;
        ref.lines.append({l.material, l.quantity, l.price});
    }
    save.sources << ref;
    // Read 0 resolves the department name; post refuses the save when it finds no row.
    save.reads << Database::Statement{u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 部门编号 = ? AND 机构编号 = ?"_s,
                                      {n.departmentCode, organ}};
    // The order matters: number(0) is always the SL note number, and number(1) exists only with
    // receiveNow.
    save.numbers = {documentKind(u"SL"_s)};
    if (n.receiveNow) save.numbers << documentKind(u"IL"_s);
    save.date = n.date;
    QString department;
    // The callbacks capture locals by reference. department is set here and read in write, so post
    // must have run before write.
    save.post = [&](PostingRun& run) -> Result {
        if (run.read(0).isEmpty()) return Result::fail(u"请选择送库部门， 然后再进行保存！"_s, u"送库部门"_s);
        department = run.read(0).first().value(0).toString();
        for (const SendLine& l : lines) run.source().applyLine(run, {l.material, l.quantity, l.price});
        if (n.receiveNow) GoodsReceiptService::postLines(run, kReceiptType, today, receiptLines);
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        const QString& number = run.number(0);
        WriteBatch& batch = run.batch();
        // receiveNow fills both 完成标志 and 入库标志, so a note received at save is never listed by
        // WaitingNoteSource.
        batch.add(u"INSERT INTO Pro_生产送库单主表 (送库编号, 生产单号, 日期, 部门编号, 送库人, 机构编号, 备注, 完成标志, "
                  u"入库标志, 创建人, 创建日期) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {number, n.order, dayStart(n.date), n.departmentCode, n.sentBy, organ, n.remark, n.receiveNow ? 1 : 0,
                   n.receiveNow ? 1 : 0, m_ctx.operatorName(), dayStart(today)});
        QList<QVariantList> rows;
        for (const SendLine& l : lines)
            rows.append({number, l.material, l.quantity, l.unit, l.price, l.remark, roundQty(l.weight)});
        batch.addRows(u"INSERT INTO Pro_生产送库单子表 (送库编号, 物料编号, 送库数量, 单位, 单价, 备注, 总重量) VALUES "_s,
                      u"(?, ?, ?, ?, ?, ?, ?)"_s, rows);
        // Queues the order update after the line inserts, using the total gathered by applyLine.
        run.source().finish(run, number, 0);
        if (n.receiveNow) {
            GoodsReceipt receipt;
            receipt.date = today;
            receipt.refNo = number;
            receipt.partyName = department;
            receipt.partyCode = n.departmentCode;
            receipt.typeCode = kReceiptType;
            receipt.payment.clear();
            receipt.storekeeper = m_ctx.operatorName();
            receipt.remark = n.remark + u" 生产送库自动入库"_s;
            receipt.lines = receiptLines;
            // The receipt takes the second drawn number, and its reference number is the note's
            // own number.
            GoodsReceiptService::write(run, receipt, run.number(1));
        }
    };
    save.logLine = [](PostingRun& run) { return u"录入送库单，单号是："_s + run.number(0); };
    // The runner returns the drawn numbers in the order of save.numbers; the first is the note
    // number.
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// ------------------------------------------------------------ display, query

std::optional<SendNote> SendNoteService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.送库编号, h.生产单号, h.日期, h.部门编号, d.部门名称, h.送库人, h.备注, h.完成标志, h.入库标志, "
                u"o.客户编号, c.客户名称 FROM Pro_生产送库单主表 h "
                u"LEFT JOIN Bas_部门信息表 d ON d.部门编号 = h.部门编号 AND d.机构编号 = h.机构编号 "
                u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = h.生产单号 AND o.机构编号 = h.机构编号 "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = o.客户编号 AND c.机构编号 = o.机构编号 "
                u"WHERE h.送库编号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    SendNote n;
    n.number = h.text(0);
    n.order = h.text(1);
    n.date = h.dateTime(u"日期"_s).date();
    n.departmentCode = h.text(3);
    n.departmentName = h.text(4);
    n.sentBy = h.text(5);
    n.remark = h.text(6);
    n.receiveNow = h.flag(u"完成标志"_s);
    n.received = h.flag(u"入库标志"_s);
    n.clientCode = h.text(9);
    n.clientName = h.text(10);
    Query l(db, u"SELECT l.物料编号, m.物料描述, m.规格, l.单位, l.送库数量, l.单价, l.总重量, l.备注 "
                u"FROM Pro_生产送库单子表 l LEFT JOIN Bas_物料信息表 m ON m.物料编号 = l.物料编号 "
                u"WHERE l.送库编号 = ? ORDER BY l.物料编号, l.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        SendLine line;
        line.material = l.text(0);
        line.name = l.text(1);
        line.size = l.text(2);
        line.unit = l.text(3);
        line.quantity = l.num(4);
        line.price = l.num(5);
        line.weight = l.num(6);
        line.remark = l.text(7);
        n.lines << line;
    }
    return n;
}

// Yields one row per note line. The end date is inclusive because the bound is the next day's
// start: to = the 5th gives 日期 < the 6th at 00:00.
DataSet SendNoteService::find(const SendNoteFilter& f) const {
    QString sql = u"SELECT h.送库编号, h.日期, o.订单编号, h.生产单号, m.物料描述, o.成品规格 AS 规格, l.单位, l.送库数量, "
                  u"l.总重量, h.入库标志, h.送库人, h.备注 FROM Pro_生产送库单子表 l "
                  u"JOIN Pro_生产送库单主表 h ON h.送库编号 = l.送库编号 "
                  u"LEFT JOIN Pro_生产单主表 o ON o.生产单号 = h.生产单号 AND o.机构编号 = h.机构编号 "
                  u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = l.物料编号 "
                  u"WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (f.from.isValid()) {
        sql += u" AND h.日期 >= ?"_s;
        values << dayStart(f.from);
    }
    if (f.to.isValid()) {
        sql += u" AND h.日期 < ?"_s;
        values << dayStart(f.to.addDays(1));
    }
    // The column comes from the fixed list only; the text is bound.
    const int at = criteriaColumns().indexOf(f.column);
    if (at >= 0 && !f.text.trimmed().isEmpty()) {
        static const QStringList qualified = {u"h.送库编号"_s, u"h.生产单号"_s, u"h.部门编号"_s, u"h.送库人"_s,
                                              u"h.备注"_s,     u"h.创建人"_s,   u"m.物料描述"_s, u"o.订单编号"_s};
        sql += u" AND "_s + qualified.at(at) + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(f.text.trimmed());
    }
    return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY h.送库编号, l.序号"_s, values);
}

// Registers a factory, so each use builds a WaitingNoteSource on the caller's context.
void registerSendNoteSource() {
    registerSourceDocuments(u"送库单"_s, [](const AppContext& ctx) { return std::make_unique<WaitingNoteSource>(ctx); });
}

} // namespace tarvik
