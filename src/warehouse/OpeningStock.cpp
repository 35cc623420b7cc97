/*
 * Sets up opening stock in three ways: one material at a time from the initialisation window, a
 * sheet of opening quantities for materials already in the master, and a sheet of new articles
 * that creates master records together with their stock. Each save checks rights and its inputs
 * (amounts finite and not negative, no repeated material or name), then writes through
 * StockLedger::setOpeningStock inside a transaction and adds a workflow line. The first two saves
 * share saveAsking, which locks the stock rows, looks for journal rows other than opening
 * settings, and asks before overwriting those materials. The imports take two calls: importOpening
 * or importArticles reads and checks the sheet into rows for the grid, then saveOpening or
 * saveArticles checks the edited rows again and stores them.
 */
#include "warehouse/OpeningStock.h"

#include "basic/Materials.h"
#include "core/FieldCheck.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/sheet/SheetReader.h"
#include "core/sheet/SheetWriter.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The master table that checkArticleTexts checks each article text against, column by column.
const QString kMaterialTable = u"Bas_物料信息表"_s;

// A number cell of a sheet or a grid: empty is 0; anything else must be a
// finite number that is not negative. The failure says what is wrong
// without saying where.
ResultOf<double> amountOf(const QString& cell, const QString& title) {
    // Examples: " 12.5 " gives 12.5, "" gives 0, "abc" and "-1" fail; isfinite keeps out
    // infinities and NaN, should the parse yield them.
    const QString t = cell.trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return Result::fail(u"“%1”不是数字"_s.arg(title));
    if (v < 0) return Result::fail(u"“%1”不能为负数"_s.arg(title));
    return v;
}

// sheetRow is 1-based and counts the title row, so sheet index 3 is reported as row 4.
QString sheetRowMessage(int sheetRow, const QString& why) {
    return u"导入的Excel表中第%1行的%2,不能导入!"_s.arg(sheetRow).arg(why);
}

QString gridRowMessage(int gridRow, const QString& why) {
    return u"第%1行的%2, 不能保存!"_s.arg(gridRow).arg(why);
}

// The amounts of a grid row, checked again at save (the grid is editable).
Result checkAmounts(int gridRow, const QList<QPair<double, QString>>& amounts) {
    for (const auto& [value, title] : amounts) {
        if (!std::isfinite(value)) return Result::fail(gridRowMessage(gridRow, u"“%1”不是数字"_s.arg(title)));
        if (value < 0) return Result::fail(gridRowMessage(gridRow, u"“%1”不能为负数"_s.arg(title)));
    }
    return Result::ok();
}

// Cells 0..count-1 of a sheet row read as amounts from `first`, with their titles.
ResultOf<QList<double>> sheetAmounts(const SheetTable& sheet, int row, int first, const QStringList& titles) {
    QList<double> out;
    for (int i = 0; i < titles.size(); ++i) {
        const auto v = amountOf(sheet.text(row, first + i), titles[i]);
        if (!v) return Result::fail(sheetRowMessage(row + 1, v.message()));
        out << v.value();
    }
    return out;
}

// Both imports skip a row whose every cell trims to empty, without reporting it.
bool blankRow(const SheetTable& sheet, int row) {
    for (int c = 0; c < sheet.columnCount(); ++c)
        if (!sheet.text(row, c).trimmed().isEmpty()) return false;
    return true;
}

const QString kExistsTail = u" 的物品已存在于物料信息表中,不能导入!"_s;

// Used both when a sheet is read and again under the material lock at save, so a name stored in
// between is refused with the same text.
QString nameExistsMessage(const QString& name) {
    return u"导入的Excel表中名称:="_s + name + kExistsTail;
}

} // namespace

QString OpeningStockService::initialFunction() {
    return u"库存初始化"_s;
}
QString OpeningStockService::importFunction() {
    return u"期初库存导入"_s;
}
QString OpeningStockService::articleFunction() {
    return u"仓库数据导入"_s;
}
QString OpeningStockService::importQuestion() {
    return u"您真的要进行数据导入操作吗？"_s;
}
QString OpeningStockService::importCaption() {
    return u"警告信息"_s;
}
QString OpeningStockService::fileDialogTitle() {
    return u"报价文件导入"_s;
}
QString OpeningStockService::gridHint() {
    return u"期初库存只能设置一次，录入出入库单后不能再更改，否则出入库流水和报表会出错。"_s;
}

// Example: quantity 3 at average cost 1.23456 gives 3.70368, stored as 3.7037.
double OpeningStockService::stockValue(double quantity, double averageCost) {
    return roundTo(quantity * averageCost, 4);
}

// ------------------------------------------------------ stock initialisation

namespace {

// The LEFT JOIN yields one row per stock row of a material. A material without a stock row still
// appears once, with NULL stock columns and the master's warehouse. Callers append a condition
// starting with AND, and the organisation code is always the first bound value.
const QString kMaterialRows =
    u"SELECT m.物料编号, m.物料描述, m.规格, m.库存单位, COALESCE(s.仓库编号, m.仓库编号), w.仓库名称, "
    u"s.序号, "
    u"s.实有库存, s.在途库存, s.平均成本, s.最低库存量, s.最高库存量, s.库存成本 "
    u"FROM Bas_物料信息表 m "
    u"LEFT JOIN Lib_库存信息表 s ON s.物料编号 = m.物料编号 AND s.机构编号 = m.机构编号 "
    u"LEFT JOIN Bas_仓库信息表 w ON w.仓库编号 = COALESCE(s.仓库编号, m.仓库编号) "
    u"WHERE m.机构编号 = ? "_s;

QList<OpeningMaterial> readMaterials(Database& db, const QString& where, const QVariantList& values) {
    // Ordering by material and then 序号 keeps a material's stock rows together in a stable order.
    Query q(db, kMaterialRows + where + u" ORDER BY m.物料编号, s.序号"_s);
    q.bindAll(values).exec();
    QList<OpeningMaterial> out;
    while (q.next()) {
        OpeningMaterial m;
        m.material = q.text(0);
        m.description = q.text(1);
        m.size = q.text(2);
        m.unit = q.text(3);
        m.warehouse = q.text(4);
        m.warehouseName = q.text(5);
        // A NULL 序号 marks the material-only row of the LEFT JOIN.
        m.hasRow = !q.value(6).isNull();
        m.quantity = q.num(7);
        m.onOrder = q.num(8);
        m.averageCost = q.num(9);
        m.minimum = q.num(10);
        m.maximum = q.num(11);
        m.value = q.num(12);
        out << m;
    }
    return out;
}

} // namespace

// The pairs are (code, name), in the order MaterialCategoryService lists the categories.
QList<QPair<QString, QString>> OpeningStockService::categories() const {
    QList<QPair<QString, QString>> out;
    for (const MaterialCategory& c : MaterialCategoryService(m_ctx).list())
        out.append({c.code, c.name});
    return out;
}

// A material with several stock rows appears once per row.
QList<OpeningMaterial> OpeningStockService::materials(const QString& category) const {
    return readMaterials(m_ctx.db(), u"AND m.类别编号 = ?"_s, {m_ctx.organCode(), category});
}

// Prefers the row in the requested warehouse. A material known to the master but without a row
// there comes back as its first row, moved to that warehouse with every amount zero and hasRow
// false, so the window shows an empty row to fill. nullopt only when the organisation has no such
// material.
std::optional<OpeningMaterial> OpeningStockService::load(const QString& material,
                                                         const QString& warehouse) const {
    const QList<OpeningMaterial> rows =
        readMaterials(m_ctx.db(), u"AND m.物料编号 = ?"_s, {m_ctx.organCode(), material});
    for (const OpeningMaterial& m : rows)
        if (m.warehouse == warehouse) return m;
    if (rows.isEmpty()) return std::nullopt;
    // Another warehouse than the listed rows': the material without a row there.
    OpeningMaterial m = rows.first();
    m.warehouse = warehouse;
    m.warehouseName.clear();
    m.hasRow = false;
    m.quantity = m.onOrder = m.averageCost = m.minimum = m.maximum = m.value = 0;
    return m;
}

namespace {

// Runs `select` (ending in "物料编号 IN (") for the organisation and the
// materials, a few hundred at a time, handing each answer row to `take`.
void selectByMaterials(const AppContext& ctx, const QString& select, const QStringList& materials,
                       const std::function<void(Query&)>& take) {
    // Bounds the bound values per statement: 1000 materials run three queries with 400, 400 and
    // 200 numbers, each preceded by the organisation code.
    constexpr int kChunk = 400;
    for (int from = 0; from < materials.size(); from += kChunk) {
        QStringList marks;
        QVariantList values{ctx.organCode()};
        for (const QString& m : materials.mid(from, kChunk)) {
            marks << u"?"_s;
            values << m;
        }
        Query q(ctx.db(), select + marks.join(u", "_s) + u")"_s);
        q.bindAll(values).exec();
        while (q.next())
            take(q);
    }
}

// The materials among `materials` with journal rows of the organisation
// other than opening settings.
QStringList movedAmong(const AppContext& ctx, const QStringList& materials) {
    // The result is sorted so the overwrite question lists numbers in order.
    QStringList moved;
    selectByMaterials(
        ctx,
        u"SELECT DISTINCT 物料编号 FROM Lib_库存变动表 WHERE 机构编号 = ? AND 类型编号 <> '999' "
        u"AND 物料编号 IN ("_s,
        materials, [&](Query& q) { moved << q.text(0); });
    moved.sort();
    return moved;
}

// The master's warehouse and limits: saveOpening places a row in this warehouse and gives this
// minimum and maximum to a new row.
struct MasterLimits {
    QString warehouse;
    double minimum = 0, maximum = 0;
};

// The organisation's master records of these materials.
QHash<QString, MasterLimits> masterLimits(const AppContext& ctx, const QStringList& materials) {
    // A material missing from the result is not in the organisation's master, and the callers
    // refuse such rows.
    QHash<QString, MasterLimits> out;
    selectByMaterials(ctx,
                      u"SELECT 物料编号, 仓库编号, 最低存量, 最高存量 FROM Bas_物料信息表 WHERE 机构编号 = ? "
                      u"AND 物料编号 IN ("_s,
                      materials, [&](Query& q) {
                          out.insert(q.text(0), {q.text(1), q.num(2), q.num(3)});
                      });
    return out;
}

// One save of opening stock: the stock rows of `materials` locked, the
// master read under the locks, and, when materials with movements are
// among them, the question asked with the transaction rolled back; after
// Yes the save starts again and looks once more.
Result saveAsking(AppContext& ctx, const QStringList& materials,
                  const std::function<Result(StockLedger&, const QHash<QString, MasterLimits>&)>& write) {
    // agreed collects the materials already confirmed, so a later round asks only about newly
    // found ones. Example: round one finds A and B and asks; after Yes, round two finds A, B and C
    // and asks only about C.
    QStringList agreed;
    for (;;) {
        QStringList unasked;
        {
            // The transaction lives in this block. When movements are found, the block is left
            // without a commit, so the question is asked without holding the locks, and the next
            // round locks and looks again.
            Transaction tx(ctx.db());
            StockLedger ledger(ctx);
            ledger.lockMaterials(materials);
            for (const QString& m : movedAmong(ctx, materials))
                if (!agreed.contains(m)) unasked << m;
            if (unasked.isEmpty()) {
                // A failing write returns before the commit, so nothing of this round is stored.
                if (Result r = write(ledger, masterLimits(ctx, materials)); !r) return r;
                tx.commit();
                return Result::ok();
            }
        }
        // A No ends the save as a failure with an empty message.
        if (!ctx.prompts().confirm(OpeningStockService::overwriteQuestion(unasked))) return Result::fail({});
        agreed << unasked;
    }
}

} // namespace

// The same look at the journal for one material, outside any transaction, so the window can warn
// before a save.
bool OpeningStockService::hasMovements(const QString& material) const {
    return !movedAmong(m_ctx, {material}).isEmpty();
}

// At most five numbers are shown; for eight materials the first five are followed by "等8个物料".
QString OpeningStockService::overwriteQuestion(const QStringList& materials) {
    QStringList shown = materials.mid(0, 5);
    if (materials.size() > shown.size()) shown << u"等%1个物料"_s.arg(materials.size());
    return u"物料编号: "_s + shown.join(u", "_s) +
           u" 已有出入库记录, 重新设置期初库存会使出入库流水和报表出错, 您真的要覆盖它的库存信息吗？"_s;
}

// The checks run in order (right, material and warehouse, quantity, cost, limits), and the first
// failure decides the message. The second argument of each failure names the field concerned.
Result OpeningStockService::save(const OpeningEntry& in) {
    if (Result r = requireRight(m_ctx, initialFunction(), u"新建"_s); !r) return r;
    const QString material = in.material.trimmed(), warehouse = in.warehouse.trimmed();
    const QString chooseFirst = u"请选择物料, 后输入库存数量与成本价再进行保存!"_s;
    if (material.isEmpty() || warehouse.isEmpty()) return Result::fail(chooseFirst, u"物料列表"_s);
    // The quantity must be given, finite and above zero after rounding. The average cost may be
    // zero but not negative, and the limits may be zero.
    if (!in.quantity || !std::isfinite(*in.quantity) || roundQty(*in.quantity) <= 0)
        return Result::fail(u"请输入库存数量, 再进行保存!"_s, u"实有库存"_s);
    if (!in.averageCost || !std::isfinite(*in.averageCost) || *in.averageCost < 0)
        return Result::fail(u"请输入平均成本, 然后再进行保存!"_s, u"平均成本"_s);
    if (!std::isfinite(in.minimum) || in.minimum < 0)
        return Result::fail(u"“最低库存”不能为负数, 请修改!"_s, u"最低库存"_s);
    if (!std::isfinite(in.maximum) || in.maximum < 0)
        return Result::fail(u"“最高库存”不能为负数, 请修改!"_s, u"最高库存"_s);

    StockLedger::Opening o;
    o.material = material;
    o.warehouse = warehouse;
    o.quantity = roundQty(*in.quantity);
    o.averageCost = roundPrice(*in.averageCost);
    o.value = stockValue(o.quantity, o.averageCost);
    o.minimum = roundQty(in.minimum);
    o.maximum = roundQty(in.maximum);
    // 在途库存 belongs to the purchase orders: a row keeps what it holds now.
    o.keepOnOrder = true;
    const Result saved =
        saveAsking(m_ctx, {material}, [&](StockLedger& ledger, const auto& master) -> Result {
            // Checked under the stock locks: a material removed from the master since it was
            // chosen is refused and nothing is written.
            if (!master.contains(material)) return Result::fail(chooseFirst, u"物料列表"_s);
            ledger.setOpeningStock(o);
            addWorkflow(m_ctx, u"库存初始化, 物料编号: "_s + material + u" 数量: "_s +
                                   QString::number(o.quantity, 'f', 3));
            return Result::ok();
        });
    if (!saved) return saved;
    // The notice comes only after the transaction has committed.
    m_ctx.prompts().notice(u"库存信息设置成功! 可以设置其他物料!"_s);
    return Result::ok();
}

// ------------------------------------------------------ opening-stock import

QStringList OpeningStockService::openingTitles() {
    // The template's headers. importOpening reads columns 0..3 as texts, the amounts from column 4
    // on, and a bar code from column 8.
    return {u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"期初库存数量"_s, u"单价"_s};
}

Result OpeningStockService::writeOpeningTemplate(const QString& path) const {
    SheetExport data;
    data.headers = openingTitles();
    return writeSheet(path, data);
}

QString OpeningStockService::openingImportedMessage() {
    return u"物料期初库存已经导入内存中, 请先校对资料是否正确, 若正确请按保存即可完成!"_s;
}

ResultOf<QList<OpeningSheetRow>> OpeningStockService::importOpening(const QString& path) {
    auto sheet = readSheet(path);
    if (!sheet) return sheet.status();
    return importOpening(sheet.value());
}

// Rows that fail are reported one at a time and left out, and the rest are kept. A number is
// marked as seen only after its amounts pass, so a later row with the same number can still be
// taken when an earlier one was refused.
ResultOf<QList<OpeningSheetRow>> OpeningStockService::importOpening(const SheetTable& sheet) {
    if (Result r = requireRight(m_ctx, importFunction(), u"新建"_s); !r) return r;
    // The organisation's master, read once: number → description, size, unit.
    QHash<QString, QStringList> master;
    Query q(m_ctx.db(),
            u"SELECT 物料编号, 物料描述, 规格, 库存单位 FROM Bas_物料信息表 WHERE 机构编号 = ?"_s);
    q.bind(m_ctx.organCode()).exec();
    while (q.next())
        master.insert(q.text(0), {q.text(1), q.text(2), q.text(3)});

    const QStringList amountTitles = {u"期初库存数量"_s, u"单价"_s, u"最高库存限额"_s, u"最低库存限额"_s};
    QList<OpeningSheetRow> rows;
    QSet<QString> seen;
    // Row 0 holds the titles.
    for (int i = 1; i < sheet.rowCount(); ++i) {
        if (blankRow(sheet, i)) continue;
        const QString number = sheet.text(i, 0).trimmed();
        const auto known = master.constFind(number);
        // This message names the number only, not the sheet row.
        if (known == master.cend()) {
            m_ctx.prompts().message(u"导入的Excel表中物料编号:="_s + number +
                                    u" 不存在于物料信息表中,不能导入!"_s);
            continue;
        }
        if (seen.contains(number)) {
            m_ctx.prompts().message(sheetRowMessage(i + 1, u"物料编号:="_s + number + u" 已在前面的行中"_s));
            continue;
        }
        const auto amounts = sheetAmounts(sheet, i, 4, amountTitles);
        if (!amounts) {
            m_ctx.prompts().message(amounts.message());
            continue;
        }
        seen.insert(number);
        OpeningSheetRow r;
        r.material = number;
        // An empty description, size or unit is the master's.
        const auto cell = [&](int column, int fromMaster) {
            const QString t = sheet.text(i, column).trimmed();
            return t.isEmpty() ? known->at(fromMaster) : t;
        };
        r.description = cell(1, 0);
        r.size = cell(2, 1);
        r.unit = cell(3, 2);
        r.quantity = amounts.value().at(0);
        r.averageCost = amounts.value().at(1);
        r.maximum = amounts.value().at(2);
        r.minimum = amounts.value().at(3);
        r.barcode = sheet.text(i, 8).trimmed();
        rows << r;
    }
    return rows;
}

// Rows with an empty description are left out. Row numbers in messages count every grid row,
// including those left out. Only quantity and price are checked, because the limits written come
// from the master.
Result OpeningStockService::saveOpening(const QList<OpeningSheetRow>& all) {
    if (Result r = requireRight(m_ctx, importFunction(), u"新建"_s); !r) return r;
    QList<OpeningSheetRow> rows;
    QStringList materials;
    for (int i = 0; i < all.size(); ++i) {
        const OpeningSheetRow& r = all[i];
        if (r.description.trimmed().isEmpty()) continue;
        if (Result c = checkAmounts(i + 1, {{r.quantity, u"期初库存数量"_s}, {r.averageCost, u"单价"_s}}); !c)
            return c;
        // The grid is editable, so a number repeated since the import is refused here.
        if (materials.contains(r.material)) return Result::fail(gridRowMessage(i + 1, u"物料编号重复"_s));
        materials << r.material;
        rows << r;
    }
    if (rows.isEmpty()) return Result::fail(u"没有物料期初库存资料需要保存, 请先导入物料期初信息!"_s);

    const Result saved = saveAsking(m_ctx, materials, [&](StockLedger& ledger, const auto& master) -> Result {
        // Every row is checked against the master before any write, so a single unknown material
        // leaves the whole save unstored.
        for (const OpeningSheetRow& r : std::as_const(rows))
            if (!master.contains(r.material))
                return Result::fail(u"物料编号:="_s + r.material + u" 不存在于物料信息表中, 不能保存!"_s);
        for (const OpeningSheetRow& r : std::as_const(rows)) {
            const MasterLimits& m = master[r.material];
            StockLedger::Opening o;
            o.material = r.material;
            // The warehouse comes from the master; the sheet has no warehouse column.
            o.warehouse = m.warehouse;
            o.quantity = roundQty(r.quantity);
            o.averageCost = roundPrice(r.averageCost);
            o.value = stockValue(o.quantity, o.averageCost);
            // A new row takes the master's limits; a stored row keeps its own.
            o.minimum = m.minimum;
            o.maximum = m.maximum;
            o.keepOnOrder = o.keepLimits = true;
            ledger.setOpeningStock(o);
        }
        addWorkflow(m_ctx, u"期初库存导入, 物料数量: "_s + QString::number(rows.size()));
        return Result::ok();
    });
    if (!saved) return saved;
    m_ctx.prompts().notice(u"物料期初库存保存成功!"_s);
    return Result::ok();
}

// ---------------------------------------------------- warehouse data import

QStringList OpeningStockService::articleTitles() {
    // Columns 0..2 are the texts, 3..6 the amounts read by importArticles, and 7 the bar code.
    return {u"物料描述（名称及规格）"_s,
            u"规格"_s,
            u"单位"_s,
            u"库存数量"_s,
            u"单价"_s,
            u"最高库存限额"_s,
            u"最低库存限额"_s,
            u"条形码或企业编码"_s};
}

Result OpeningStockService::writeArticleTemplate(const QString& path) const {
    SheetExport data;
    data.headers = articleTitles();
    return writeSheet(path, data);
}

QString OpeningStockService::articlesImportedMessage() {
    return u"数据已经导入内存中, 请先校对仓库物品信息是否正确, 若正确请按保存资料即可完成!"_s;
}

// The category is checked before the warehouse, each after trimming; the second argument names the
// field to choose.
Result OpeningStockService::checkArticleChoice(const QString& category, const QString& warehouse) {
    if (category.trimmed().isEmpty())
        return Result::fail(u"请先选择物品类别，再导入仓库物品资料!"_s, u"物料类别"_s);
    if (warehouse.trimmed().isEmpty())
        return Result::fail(u"请先选择物品所在仓库，再导入仓库物品资料!"_s, u"所在仓库"_s);
    return Result::ok();
}

ResultOf<QList<ArticleRow>>
OpeningStockService::importArticles(const QString& category, const QString& warehouse, const QString& path) {
    // The choice is checked before the file is read.
    if (Result r = checkArticleChoice(category, warehouse); !r) return r;
    auto sheet = readSheet(path);
    if (!sheet) return sheet.status();
    return importArticles(category, warehouse, sheet.value());
}

namespace {

// The texts of an article as its master columns hold them.
Result checkArticleTexts(const ArticleRow& r) {
    const QList<QPair<QString, QString>> texts = {
        {u"物料描述"_s, r.name}, {u"规格"_s, r.size}, {u"库存单位"_s, r.unit}, {u"条形码"_s, r.barcode}};
    for (const auto& [column, value] : texts)
        if (Result c = checkText(kMaterialTable, column, value, column); !c) return c;
    return Result::ok();
}

} // namespace

// proposeNumber gives the category's next number: its last five characters are the running part
// and the rest is the prefix. A proposal ending in 00007 numbers the kept rows 00007, 00008 and so
// on after that prefix. saveArticles draws the stored numbers itself.
ResultOf<QList<ArticleRow>> OpeningStockService::importArticles(const QString& categoryIn,
                                                                const QString& warehouseIn,
                                                                const SheetTable& sheet) {
    const QString category = categoryIn.trimmed(), warehouse = warehouseIn.trimmed();
    if (Result r = checkArticleChoice(category, warehouse); !r) return r;
    if (Result r = requireRight(m_ctx, articleFunction(), u"新建"_s); !r) return r;
    MaterialService materials(m_ctx);
    const auto first = materials.proposeNumber(category);
    if (!first) return first.status();
    const QString prefix = first.value().chopped(5);
    int next = first.value().right(5).toInt();

    const QStringList amountTitles = {u"库存数量"_s, u"单价"_s, u"最高库存限额"_s, u"最低库存限额"_s};
    QList<ArticleRow> rows;
    QSet<QString> names;
    for (int i = 1; i < sheet.rowCount(); ++i) {
        if (blankRow(sheet, i)) continue;
        ArticleRow r;
        r.name = sheet.text(i, 0).trimmed();
        r.size = sheet.text(i, 1).trimmed();
        r.unit = sheet.text(i, 2).trimmed();
        r.barcode = sheet.text(i, 7).trimmed();
        // A name already in the master is refused. An empty name passes here, and the save later
        // leaves such rows out.
        if (!r.name.isEmpty() && !materials.checkDescription(r.name, {}, true)) {
            m_ctx.prompts().message(nameExistsMessage(r.name));
            continue;
        }
        if (!r.name.isEmpty() && names.contains(r.name)) {
            m_ctx.prompts().message(u"导入的Excel表中名称:="_s + r.name + u" 的物品在表中重复,不能导入!"_s);
            continue;
        }
        if (Result c = checkArticleTexts(r); !c) {
            m_ctx.prompts().message(sheetRowMessage(i + 1, c.message()));
            continue;
        }
        const auto amounts = sheetAmounts(sheet, i, 3, amountTitles);
        if (!amounts) {
            m_ctx.prompts().message(amounts.message());
            continue;
        }
        // Running past 99999 fails the whole import, not just this row.
        if (next > 99999) return Result::fail(u"该类别的物料编号已经用完, 不能再导入!"_s);
        // A name is recorded only for a kept row, so a refused row does not block a later row with
        // the same name.
        names.insert(r.name);
        r.number = prefix + QString::number(next++).rightJustified(5, u'0');
        r.quantity = amounts.value().at(0);
        r.averageCost = amounts.value().at(1);
        r.maximum = amounts.value().at(2);
        r.minimum = amounts.value().at(3);
        rows << r;
    }
    return rows;
}

// The grid rows are checked before the right and before the transaction. Under the material lock,
// names stored meanwhile are refused, then each master record is inserted with its opening row.
// Any failure returns before the commit, and the drawn numbers come back in row order.
ResultOf<QStringList> OpeningStockService::saveArticles(const QString& categoryIn, const QString& warehouseIn,
                                                        const QList<ArticleRow>& all) {
    const QString category = categoryIn.trimmed(), warehouse = warehouseIn.trimmed();
    if (category.isEmpty()) return Result::fail(u"请先选择物料类别信息!"_s, u"物料类别"_s);
    if (warehouse.isEmpty()) return Result::fail(u"请先选择物料所在仓库信息!"_s, u"所在仓库"_s);
    QList<ArticleRow> rows;
    QSet<QString> names;
    for (int i = 0; i < all.size(); ++i) {
        ArticleRow r = all[i];
        r.name = r.name.trimmed();
        if (r.name.isEmpty()) continue; // stays in the grid, not saved
        if (names.contains(r.name))
            return Result::fail(gridRowMessage(i + 1, u"名称:="_s + r.name + u" 与前面的行重复"_s));
        if (Result c = checkArticleTexts(r); !c) return Result::fail(gridRowMessage(i + 1, c.message()));
        if (Result c = checkAmounts(i + 1, {{r.quantity, u"库存数量"_s},
                                            {r.averageCost, u"单价"_s},
                                            {r.maximum, u"最高库存限额"_s},
                                            {r.minimum, u"最低库存限额"_s}});
            !c)
            return c;
        names.insert(r.name);
        rows << r;
    }
    if (rows.isEmpty()) return Result::fail(u"没有仓库资料信息需要保存, 请先导入物品资料信息!"_s);
    if (Result r = requireRight(m_ctx, articleFunction(), u"新建"_s); !r) return r;

    Database& db = m_ctx.db();
    Transaction tx(db);
    MaterialService materials(m_ctx);
    // Names and numbers are decided under the organisation's material lock:
    // a name another workstation stored meanwhile is refused, and each
    // number is drawn now, after the ones this save wrote.
    materials.lockWithin();
    for (const ArticleRow& r : std::as_const(rows))
        if (!materials.checkDescription(r.name, {}, true)) return Result::fail(nameExistsMessage(r.name));
    StockLedger ledger(m_ctx);
    QStringList numbers;
    for (const ArticleRow& r : std::as_const(rows)) {
        MaterialRecord m;
        m.description = r.name;
        m.size = r.size;
        // The one unit from the sheet serves as the stock, purchase and sales unit, and the
        // rounded price also becomes the sales price.
        m.stockUnit = m.purchaseUnit = m.salesUnit = r.unit;
        m.warehouse = warehouse;
        m.category = category;
        m.maxStock = roundQty(r.maximum);
        m.minStock = roundQty(r.minimum);
        m.salesPrice = roundPrice(r.averageCost);
        m.barcode = r.barcode;
        m.type.clear();
        const auto number = materials.insertWithin(m);
        if (!number) return number.status();
        // The opening row is new, so it takes the limits just written to the master, with no keep
        // flags.
        StockLedger::Opening o;
        o.material = number.value();
        o.warehouse = warehouse;
        o.quantity = roundQty(r.quantity);
        o.averageCost = roundPrice(r.averageCost);
        o.value = stockValue(o.quantity, o.averageCost);
        o.minimum = m.minStock;
        o.maximum = m.maxStock;
        ledger.setOpeningStock(o);
        numbers << number.value();
    }
    addWorkflow(m_ctx, u"仓库数据导入, 物料数量: "_s + QString::number(numbers.size()));
    tx.commit();
    m_ctx.prompts().notice(u"仓库资料保存成功!"_s);
    return numbers;
}

} // namespace tarvik
