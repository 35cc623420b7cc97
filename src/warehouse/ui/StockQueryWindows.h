#pragma once

#include "forms/DocumentWindow.h"
#include "warehouse/StockQueries.h"

class QComboBox;
class QLineEdit;

namespace tarvik {

class CriteriaBar;
class LookupEdit;

// "库存物料查询": the organisation's stock rows by warehouse, category and a
// text in a material column; a title click orders the list by that column
// in the database; the rows are read as the user scrolls, the footer's sums
// come from the database.
class StockQueryWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit StockQueryWindow(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* warehouseBox() const { return m_warehouse; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* columnBox() const { return m_column; }
    QLineEdit* textEdit() const { return m_text; }
    QString sortColumn() const { return m_sort; }
    bool sortDescending() const { return m_descending; }

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StockCriteria criteria() const;
    // Reads the list again in the order chosen (the sums stay).
    void fill();
    void titleClicked(int section);
    void showMaterial(int row);
    void exportList();

    QComboBox* m_warehouse;
    QComboBox* m_category;
    QComboBox* m_column;
    QLineEdit* m_text;
    QString m_sort;
    bool m_descending = false;
};

// "库存量报警": stock rows below their minimum (or outside their range).
class StockAlarmWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit StockAlarmWindow(AppContext& ctx, QWidget* parent = nullptr);
    CriteriaBar* criteria() const { return m_criteria; }

protected:
    void runQuery() override;

private:
    void exportList();

    CriteriaBar* m_criteria;
    bool m_opened = false;
};

// "仓库物料比对": the components a production quantity of a product needs,
// against the organisation's stock.
class MaterialCompareWindow : public DataWindow {
    Q_OBJECT
public:
    explicit MaterialCompareWindow(AppContext& ctx, QWidget* parent = nullptr);

    LookupEdit* productEdit() const { return m_product; }
    QLineEdit* quantityEdit() const { return m_quantity; }
    DataGrid* grid() const { return m_grid; }
    void calculate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exportList();

    LookupEdit* m_product;
    QLineEdit* m_quantity;
    DataGrid* m_grid;
};

} // namespace tarvik
