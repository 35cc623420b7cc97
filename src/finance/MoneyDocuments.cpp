/*
 * Implements receipts and payments through one service. A fixed Side record of table and column
 * names, chosen by sideOf from the service's MoneySide, decides which of the two it handles. A
 * document is built by offering a party's open items and picking them into lines. check validates
 * it, and save runs a PostingSave: post settles the picked items, closes covered ones and locks
 * the account, then write queues the header, lines and journal entry and the runner returns the
 * drawn number. load, find and print read stored documents back with SQL built from the same Side
 * names, binding only user values.
 */
#include "finance/MoneyDocuments.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/DocumentKinds.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/report/StoredPrint.h"
#include "warehouse/PostingSave.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// What tells a receipt from a payment; every name is fixed text.
struct Side {
    QString prefix;
    QString header, lines, numberColumn, amountColumn, partyColumn, partyAccountColumn, typeColumn;
    // The payment side holds the SQL literal '' here, so load's SELECT still has eleven columns
    // before 制单人 and a payment's remark reads back empty.
    QString remarkColumn; // the header's 备注; a payment has none
    // load selects these four line columns in this order (document, reference, open, amount) and
    // reads them by position 0 to 3.
    QString lineDocumentColumn, lineRefColumn, lineOpenColumn, lineAmountColumn;
    QString entryFunction, findFunction, goodsCategory;
    QStringList categories;
    QString journalVerb; // the journal text starts with it
    QString logText, savedMessage, duplicateMessage;
    QString noAccount, noAmount, noParty, sumDiffers;
    // find filters only by a column found here; a column also in lineCriteria makes it join the
    // line table and filter there.
    QStringList criteria; // header columns first, then line columns
    QStringList lineCriteria;
};

// The initialisers are positional and must follow the field order of Side; the static is built on
// first use and shared afterwards.
const Side& receiptSide() {
    static const Side s{
        u"GM"_s,
        u"Cas_收款单主表"_s,
        u"Cas_收款单子表"_s,
        u"收款单号"_s,
        u"收款金额"_s,
        u"付款人"_s,
        u"付款人账号"_s,
        u"收款类型"_s,
        u"备注"_s,
        u"对应单号"_s,
        u"订单编号"_s,
        u"应收金额"_s,
        u"收款金额"_s,
        u"收款单录入"_s,
        u"收款单查询"_s,
        u"应收货款"_s,
        {u"应收货款"_s, u"预收货款"_s, u"其他收款"_s},
        u"收到 "_s,
        u"录入收款单，收款单号是："_s,
        u"收款单保存成功，并已记入对应的日记帐！"_s,
        u"该应收款信息已经在本收款单被选择过, 不能重复选择!"_s,
        u"请选择收款帐号，然后再进行保存！"_s,
        u"请输入收款金额，然后再进行保存！"_s,
        u"请选择付款人，然后再进行保存！"_s,
        u"您所选择的单据的金额不等于您输入的收款单的金额！"_s,
        {u"收款单号"_s, u"付款人"_s, u"款项摘要"_s, u"款项类别"_s, u"备注"_s, u"对应单号"_s, u"订单编号"_s},
        {u"对应单号"_s, u"订单编号"_s}};
    return s;
}

// The payment criteria have no 备注, matching its remarkColumn, so a payment cannot be searched by
// remark.
const Side& paymentSide() {
    static const Side s{
        u"PM"_s,
        u"Cas_付款单主表"_s,
        u"Cas_付款单子表"_s,
        u"付款单号"_s,
        u"付款金额"_s,
        u"收款人"_s,
        u"收款人账号"_s,
        u"付款类型"_s,
        u"''"_s,
        u"入库单号"_s,
        u"对应单号"_s,
        u"单据金额"_s,
        u"支付金额"_s,
        u"付款单录入"_s,
        u"付款单查询"_s,
        u"应付货款"_s,
        {u"应付货款"_s, u"预付货款"_s, u"其他付款"_s, u"支付费用"_s},
        u"支付 "_s,
        u"录入付款单，付款单号是："_s,
        u"付款单保存成功，并已记入对应的日记帐！"_s,
        u"该应付款信息已经在本付款单被选择过, 不能重复选择!"_s,
        u"请选择付款帐号，然后再进行保存！"_s,
        u"请输入付款金额，然后再进行保存！"_s,
        u"请选择收款人，然后再进行保存！"_s,
        u"您所选择的单据的金额不等于您输入的付款单的金额！"_s,
        {u"收款人"_s, u"付款单号"_s, u"款项摘要"_s, u"款项类别"_s, u"入库单号"_s, u"对应单号"_s},
        {u"入库单号"_s, u"对应单号"_s}};
    return s;
}

const Side& sideOf(MoneySide side) {
    return side == MoneySide::Receipt ? receiptSide() : paymentSide();
}

// This text is stored in 收款类型 / 付款类型; load maps only 现金 back to Cash and every other value to
// Bank.
QString cashOrTransfer(AccountKind kind) {
    return kind == AccountKind::Bank ? u"转帐"_s : u"现金"_s;
}

// The lines a save stores: those naming a document with an amount.
QList<MoneyLine> storedLines(const MoneyDocument& d) {
    // A line with a blank document number or a zero-fen amount is dropped here, but linesFen in
    // check still counts every line.
    QList<MoneyLine> out;
    for (const MoneyLine& l : d.lines)
        if (!l.documentNo.trimmed().isEmpty() && toFen(l.amount) != 0) out << l;
    return out;
}

} // namespace

// Summing whole fen instead of doubles keeps the comparison with toFen(amount) in check exact.
qint64 MoneyDocument::linesFen() const {
    qint64 sum = 0;
    for (const MoneyLine& l : lines)
        sum += toFen(l.amount);
    return sum;
}

QString MoneyDocumentService::entryFunction() const {
    return sideOf(m_side).entryFunction;
}
QString MoneyDocumentService::findFunction() const {
    return sideOf(m_side).findFunction;
}
QString MoneyDocumentService::savedMessage() const {
    return sideOf(m_side).savedMessage;
}
QString MoneyDocumentService::goodsCategory() const {
    return sideOf(m_side).goodsCategory;
}
QStringList MoneyDocumentService::categories() const {
    return sideOf(m_side).categories;
}
QString MoneyDocumentService::duplicateMessage() const {
    return sideOf(m_side).duplicateMessage;
}
QStringList MoneyDocumentService::criteriaColumns() const {
    return sideOf(m_side).criteria;
}

// Returns an empty text when nextNoteNo fails; save draws its own number through the posting run,
// so this is only a preview.
QString MoneyDocumentService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), sideOf(m_side).prefix, day);
    return n ? n.value() : QString();
}

QList<AccountChoice> MoneyDocumentService::accounts() const {
    return organisationAccounts(m_ctx);
}

QList<OpenItem> MoneyDocumentService::offer(const QString& partyNo) const {
    // An empty party returns nothing here; openReceivables / openPayables given an empty party
    // would list every party's open items.
    if (partyNo.isEmpty()) return {};
    return m_side == MoneySide::Receipt ? openReceivables(m_ctx, partyNo) : openPayables(m_ctx, partyNo);
}

// Duplicates are found by itemId, not document number, and the proposed amount is the item's whole
// open amount.
Result MoneyDocumentService::pick(MoneyDocument& doc, const OpenItem& item) const {
    for (const MoneyLine& l : doc.lines)
        if (l.itemId == item.id) return Result::fail(duplicateMessage());
    MoneyLine line;
    line.itemId = item.id;
    line.documentNo = item.documentNo;
    line.refNo = item.refNo;
    line.open = item.open;
    line.amount = item.open;
    line.kind = item.kind;
    doc.lines << line;
    return Result::ok();
}

// The first failing rule is returned, carrying the column to point at.
Result MoneyDocumentService::check(const MoneyDocument& d) const {
    const Side& s = sideOf(m_side);
    if (d.account.trimmed().isEmpty()) return Result::fail(s.noAccount, u"账号"_s);
    if (toFen(d.amount) == 0) return Result::fail(s.noAmount, s.amountColumn);
    if (d.summary.trimmed().isEmpty())
        return Result::fail(u"请输入款项摘要，然后再进行保存！"_s, u"款项摘要"_s);
    if (d.partyName.trimmed().isEmpty() || d.partyNo.isEmpty()) return Result::fail(s.noParty, s.partyColumn);
    const QList<MoneyLine> lines = storedLines(d);
    // Only a payment of the goods category must have a stored line; a receipt of 应收货款 may have
    // none.
    if (m_side == MoneySide::Payment && d.category == s.goodsCategory && lines.isEmpty())
        return Result::fail(u"付款单没有选择对应的采购单"_s, s.lineAmountColumn);
    // Lines settle items whatever the category says now, so whenever there
    // are lines they add up to the amount, to the fen.
    if (!d.lines.isEmpty() && d.linesFen() != toFen(d.amount))
        return Result::fail(s.sumDiffers, s.lineAmountColumn);
    const QList<QPair<QString, QString>> fields{{u"款项摘要"_s, d.summary},
                                                {s.partyColumn, d.partyName},
                                                {s.partyAccountColumn, d.partyAccount},
                                                {u"款项类别"_s, d.category}};
    // Only receipts check a header remark, since the payment header table has no 备注 column.
    if (m_side == MoneySide::Receipt)
        if (Result c = checkText(s.header, u"备注"_s, d.remark, u"备注"_s); !c) return c;
    for (const auto& [column, value] : fields)
        if (Result c = checkText(s.header, column, value, column); !c) return c;
    for (const MoneyLine& l : lines)
        if (Result c = checkText(s.lines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
    return Result::ok();
}

ResultOf<QString> MoneyDocumentService::save(const MoneyDocument& in) {
    if (Result c = check(in); !c) return c;
    const Side& s = sideOf(m_side);
    const bool receipt = m_side == MoneySide::Receipt;
    const QString organ = m_ctx.organCode();
    const QDate date = in.date.isValid() ? in.date : m_ctx.today();
    const double amount = roundMoney(in.amount);
    const QList<MoneyLine> lines = storedLines(in);
    // Filled by post and read by write, so write depends on post having run and succeeded first.
    LockedAccount account;

    PostingSave save;
    save.function = s.entryFunction;
    save.numbers = {documentKind(s.prefix)};
    save.day = date;
    save.post = [&](PostingRun& run) -> Result {
        // The items first (in 序号 order); the account is only checked here
        // and kept from being deleted: its balance moves with the save's
        // last writes, so that saves on one account take turns only while
        // the server writes them and commits.
        QList<Settlement> settlements;
        for (const MoneyLine& l : lines)
            settlements.append({l.itemId, l.documentNo, roundMoney(l.amount)});
        // With a batch, settleReceivables / settlePayables lock and check the items now but queue
        // their updates with the save's other writes.
        if (!settlements.isEmpty()) {
            const Result settled = receipt ? settleReceivables(run.ctx(), in.partyNo, settlements, &run.batch())
                                           : settlePayables(run.ctx(), in.partyNo, settlements, &run.batch());
            if (!settled) return settled;
        }
        // Closing runs at once for the whole party, so it also completes covered items left by
        // earlier saves.
        if (receipt)
            closeReceivables(run.ctx(), in.partyNo);
        else
            closePayables(run.ctx(), in.partyNo);
        // A failure to lock the account ends post, and with it the save, before write runs.
        ResultOf<LockedAccount> locked = shareAccount(run.ctx(), in.account, in.kind);
        if (!locked) return locked.status();
        account = locked.value();
        return Result::ok();
    };
    // The two line inserts differ in column order. A payment row puts refNo before documentNo and
    // the paid amount before the open amount, stores an empty 单据类型 and the header's category, and
    // drops the line's kind.
    save.write = [&](PostingRun& run) {
        const QString& no = run.number();
        WriteBatch& batch = run.batch();
        if (receipt) {
            batch.add(
                u"INSERT INTO Cas_收款单主表 (收款单号, 日期, 收款金额, 款项摘要, 账号, 单位编号, 付款人, "
                u"付款人账号, "
                u"收款类型, 制单人, 复核人, 机构编号, 备注, 款项类别) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"_s,
                {no, dayStart(date), amount, in.summary, in.account, in.partyNo, in.partyName,
                 in.partyAccount, cashOrTransfer(in.kind), m_ctx.operatorName(), organ, in.remark,
                 in.category});
            QList<QVariantList> rows;
            for (const MoneyLine& l : lines)
                rows.append(
                    {no, l.documentNo, l.refNo, roundMoney(l.open), roundMoney(l.amount), l.kind, l.remark});
            if (!rows.isEmpty())
                batch.addRows(
                    u"INSERT INTO Cas_收款单子表 (收款单号, 对应单号, 订单编号, 应收金额, 收款金额, 单据类型, 备注) VALUES "_s,
                    u"(?, ?, ?, ?, ?, ?, ?)"_s, rows);
        } else {
            batch.add(u"INSERT INTO Cas_付款单主表 (付款单号, 机构编号, 日期, 付款金额, 款项摘要, 账号, "
                      u"单位编号, 收款人, "
                      u"收款人账号, 付款类型, 费用标志, 制单人, 复核人, 款项类别) "
                      u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '', ?)"_s,
                      {no, organ, dayStart(date), amount, in.summary, in.account, in.partyNo, in.partyName,
                       in.partyAccount, cashOrTransfer(in.kind), m_ctx.operatorName(), in.category});
            QList<QVariantList> rows;
            for (const MoneyLine& l : lines)
                rows.append({no, l.refNo, l.documentNo, roundMoney(l.amount), roundMoney(l.open), QString(),
                             in.category, l.remark});
            if (!rows.isEmpty())
                batch.addRows(u"INSERT INTO Cas_付款单子表 (付款单号, 对应单号, 入库单号, 支付金额, "
                              u"单据金额, 单据类型, 款项类别, "
                              u"备注) VALUES "_s,
                              u"(?, ?, ?, ?, ?, ?, ?, ?)"_s, rows);
        }
        JournalEntry e;
        e.documentNo = no;
        e.date = date;
        // For a receipt to party P with category C and summary S the text is "收到 " + P + C + S,
        // with no separators.
        e.text = s.journalVerb + in.partyName + in.category + in.summary;
        e.counterAccount = in.partyAccount;
        (receipt ? e.debit : e.credit) = amount;
        e.paymentType = in.category;
        postJournalAtCommit(run.ctx(), account, e, batch);
    };
    save.logLine = [&](PostingRun& run) { return s.logText + run.number(); };
    // Only one number kind is requested in save.numbers, so the first number returned is this
    // document's.
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// Returns nullopt when this organisation has no header with the number; the lines are then read by
// number alone, in 序号 order.
std::optional<MoneyDocument> MoneyDocumentService::load(const QString& number) const {
    const Side& s = sideOf(m_side);
    Database& db = m_ctx.db();
    // Names from the fixed side description; the number is bound.
    Query h(db, u"SELECT "_s + s.numberColumn + u", 日期, "_s + s.amountColumn +
                    u", 款项摘要, 账号, 单位编号, "_s + s.partyColumn + u", "_s + s.partyAccountColumn +
                    u", "_s + s.typeColumn + u", 款项类别, "_s + s.remarkColumn + u", 制单人 FROM "_s +
                    s.header + u" WHERE "_s + s.numberColumn + u" = ? AND 机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    MoneyDocument d;
    d.number = h.text(0);
    // The date is read by column name; every other field is read by its position in the SELECT
    // above.
    d.date = h.dateTime(u"日期"_s).date();
    d.amount = h.num(2);
    d.summary = h.text(3);
    d.account = h.text(4);
    d.partyNo = h.text(5);
    d.partyName = h.text(6);
    d.partyAccount = h.text(7);
    d.kind = h.text(8) == u"现金"_s ? AccountKind::Cash : AccountKind::Bank;
    d.category = h.text(9);
    d.remark = h.text(10);
    d.operatorName = h.text(11);
    Query l(db, u"SELECT "_s + s.lineDocumentColumn + u", "_s + s.lineRefColumn + u", "_s + s.lineOpenColumn +
                    u", "_s + s.lineAmountColumn + u", 单据类型, 备注 FROM "_s + s.lines + u" WHERE "_s +
                    s.numberColumn + u" = ? ORDER BY 序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        MoneyLine line;
        line.documentNo = l.text(0);
        line.refNo = l.text(1);
        line.open = l.num(2);
        line.amount = l.num(3);
        line.kind = l.text(4);
        line.remark = l.text(5);
        d.lines << line;
    }
    return d;
}

DocumentRows MoneyDocumentService::find(const MoneyFilter& f) const {
    const Side& s = sideOf(m_side);
    // The join is used only when a line column is chosen and the text is not blank; otherwise the
    // header alone is read.
    const bool byLine = s.lineCriteria.contains(f.column) && !f.text.trimmed().isEmpty();
    QString sql = u"SELECT DISTINCT h.日期, h."_s + s.numberColumn + u", h."_s + s.partyColumn + u", h."_s +
                  s.typeColumn + u", h."_s + s.amountColumn + u", h.款项类别, h.款项摘要, h.制单人"_s;
    // The line column is selected too, so under DISTINCT a document with two matching lines of
    // different values yields two rows.
    if (byLine) sql += u", l."_s + f.column;
    sql += u" FROM "_s + s.header + u" h"_s;
    if (byLine) sql += u" JOIN "_s + s.lines + u" l ON l."_s + s.numberColumn + u" = h."_s + s.numberColumn;
    sql += u" WHERE h.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    appendDayRange(sql, values, u"h.日期"_s, f.from, f.to);
    // A column outside criteria, or blank text, adds no condition, and the query then lists every
    // document in the date range.
    if (!f.text.trimmed().isEmpty() && s.criteria.contains(f.column)) {
        // The column comes from the fixed list; the text is a bound pattern.
        sql += (byLine ? u" AND l."_s : u" AND h."_s) + f.column + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(f.text.trimmed());
    }
    Query q(m_ctx.db(), sql + u" ORDER BY h."_s + s.numberColumn);
    q.bindAll(values).exec();
    return dataSetFromQuery({}, q);
}

// The report and layout names are the document kind; the master and detail rows are found by the
// header and line number columns.
ResultOf<RenderedReport> MoneyDocumentService::print(const QString& function, const QString& number) const {
    const Side& s = sideOf(m_side);
    const QString kind = m_side == MoneySide::Receipt ? u"收款单"_s : u"付款单"_s;
    StoredPrintRequest req;
    req.function = function;
    req.reportName = kind;
    req.layoutName = kind;
    // Names from the fixed side description; the number is bound.
    req.keyColumn = s.header + u"."_s + s.numberColumn;
    req.detailKeyColumn = s.lines + u"."_s + s.numberColumn;
    req.documentNo = number;
    req.storedMaster = true;
    req.storedDetail = true;
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
