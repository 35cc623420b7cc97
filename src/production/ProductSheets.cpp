/*
 * Reads and writes a product's process sheet for the current organisation. load joins the sheet's
 * own columns with its process data. save checks the product against the organisation's materials
 * and then calls writeSheet; remove drops the sheet and its colour-matching rows. Process data
 * goes through ProcessDataStore with ProcessCopy::Sheet for both reading and writing, and
 * writeSheet stores it before the UPDATE that sets the sheet's own columns.
 */
#include "production/ProductSheets.h"

#include "core/Session.h"
#include "core/Transaction.h"

using namespace Qt::StringLiterals;

namespace tarvik {

std::optional<ProductSheet> ProductSheetService::load(const QString& product) const {
    Database& db = m_ctx.db();
    Query q(db, u"SELECT 产品编号, 单重, 工艺技术文件, 工艺员, 审批人, 制单员, 日期 FROM Bas_产品工艺子表 "
                u"WHERE 物料编号 = ? AND 机构编号 = ?"_s);
    q.bind(product).bind(m_ctx.organCode()).exec();
    if (!q.next()) return std::nullopt;
    ProductSheet s;
    s.product = product;
    s.productCode = q.text(u"产品编号"_s);
    s.unitWeight = q.num(u"单重"_s);
    s.drawingName = q.text(u"工艺技术文件"_s);
    s.engineer = q.text(u"工艺员"_s);
    s.approver = q.text(u"审批人"_s);
    s.maker = q.text(u"制单员"_s);
    s.savedAt = q.dateTime(u"日期"_s);
    // A sheet row whose process data the store cannot load still loads, with an empty ProcessData.
    s.process = ProcessDataStore(db, ProcessCopy::Sheet).load(product).value_or(ProcessData());
    return s;
}

Result ProductSheetService::save(const ProductSheet& sheet) {
    Database& db = m_ctx.db();
    // An empty product is refused before any query, and the returned field name points the window
    // at 产品名称.
    if (sheet.product.isEmpty() ||
        !db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 物料编号 = ? AND 机构编号 = ?"_s,
                   {sheet.product, m_ctx.organCode()}))
        return Result::fail(u"请选择选择产品的信息，再进行保存!"_s, u"产品名称"_s);
    Transaction t(db);
    writeSheet(sheet);
    t.commit();
    return Result::ok();
}

void ProductSheetService::writeSheet(const ProductSheet& sheet) {
    Database& db = m_ctx.db();
    Transaction t(db);
    // A sheet another organisation left under this number is not this one's.
    db.exec(u"DELETE FROM Bas_产品工艺子表 WHERE 物料编号 = ? AND 机构编号 <> ?"_s,
            {sheet.product, m_ctx.organCode()});
    ProcessDataStore(db, ProcessCopy::Sheet, m_ctx.organCode()).save(sheet.product, sheet.process);
    // An UPDATE only changes a row already present after the process data save. 制单员 and 日期 come
    // from the session, so sheet.maker and sheet.savedAt are not written here.
    db.exec(u"UPDATE Bas_产品工艺子表 SET 产品编号 = ?, 单重 = ?, 工艺技术文件 = ?, 工艺员 = ?, 审批人 = ?, "
            u"制单员 = ?, 日期 = ? WHERE 物料编号 = ?"_s,
            {sheet.productCode, sheet.unitWeight, sheet.drawingName, sheet.engineer, sheet.approver,
             m_ctx.operatorName(), m_ctx.today(), sheet.product});
    // The product's colour-matching rows go on every write, whatever the organisation.
    db.exec(u"DELETE FROM Bas_产品配色子表 WHERE 物料编号 = ?"_s, {sheet.product});
    t.commit();
}

void ProductSheetService::remove(const QString& product) {
    Database& db = m_ctx.db();
    Transaction t(db);
    db.exec(u"DELETE FROM Bas_产品工艺子表 WHERE 物料编号 = ? AND 机构编号 = ?"_s, {product, m_ctx.organCode()});
    db.exec(u"DELETE FROM Bas_产品配色子表 WHERE 物料编号 = ?"_s, {product});
    t.commit();
}

} // namespace tarvik
