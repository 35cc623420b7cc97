#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

struct SheetTable;

// One material of the stock initialisation list: the master's data with its
// stock row in one warehouse (zeros and hasRow false when there is none).
struct OpeningMaterial {
    QString material, description, size, unit;
    QString warehouse, warehouseName; // the row's, or the master's when it has none
    bool hasRow = false;
    double quantity = 0, onOrder = 0, averageCost = 0, minimum = 0, maximum = 0, value = 0;
};

// What the stock initialisation saves for one material. A field left empty
// is nullopt.
struct OpeningEntry {
    QString material, warehouse;
    std::optional<double> quantity, averageCost;
    double minimum = 0, maximum = 0;
};

// A row of an opening-stock sheet (and of the grid that shows it).
struct OpeningSheetRow {
    QString material, description, size, unit;
    double quantity = 0, averageCost = 0, maximum = 0, minimum = 0;
    QString barcode;
};

// A row of a warehouse data sheet: an article not yet in the material
// master, with the number proposed for it.
struct ArticleRow {
    QString number; // proposed at import; drawn again at save
    QString name, size, unit;
    double quantity = 0, averageCost = 0, maximum = 0, minimum = 0;
    QString barcode;
};

// Opening stock, one material at a time ("库存初始化") or from a sheet
// ("期初库存导入"), and the warehouse data import ("仓库数据导入"), which
// creates the materials of a sheet with their opening stock. Every save
// writes its stock rows through the ledger under their locks and a journal
// row "999"/"期初设置" per material, all rows or none.
class OpeningStockService {
public:
    explicit OpeningStockService(AppContext& ctx) : m_ctx(ctx) {}
    static QString initialFunction(); // 库存初始化
    static QString importFunction();  // 期初库存导入
    static QString articleFunction(); // 仓库数据导入
    static QString importQuestion();  // 您真的要进行数据导入操作吗？
    static QString importCaption();   // 警告信息
    static QString fileDialogTitle(); // 报价文件导入
    static QString gridHint();        // the warning above the initialisation list

    // 库存成本 of a quantity at a cost: 实有库存 × 平均成本 at 4 decimals.
    static double stockValue(double quantity, double averageCost);

    // ---- stock initialisation
    // The organisation's material categories: code and name, by code.
    QList<QPair<QString, QString>> categories() const;
    // The organisation's materials of a category with their stock rows, by
    // 物料编号 (a material with rows in several warehouses once per row).
    QList<OpeningMaterial> materials(const QString& category) const;
    std::optional<OpeningMaterial> load(const QString& material, const QString& warehouse) const;
    // Whether the organisation's journal holds movements of the material
    // other than opening settings.
    bool hasMovements(const QString& material) const;
    static QString overwriteQuestion(const QStringList& materials);
    // Sets the stock row (organisation, warehouse, material): quantity, cost,
    // value and limits as entered, 在途库存 as stored. A material with
    // movements is overwritten only after Yes to overwriteQuestion().
    Result save(const OpeningEntry& entry);

    // ---- opening-stock import
    // Visible titles of the import grid, which the template carries in row 1.
    static QStringList openingTitles();
    Result writeOpeningTemplate(const QString& path) const;
    // Reads the first worksheet from row 2; each refused row is told by its
    // own message and left out.
    ResultOf<QList<OpeningSheetRow>> importOpening(const QString& path);
    ResultOf<QList<OpeningSheetRow>> importOpening(const SheetTable& sheet);
    static QString openingImportedMessage();
    // Writes every row with a description, in one transaction, or none.
    Result saveOpening(const QList<OpeningSheetRow>& rows);

    // ---- warehouse data import
    static QStringList articleTitles();
    // The import needs a category and a warehouse, asked for before the file.
    static Result checkArticleChoice(const QString& category, const QString& warehouse);
    Result writeArticleTemplate(const QString& path) const;
    ResultOf<QList<ArticleRow>> importArticles(const QString& category, const QString& warehouse,
                                               const QString& path);
    ResultOf<QList<ArticleRow>> importArticles(const QString& category, const QString& warehouse,
                                               const SheetTable& sheet);
    static QString articlesImportedMessage();
    // Creates the materials of the rows with a name, numbered again now, with
    // their stock rows and journal rows, in one transaction, or none.
    // Returns the numbers stored, in row order.
    ResultOf<QStringList> saveArticles(const QString& category, const QString& warehouse,
                                       const QList<ArticleRow>& rows);

private:
    AppContext& m_ctx;
};

} // namespace tarvik
