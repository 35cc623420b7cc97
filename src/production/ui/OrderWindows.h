#pragma once

#include "forms/DataWindow.h"
#include "production/ProductionOrders.h"
#include "production/ui/OrderOpeners.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace tarvik {

class DataGrid;
class HeaderForm;
class LookupEdit;
class ProcessDataPages;

// What the order windows share: page "生产单信息" (the header, the page-1
// process fields and the material grid), the two process pages,
// "生产工序信息" (processes, notes, outsourcing, the layout to print) and the
// pictures "图片1".."图片3". Entry and modification edit it; review and
// display show it read-only.
class OrderWindowBase : public DataWindow {
    Q_OBJECT
public:
    HeaderForm* header() const { return m_header; }
    DataGrid* materialGrid() const { return m_materials; }
    DataGrid* processGrid() const { return m_processes; }
    ProcessDataPages* pages() const { return m_pages; }
    QTableView* frozenMaterialColumns() const { return m_frozen; }
    QLabel* picture(int i) const { return m_pictures[size_t(i)]; }
    QCheckBox* outsourcedBox() const { return m_outsourced; }
    LookupEdit* processorEdit() const { return m_processor; }
    QLineEdit* outsourcePriceEdit() const { return m_outsourcePrice; }
    QComboBox* printChoice() const { return m_printChoice; }
    // The order number shown ("生产单号").
    QString shownNumber() const;

    // Page indexes.
    static constexpr int kOrderPage = 0;
    static constexpr int kProcessPage = 3;

protected:
    enum class Kind { Entry, Edit, Review, Display };
    OrderWindowBase(AppContext& ctx, Kind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Pickers, grid edits and picture changes are taken only while this is true.
    virtual bool entering() const { return false; }

    void clearAll();
    void showOrder(const ProductionOrder& o);
    // The order as the fields show it (number, dates and state as shown).
    ProductionOrder gathered() const;
    void setEntering(bool on);
    // Review and display: every field shown, none typed.
    void setReadOnlyView();
    // The stored order shown, or the message that it is gone.
    bool showStored(const QString& number);
    void loadUnits();
    // The tags of the pickers: "生产单录入" or "生产单修改".
    QString tagWindow() const { return m_kind == Kind::Edit ? QStringLiteral("生产单修改") : QStringLiteral("生产单录入"); }

    // Leaving the product: its columns, sheet, pictures and routing; with an
    // ordered quantity the materials again.
    void fillProduct(const QString& product);
    // Leaving 订单数量 with a value > 0 and a product: the BOM exploded.
    void explode();
    void showMaterials(const QList<OrderMaterial>& rows);
    void showProcesses(const QList<OrderProcess>& rows);
    void pickMaterial();
    void pickProcess();
    void setPicture(int i, const QByteArray& jpeg);

    Kind m_kind;
    ProductionOrderService m_service;
    HeaderForm* m_header;
    QWidget* m_headerBox;
    ProcessDataPages* m_pages;
    DataGrid* m_materials;
    DataGrid* m_processes;
    QTableView* m_frozen = nullptr;
    QWidget* m_processPage;
    std::array<QLabel*, 3> m_pictures{};
    std::array<QByteArray, 3> m_pictureBytes;
    QCheckBox* m_outsourced;
    LookupEdit* m_processor;
    QLineEdit* m_outsourcePrice;
    QComboBox* m_printChoice;
    QLabel* m_printChoiceLabel;
    // Kept from the order shown: what no field of this window holds.
    ProductionOrder m_shown;

private:
    void pickPicture(int i);
    void pickDictionary(const QString& key, const QString& dictionary, bool append);
    void openQuality(const QString& column, const QString& text);
};

// Pro_EnterProductNoteForm ("生产订单录入") and, on a stored order,
// Pro_EditProductNoteForm.
class OrderEntryWindow : public OrderWindowBase {
    Q_OBJECT
public:
    explicit OrderEntryWindow(AppContext& ctx, QWidget* parent = nullptr) : OrderEntryWindow(ctx, Kind::Entry, parent) {}
    bool hasPendingEntry() const override { return m_entering; }

    // The edit window: the stored order, editable; false when it is gone.
    bool editOrder(const QString& number, OrderChanged changed);

protected:
    OrderEntryWindow(AppContext& ctx, Kind kind, QWidget* parent);
    bool entering() const override { return m_entering; }

private:
    void startNew();
    void save();
    void cancel();
    void copyOld();
    void print();
    bool m_entering = false;
    OrderChanged m_changed;
};

class OrderEditWindow : public OrderEntryWindow {
    Q_OBJECT
public:
    explicit OrderEditWindow(AppContext& ctx, QWidget* parent = nullptr) : OrderEntryWindow(ctx, Kind::Edit, parent) {}
};

// Pro_CheckProductnoteForm: the order read-only with 审批意见, 通过审批 and
// 打印单据选择 on page 1.
class OrderReviewWindow : public OrderWindowBase {
    Q_OBJECT
public:
    explicit OrderReviewWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool reviewOrder(const QString& number, OrderChanged changed);
    QLineEdit* remarkEdit() const { return m_remark; }
    QCheckBox* passBox() const { return m_pass; }
    QLineEdit* availabilityEdit() const { return m_availability; }

private:
    void save();
    QLineEdit* m_remark;
    QCheckBox* m_pass;
    QLineEdit* m_availability;
    bool m_loaded = false;
    OrderChanged m_changed;
};

// Pro_ShowProductNoteForm: the order read-only with 已领数量, 产量 and
// 已完成数量, and its progress rows; "派工单打印" prints dispatch sheets.
class OrderDisplayWindow : public OrderWindowBase {
    Q_OBJECT
public:
    explicit OrderDisplayWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool displayOrder(const QString& number, bool showPrice);
    bool showDocument(const QString& number) override { return displayOrder(number, true); }
    DataGrid* progressGrid() const { return m_progress; }

private:
    void print();
    DataGrid* m_progress;
};

} // namespace tarvik
