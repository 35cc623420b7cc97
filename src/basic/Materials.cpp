/*
 * Keeps material categories and material master rows of the current organisation, with each
 * material's picture and drawing in a sub row. The public saves follow one order: the rights gate,
 * then normalising and input checks, then a transaction. Inside it the table lock comes before any
 * uniqueness check or number draw, then the row and its log line are written and files stored, and
 * the commit precedes the success notice. The *Within methods write inside a transaction the
 * caller already holds and rely on lockWithin having been called first. Reads map kMaterialColumns
 * by position through readMaterial.
 */
#include "basic/Materials.h"

#include "basic/MasterData.h"
#include "core/DbError.h"
#include "core/FileNames.h"
#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

namespace {

const QString kCategoryTable = u"Bas_物料类别表"_s;
const QString kMaterialTable = u"Bas_物料信息表"_s;

// The order of these 23 columns is the index order readMaterial reads, so a column added or moved
// here must be matched there.
const QString kMaterialColumns =
    u"m.物料编号, m.物料描述, m.规格, m.库存单位, m.采购单位, m.销售单位, m.采购换算, m.销售换算, m.仓库编号, "
    u"m.类别编号, m.最高存量, m.最低存量, m.参考销价, m.最低销价, m.条形码, m.备注, m.存放位置, m.客户编号, "
    u"m.物料类型, m.产品编号, m.材质, m.成本价, m.重量"_s;

MaterialRecord readMaterial(const Query& q) {
    MaterialRecord r;
    r.number = q.text(0);
    r.description = q.text(1);
    r.size = q.text(2);
    r.stockUnit = q.text(3);
    r.purchaseUnit = q.text(4);
    r.salesUnit = q.text(5);
    r.purchaseFactor = q.num(6);
    r.salesFactor = q.num(7);
    r.warehouse = q.text(8);
    r.category = q.text(9);
    r.maxStock = q.num(10);
    r.minStock = q.num(11);
    r.salesPrice = q.num(12);
    r.lowestPrice = q.num(13);
    r.barcode = q.text(14);
    r.remark = q.text(15);
    r.location = q.text(16);
    r.client = q.text(17);
    r.type = q.text(18);
    r.productCode = q.text(19);
    r.quality = q.text(20);
    r.costPrice = q.num(21);
    r.weight = q.num(22);
    return r;
}

QList<MaterialRecord> readMaterials(Query& q) {
    QList<MaterialRecord> out;
    while (q.next()) out.append(readMaterial(q));
    return out;
}

// The window's defaults: factors of 0 mean 1, a maximum stock of 0 means 5000,
// empty purchase and sales units follow the stock unit.
MaterialRecord normalised(MaterialRecord r) {
    // The number is left untrimmed here; checkMaterialInputs tests only its trimmed form.
    r.description = r.description.trimmed();
    r.stockUnit = r.stockUnit.trimmed();
    r.warehouse = r.warehouse.trimmed();
    r.category = r.category.trimmed();
    // A unit of only spaces counts as empty and is replaced by the trimmed stock unit.
    if (r.purchaseUnit.trimmed().isEmpty()) r.purchaseUnit = r.stockUnit;
    if (r.salesUnit.trimmed().isEmpty()) r.salesUnit = r.stockUnit;
    if (r.purchaseFactor == 0) r.purchaseFactor = 1;
    if (r.salesFactor == 0) r.salesFactor = 1;
    if (r.maxStock == 0) r.maxStock = 5000;
    // An empty type becomes 材料纸, the first entry of types().
    if (r.type.isEmpty()) r.type = u"材料纸"_s;
    return r;
}

// Checks stop at the first failure in a fixed order, so a missing category is reported before a
// missing number, which can only be drawn once a category is chosen.
Result checkMaterialInputs(const MaterialRecord& r) {
    if (r.category.isEmpty()) return Result::fail(requiredMessage(), u"类别编号"_s);
    if (r.number.trimmed().isEmpty())
        return Result::fail(u"请选择物料类别生成新的物料编号后，再进行保存！"_s, u"物料编号"_s);
    const QString required = u"该项是必填项，请填入相关的内容后再进行保存！"_s;
    if (r.description.isEmpty()) return Result::fail(required, u"物料描述"_s);
    if (r.stockUnit.isEmpty()) return Result::fail(required, u"库存单位"_s);
    if (r.warehouse.isEmpty()) return Result::fail(required, u"仓库编号"_s);
    return Result::ok();
}

// The picture and the drawing, checked before anything is written.
Result checkFiles(const std::optional<QByteArray>& picture, const std::optional<MaterialDrawing>& drawing) {
    if (picture)
        if (Result r = MaterialService::checkPicture(*picture); !r) return r;
    // A drawing without bytes passes even with a bad name, because it only clears the stored file.
    // A drawing with bytes needs a name that plainFileName keeps.
    if (drawing && MaterialService::plainFileName(drawing->fileName).isEmpty() && !drawing->bytes.isEmpty())
        return Result::fail(u"附件的文件名不正确，请重新选择文件！"_s, u"图四路径"_s);
    return Result::ok();
}

QVariant blobOrNull(const QByteArray& bytes) {
    // Empty bytes become a typed null of QByteArray, so the column is set to NULL instead of
    // holding an empty blob.
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// Writes the picture and the drawing given (checked) into the material's sub
// row, inside the caller's transaction, with their log lines.
void writeFiles(AppContext& ctx, const QString& number, const std::optional<QByteArray>& picture,
                const std::optional<MaterialDrawing>& drawing) {
    Database& db = ctx.db();
    // The sub row is matched by number alone and created on first use, so a material that never
    // had files has no sub row.
    const auto ensureRow = [&] {
        if (!db.exists(u"SELECT 1 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s, {number}))
            db.exec(u"INSERT INTO Bas_物料信息子表 (物料编号) VALUES (?)"_s, {number});
    };
    // A nullopt argument leaves its column untouched; an engaged one overwrites it, even with
    // NULL.
    if (picture) {
        ensureRow();
        db.exec(u"UPDATE Bas_物料信息子表 SET 图一 = ? WHERE 物料编号 = ?"_s, {blobOrNull(*picture), number});
        addWorkflow(ctx, u"修改物料图片，物料编号："_s + number);
    }
    if (drawing) {
        ensureRow();
        const QString name = MaterialService::plainFileName(drawing->fileName);
        db.exec(u"UPDATE Bas_物料信息子表 SET 图四 = ?, 图四路径 = ? WHERE 物料编号 = ?"_s,
                {blobOrNull(drawing->bytes), name, number});
        addWorkflow(ctx, u"修改物料图纸文件，物料编号："_s + number + u" 文件："_s + name);
    }
}

} // namespace

// Uses the same lock key as the material saves and the category delete, so callers of the *Within
// methods are serialised with them.
void MaterialService::lockWithin() const { lockTable(m_ctx.db(), kMaterialTable, m_ctx.organCode()); }

ResultOf<QString> MaterialService::addWithin(const QString& category, const QString& description,
                                             const QString& size, const QString& unit,
                                             const QString& warehouse) const {
    // The fixed values 1, 1, 5000, 0, 0 match the defaults normalised applies, and the one unit
    // goes into all four unit columns.
    const auto number = proposeNumber(category);
    if (!number) return number;
    m_ctx.db().exec(
        u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 机构编号, 类别编号, 库存单位, 采购单位, 销售单位, "
        u"单位, 采购换算, 销售换算, 最高存量, 最低存量, 最低销价, 仓库编号) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 5000, 0, 0, ?)"_s,
        {number.value(), description.trimmed(), size.trimmed(), m_ctx.organCode(), category.trimmed(), unit, unit,
         unit, unit, warehouse});
    return number;
}

ResultOf<QString> MaterialService::insertWithin(const MaterialRecord& r) const {
    // With newMaterial true no key is excluded, so the description is compared against every
    // material of the organisation.
    if (Result c = checkDescription(r.description, {}, true); !c) return c;
    const auto number = proposeNumber(r.category);
    // The number failure keeps its text but is tagged with the 物料编号 field.
    if (!number) return Result::fail(number.message(), u"物料编号"_s);
    // 单位 and 库存单位 both receive the stock unit; 产品编号, 材质, 成本价 and 重量 are left to setWithin.
    m_ctx.db().exec(
        u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 采购单位, 销售单位, 采购换算, "
        u"销售换算, 仓库编号, 类别编号, 最高存量, 最低存量, 参考销价, 最低销价, 条形码, 备注, 存放位置, 客户编号, "
        u"物料类型, 机构编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {number.value(), r.description, r.size, r.stockUnit, r.stockUnit, r.purchaseUnit, r.salesUnit, r.purchaseFactor,
         r.salesFactor, r.warehouse, r.category, r.maxStock, r.minStock, r.salesPrice, r.lowestPrice, r.barcode,
         r.remark, r.location, r.client, r.type, m_ctx.organCode()});
    return number;
}

const QStringList& MaterialService::settableColumns() {
    static const QStringList columns = {u"物料类型"_s, u"参考销价"_s, u"材质"_s,   u"重量"_s, u"成本价"_s,
                                        u"客户编号"_s, u"物料描述"_s, u"规格"_s,   u"条形码"_s, u"产品编号"_s,
                                        u"备注"_s,     u"库存单位"_s, u"单位"_s,   u"存放位置"_s};
    return columns;
}

void MaterialService::setWithin(const QString& number, const QList<QPair<QString, QVariant>>& columns) const {
    QStringList sets;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        // Column names come from the fixed list, never from the caller's text.
        const qsizetype i = settableColumns().indexOf(column);
        // An unknown column throws DbError before any statement runs, so nothing from the list is
        // written.
        if (i < 0) throw DbError(u"不能这样修改物料信息：%1"_s.arg(column));
        // The SQL takes the name from the list entry, not from the caller's string.
        sets << settableColumns().at(i) + u" = ?"_s;
        values << value;
    }
    // An empty list issues no statement.
    if (sets.isEmpty()) return;
    // The key values follow the SET values, matching the placeholder order of the WHERE clause.
    values << m_ctx.organCode() << number;
    m_ctx.db().exec(u"UPDATE Bas_物料信息表 SET "_s + sets.join(u", "_s) + u" WHERE 机构编号 = ? AND 物料编号 = ?"_s,
                    values);
}

void MaterialService::writeFilesWithin(const QString& number, const std::optional<QByteArray>& picture,
                                       const std::optional<MaterialDrawing>& drawing) {
    writeFiles(m_ctx, number, picture, drawing);
}

Result MaterialService::checkPicture(const QByteArray& bytes) {
    // Only the size is checked against kMaxPictureBytes; the content is not inspected.
    if (bytes.size() > kMaxPictureBytes) return Result::fail(u"您打开的图片文件大于400KB，不允许保存！"_s, u"图一"_s);
    return Result::ok();
}

// --------------------------------------------------------------- categories

QString MaterialCategoryService::caption() { return u"物料类别设置"_s; }

QList<MaterialCategory> MaterialCategoryService::list(const QString& text) const {
    QString sql = u"SELECT 类别编号, 类别名称 FROM Bas_物料类别表 WHERE 机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    // The text matches code or name anywhere within them; an empty text lists every category of
    // the organisation, ordered by code.
    if (!text.isEmpty()) {
        sql += u" AND (类别编号 LIKE ?"_s + likeEscapeClause() + u" OR 类别名称 LIKE ?"_s + likeEscapeClause() + u")"_s;
        values << containsPattern(text) << containsPattern(text);
    }
    Query q(m_ctx.db(), sql + u" ORDER BY 类别编号"_s);
    q.bindAll(values).exec();
    QList<MaterialCategory> out;
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

std::optional<MaterialCategory> MaterialCategoryService::find(const QString& code) const {
    // Loads the organisation's whole category list and compares codes exactly.
    for (const MaterialCategory& c : list())
        if (c.code == code) return c;
    return std::nullopt;
}

Result MaterialCategoryService::checkCode(const QString& codeIn) const {
    const QString code = codeIn.trimmed();
    // Only the length is tested: " 101 " trims to "101" and passes, while "12" fails.
    if (code.size() != 3)
        return Result::fail(u"您输入的类别编号不正确，请输入三位的任意数字的类别编号！"_s, u"类别编号"_s);
    // Codes must be unique within the organisation; no row is excluded, since this check is made
    // only for new codes.
    if (taken(m_ctx.db(), kCategoryTable, u"类别编号"_s, code, m_ctx.organCode()))
        return Result::fail(u"该物料类别编号已经定义过不能重复定义！"_s, u"类别编号"_s);
    return Result::ok();
}

Result MaterialCategoryService::checkName(const QString& name, const QString& exceptCode) const {
    // exceptCode lets a modify keep its own name; create passes none, so a name used by any row
    // clashes.
    if (taken(m_ctx.db(), kCategoryTable, u"类别名称"_s, name.trimmed(), m_ctx.organCode(), u"类别编号"_s, exceptCode))
        return Result::fail(u"该物料类别在系统中已经被定义过，请定义其他物料类别！"_s, u"类别名称"_s);
    return Result::ok();
}

Result MaterialCategoryService::create(const MaterialCategory& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    const QString code = in.code.trimmed(), name = in.name.trimmed();
    if (code.isEmpty()) return Result::fail(requiredMessage(), u"类别编号"_s);
    if (name.isEmpty()) return Result::fail(requiredMessage(), u"类别名称"_s);
    Database& db = m_ctx.db();
    Transaction tx(db);
    // The lock is taken before checkCode and checkName, so a second save cannot insert the same
    // code or name between the check and the insert.
    lockTable(db, kCategoryTable, m_ctx.organCode());
    if (Result r = checkCode(code); !r) return r;
    if (Result r = checkName(name); !r) return r;
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES (?, ?, ?)"_s, {code, name, m_ctx.organCode()});
    addWorkflow(m_ctx, u"新建物料类别信息，类别编号："_s + code + u" 类别名称："_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"新建的信息保存成功!"_s);
    return Result::ok();
}

Result MaterialCategoryService::modify(const MaterialCategory& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    const QString code = in.code.trimmed(), name = in.name.trimmed();
    if (code.isEmpty()) return Result::fail(requiredMessage(), u"类别编号"_s);
    if (name.isEmpty()) return Result::fail(requiredMessage(), u"类别名称"_s);
    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kCategoryTable, m_ctx.organCode());
    // The code is the key and stays as it is; only the name is checked and updated.
    if (Result r = checkName(name, code); !r) return r;
    db.exec(u"UPDATE Bas_物料类别表 SET 类别名称 = ? WHERE 类别编号 = ? AND 机构编号 = ?"_s, {name, code, m_ctx.organCode()});
    addWorkflow(m_ctx, u"修改物料类别信息，类别编号："_s + code);
    tx.commit();
    m_ctx.prompts().notice(u"修改的信息保存成功!"_s);
    return Result::ok();
}

Result MaterialCategoryService::remove(const QString& code) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    // An empty code skips the lookup, and an unknown code also ends as nothing to delete.
    const auto cat = code.isEmpty() ? std::optional<MaterialCategory>() : find(code);
    if (!cat) return Result::fail(nothingToDeleteMessage());
    const auto inUse = [&] {
        return db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 类别编号 = ? AND 机构编号 = ?"_s, {code, m_ctx.organCode()});
    };
    const QString refused = u"该类别的物料没有清空，不能删除该类别！"_s;
    // Checked before the question so the user is not asked about a delete that would be refused.
    if (inUse()) return Result::fail(refused);
    if (!m_ctx.prompts().confirm(confirmDeleteMessage())) return Result::fail({});
    Transaction tx(db);
    // Locks the material table, not the category table, and repeats the check, because a material
    // of this category could have been saved while the question was open.
    lockTable(db, kMaterialTable, m_ctx.organCode());
    if (inUse()) return Result::fail(refused);
    addWorkflow(m_ctx, deleteLogText(caption(), cat->code, cat->name));
    db.exec(u"DELETE FROM Bas_物料类别表 WHERE 类别编号 = ? AND 机构编号 = ?"_s, {code, m_ctx.organCode()});
    tx.commit();
    return Result::ok();
}

// ---------------------------------------------------------------- materials

QString MaterialService::caption() { return u"物料信息设置"_s; }
QStringList MaterialService::types() { return {u"材料纸"_s, u"PS版"_s, u"菲林"_s, u"成品"_s}; }

QList<MaterialRecord> MaterialService::list(const QString& category, const QString& orderColumn,
                                            bool descending) const {
    // The sort column comes from this fixed list only.
    static const QStringList sortable = {u"物料编号"_s, u"物料描述"_s, u"规格"_s};
    // Any other column name falls back to 物料编号, so the text spliced into ORDER BY is always one of
    // these three.
    const QString order = sortable.contains(orderColumn) ? orderColumn : u"物料编号"_s;
    QString sql = u"SELECT "_s + kMaterialColumns + u" FROM Bas_物料信息表 m WHERE m.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (!category.isEmpty()) {
        sql += u" AND m.类别编号 = ?"_s;
        values << category;
    }
    // DESC applies only to the chosen column; the added 物料编号 tiebreak stays ascending, so equal
    // descriptions list in number order.
    sql += u" ORDER BY m."_s + order + (descending ? u" DESC"_s : QString());
    if (order != u"物料编号"_s) sql += u", m.物料编号"_s;
    Query q(m_ctx.db(), sql);
    q.bindAll(values).exec();
    return readMaterials(q);
}

std::optional<MaterialRecord> MaterialService::find(const QString& number) const {
    Query q(m_ctx.db(), u"SELECT "_s + kMaterialColumns + u" FROM Bas_物料信息表 m WHERE m.机构编号 = ? AND m.物料编号 = ?"_s);
    q.bind(m_ctx.organCode()).bind(number).exec();
    if (!q.next()) return std::nullopt;
    return readMaterial(q);
}

QList<MaterialRecord> MaterialService::pick(const QString& text, const QString& category,
                                            const QString& client, const QString& warehouse) const {
    // The inner join drops materials whose warehouse row is missing and keeps only warehouses with
    // 盘点标志 0; the warehouse table is not filtered by organisation.
    QString sql = u"SELECT "_s + kMaterialColumns +
                  u" FROM Bas_物料信息表 m JOIN Bas_仓库信息表 w ON w.仓库编号 = m.仓库编号 "
                  u"WHERE w.盘点标志 = 0 AND m.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    // Each non-empty filter adds one condition, and empty ones are ignored, so with every filter
    // empty every such material is listed.
    if (!text.isEmpty()) {
        sql += u" AND (m.物料描述 LIKE ?"_s + likeEscapeClause() + u" OR m.条形码 LIKE ?"_s + likeEscapeClause() + u")"_s;
        values << containsPattern(text) << containsPattern(text);
    }
    if (!category.isEmpty()) {
        sql += u" AND m.类别编号 = ?"_s;
        values << category;
    }
    if (!client.isEmpty()) {
        sql += u" AND m.客户编号 = ?"_s;
        values << client;
    }
    if (!warehouse.isEmpty()) {
        sql += u" AND m.仓库编号 = ?"_s;
        values << warehouse;
    }
    Query q(m_ctx.db(), sql + u" ORDER BY m.物料编号"_s);
    q.bindAll(values).exec();
    return readMaterials(q);
}

namespace {
const QString kClientPickPrefix = u"客户编号="_s;
const QString kWarehousePickPrefix = u"仓库编号="_s;
} // namespace

// Pairs with clientOfPickCondition: "C01" gives "客户编号=C01", which decodes back to "C01"; a string
// without the prefix decodes to nullopt.
QString MaterialService::clientPickCondition(const QString& client) {
    return kClientPickPrefix + client;
}

std::optional<QString> MaterialService::clientOfPickCondition(const QString& condition) {
    if (!condition.startsWith(kClientPickPrefix)) return std::nullopt;
    return condition.mid(kClientPickPrefix.size());
}

QString MaterialService::warehousePickCondition(const QString& warehouse) { return kWarehousePickPrefix + warehouse; }

std::optional<QString> MaterialService::warehouseOfPickCondition(const QString& condition) {
    if (!condition.startsWith(kWarehousePickPrefix)) return std::nullopt;
    return condition.mid(kWarehousePickPrefix.size());
}

ResultOf<QString> MaterialService::proposeNumber(const QString& category) const {
    const QString cat = category.trimmed();
    if (cat.isEmpty()) return Result::fail(requiredMessage(), u"类别编号"_s);
    // The prefix is the organisation code plus the trimmed category, with 5 digits: organisation
    // "01" and category "101" give "0110100001" for the first material.
    return nextNumber(m_ctx.db(), kMaterialTable, u"物料编号"_s, m_ctx.organCode(), m_ctx.organCode() + cat, 5);
}

Result MaterialService::checkDescription(const QString& description, const QString& exceptNumber,
                                         bool newMaterial) const {
    // For a modify, the material's own number is excluded so that it can keep its description.
    if (taken(m_ctx.db(), kMaterialTable, u"物料描述"_s, description.trimmed(), m_ctx.organCode(), u"物料编号"_s,
              newMaterial ? QString() : exceptNumber))
        return Result::fail(newMaterial ? u"该物料描述已要被定义过，无需重复定义！"_s
                                        : u"该物料描述已要被定义过，不能重复定义！"_s,
                            u"物料描述"_s);
    return Result::ok();
}

ResultOf<QString> MaterialService::create(const MaterialRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    MaterialRecord r = normalised(in);
    if (Result c = checkMaterialInputs(r); !c) return c;
    if (Result c = checkFiles(r.picture, r.drawing); !c) return c;

    Database& db = m_ctx.db();
    Transaction tx(db);
    // The lock comes before insertWithin, whose description check and number draw rely on it.
    lockWithin();
    const auto number = insertWithin(r);
    if (!number) return number;
    r.number = number.value();
    addWorkflow(m_ctx, u"新建物料信息，物料编号："_s + r.number + u" 物料描述："_s + r.description);
    // Files are written after the master row in the same transaction, each with its own log line.
    writeFiles(m_ctx, r.number, r.picture, r.drawing);
    tx.commit();
    m_ctx.prompts().notice(u"新建的信息保存成功!"_s);
    return r.number;
}

Result MaterialService::modify(const MaterialRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    MaterialRecord r = normalised(in);
    if (Result c = checkMaterialInputs(r); !c) return c;
    if (Result c = checkFiles(r.picture, r.drawing); !c) return c;

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    lockTable(db, kMaterialTable, organ);
    // Existence is checked under the lock inside the transaction; a number not in this
    // organisation fails here.
    if (!taken(db, kMaterialTable, u"物料编号"_s, r.number, organ))
        return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s, u"物料编号"_s);
    if (Result c = checkDescription(r.description, r.number, false); !c) return c;
    // Category and number are not written, so a modify never moves a material to another category;
    // 产品编号, 材质, 成本价 and 重量 keep their values.
    db.exec(u"UPDATE Bas_物料信息表 SET 物料描述 = ?, 规格 = ?, 单位 = ?, 库存单位 = ?, 采购单位 = ?, 销售单位 = ?, "
            u"采购换算 = ?, 销售换算 = ?, 仓库编号 = ?, 最高存量 = ?, 最低存量 = ?, 参考销价 = ?, 最低销价 = ?, "
            u"条形码 = ?, 备注 = ?, 存放位置 = ?, 客户编号 = ?, 物料类型 = ? WHERE 机构编号 = ? AND 物料编号 = ?"_s,
            {r.description, r.size, r.stockUnit, r.stockUnit, r.purchaseUnit, r.salesUnit, r.purchaseFactor,
             r.salesFactor, r.warehouse, r.maxStock, r.minStock, r.salesPrice, r.lowestPrice, r.barcode, r.remark,
             r.location, r.client, r.type, organ, r.number});
    // The stock rows follow the master's warehouse and alarm levels.
    db.exec(u"UPDATE Lib_库存信息表 SET 仓库编号 = ?, 最高库存量 = ?, 最低库存量 = ? WHERE 机构编号 = ? AND 物料编号 = ?"_s,
            {r.warehouse, r.maxStock, r.minStock, organ, r.number});
    addWorkflow(m_ctx, u"修改物料信息，物料编号："_s + r.number);
    writeFiles(m_ctx, r.number, r.picture, r.drawing);
    tx.commit();
    m_ctx.prompts().notice(u"修改信息保存成功!"_s);
    return Result::ok();
}

Result MaterialService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    const auto m = number.isEmpty() ? std::optional<MaterialRecord>() : find(number);
    // An empty number skips the lookup; both an empty and an unknown number end as nothing to
    // delete.
    if (!m) return Result::fail(nothingToDeleteMessage());
    if (!m_ctx.prompts().confirm(u"真的要删除选中的物料吗？"_s)) return Result::fail({});
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    addWorkflow(m_ctx, deleteLogText(caption(), m->number, m->description));
    // Stock rows, stock movements, the sub row and the master row are removed in one transaction
    // after the log line; the sub row is matched by number alone.
    db.exec(u"DELETE FROM Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, number});
    db.exec(u"DELETE FROM Lib_库存变动表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, number});
    db.exec(u"DELETE FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s, {number});
    db.exec(u"DELETE FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, number});
    tx.commit();
    return Result::ok();
}

ResultOf<MaterialCard> MaterialService::card(const QString& number) const {
    const auto m = find(number);
    if (!m) return Result::fail(u"没有找到该物料的资料！"_s);
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    MaterialCard c;
    c.material = *m;
    c.categoryName = db.scalar(u"SELECT 类别名称 FROM Bas_物料类别表 WHERE 类别编号 = ? AND 机构编号 = ?"_s,
                               {m->category, organ}).toString();
    // The warehouse name is looked up by code only, without the organisation.
    c.warehouseName = db.scalar(u"SELECT 仓库名称 FROM Bas_仓库信息表 WHERE 仓库编号 = ?"_s, {m->warehouse}).toString();
    c.clientName = db.scalar(u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s,
                             {m->client, organ}).toString();
    Query q(db, u"SELECT 图一, 图四路径 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s);
    q.bind(number).exec();
    if (q.next()) {
        c.picture = q.blob(u"图一"_s);
        c.attachmentName = q.text(u"图四路径"_s);
    }
    c.showsSalesPrices = canSeeAll(m_ctx, u"库存物料查询"_s);
    // Unless canSeeAll allows 库存物料查询, both sales prices are zeroed in the card's copy only; the
    // stored row is unchanged.
    if (!c.showsSalesPrices) c.material.salesPrice = c.material.lowestPrice = 0;
    return c;
}

// ------------------------------------------------- pictures and the drawing

QString MaterialService::plainFileName(const QString& name) { return tarvik::plainFileName(name); }

Result MaterialService::storePicture(const QString& number, const QByteArray& jpeg) {
    // A picture-only store leaves the drawing untouched, and storeAttachment likewise leaves the
    // picture untouched.
    return storeFiles(number, jpeg, std::nullopt);
}

Result MaterialService::storeAttachment(const QString& number, const QString& fileName, const QByteArray& bytes) {
    return storeFiles(number, std::nullopt, MaterialDrawing{fileName, bytes});
}

Result MaterialService::storeFiles(const QString& number, const std::optional<QByteArray>& picture,
                                   const std::optional<MaterialDrawing>& drawing) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    if (Result c = checkFiles(picture, drawing); !c) return c;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Existence is checked inside the transaction but without the table lock.
    if (!taken(db, kMaterialTable, u"物料编号"_s, number, m_ctx.organCode()))
        return Result::fail(u"没有找到该物料的资料！"_s);
    writeFiles(m_ctx, number, picture, drawing);
    tx.commit();
    return Result::ok();
}

ResultOf<QString> MaterialService::openAttachment(const QString& number, const QString& function) {
    // The right is asked for the function passed in, not this service's caption, so the window
    // opening the file decides which function's right applies.
    if (Result r = requireRight(m_ctx, function, u"全查"_s); !r) return r;
    // The join limits the sub row to materials of this organisation, since the sub row itself is
    // matched by number alone.
    Query q(m_ctx.db(), u"SELECT s.图四, s.图四路径 FROM Bas_物料信息子表 s JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 "
                        u"WHERE s.物料编号 = ? AND m.机构编号 = ?"_s);
    q.bind(number).bind(m_ctx.organCode()).exec();
    // A missing sub row and a NULL 图四 both give the same failure.
    if (!q.next() || q.isNull(u"图四"_s)) return Result::fail(u"该物料没有图纸文件！"_s, u"图四路径"_s);
    const ResultOf<QString> written = openStoredAttachment(m_ctx, q.text(u"图四路径"_s), q.blob(u"图四"_s));
    // The failure keeps its text but is tagged with the 图四路径 field.
    if (!written) return Result::fail(written.message(), u"图四路径"_s);
    return written.value();
}

} // namespace tarvik
