/*
 * Runs stocktaking: it lists warehouses and their stock rows for a count sheet and prints it,
 * builds note lines from picked materials, saves difference notes that adjust stock, and loads,
 * finds and prints stored notes. save first cleans the lines without the database: materials
 * trimmed, blanks skipped, duplicates refused, widths checked, zero differences dropped. It then
 * hands PostingSave two callbacks that share the kept lines. post checks each line's locked stock
 * row and posts a "301" move, and write batches header, lines and journal under the number the run
 * draws. Header reads and searches are limited to the session's organisation code.
 */
#include "warehouse/Stocktaking.h"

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
#include "warehouse/StockLedger.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kHeader = u"Lib_盘点单主表"_s;
const QString kLines = u"Lib_盘点单子表"_s;

} // namespace

// Only the difference is rounded, not the price or the product: with roundQty keeping 3 decimals,
// price 2.5 and difference 1.2346 give 1.235 × 2.5 = 3.0875.
double StocktakingLine::amount() const { return price * roundQty(difference); }

double StocktakingNote::total() const {
    double sum = 0;
    for (const StocktakingLine& l : lines) sum += l.amount();
    // The unrounded line amounts are summed first and rounded once, so fractions of a cent add up
    // across lines before roundMoney.
    return roundMoney(sum);
}

QString StocktakingService::countFunction() { return u"仓库盘点"_s; }
QString StocktakingService::entryFunction() { return u"盘点差异录入"_s; }
QString StocktakingService::findFunction() { return u"盘点差异查询"_s; }
QString StocktakingService::savedMessage() { return u"您录入的盘点差异单已经保存成功! 仓库同时也作了调整!!"_s; }
QString StocktakingService::duplicateMessage() { return u"该项物料已经存在, 不能重复选择!"_s; }
QString StocktakingService::neverStockedMessage() { return u"该项物料从来没有入过仓库, 不能做盘盈盘损!"_s; }

// ------------------------------------------------------------ the count sheet

DataSet StocktakingService::warehouses() const {
    // 默认标志 is renamed so callers read it as 成品仓标志.
    return loadDataSet(m_ctx.db(), u"MainDB"_s,
                       u"SELECT 仓库编号, 仓库名称, 仓库用途, 默认标志 AS 成品仓标志 FROM Bas_仓库信息表 "
                       u"WHERE 机构编号 = ? ORDER BY 仓库编号"_s,
                       {m_ctx.organCode()});
}

DataSet StocktakingService::stock(const QString& warehouse) const {
    // The LEFT JOIN keeps stock rows whose material has no master record, with a null description;
    // rows of one material follow 序号.
    return loadDataSet(m_ctx.db(), u"MainDB"_s,
                       u"SELECT s.仓库编号, s.物料编号, m.物料描述, m.规格, m.单位, s.实有库存 FROM Lib_库存信息表 s "
                       u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                       u"WHERE s.机构编号 = ? AND s.仓库编号 = ? ORDER BY s.物料编号, s.序号"_s,
                       {m_ctx.organCode(), warehouse});
}

ResultOf<RenderedReport> StocktakingService::printCountSheet(const QString& function, const QString& warehouseName,
                                                             const DataSet& shown) const {
    DataSet rows = shown;
    rows.name = u"MainDB"_s;
    // The shown rows are copied and renamed MainDB so the layout finds them; Memo2 carries the
    // warehouse name.
    return printOwnResult(m_ctx, function, u"盘点表"_s, {rows}, {{u"Memo2"_s, u"仓库："_s + warehouseName}});
}

// ------------------------------------------------------------ the note

QString StocktakingService::previewNumber(const QDate& day) const {
    // A number that cannot be drawn gives an empty preview; the stored number is drawn again
    // inside save and may differ.
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"CL"_s, day);
    return n ? n.value() : QString();
}

ResultOf<StocktakingLine> StocktakingService::materialLine(const QString& material, const QStringList& onNote) const {
    // The duplicate check comes before any query, so a repeated pick costs no database read.
    if (onNote.contains(material)) return Result::fail(duplicateMessage(), u"物料编号"_s);
    // The stock row in the material's own warehouse, of this organisation.
    Query q(m_ctx.db(), u"SELECT m.物料编号, m.物料描述, m.单位, m.仓库编号, s.平均成本, s.序号 FROM Bas_物料信息表 m "
                        u"LEFT JOIN Lib_库存信息表 s ON s.物料编号 = m.物料编号 AND s.仓库编号 = m.仓库编号 "
                        u"AND s.机构编号 = ? WHERE m.物料编号 = ? ORDER BY s.序号"_s);
    // The organisation binds the ON placeholder and the material the WHERE one, in that order.
    q.bind(m_ctx.organCode()).bind(material).exec();
    // No row at all means the material has no master record.
    if (!q.next()) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material), u"物料编号"_s);
    // A null 序号 means the LEFT JOIN found no stock row in the material's own warehouse for this
    // organisation; with several rows the lowest 序号 is taken.
    if (q.value(5).isNull()) return Result::fail(neverStockedMessage(), u"物料编号"_s);
    StocktakingLine l;
    l.material = q.text(0);
    l.name = q.text(1);
    l.unit = q.text(2);
    l.warehouse = q.text(3);
    // The line keeps the 平均成本 of pick time as its unit price; save does not read it again.
    l.price = q.num(4);
    return l;
}

ResultOf<QString> StocktakingService::save(const StocktakingNote& in) {
    StocktakingNote n = in;
    // An invalid date, such as a default QDate, falls back to today.
    const QDate date = n.date.isValid() ? n.date : m_ctx.today();
    // What needs no database: the lines that count, widths, duplicates.
    QList<StocktakingLine> lines;
    QStringList materials;
    // Lines are taken by value, so trimming and rounding leave the caller's note unchanged.
    for (StocktakingLine l : n.lines) {
        l.material = l.material.trimmed();
        if (l.material.isEmpty()) continue;
        // Duplicates are compared after trimming, so "A" and " A " collide, including lines whose
        // difference later rounds to zero.
        if (materials.contains(l.material)) return Result::fail(duplicateMessage(), u"物料编号"_s);
        materials << l.material;
        if (Result c = checkText(kLines, u"单位"_s, l.unit, u"单位"_s); !c) return c;
        if (Result c = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !c) return c;
        // Rounding comes before the zero test, so a difference that rounds to 0 at 3 decimals is
        // dropped rather than stored.
        l.difference = roundQty(l.difference);
        if (l.difference != 0) lines << l;
    }
    if (lines.isEmpty())
        return Result::fail(u"盘点差异单中没有差异数量不为零的物料, 请输入差异数量再保存!"_s, u"入库数量"_s);
    // Header widths are checked only after every line passed, so line errors are reported first.
    const QList<QPair<QString, QString>> fields{
        {u"盘点员"_s, n.counter}, {u"仓管员"_s, n.storekeeper}, {u"备注"_s, n.remark}};
    for (const auto& [column, value] : fields)
        if (Result c = checkText(kHeader, column, value, column); !c) return c;
    // The material list is rebuilt from the kept lines only, so rows of dropped lines are not
    // locked.
    materials.clear();
    for (const StocktakingLine& l : lines) materials << l.material;

    PostingSave save;
    save.function = entryFunction();
    save.readMasters = true;
    save.materials = materials;
    // One number is drawn, of kind CL, the same kind the preview uses.
    save.numbers = {documentKind(u"CL"_s)};
    save.date = date;
    // post runs before write, and a failing Result stops the save before anything is written; it
    // captures `lines` by reference, so warehouses filled here are the ones write stores.
    save.post = [&](PostingRun& run) -> Result {
        // Each line's row as locked now: one that went since the line was
        // picked is refused before anything is written.
        for (StocktakingLine& l : lines) {
            // A line without a warehouse takes the material's home warehouse as the run reports
            // it.
            if (l.warehouse.isEmpty()) l.warehouse = run.homeWarehouses().value(l.material);
            const StockBalance row =
                run.ledger().lockedBalance(l.material, StockLookup::OrganMaterialWarehouse, l.warehouse);
            if (!row.rowExists)
                return Result::fail(u"物料%1在仓库%2中已没有库存记录, 不能做盘盈盘损!"_s.arg(l.material, l.warehouse),
                                    u"物料编号"_s);
        }
        // Moves are posted only after every line's row was found, so a refusal leaves no partial
        // postings.
        for (const StocktakingLine& l : lines) {
            StockMove move;
            move.material = l.material;
            move.warehouse = l.warehouse;
            move.quantity = l.difference;
            move.price = l.price;
            move.amount = l.amount();
            move.typeCode = u"301"_s;
            move.documentDate = date;
            run.ledger().postStocktaking(move);
        }
        return Result::ok();
    };
    save.write = [&](PostingRun& run) {
        // The number exists only inside the run, so header and lines are written here rather than
        // before the save.
        const QString& no = run.number();
        WriteBatch& batch = run.batch();
        // 日期 and 盘点日期 both get the start of the same day.
        batch.add(u"INSERT INTO Lib_盘点单主表 (盘点单号, 日期, 盘点日期, 机构编号, 盘点员, 仓管员, 备注) "
                  u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                  {no, dayStart(date), dayStart(date), m_ctx.organCode(), n.counter, n.storekeeper, n.remark});
        QList<QVariantList> rows;
        for (const StocktakingLine& l : lines)
            rows.append({no, l.material, l.warehouse, l.unit, l.difference, l.price, l.amount(), l.remark});
        batch.addRows(u"INSERT INTO Lib_盘点单子表 (盘点单号, 物料编号, 仓库编号, 单位, 数量, 单价, 金额合计, 备注) VALUES "_s,
                      u"(?, ?, ?, ?, ?, ?, ?, ?)"_s, rows);
        // The journal goes into the same batch as header and lines.
        run.ledger().writeJournal(no, batch);
    };
    save.logLine = [](PostingRun& run) { return u"录入盘点差异单, 单号: "_s + run.number(); };
    const ResultOf<QStringList> numbers = PostingRunner(m_ctx).save(save);
    if (!numbers) return numbers.status();
    // One kind was requested, so the first number returned is the note's.
    return numbers.value().first();
}

// ------------------------------------------------------------ query, display

std::optional<StocktakingNote> StocktakingService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT 盘点单号, 盘点日期, 盘点员, 仓管员, 备注 FROM Lib_盘点单主表 WHERE 盘点单号 = ? AND 机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    // A number of another organisation reads as missing.
    if (!h.next()) return std::nullopt;
    StocktakingNote n;
    n.number = h.text(0);
    n.date = h.dateTime(u"盘点日期"_s).date();
    n.counter = h.text(2);
    n.storekeeper = h.text(3);
    n.remark = h.text(4);
    Query l(db, u"SELECT d.仓库编号, d.物料编号, m.物料描述, d.单位, d.数量, d.单价, d.备注 FROM Lib_盘点单子表 d "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE d.盘点单号 = ? ORDER BY d.序号"_s);
    l.bind(number).exec();
    while (l.next()) {
        StocktakingLine line;
        line.warehouse = l.text(0);
        line.material = l.text(1);
        line.name = l.text(2);
        line.unit = l.text(3);
        line.difference = l.num(4);
        line.price = l.num(5);
        line.remark = l.text(6);
        n.lines << line;
    }
    return n;
}

QStringList StocktakingService::criteriaColumns() { return {u"盘点单号"_s, u"盘点员"_s, u"仓管员"_s, u"备注"_s}; }

DataSet StocktakingService::find(const StocktakingFilter& f) const {
    QString sql = u"SELECT 盘点单号, 盘点日期, 盘点员, 仓管员, 备注 FROM Lib_盘点单主表 WHERE 机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    // The date range is on 日期, which save sets to the same day as 盘点日期.
    appendDayRange(sql, values, u"日期"_s, f.from, f.to);
    // The column only from the fixed list; the text bound.
    if (!f.text.isEmpty() && criteriaColumns().contains(f.column)) appendCriterion(sql, values, f.column, f.text, false);
    return loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY 盘点单号"_s, values);
}

ResultOf<RenderedReport> StocktakingService::print(const QString& function, const QString& number) const {
    StoredPrintRequest req;
    req.function = function;
    req.reportName = u"盘点单"_s;
    req.keyColumn = u"Lib_盘点单主表.盘点单号"_s;
    req.documentNo = number;
    req.storedMaster = true;
    req.layoutName = u"盘点差异单"_s;
    // The lines are the SubDB set beside the stored master, ordered by 序号.
    req.ownSets << loadDataSet(m_ctx.db(), u"SubDB"_s,
                               u"SELECT d.序号, d.仓库编号, d.物料编号, m.物料描述, m.规格, d.单位, d.数量, d.单价, "
                               u"d.金额合计, d.备注 FROM Lib_盘点单子表 d "
                               u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                               u"WHERE d.盘点单号 = ? ORDER BY d.序号"_s,
                               {number});
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
