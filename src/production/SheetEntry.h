#pragma once

#include "basic/Materials.h"
#include "core/Result.h"
#include "core/report/Renderer.h"
#include "production/ProductSheets.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tarvik {

class AppContext;

// One line of a sheet's bill of materials as the grid holds it: the component
// (empty until saved when the line names a material not yet in the master)
// with the columns a new material is created from.
struct SheetBomLine {
    QString partName;    // 部件名称
    QString component;   // 子物料号
    QString description; // 材料品名 (物料描述)
    QString size;        // 规格
    QString unit;        // 单位 (库存单位)
    double quantity = 0; // 单位用量 (数量)
    double lossRate = 0; // 损耗率
    QString remark;      // 备注
    // Carried for a material created from the line.
    QString category, warehouse, quality; // 类别编号, 仓库编号, 材质
    double density = 0;                   // 密度 (the material's 重量)
};

// Everything a sheet window shows and saves: the sheet, the product's
// material columns, its picture and drawing, and its bill of materials.
struct SheetDocument {
    ProductSheet sheet;    // sheet.product empty with newProduct
    bool newProduct = false;
    QString category;      // 物料类别 of a new product
    QString categoryName;
    QString client;        // 客户编号
    QString clientName;
    QString name;          // 产品名称 (物料描述)
    QString size;          // 产品规格 (规格)
    QString barcode;       // 产品条码 (条形码; the sheet's 产品编号 too)
    QString itemCode;      // 产品货号 (the material's 产品编号)
    QString unit;          // 单 位
    QString remark;        // 备注说明 (备注)
    // 图一 and the drawing (图四, 图四路径): unset keeps what is stored; an
    // empty picture or a drawing without a name removes it. 图二 and 图三
    // are never touched.
    std::optional<QByteArray> picture;
    std::optional<MaterialDrawing> drawing;
    QList<SheetBomLine> bom;
};

// A sheet as the find window lists it.
struct SheetListRow {
    QString product, name, size, barcode, unit, material, materialSize; // 物料编号, 物料描述, 规格, 条形码, 单位, 材质, 材料规格
};

// The product process sheet windows: "产品工艺单录入" (new sheets and new
// products), "产品工艺单修改" and "产品工艺单查询".
class SheetEntryService {
public:
    explicit SheetEntryService(AppContext& ctx) : m_ctx(ctx) {}

    static QString entryCaption(); // 产品工艺单录入
    static QString editCaption();  // 产品工艺单修改
    static QString viewCaption();  // 产品工艺单查询

    // A product's sheet with its material, client, category, picture,
    // drawing name and BOM lines; a product without a sheet gets an empty
    // one. Nothing for a material the organisation does not have.
    std::optional<SheetDocument> load(const QString& product) const;
    // Criteria of the find window: "产品名称", "规格", "产品条码", "材料" and
    // the sheet's own columns.
    static QStringList searchColumns();
    // The organisation's sheets by product number: of a category (empty: all),
    // a client whose name contains clientName, and the criterion column
    // containing text.
    QList<SheetListRow> find(const QString& category, const QString& clientName, const QString& column,
                             const QString& text) const;
    // The stored drawing (图四) of the product.
    QByteArray storedDrawing(const QString& product) const;

    // Saves the sheet from the window named by `function` (entryCaption():
    // asks "新建", may create the product; editCaption(): asks "修改"; any
    // other window never saves). One transaction, checks first: the product
    // (or, for a new product, the category, an existing material of that
    // name and size, else a default warehouse), the picture size, then the
    // sheet row, the material row, the pictures, the BOM (a line's component is
    // the material picked for it, else the one of its description and size,
    // else created in the line's category and warehouse; 数量 rounded to 8 decimals, a
    // loop refused). Returns the product number.
    ResultOf<QString> save(const QString& function, const SheetDocument& doc);

    // "删除" of the find window: rights, confirmation, log, the sheet and its
    // colour matching go; the material, pictures and BOM stay.
    Result remove(const QString& function, const QString& product);

    // "产品工艺单" with the material row (MainDB) and the sheet row (SheetDB),
    // "Memo1" = the organisation name.
    ResultOf<RenderedReport> print(const QString& function, const QString& product) const;

private:
    AppContext& m_ctx;
};

} // namespace tarvik
