#pragma once

#include "forms/DataWindow.h"
#include "warehouse/OpeningStock.h"

#include <optional>

class QComboBox;
class QLineEdit;

namespace tarvik {

class DataGrid;
class LookupEdit;

// 库存初始化: the materials of a category with their stock, one of them
// loaded into the fields below the list and its opening stock saved.
class OpeningStockWindow : public DataWindow {
    Q_OBJECT
public:
    explicit OpeningStockWindow(AppContext& ctx, QWidget* parent = nullptr);

    DataGrid* materialList() const { return m_list; }
    QComboBox* categoryBox() const { return m_category; }
    QLineEdit* input(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadCategories();
    void listMaterials();
    void loadRow(int row);
    void showMaterial(const OpeningMaterial& m);
    void recalcValue();
    void save();
    void clearMaterial();
    std::optional<double> amount(const QString& name) const;

    QComboBox* m_category;
    DataGrid* m_list;
    LookupEdit* m_warehouse;
    QHash<QString, QLineEdit*> m_inputs;
};

// 期初库存导入 (Kind::Opening) and 仓库数据导入 (Kind::Articles): a sheet read
// into the grid, checked and corrected there, then saved all at once.
class SheetImportWindow : public DataWindow {
    Q_OBJECT
public:
    enum class Kind { Opening, Articles };
    SheetImportWindow(AppContext& ctx, Kind kind, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    LookupEdit* categoryEdit() const { return m_category; }
    LookupEdit* warehouseEdit() const { return m_warehouse; }

private:
    QString saveCaption() const;
    QString tag() const;
    void importSheet();
    void exportFormat();
    void save();
    void reset();
    void setImported(bool imported);
    void showOpening(const QList<OpeningSheetRow>& rows);
    void showArticles(const QList<ArticleRow>& rows);
    QList<OpeningSheetRow> openingRows() const;
    QList<ArticleRow> articleRows() const;

    Kind m_kind;
    OpeningStockService m_service;
    LookupEdit* m_category;
    LookupEdit* m_warehouse;
    DataGrid* m_grid;
};

} // namespace tarvik
