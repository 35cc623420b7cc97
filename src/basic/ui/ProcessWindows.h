/*
 * Declares the window for the organisation's processes, the window for each product's routing, and
 * two factories that build process pickers. ProcessWindow derives from MasterDataWindow and
 * overrides its list, clear, show, modify, save and delete hooks; record() gathers its inputs into
 * one ProcessRecord. RoutingWindow derives from DataWindow directly, keeps its own Mode, and
 * reports a pending entry whenever that mode is not Browse. The accessors hand out the widgets
 * themselves, not copies of their contents.
 */
#pragma once

#include "basic/Processes.h"
#include "forms/MasterDataWindow.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class FieldEdit;
class LookupEdit;

// 生产工序设置 (Bas_InitFlowInfoForm): the organisation's processes. The name
// is typed, or picked from the dictionary with a double-click.
class ProcessWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit ProcessWindow(AppContext& ctx, QWidget* parent = nullptr);
    FieldEdit* codeEdit() const { return m_code; }
    FieldEdit* nameEdit() const { return m_name; }
    FieldEdit* contentEdit() const { return m_content; }
    QLineEdit* rateEdit() const { return m_rate; }

protected:
    // A QObject event filter: it sees the events of the objects it was installed on before they
    // do.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void loadList() override;
    void clearInputs() override;
    void showRow(int row) override;
    void beginModify(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    ProcessRecord record() const;
    FieldEdit *m_code, *m_name, *m_content;
    QLineEdit* m_rate;
};

// 产品工序设置 (Bas_InitProductFlowForm): the routing of each product.
class RoutingWindow : public DataWindow {
    Q_OBJECT
public:
    // New and Modify both count as a pending entry through hasPendingEntry; only Browse does not.
    enum class Mode { Browse, New, Modify };
    explicit RoutingWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool hasPendingEntry() const override { return m_mode != Mode::Browse; }

    DataGrid* products() const { return m_products; }
    DataGrid* routing() const { return m_routing; }
    LookupEdit* productEdit() const { return m_product; }
    QComboBox* searchColumn() const { return m_column; }
    QLineEdit* searchText() const { return m_text; }
    QTabWidget* pages() const { return m_pages; }
    Mode mode() const { return m_mode; }

private:
    void search();
    void startNew();
    void startModify();
    void save();
    void cancel();
    void remove();
    void exportRouting();
    void pickProcess();
    void deleteStep();
    void showProduct(const QString& number);
    void setSteps(const QList<RoutingStep>& steps);
    QList<RoutingStep> steps() const;
    void setMode(Mode mode);

    // Starts in Browse, so a newly built window reports no pending entry.
    Mode m_mode = Mode::Browse;
    QComboBox* m_column;
    QLineEdit* m_text;
    LookupEdit* m_product;
    // Plain line edits for the product's number, size, barcode and remark, apart from the
    // LookupEdit used to choose the product.
    QLineEdit *m_number, *m_size, *m_barcode, *m_remark;
    QTabWidget* m_pages;
    DataGrid* m_products;
    DataGrid* m_routing;
};

// Pub_ListFlowInfoForm (the caller's condition: a product number) and
// Pub_ListProFlowForm (a production order number).
FunctionWindow* makeProcessPicker(AppContext& ctx);
// Returns the base FunctionWindow pointer, as makeProcessPicker does, so the registry can store
// either factory without a cast.
FunctionWindow* makeOrderProcessPicker(AppContext& ctx);

} // namespace tarvik
