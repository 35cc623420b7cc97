#pragma once

#include "core/Result.h"
#include "production/ProcessData.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvik {

class AppContext;

// A product's process sheet (Bas_产品工艺子表): its process data and the
// sheet's own columns. One sheet per product.
struct ProductSheet {
    QString product;     // 物料编号
    QString productCode; // 产品编号: the text of "产品条码"
    double unitWeight = 0; // 单重: the cost price field
    QString drawingName; // 工艺技术文件
    QString engineer;    // 工艺员
    QString approver;    // 审批人
    ProcessData process;
    // Set by the save.
    QString maker;       // 制单员
    QDateTime savedAt;   // 日期
};

class ProductSheetService {
public:
    explicit ProductSheetService(AppContext& ctx) : m_ctx(ctx) {}

    // The organisation's sheet of the product.
    std::optional<ProductSheet> load(const QString& product) const;
    // Checks that the product is one of the organisation's materials, then
    // writeSheet in one transaction.
    Result save(const ProductSheet& sheet);
    // The sheet part of a sheet save, in the caller's transaction: the
    // product's one sheet row with every field, 制单员 = the operator,
    // 机构编号 and 日期 = today; its colour-matching rows go.
    void writeSheet(const ProductSheet& sheet);
    // Deletes the sheet and its colour-matching rows; the material, its
    // pictures and its bill of materials stay.
    void remove(const QString& product);

private:
    AppContext& m_ctx;
};

} // namespace tarvik
