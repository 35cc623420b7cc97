#pragma once

#include "forms/DataWindow.h"
#include "forms/DocumentForm.h"
#include "warehouse/Stocktaking.h"
#include "warehouse/ui/NoteFindWindow.h"

namespace tarvik {

class DataGrid;

// Warehouse stocktaking (仓库盘点): the organisation's warehouses above, the
// stock of the one clicked below (the first at opening); 打印 prints the
// count sheet of the stock shown.
class CountSheetWindow : public DataWindow {
    Q_OBJECT
public:
    explicit CountSheetWindow(AppContext& ctx, QWidget* parent = nullptr);

    DataGrid* warehouses() const { return m_warehouses; }
    DataGrid* stock() const { return m_stock; }

private:
    void showStock(int warehouseRow);
    void print();

    StocktakingService m_service;
    DataGrid* m_warehouses;
    DataGrid* m_stock;
    QString m_warehouseName; // of the stock shown
};

// The stocktaking difference note: entry (盘点差异录入) and display of a
// stored note.
class StocktakingWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    StocktakingWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored note; false (with the message) when it is gone.
    bool showNote(const QString& number);
    bool showDocument(const QString& number) override { return showNote(number); }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    StocktakingNote gather() const;
    void pickMaterial();

    Mode m_mode;
    StocktakingService m_service;
    DocumentHeader<StocktakingNote>* m_header;
    LineBinding<StocktakingLine> m_lines;
};

// The query of stored notes (盘点差异查询).
class StocktakingFindWindow : public NoteFindWindow {
    Q_OBJECT
public:
    explicit StocktakingFindWindow(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace tarvik
