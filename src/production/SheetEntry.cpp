/*
 * Loads, saves, deletes, searches and prints product process sheets together with the product's
 * material record and BOM. load merges the material row, the stored sheet (or a blank one) and the
 * BOM rows into one SheetDocument. save works in one transaction: it checks the function and
 * right, finds or creates the product and each BOM component, replaces or clears the BOM, writes
 * the sheet, updates material columns and files, logs the workflow and commits. find builds its
 * filter only from names in searchColumns.
 */
#include "production/SheetEntry.h"

#include "basic/Bom.h"
#include "basic/Materials.h"
#include "core/Rights.h"
#include "core/Session.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The organisation's material with this description and size (trimmed).
QString findMaterial(Database& db, const QString& organ, const QString& description, const QString& size) {
    // COALESCE lets an empty size match a material whose 规格 is null. With several matches the
    // lowest 物料编号 wins, and callers treat an empty result as no match.
    return db.scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料描述 = ? AND "
                     u"COALESCE(规格, '') = ? ORDER BY 物料编号"_s,
                     {organ, description.trimmed(), size.trimmed()})
        .toString();
}

} // namespace

// save compares its function argument with these captions to tell a new entry from an edit.
QString SheetEntryService::entryCaption() { return u"产品工艺单录入"_s; }
QString SheetEntryService::editCaption() { return u"产品工艺单修改"_s; }
QString SheetEntryService::viewCaption() { return u"产品工艺单查询"_s; }

// Returns nullopt when the product is not a material of this organisation. The client is set only
// when the joined client name is present. Without a stored sheet, a blank one carries the product
// and barcode.
std::optional<SheetDocument> SheetEntryService::load(const QString& product) const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Query m(db, u"SELECT m.物料描述, m.规格, m.条形码, m.产品编号, m.库存单位, m.备注, m.成本价, m.类别编号, "
                u"m.客户编号, c.客户名称, k.类别名称 FROM Bas_物料信息表 m "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = m.客户编号 AND c.机构编号 = m.机构编号 "
                u"LEFT JOIN Bas_物料类别表 k ON k.类别编号 = m.类别编号 AND k.机构编号 = m.机构编号 "
                u"WHERE m.物料编号 = ? AND m.机构编号 = ?"_s);
    m.bind(product).bind(organ).exec();
    if (!m.next()) return std::nullopt;
    SheetDocument d;
    d.name = m.text(u"物料描述"_s);
    d.size = m.text(u"规格"_s);
    d.barcode = m.text(u"条形码"_s);
    d.itemCode = m.text(u"产品编号"_s);
    d.unit = m.text(u"库存单位"_s);
    d.remark = m.text(u"备注"_s);
    d.category = m.text(u"类别编号"_s);
    d.categoryName = m.text(u"类别名称"_s);
    if (!m.isNull(u"客户名称"_s)) {
        d.client = m.text(u"客户编号"_s);
        d.clientName = m.text(u"客户名称"_s);
    }
    if (std::optional<ProductSheet> s = ProductSheetService(m_ctx).load(product)) {
        d.sheet = *s;
    } else {
        d.sheet.product = product;
        d.sheet.productCode = d.barcode;
    }
    // unitWeight always comes from the material's 成本价, overriding any value in the stored sheet.
    d.sheet.unitWeight = m.num(u"成本价"_s);
    d.sheet.drawingName = db.scalar(u"SELECT 图四路径 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s, {product}).toString();

    Query b(db, u"SELECT b.部件名称, b.子物料号, b.数量, b.损耗率, b.备注, m.物料描述, m.规格, m.库存单位, m.类别编号, "
                u"m.仓库编号, m.材质, m.重量 FROM Bas_物料BOM表 b JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号 "
                u"WHERE b.物料编号 = ? ORDER BY b.序号"_s);
    b.bind(product).exec();
    // The inner join skips BOM rows whose component has no material row. The values follow the
    // field order of the BOM line struct by position.
    while (b.next())
        d.bom.append({b.text(0), b.text(1), b.text(5), b.text(6), b.text(7), b.num(2), b.num(3), b.text(4), b.text(8),
                      b.text(9), b.text(10), b.num(11)});
    return d;
}

// The list starts with four fixed names, then the sheet's process columns. It skips check and
// radio fields, duplicates and 材质, which 材料 already covers. find uses it as the whitelist.
QStringList SheetEntryService::searchColumns() {
    QStringList out{u"产品名称"_s, u"规格"_s, u"产品条码"_s, u"材料"_s};
    for (const process::FieldDef* f : process::fields(ProcessCopy::Sheet)) {
        const QString c = process::column(*f, ProcessCopy::Sheet);
        if (f->editor != process::Editor::Check && f->editor != process::Editor::Radio && !out.contains(c) &&
            c != u"材质"_s)
            out << c;
    }
    out << u"工艺员"_s << u"审批人"_s << u"制单员"_s;
    return out;
}

// Category matches exactly and client name anywhere. The search text is not trimmed, unlike the
// client name.
QList<SheetListRow> SheetEntryService::find(const QString& category, const QString& clientName,
                                            const QString& column, const QString& text) const {
    QString sql = u"SELECT s.物料编号, m.物料描述, m.规格, m.条形码, m.单位, s.材质, s.材料规格 FROM Bas_产品工艺子表 s "
                  u"JOIN Bas_物料信息表 m ON m.物料编号 = s.物料编号 AND m.机构编号 = s.机构编号 "
                  u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = m.客户编号 AND c.机构编号 = m.机构编号 "
                  u"WHERE s.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (!category.isEmpty()) {
        sql += u" AND m.类别编号 = ?"_s;
        values << category;
    }
    if (!clientName.trimmed().isEmpty()) {
        sql += u" AND c.客户名称 LIKE ?"_s + likeEscapeClause();
        values << containsPattern(clientName.trimmed());
    }
    // Column names come from the fixed list only.
    static const QHash<QString, QString> mapped{{u"产品名称"_s, u"m.物料描述"_s}, {u"规格"_s, u"m.规格"_s},
                                                {u"产品条码"_s, u"m.条形码"_s}, {u"材料"_s, u"s.材质"_s}};
    if (!text.isEmpty() && searchColumns().contains(column)) {
        // Names outside the mapping are used as s. columns; this is reached only for names that
        // searchColumns lists.
        sql += u" AND "_s + mapped.value(column, u"s."_s + column) + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(text);
    }
    Query q(m_ctx.db(), sql + u" ORDER BY s.物料编号"_s);
    q.bindAll(values).exec();
    QList<SheetListRow> out;
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)});
    return out;
}

QByteArray SheetEntryService::storedDrawing(const QString& product) const {
    return m_ctx.db().scalar(u"SELECT 图四 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s, {product}).toByteArray();
}

// Any function other than the two captions is refused before the right check. The right needed is
// 新建 for an entry and 修改 for an edit.
ResultOf<QString> SheetEntryService::save(const QString& function, const SheetDocument& doc) {
    const bool entry = function == entryCaption();
    if (!entry && function != editCaption()) return Result::fail(u"本工艺单已保存过!"_s);
    if (Result r = requireRight(m_ctx, function, entry ? u"新建"_s : u"修改"_s); !r) return r;
    // A new product is possible only on entry; an edit always needs an existing product.
    const bool newProduct = entry && doc.newProduct;
    const QString name = doc.name.trimmed();
    if (name.isEmpty() || (!newProduct && doc.sheet.product.isEmpty()))
        return Result::fail(u"请选择选择产品的信息，再进行保存!"_s, u"产品名称"_s);
    if (newProduct && doc.category.trimmed().isEmpty())
        return Result::fail(u"新产品信息，请选择物料类别再进行保存!"_s, u"物料类别"_s);
    if (doc.picture)
        if (Result r = MaterialService::checkPicture(*doc.picture); !r) return r;

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    MaterialService materials(m_ctx);
    materials.lockWithin();
    const double cost = doc.sheet.unitWeight;

    QString product = doc.sheet.product;
    // A new product first reuses a material of the same name and size. Only if none exists is one
    // created in the default warehouse, typed 成品, with 参考销价 set to the cost.
    if (newProduct) {
        product = findMaterial(db, organ, name, doc.size);
        if (product.isEmpty()) {
            const QString warehouse =
                db.scalar(u"SELECT 仓库编号 FROM Bas_仓库信息表 WHERE 机构编号 = ? AND 默认标志 = 1 ORDER BY 仓库编号"_s,
                          {organ})
                    .toString();
            if (warehouse.isEmpty())
                return Result::fail(u"本机构没有设置默认仓库, 不能新建产品! 请先在仓库信息设置中指定默认仓库。"_s,
                                    u"物料类别"_s);
            const auto created = materials.addWithin(doc.category, name, doc.size, doc.unit, warehouse);
            if (!created) return Result::fail(created.message(), u"物料类别"_s);
            product = created.value();
            materials.setWithin(product, {{u"物料类型"_s, u"成品"_s}, {u"参考销价"_s, cost}});
        }
    } else if (!db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 物料编号 = ? AND 机构编号 = ?"_s, {product, organ})) {
        return Result::fail(u"请选择选择产品的信息，再进行保存!"_s, u"产品名称"_s);
    }

    // The BOM lines' components: the material of that description and size,
    // or a new one in the line's category and warehouse.
    QList<BomLine> lines;
    // Blank lines are skipped. A picked component is kept only if it exists, or if the line has no
    // description; otherwise it is looked up by description and size.
    for (const SheetBomLine& l : doc.bom) {
        if (l.description.trimmed().isEmpty() && l.component.trimmed().isEmpty()) continue;
        // The material picked for the line, else the one of its description and size.
        QString component = l.component.trimmed();
        if (!l.description.trimmed().isEmpty() &&
            (component.isEmpty() ||
             !db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 物料编号 = ? AND 机构编号 = ?"_s, {component, organ})))
            component = findMaterial(db, organ, l.description, l.size);
        // A missing component is created only when the line gives both category and warehouse. It
        // gets the line's 材质 and 重量 and the product's cost.
        if (component.isEmpty()) {
            if (l.category.trimmed().isEmpty() || l.warehouse.trimmed().isEmpty())
                return Result::fail(u"物料: %1 不存在, 请重新选择!"_s.arg(l.description), u"子物料"_s);
            const auto created = materials.addWithin(l.category, l.description, l.size, l.unit, l.warehouse);
            if (!created) return Result::fail(created.message(), u"子物料"_s);
            component = created.value();
            materials.setWithin(component, {{u"材质"_s, l.quality}, {u"重量"_s, l.density}, {u"成本价"_s, cost}});
        }
        lines.append({component, l.description, l.unit, l.quantity, l.lossRate, l.remark, l.partName});
    }
    // An empty BOM clears the product's BOM rather than calling replace.
    if (lines.isEmpty())
        BomService(m_ctx).clearWithin(product);
    else if (Result r = BomService(m_ctx).replace(product, lines, 8); !r)
        return r;

    // The sheet is written under the resolved product number, which for a new product differs from
    // doc.sheet.product.
    ProductSheet sheet = doc.sheet;
    sheet.product = product;
    sheet.productCode = doc.barcode;
    if (doc.drawing) sheet.drawingName = MaterialService::plainFileName(doc.drawing->fileName);
    ProductSheetService(m_ctx).writeSheet(sheet);

    // Runs after the sheet is built, because 材质 and 存放位置 are taken from the sheet's process
    // fields.
    materials.setWithin(product, {{u"客户编号"_s, doc.client},
                                  {u"物料描述"_s, name},
                                  {u"规格"_s, doc.size.trimmed()},
                                  {u"条形码"_s, doc.barcode},
                                  {u"产品编号"_s, doc.itemCode},
                                  {u"材质"_s, sheet.process.text(u"材质"_s)},
                                  {u"备注"_s, doc.remark},
                                  {u"库存单位"_s, doc.unit},
                                  {u"单位"_s, doc.unit},
                                  {u"存放位置"_s, sheet.process.text(u"版棍位置"_s)},
                                  {u"成本价"_s, cost}});

    // 图一 and the drawing as the window left them; 图二 and 图三 stay.
    std::optional<MaterialDrawing> drawing;
    // Without a drawing in the document, drawing stays empty; an empty drawing name drops the
    // bytes.
    if (doc.drawing)
        drawing = MaterialDrawing{sheet.drawingName, sheet.drawingName.isEmpty() ? QByteArray() : doc.drawing->bytes};
    materials.writeFilesWithin(product, doc.picture, drawing);
    // The workflow entry is written inside the transaction, and the notice is shown only after
    // commit.
    addWorkflow(m_ctx, (entry ? u"新建产品工艺单, 产品编号: "_s : u"修改产品工艺单, 产品编号: "_s) + product);
    tx.commit();
    m_ctx.prompts().notice(entry ? u"新建的产品工艺单保存成功!"_s : u"修改产品工艺单保存成功!"_s);
    return product;
}

// The sheet is loaded first to check it exists and to get the name for the log. Declining the
// confirmation returns a failure with an empty message.
Result SheetEntryService::remove(const QString& function, const QString& product) {
    if (Result r = requireRight(m_ctx, function, u"删除"_s); !r) return r;
    const std::optional<SheetDocument> d = product.isEmpty() ? std::nullopt : load(product);
    if (!d) return Result::fail(u"请选择好要删除的产品工艺信息, 然后再删除!!"_s);
    if (!m_ctx.prompts().confirm(u"真的要删除选择的产品工艺信息吗？"_s, u"系统提示"_s)) return Result::fail({});
    Transaction tx(m_ctx.db());
    addWorkflow(m_ctx, u"删除产品工艺单信息. 物料编号: "_s + product + u" 产品名称: "_s + d->name);
    ProductSheetService(m_ctx).remove(product);
    tx.commit();
    m_ctx.prompts().message(u"物料: 【 "_s + d->name + u" 】的产品工艺信息已经删除!"_s);
    return Result::ok();
}

// The report gets the material row with its client name as MainDB, the sheet row as SheetDB, and
// the organisation name for Memo1.
ResultOf<RenderedReport> SheetEntryService::print(const QString& function, const QString& product) const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    const QList<DataSet> sets{
        loadDataSet(db, u"MainDB"_s,
                    u"SELECT m.*, c.客户名称 FROM Bas_物料信息表 m LEFT JOIN Bas_客户信息表 c ON c.客户编号 = m.客户编号 "
                    u"AND c.机构编号 = m.机构编号 WHERE m.物料编号 = ? AND m.机构编号 = ?"_s,
                    {product, organ}),
        loadDataSet(db, u"SheetDB"_s, u"SELECT * FROM Bas_产品工艺子表 WHERE 物料编号 = ? AND 机构编号 = ?"_s,
                    {product, organ}),
    };
    return printOwnResult(m_ctx, function, u"产品工艺单"_s, sets, {{u"Memo1"_s, m_ctx.session().organName}});
}

} // namespace tarvik
