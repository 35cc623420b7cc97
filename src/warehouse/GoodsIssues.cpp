/*
 * Builds, checks, stores, reloads, searches and prints goods issue notes. A note is filled from a
 * source document through `fromSource`, or line by line through `materialLine`, which shows each
 * line's stock on hand and average cost. `save` runs the checks that need no database, drops lines
 * that cannot post, and hands a `PostingSave` to `PostingRunner`. The runner's `post` callback
 * checks a credit customer, posts the lines against the locked stock rows and applies them to the
 * source. Its `write` callback stores the note and journal, adds any receivable and finishes the
 * source. `postLines` and `write` are static, so delivery and requisition saves reuse them inside
 * their own `PostingRun`.
 */
#include "warehouse/GoodsIssues.h"

#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/DocumentKinds.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/report/StoredPrint.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/PostingSave.h"
#include "warehouse/StockLedger.h"
#include "warehouse/StockNotes.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// `checkText` measures header and line values against the widths of these two tables' columns.
const QString kHeader = u"Lib_出库单主表"_s;
const QString kLines = u"Lib_出库单子表"_s;
// A sales issue with this payment adds a receivable at save. `kAtOnce` is forced when a source's
// customer name has no code.
const QString kOnCredit = u"待付"_s;
const QString kAtOnce = u"即结"_s;
// The issue that bills its customer what the sales note asked.
const QString kSalesIssue = u"销售出库"_s;
// The only issue whose header keeps the production order.
const QString kRequisitionIssue = u"领用出库"_s;

QString neverReceivedMessage() { return u"该项物料从来没有入过仓库, 不能出库!"_s; }
QString noLinesMessage() { return u"请选择对应的出库物料信息再进行保存!"_s; }
QString notCustomerMessage() { return u"系统中没有您所输入的客户信息,只能进行即结支付!"_s; }

// A line the save posts: a material, a warehouse and a quantity that is not zero at 3 decimals.
bool posted(const IssueLine& l) {
    // Lines failing this are dropped by `save` and `postLines`, not refused. `check` only demands
    // that at least one line passes.
    return !l.material.trimmed().isEmpty() && !l.warehouse.trimmed().isEmpty() && !isZeroQty(l.quantity);
}

// A row the grid left empty.
bool blank(const IssueLine& l) {
    // `check` skips such rows. A row with only a name, or only a quantity, is not blank and must
    // then carry both material and name.
    return l.material.trimmed().isEmpty() && l.name.trimmed().isEmpty() && isZeroQty(l.quantity);
}

// The checks that need no database: lines, header fields, widths.
Result check(const GoodsIssue& g, bool refRequired) {
    // Set once a line would post, so that a note of lines with no warehouse, or with zero
    // quantities, is refused below.
    bool any = false;
    for (const IssueLine& l : g.lines) {
        if (blank(l)) continue;
        if (l.material.trimmed().isEmpty() || l.name.trimmed().isEmpty())
            return Result::fail(u"没有物料名称, 不能保存出库!"_s, u"物料名称"_s);
        // Zero passes this test; `posted` later drops the line instead.
        if (roundQty(l.quantity) < 0) return Result::fail(u"出库数量不能为负数, 请修改!"_s, u"出库数量"_s);
        // Each line's values are measured against the line table's columns, with the field named
        // after the column.
        const QList<QPair<QString, QString>> widths{{u"物料编号"_s, l.material}, {u"单位"_s, l.unit},
                                                    {u"备注"_s, l.remark},     {u"仓库编号"_s, l.warehouse}};
        for (const auto& [column, value] : widths)
            if (Result c = checkText(kLines, column, value, column); !c) return c;
        any = any || posted(l);
    }
    // Windows of other functions save with `refRequired` false, so their notes may have no source
    // number.
    if (refRequired && g.refNo.trimmed().isEmpty())
        return Result::fail(u"请输入或选择对应的单据再进行保存！"_s, u"对应单号"_s);
    if (g.partyName.trimmed().isEmpty())
        return Result::fail(u"请输入或带出对应的客户然后再进行保存！"_s, u"签收单位"_s);
    // Without a line to post the source would be closed for nothing.
    if (!any) return Result::fail(noLinesMessage(), u"物料编号"_s);
    // Header values are checked only after all line checks pass, so a line error is reported
    // first.
    const QList<QPair<QString, QString>> fields{{u"对应单号"_s, g.refNo},    {u"签收单位"_s, g.partyName},
                                                {u"单位编号"_s, g.partyCode}, {u"仓管员"_s, g.storekeeper},
                                                {u"签收人"_s, g.signer},      {u"生产单号"_s, g.order},
                                                {u"备注"_s, g.remark}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    return Result::ok();
}

} // namespace

// Quantity 2.0004 at price 1.2345 gives 2.000 × 1.2345 = 2.469, which becomes 2.47 only when
// `roundedAmount` is set.
double IssueLine::amount() const {
    const double a = roundQty(quantity) * price;
    return roundedAmount ? roundMoney(a) : a;
}
double IssueLine::billAmount() const { return roundMoney(roundQty(quantity) * billPrice); }
// Quantity 5.0004 against stock 5.0001 rounds both to 5.000, so the line is not short.
bool IssueLine::short_() const { return roundQty(quantity) > roundQty(stock); }

// Sums the unrounded amounts and rounds once. Two lines of 1.004 give 2.008, which becomes 2.01,
// where rounding each line first would give 2.00.
double GoodsIssue::total() const {
    double sum = 0;
    for (const IssueLine& l : lines) sum += l.amount();
    return roundMoney(sum);
}

QString GoodsIssueService::entryFunction() { return u"出库单录入"_s; }
QString GoodsIssueService::findFunction() { return u"出库单查询"_s; }
QString GoodsIssueService::savedMessage() { return u"新建的出库单信息保存成功!"_s; }
QString GoodsIssueService::shortMessage() { return u"所需出库的物料最少有一种是库存不足, 不能出库!"_s; }

// `typeName` goes through the same helper and caches in the mutable `m_typeNames`, so lookups stay
// const.
QList<QPair<QString, QString>> GoodsIssueService::issueTypes() const { return movementTypes(m_ctx.db(), u"2"_s); }

QString GoodsIssueService::typeName(const QString& code) const {
    return movementTypeName(m_ctx.db(), u"2"_s, code, m_typeNames);
}

// Returns an empty string when `nextNoteNo` fails. The save draws its own number inside the run.
QString GoodsIssueService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"OL"_s, day);
    return n ? n.value() : QString();
}

// ------------------------------------------------------------ source documents

bool GoodsIssueService::sourceAvailable(const IssueType& type) const {
    // Builds the module's `SourceDocuments` only to test that one exists, then discards it.
    return !type.source.isEmpty() && sourceDocuments(m_ctx, type.source) != nullptr;
}

// A type without a source, or whose module offers none, yields no rows.
DocumentRows GoodsIssueService::sources(const IssueType& type, const QString& text) const {
    const std::unique_ptr<SourceDocuments> docs =
        type.source.isEmpty() ? nullptr : sourceDocuments(m_ctx, type.source);
    return docs ? docs->offer(text) : DocumentRows{};
}

// Header fields, payment and lines come from the source's `SourceFill`. Each line's stock and
// price are read from the ledger without locks, for display only.
ResultOf<GoodsIssue> GoodsIssueService::fromSource(const IssueType& type, const QString& number) const {
    const std::unique_ptr<SourceDocuments> docs =
        type.source.isEmpty() ? nullptr : sourceDocuments(m_ctx, type.source);
    if (!docs) return Result::fail(type.noSourceMessage, u"对应单号"_s);
    const ResultOf<SourceFill> fill = docs->fill(number);
    if (!fill) return fill.status();
    const SourceFill& f = fill.value();
    GoodsIssue g;
    g.refNo = number;
    g.typeName = type.name;
    // Matches the type by name. With repeated names the last code wins, and with no match
    // `typeCode` stays empty, which later fails `save`.
    for (const auto& [code, name] : issueTypes())
        if (name == type.name) g.typeCode = code;
    g.partyCode = f.partyCode;
    g.partyName = f.partyName;
    g.signer = f.signer;
    g.order = f.order;
    g.remark = f.remark;
    // Without a payment from the source, the note keeps its default.
    if (f.payment) g.payment = *f.payment;
    // A customer named without a code is looked up as leaving "签收单位：" does.
    if (type.looksUpCustomer && g.partyCode.isEmpty() && !g.partyName.isEmpty()) {
        // An unknown name forces 即结, so `save` will not treat the note as a credit sale needing a
        // customer code.
        if (const std::optional<QString> code = customerByName(g.partyName))
            g.partyCode = *code;
        else
            g.payment = kAtOnce;
    }
    // These balances are unlocked reads. `postLines` later overwrites `price` with the locked
    // row's cost.
    const StockLedger ledger(m_ctx);
    for (const SourceFillLine& s : f.lines) {
        IssueLine l;
        l.warehouse = s.warehouse;
        l.material = s.material;
        l.name = s.name;
        l.size = s.size;
        l.unit = s.unit;
        l.quantity = s.quantity;
        l.order = s.order;
        l.remark = s.remark;
        l.billPrice = s.billPrice;
        // The stock of the line's warehouse; none without a warehouse.
        if (!l.warehouse.isEmpty()) {
            const StockBalance b = ledger.balance(l.material, l.warehouse);
            l.stock = b.quantity;
            l.price = b.averageCost;
        }
        g.lines << l;
    }
    return g;
}

// Takes the material's default warehouse from its master row. It refuses a material with no
// warehouse there, or with no stock row for that warehouse.
ResultOf<IssueLine> GoodsIssueService::materialLine(const QString& material) const {
    Query q(m_ctx.db(), u"SELECT 物料编号, 物料描述, 规格, 单位, 仓库编号 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material), u"物料编号"_s);
    IssueLine l;
    l.material = q.text(0);
    l.name = q.text(1);
    l.size = q.text(2);
    l.unit = q.text(3);
    l.warehouse = q.text(4);
    const StockBalance b = StockLedger(m_ctx).balance(l.material, l.warehouse);
    if (l.warehouse.isEmpty() || !b.rowExists) return Result::fail(neverReceivedMessage(), u"物料编号"_s);
    l.stock = b.quantity;
    l.price = b.averageCost;
    return l;
}

// Matches the trimmed name within the current organisation. No row, or a NULL code, gives nullopt.
std::optional<QString> GoodsIssueService::customerByName(const QString& name) const {
    const QVariant code = m_ctx.db().scalar(
        u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 客户名称 = ? AND 机构编号 = ?"_s, {name.trimmed(), m_ctx.organCode()});
    if (!code.isValid() || code.isNull()) return std::nullopt;
    return code.toString();
}

// ------------------------------------------------------------ save

Result GoodsIssueService::postLines(PostingRun& run, const QString& typeCode, const QDate& date,
                                    QList<IssueLine>& lines, const QString& shortMessage, StockLookup lookup) {
    // The row a line takes from: its material's, or with the lookup by
    // warehouse the one of its material and warehouse.
    const bool byWarehouse = lookup == StockLookup::OrganMaterialWarehouse;
    using Row = QPair<QString, QString>; // material, warehouse (empty unless byWarehouse)
    // With `OrganMaterial`, lines of M1 in warehouses A and B both map to (M1, ""), so their
    // quantities add up against one row. With `OrganMaterialWarehouse` they are two rows.
    const auto rowOf = [byWarehouse](const IssueLine& l) { return Row{l.material, byWarehouse ? l.warehouse : QString()}; };
    QList<IssueLine> kept;
    // `wanted` sums the quantities per row. `rows` keeps the order in which rows were first seen,
    // so rows are checked in line order.
    QHash<Row, double> wanted; // row -> the quantity all its lines take
    QList<Row> rows;
    // Works on copies, and rounds before summing, so the sum matches what is posted.
    for (IssueLine l : lines) {
        if (!posted(l)) continue;
        l.quantity = roundQty(l.quantity);
        if (!wanted.contains(rowOf(l))) rows << rowOf(l);
        wanted[rowOf(l)] += l.quantity;
        kept << l;
    }
    // Each row's lines together against the row as locked by this save.
    StockLedger& ledger = run.ledger();
    // Every row is checked before any line is posted, so a refusal leaves the ledger untouched.
    // Lines of 2 and 1.5 of M1 against a locked 3.2 ask for 3.5 and are refused.
    for (const Row& r : std::as_const(rows))
        if (roundQty(wanted.value(r)) > roundQty(ledger.lockedBalance(r.first, lookup, r.second).quantity))
            return Result::fail(shortMessage, u"出库数量"_s);
    for (IssueLine& l : kept) {
        // Replaces the display price with the locked row's average cost, so `amount()` and the
        // stored line use the posted cost.
        l.price = ledger.lockedBalance(l.material, lookup, l.warehouse).averageCost;
        StockMove move;
        move.material = l.material;
        move.warehouse = l.warehouse;
        move.quantity = l.quantity;
        move.price = l.price;
        move.amount = l.amount();
        move.typeCode = typeCode;
        move.documentDate = date;
        move.lookup = lookup;
        // `roundedAmount` is passed so the stock value taken out matches the rounded line amount.
        ledger.postIssue(move, l.roundedAmount);
    }
    // The caller's list loses the dropped lines and now carries the posted prices, which `write`
    // then stores.
    lines = kept;
    return Result::ok();
}

// Must run after `postLines` in the same run: the line prices it stores and the journal it writes
// come from that posting.
void GoodsIssueService::write(PostingRun& run, const GoodsIssue& g, const QString& number) {
    WriteBatch& batch = run.batch();
    // An invalid date falls back to the session's today, as `save` does.
    const QDate date = g.date.isValid() ? g.date : run.ctx().today();
    batch.add(u"INSERT INTO Lib_出库单主表 (出库单号, 日期, 对应单号, 单位编号, 签收单位, 类型编号, 仓管员, 签收人, 生产单号, "
              u"机构编号, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {number, dayStart(date), g.refNo, g.partyCode, g.partyName, g.typeCode, g.storekeeper, g.signer, g.order,
               run.ctx().organCode(), g.remark});
    QList<QVariantList> rows;
    for (const IssueLine& l : g.lines)
        rows.append({number, l.material, l.unit, l.quantity, l.price, l.amount(), l.remark, l.warehouse});
    // `addRows` is skipped when there are no lines, leaving only the header and journal.
    if (!rows.isEmpty())
        batch.addRows(u"INSERT INTO Lib_出库单子表 (出库单号, 物料编号, 单位, 数量, 单价, 金额合计, 备注, 仓库编号) VALUES "_s,
                      u"(?, ?, ?, ?, ?, ?, ?, ?)"_s, rows);
    run.ledger().writeJournal(number, batch);
}

// The issue entry window's own save: its function's rights, a source number required, and the
// standard short-stock message.
ResultOf<QString> GoodsIssueService::save(const GoodsIssue& in) {
    return save(in, entryFunction(), true, shortMessage());
}

ResultOf<QString> GoodsIssueService::save(const GoodsIssue& in, const QString& function, bool refRequired,
                                          const QString& shortText) {
    GoodsIssue g = in;
    // An empty type code gives an empty name, which `issueType` cannot find, so the save is
    // refused as untyped.
    g.typeName = g.typeCode.isEmpty() ? QString() : typeName(g.typeCode);
    const IssueType* typeRow = issueType(g.typeName);
    if (!typeRow) return Result::fail(u"请选择出库的类型，然后再进行保存！"_s, u"出库类型"_s);
    const IssueType& type = *typeRow;
    // Checks that need no database run before the runner, so they fail without taking any lock.
    if (Result c = check(g, refRequired); !c) return c;

    // The source, when its module offers it; a type that needs one refuses
    // without it, one whose lines may be chosen by hand goes on without.
    const std::unique_ptr<SourceDocuments> docs =
        type.source.isEmpty() || !type.closesSource ? nullptr : sourceDocuments(m_ctx, type.source);
    // Types that do not close their source never get `docs`, so no source is locked, applied or
    // finished. Such a type saves its lines alone.
    if (!type.source.isEmpty() && type.closesSource && !docs && !type.byHandWithoutSource)
        return Result::fail(type.noSourceMessage, u"对应单号"_s);

    const QString organ = m_ctx.organCode();
    // Only a 销售出库 on 待付 books a receivable; every other type or payment books none.
    const bool receivable = type.name == kSalesIssue && g.payment == kOnCredit;
    // The production order is kept only on 领用出库.
    if (type.name != kRequisitionIssue) g.order.clear();
    // An empty storekeeper becomes the operator saving the note.
    if (g.storekeeper.trimmed().isEmpty()) g.storekeeper = m_ctx.operatorName();
    g.date = g.date.isValid() ? g.date : m_ctx.today();
    QList<IssueLine> lines;
    // Same filter and rounding as `postLines`. Because `check` demanded a posting line, this list
    // is never empty.
    for (IssueLine l : std::as_const(g.lines))
        if (posted(l)) {
            l.quantity = roundQty(l.quantity);
            lines << l;
        }
    g.lines = lines;

    PostingSave save;
    save.function = function;
    save.readMasters = true;
    // The materials the run works on, one entry per kept line, duplicates included.
    for (const IssueLine& l : g.lines) save.materials << l.material;
    if (docs) {
        // Source lines carry the display price here; `applyLine` in `post` uses the posted price
        // instead.
        SourceRef ref{docs.get(), g.refNo, {}};
        for (const IssueLine& l : g.lines) ref.lines.append({l.material, l.quantity, l.price, l.order});
        save.sources << ref;
    }
    save.numbers = {documentKind(u"OL"_s)};
    save.date = g.date;
    // Captures `g` by reference: `postLines` rewrites `g.lines` with locked prices, and `write`
    // then stores those prices.
    save.post = [&](PostingRun& run) -> Result {
        // The credit customer is checked inside the run. An empty code, or a code not in this
        // organisation, is refused.
        if (receivable &&
            (g.partyCode.isEmpty() || !run.db().exists(u"SELECT 1 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s,
                                                        {g.partyCode, organ})))
            return Result::fail(notCustomerMessage(), u"签收单位"_s);
        if (Result r = postLines(run, g.typeCode, g.date, g.lines, shortText, type.lookup); !r) return r;
        // The source is applied only after every line posted, so a short-stock refusal leaves the
        // source untouched.
        if (run.hasSource())
            for (const IssueLine& l : std::as_const(g.lines))
                run.source().applyLine(run, SourceLine{l.material, l.quantity, l.price, l.order});
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        const QString& no = run.number();
        write(run, g, no);
        if (receivable) {
            ReceivableItem item;
            item.clientNo = g.partyCode;
            item.orderNo = g.refNo;
            item.refNo = no;
            // The receivable is the source's billed amount at 2 decimals, not the note's cost
            // total.
            item.amount = roundMoney(run.source().billed());
            item.date = g.date;
            item.documentKind = u"送货单"_s;
            run.parties().addReceivable(item, run.batch());
        }
        // The source is finished with the note's total at average cost.
        if (run.hasSource()) run.source().finish(run, no, g.total());
    };
    save.logLine = [](PostingRun& run) { return u"新建出库单, 单号: "_s + run.number(); };
    // One number kind was asked for, so the first number is this note's.
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// ------------------------------------------------------------ query, display

std::optional<GoodsIssue> GoodsIssueService::load(const QString& number) const {
    // The header is read within the current organisation; its lines are read by note number alone.
    Database& db = m_ctx.db();
    Query h(db, u"SELECT h.出库单号, h.日期, h.对应单号, h.类型编号, t.类型名称, h.单位编号, h.签收单位, h.签收人, "
                u"h.仓管员, h.生产单号, h.备注 FROM Lib_出库单主表 h "
                u"LEFT JOIN Bas_移动类型表 t ON t.类型编号 = h.类型编号 WHERE h.出库单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    GoodsIssue g;
    g.number = h.text(0);
    // The stored day-start timestamp is read back as a date.
    g.date = h.dateTime(u"日期"_s).date();
    g.refNo = h.text(2);
    g.typeCode = h.text(3);
    g.typeName = h.text(4);
    g.partyCode = h.text(5);
    g.partyName = h.text(6);
    g.signer = h.text(7);
    g.storekeeper = h.text(8);
    g.order = h.text(9);
    g.remark = h.text(10);
    // Name and size come from the material master and stay empty when it has no row. Stock and
    // bill price stay zero.
    Query l(db, u"SELECT d.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.数量, d.单价, d.备注 "
                u"FROM Lib_出库单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.出库单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        IssueLine line;
        line.warehouse = l.text(0);
        line.material = l.text(1);
        line.name = l.text(2);
        line.size = l.text(3);
        line.unit = l.text(4);
        line.quantity = l.num(5);
        line.price = l.num(6);
        line.remark = l.text(7);
        g.lines << line;
    }
    return g;
}

// The same names serve the filter's column choice and the search's criteria.
QStringList GoodsIssueService::criteriaColumns() {
    return {u"出库单号"_s, u"签收单位"_s, u"类型名称"_s, u"对应单号"_s, u"单位编号"_s,
            u"签收人"_s,   u"仓管员"_s,   u"生产单号"_s, u"备注"_s,     u"类型编号"_s};
}

DocumentRows GoodsIssueService::find(const IssueFilter& f) const {
    // Built once on first call and shared by every later search.
    static const StockNoteQuery query{u"Lib_出库单主表"_s, u"出库单号"_s,
                                      u"h.出库单号, h.日期, h.签收单位, t.类型名称, h.对应单号, h.签收人, h.备注"_s,
                                      criteriaColumns()};
    return findStockNotes(m_ctx, query, f.column, f.text, f.from, f.to);
}

ResultOf<RenderedReport> GoodsIssueService::print(const QString& function, const QString& number,
                                                  bool withAmounts) const {
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"出库单"_s;
    req.keyColumn = u"Lib_出库单主表.出库单号"_s;
    req.documentNo = number;
    req.storedMaster = true;
    // The with-amounts layout also receives the capital total below.
    req.layoutName = withAmounts ? u"出库单新"_s : u"出库单NO"_s;
    // The warehouse name falls back to the material's default warehouse when the line's warehouse
    // is NULL or an empty string.
    DataSet lines = loadDataSet(
        m_ctx.db(), u"SubDB"_s,
        u"SELECT d.序号, d.物料编号, m.物料描述, m.规格, d.单位, d.数量, d.单价, d.金额合计, d.备注, w.仓库名称 "
        u"FROM Lib_出库单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
        u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = COALESCE(NULLIF(d.仓库编号, ''), m.仓库编号) "
        u"WHERE d.出库单号 = ? ORDER BY d.序号"_s,
        {number});
    // Sums the stored line amounts and rounds to money. Lines of 1.004 and 1.004 give 2.01 in
    // capitals.
    if (withAmounts) {
        const int amount = lines.columnIndex(u"金额合计"_s);
        double total = 0;
        for (const QVariantList& row : std::as_const(lines.rows)) total += row.value(amount).toDouble();
        req.texts.insert(u"Memo29"_s, cnCapitalAmount(roundMoney(total)));
    }
    req.ownSets << lines;
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
