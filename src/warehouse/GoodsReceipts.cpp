/*
 * Builds, checks, stores, reloads, searches and prints goods receipt notes. The `ReceiptType`
 * found by the note's type name decides how the save runs: the sign of quantities, whether a
 * source document is needed, whether credit books a payable, the stock lookup, and whether totals
 * use fees. `save` checks the note, then hands a `PostingSave` to `PostingRunner`. Its `post`
 * callback applies each line to the source and posts it into stock. Its `write` callback stores
 * header, lines and journal, adds any payable and finishes the source. The static `postLines` and
 * `write` serve other saves, with amounts at 4 decimals and no fees.
 */
#include "warehouse/GoodsReceipts.h"

#include "core/BatchSql.h"
#include "core/CnDigits.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/report/StoredPrint.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/PostingSave.h"
#include "warehouse/StockLedger.h"
#include "warehouse/StockNotes.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// `checkText` measures header and line values against the widths of these two tables' columns.
const QString kHeader = u"Lib_入库单主表"_s;
const QString kLines = u"Lib_入库单子表"_s;
// `check` refuses any payment other than these two. 待付 books a payable only when the type allows
// one.
const QString kOnCredit = u"待付"_s;
const QString kAtOnce = u"即结"_s;

QString zeroQuantityMessage() { return u"有一种物料的入库数量为零! 请修改!"_s; }
QString notProviderMessage() { return u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s; }


} // namespace

// Not rounded: quantity 2.0004 at price 1.5 gives 2.000 × 1.5 = 3.0.
double ReceiptLine::amount() const { return roundQty(quantity) * price; }
double ReceiptLine::feeAmount() const { return roundMoney(roundQty(quantity) * feePrice); }

// Depends on `typeName` being set, as `save` and `load` do. An unknown type sums plain amounts. On
// a fee type, lines of 3 at fee 0.335 give 1.01 each, so the total is 2.02.
double GoodsReceipt::total() const {
    const ReceiptType* type = receiptType(typeName);
    const bool fees = type && type->feeTotal;
    double sum = 0;
    for (const ReceiptLine& l : lines) sum += fees ? l.feeAmount() : l.amount();
    return roundMoney(sum);
}

QString GoodsReceiptService::entryFunction() { return u"入库单录入"_s; }
QString GoodsReceiptService::findFunction() { return u"入库单查询"_s; }
// The choices offered for 支付方式; `check` accepts only these.
QStringList GoodsReceiptService::paymentModes() { return {kOnCredit, kAtOnce}; }
QString GoodsReceiptService::savedMessage() { return u"新建的入库单信息保存成功!"_s; }
QString GoodsReceiptService::usageHint() { return u"选择入库类型，双击对应单号选择框拉出对应的单据。"_s; }

// `typeName` shares the cache in the mutable `m_typeNames`, so lookups stay const.
QList<QPair<QString, QString>> GoodsReceiptService::receiptTypes() const { return movementTypes(m_ctx.db(), u"1"_s); }

QString GoodsReceiptService::typeName(const QString& code) const {
    return movementTypeName(m_ctx.db(), u"1"_s, code, m_typeNames);
}

// Returns an empty string when `nextNoteNo` fails. The save draws its own number inside the run.
QString GoodsReceiptService::previewNumber(const QDate& day) const {
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"IL"_s, day);
    return n ? n.value() : QString();
}

// ------------------------------------------------------------ source documents

bool GoodsReceiptService::sourceAvailable(const ReceiptType& type) const {
    return !type.source.isEmpty() && sourceDocuments(m_ctx, type.source) != nullptr;
}

// A type whose module offers no source yields no rows.
ReceiptRows GoodsReceiptService::sources(const ReceiptType& type, const QString& text) const {
    const std::unique_ptr<SourceDocuments> docs = sourceDocuments(m_ctx, type.source);
    return docs ? docs->offer(text) : ReceiptRows{};
}

// Unlike issues, each line keeps the source's price and fee price, with its ordered and done
// quantities for display. The type code is not set here.
ResultOf<GoodsReceipt> GoodsReceiptService::fromSource(const ReceiptType& type, const QString& number) const {
    const std::unique_ptr<SourceDocuments> docs = sourceDocuments(m_ctx, type.source);
    if (!docs) return Result::fail(type.noSourceMessage, u"对应单号"_s);
    const ResultOf<SourceFill> fill = docs->fill(number);
    if (!fill) return fill.status();
    GoodsReceipt r;
    r.refNo = number;
    r.partyCode = fill.value().partyCode;
    r.partyName = fill.value().partyName;
    if (fill.value().payment) r.payment = *fill.value().payment; // else the receipt's default
    r.remark = fill.value().remark;
    for (const SourceFillLine& f : fill.value().lines) {
        ReceiptLine line;
        line.warehouse = f.warehouse;
        line.material = f.material;
        line.name = f.name;
        line.size = f.size;
        line.unit = f.unit;
        line.quantity = f.quantity;
        line.price = f.price;
        line.feePrice = f.feePrice;
        line.remark = f.remark;
        line.ordered = f.ordered;
        line.arrived = f.done;
        r.lines << line;
    }
    return r;
}

// Returns nullopt for an unknown material. There is no stock test, since a receipt brings goods
// in.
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

// Matches the trimmed name within the current organisation.
std::optional<QString> GoodsReceiptService::providerByName(const QString& name) const {
    const QVariant code = m_ctx.db().scalar(
        u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 供应商名称 = ? AND 机构编号 = ?"_s, {name.trimmed(), m_ctx.organCode()});
    if (!code.isValid()) return std::nullopt;
    return code.toString();
}

// ------------------------------------------------------------ save

// The checks that need no database: lines, header fields, widths.
Result GoodsReceiptService::check(const GoodsReceipt& r, const ReceiptType& type, bool refRequired) const {
    // Unlike issues, no line is skipped: every line needs a material and a non-zero quantity.
    if (r.lines.isEmpty()) return Result::fail(u"请选择对应的入库物料信息再进行保存!"_s, u"物料编号"_s);
    for (const ReceiptLine& l : r.lines) {
        if (l.material.trimmed().isEmpty() || isZeroQty(l.quantity))
            return Result::fail(zeroQuantityMessage(), u"入库数量"_s);
        // A type whose goods go out takes negative quantities; every other brings goods in.
        if (type.negative ? roundQty(l.quantity) > 0 : roundQty(l.quantity) < 0)
            return Result::fail(type.negative ? u"%1的入库数量必须为负数, 请修改!"_s.arg(type.name)
                                              : u"入库数量不能为负数, 请修改!"_s,
                                u"入库数量"_s);
        // The unit is measured against 单据单位 but reported under the 单位 field.
        if (Result c = checkText(kLines, u"单据单位"_s, l.unit, u"单位"_s); !c) return c;
        if (Result c = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
    }
    if (refRequired && r.refNo.trimmed().isEmpty())
        return Result::fail(u"请选择或填上对应的单据编号再进行保存!"_s, u"对应单号"_s);
    if (r.partyName.trimmed().isEmpty())
        return Result::fail(u"请选择或填上对应的交库单位再进行保存!"_s, u"交库单位"_s);
    // An empty or unlisted payment is refused before any database work.
    if (!paymentModes().contains(r.payment)) return Result::fail(u"请选择支付方式!"_s, u"支付方式"_s);
    const QList<QPair<QString, QString>> fields{{u"对应单号"_s, r.refNo}, {u"交库单位"_s, r.partyName},
                                                {u"单位编号"_s, r.partyCode}, {u"仓管员"_s, r.storekeeper},
                                                {u"质检员"_s, r.inspector},   {u"备注"_s, r.remark}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    return Result::ok();
}

ResultOf<QString> GoodsReceiptService::save(const GoodsReceipt& in) { return save(in, entryFunction(), true); }

ResultOf<QString> GoodsReceiptService::save(const GoodsReceipt& in, const QString& function, bool refRequired) {
    GoodsReceipt r = in;
    // The name is looked up even for an empty code. A name that no receipt type has is refused
    // just below.
    r.typeName = typeName(in.typeCode);
    // The rights gate is the runner's first step; what needs no database is
    // checked before it.
    const ReceiptType* typeRow = receiptType(r.typeName);
    if (!typeRow) return Result::fail(u"请选择入库类型!"_s, u"入库类型"_s);
    const ReceiptType& type = *typeRow;
    // Checks that need no database run before the runner, so they fail without taking any lock.
    if (Result c = check(r, type, refRequired); !c) return c;

    // The source, when its module offers it; a type that needs one refuses
    // without it, one whose lines may be chosen by hand goes on without.
    const std::unique_ptr<SourceDocuments> docs =
        type.source.isEmpty() ? nullptr : sourceDocuments(m_ctx, type.source);
    // A type that needs a source but cannot get one is refused unless its lines may be entered by
    // hand.
    if (!type.source.isEmpty() && !docs && !type.byHandWithoutSource)
        return Result::fail(type.noSourceMessage, u"对应单号"_s);

    const QString organ = m_ctx.organCode();
    // The payable needs both 待付 and a type that books payables.
    const bool payable = r.payment == kOnCredit && type.payable;
    // Taken before quantities are rounded below; `amount()` and `feeAmount()` round quantities
    // themselves, so the figure is the same.
    const double total = r.total();
    const QDate date = r.date.isValid() ? r.date : m_ctx.today();
    const DocumentKind* kind = documentKind(u"IL"_s);

    PostingSave save;
    save.function = function;
    save.readMasters = true;
    // Rounds in place, so the source reference, the stock moves and the stored rows all see
    // 3-decimal quantities.
    for (ReceiptLine& l : r.lines) {
        l.quantity = roundQty(l.quantity);
        save.materials << l.material;
    }
    if (docs) {
        SourceRef ref{docs.get(), r.refNo, {}};
        for (const ReceiptLine& l : r.lines) ref.lines.append({l.material, l.quantity, l.price});
        save.sources << ref;
    }
    save.numbers = {kind};
    // Captures `r` by reference, so the warehouses filled in here reach the rows `write` stores.
    save.post = [&](PostingRun& run) -> Result {
        // Every check that reads the database, under the locks the writes need.
        if (payable && (r.partyCode.isEmpty() ||
                        !run.db().exists(u"SELECT 1 FROM Bas_供应商信息表 WHERE 供应商编号 = ? AND 机构编号 = ?"_s,
                                         {r.partyCode, organ})))
            return Result::fail(notProviderMessage(), u"交库单位"_s);
        for (ReceiptLine& l : r.lines) {
            // An empty warehouse takes the material's home warehouse from the run.
            if (l.warehouse.isEmpty()) l.warehouse = run.homeWarehouses().value(l.material);
            const SourceLine line{l.material, l.quantity, l.price};
            // Without a source, `postReceipt` gets nullopt in place of the source's stock effect.
            if (run.hasSource()) run.source().applyLine(run, line);
            StockMove move;
            move.material = l.material;
            move.warehouse = l.warehouse;
            move.quantity = l.quantity;
            move.price = l.price;
            // Unrounded here; the stored line amount is rounded to 4 decimals only for types kept
            // per warehouse.
            move.amount = l.quantity * l.price;
            move.typeCode = r.typeCode;
            move.documentDate = date;
            move.lookup = type.lookup;
            run.ledger().postReceipt(move, run.hasSource() ? run.source().stockEffect(line) : std::nullopt,
                                     type.rowInLineWarehouse, type.averageDecimals);
        }
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        const QString& no = run.number();
        WriteBatch& batch = run.batch();
        // The header stores the total taken before posting and the operator as 制单员.
        batch.add(u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 单位编号, 类型编号, 支付方式, "
                  u"合计金额, 仓管员, 制单员, 质检员, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {organ, no, dayStart(date), r.refNo, r.partyName, r.partyCode, r.typeCode, r.payment, total,
                   r.storekeeper, m_ctx.operatorName(), r.inspector, r.remark});
        // A type kept per warehouse stores each line's warehouse and its
        // amount at 4 decimals.
        const bool byWarehouse = type.lookup == StockLookup::OrganMaterialWarehouse;
        // 换算率 is fixed at 1, so 单据数量 and 库存数量 both hold the quantity. Quantity 3 at 1.23456 stores
        // 3.70368, or 3.7037 by warehouse. The warehouse is NULL otherwise.
        QList<QVariantList> lineRows;
        for (const ReceiptLine& l : r.lines)
            lineRows.append({no, l.material, l.quantity, l.unit, l.quantity, l.price,
                             byWarehouse ? roundTo(l.quantity * l.price, 4) : l.quantity * l.price, l.feePrice,
                             roundTo(l.feeAmount(), 4), l.remark, byWarehouse ? QVariant(l.warehouse) : QVariant()});
        batch.addRows(u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 单据数量, 单据单位, 换算率, 库存数量, 单价, 金额合计, "
                      u"费用单价, 费用金额, 备注, 仓库编号) VALUES "_s,
                      u"(?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"_s, lineRows);
        // Written after the header and lines, from the moves posted in `post`.
        run.ledger().writeJournal(no, batch);
        // The payable takes the note's total and names the receipt type.
        if (payable) run.parties().addPayable(PayableItem{r.partyCode, no, r.refNo, date, total, type.name}, batch);
        // The source is finished with the same total the header stores.
        if (run.hasSource()) run.source().finish(run, no, total);
    };
    save.logLine = [](PostingRun& run) { return u"新建入库单, 单号: "_s + run.number(); };
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    return numbers.value().first();
}

// ------------------------------------------------------------ inside another save

namespace {
// Quantity 3 at 1.23456 gives 3.70368, stored as 3.7037.
double postedAmount(const ReceiptLine& l) { return roundTo(l.quantity * l.price, 4); }
} // namespace

// For other saves inside their run: rounds quantities, and drops lines with no material or a zero
// quantity. An empty warehouse takes the material's home warehouse. Each line is posted with
// `postReceipt`'s defaults, and `lines` is replaced by the kept lines.
void GoodsReceiptService::postLines(PostingRun& run, const QString& typeCode, const QDate& date,
                                    QList<ReceiptLine>& lines) {
    QList<ReceiptLine> kept;
    for (ReceiptLine l : lines) {
        l.quantity = roundQty(l.quantity);
        if (l.material.isEmpty() || isZeroQty(l.quantity)) continue;
        if (l.warehouse.isEmpty()) l.warehouse = run.homeWarehouses().value(l.material);
        StockMove move;
        move.material = l.material;
        move.warehouse = l.warehouse;
        move.quantity = l.quantity;
        move.price = l.price;
        move.amount = postedAmount(l);
        move.typeCode = typeCode;
        move.documentDate = date;
        run.ledger().postReceipt(move);
        kept << l;
    }
    lines = kept;
}

// Must follow `postLines` in the same run, so lines carry their warehouses and the journal holds
// the posted moves.
void GoodsReceiptService::write(PostingRun& run, const GoodsReceipt& r, const QString& number) {
    WriteBatch& batch = run.batch();
    const QDate date = r.date.isValid() ? r.date : run.ctx().today();
    double total = 0;
    QList<QVariantList> lineRows;
    for (const ReceiptLine& l : r.lines) {
        // Sums the 4-decimal amounts, then rounds the total to money in the header. Line amounts
        // of 3.7037 and 1.0004 total 4.7041, stored as 4.70.
        total += postedAmount(l);
        lineRows.append({number, l.material, l.quantity, l.unit, l.quantity, l.price, postedAmount(l), l.remark});
    }
    batch.add(u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 单位编号, 类型编号, 支付方式, "
              u"合计金额, 仓管员, 制单员, 质检员, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
              {run.ctx().organCode(), number, dayStart(date), r.refNo, r.partyName, r.partyCode, r.typeCode, r.payment,
               roundMoney(total), r.storekeeper, run.ctx().operatorName(), r.inspector, r.remark});
    // Fee columns are written as 0, and the warehouse column is left out.
    if (!lineRows.isEmpty())
        batch.addRows(u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 单据数量, 单据单位, 换算率, 库存数量, 单价, 金额合计, "
                      u"费用单价, 费用金额, 备注) VALUES "_s,
                      u"(?, ?, ?, ?, 1, ?, ?, ?, 0, 0, ?)"_s, lineRows);
    run.ledger().writeJournal(number, batch);
}

// ------------------------------------------------------------ query, display

std::optional<GoodsReceipt> GoodsReceiptService::load(const QString& number) const {
    // The header is read within the current organisation; its lines are read by note number alone.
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
    // The total as stored, which `print` shows in capitals.
    r.storedTotal = h.num(12);
    Query l(db, u"SELECT d.仓库编号, d.物料编号, m.物料描述, m.规格, d.单据单位, d.库存数量, d.单价, d.费用单价, d.备注 "
                u"FROM Lib_入库单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.入库单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        ReceiptLine line;
        line.warehouse = l.text(0);
        line.material = l.text(1);
        line.name = l.text(2);
        line.size = l.text(3);
        line.unit = l.text(4);
        // The quantity is read from 库存数量, equal to 单据数量 since 换算率 is stored as 1.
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
    static const StockNoteQuery query{u"Lib_入库单主表"_s, u"入库单号"_s,
                                      u"h.入库单号, h.日期, h.交库单位, t.类型名称, h.对应单号, h.备注, h.制单员"_s,
                                      criteriaColumns()};
    return findStockNotes(m_ctx, query, f.column, f.text, f.from, f.to);
}

ResultOf<RenderedReport> GoodsReceiptService::print(const QString& function, const QString& number,
                                                    bool withAmounts) const {
    // Loads the note only to learn its type. A missing note prints by `withAmounts`, with a
    // capital total of zero.
    const std::optional<GoodsReceipt> r = load(number);
    const ReceiptType* type = r ? receiptType(r->typeName) : nullptr;
    const bool outsourced = type && type->feeTotal;
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"入库单"_s;
    req.keyColumn = u"Lib_入库单主表.入库单号"_s;
    req.documentNo = number;
    req.storedMaster = true;
    // A fee-total type always prints the outsourced layout, whatever `withAmounts` asks.
    req.layoutName = outsourced ? u"委外入库单"_s : withAmounts ? u"入库单"_s : u"入库单NO"_s;
    // The warehouse name falls back to the material's default warehouse when the line's warehouse
    // is NULL or an empty string.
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
