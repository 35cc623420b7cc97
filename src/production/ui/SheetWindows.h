#pragma once

#include "forms/DataWindow.h"
#include "production/SheetEntry.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class LookupEdit;
class ProcessDataPages;

// What the sheet windows share: page "产品工艺信息" (the product, the
// page-1 process fields and the bill of materials), the two process pages
// and "图片信息" (drawing, 工艺员, 审批人, picture).
class SheetWindowBase : public DataWindow {
    Q_OBJECT
public:
    LookupEdit* clientEdit() const { return m_client; }
    LookupEdit* productEdit() const { return m_product; }
    LookupEdit* categoryEdit() const { return m_category; }
    LookupEdit* drawingEdit() const { return m_drawing; }
    QLineEdit* sizeEdit() const { return m_size; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QLineEdit* engineerEdit() const { return m_engineer; }
    QLineEdit* approverEdit() const { return m_approver; }
    QLabel* numberLabel() const { return m_number; }
    QLabel* pictureLabel() const { return m_picture; }
    ProcessDataPages* pages() const { return m_pages; }
    DataGrid* bomGrid() const { return m_grid; }

protected:
    // `prefix`: "工艺单录入_" or "工艺单修改_" for the pickers' tags.
    SheetWindowBase(AppContext& ctx, const QString& tagPrefix, const QString& materialTagPrefix, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual bool entering() const = 0;

    void clearAll();
    void showDocument(const SheetDocument& d);
    SheetDocument document() const;
    void setEntering(bool on);
    QString product() const { return m_productNo; }
    void loadUnits();

    LookupEdit* m_client;
    LookupEdit* m_product;
    LookupEdit* m_category;
    QLabel* m_categoryCaption;
    QLabel* m_clientNo;
    QLineEdit* m_barcode;
    QLineEdit* m_itemCode;
    QLineEdit* m_size;
    QComboBox* m_unit;
    QLabel* m_number;
    QLineEdit* m_remark;
    ProcessDataPages* m_pages;
    DataGrid* m_grid;
    LookupEdit* m_drawing;
    QLineEdit* m_engineer;
    QLineEdit* m_approver;
    QLabel* m_picture;
    QWidget* m_header;
    QString m_productNo;

private:
    void pickComponent();
    void choosePicture();
    void chooseDrawing();
    void downloadDrawing();

    QString m_tagPrefix, m_materialTagPrefix;
    double m_cost = 0;
    QByteArray m_pictureBytes;
    bool m_pictureChanged = false;
    std::optional<MaterialDrawing> m_newDrawing; // chosen in this window, or cleared
};

// Pro_EnterGongNoteForm ("产品工艺单录入"): a new sheet for a product
// ("新建"), for a new product ("新产品"), or from a copy ("复制").
class SheetEntryWindow : public SheetWindowBase {
    Q_OBJECT
public:
    explicit SheetEntryWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool hasPendingEntry() const override { return m_mode != Mode::Idle; }

protected:
    bool entering() const override { return m_mode != Mode::Idle; }

private:
    enum class Mode { Idle, Existing, NewProduct };
    void start(Mode mode);
    void copy();
    void save();
    void cancel();
    void print();
    void loadProduct(const QString& number, bool keepProduct);
    Mode m_mode = Mode::Idle;
};

// Pro_EditGongNoteForm: one sheet opened from the find window, editable
// ("修改") or read-only ("查看", never saves).
class SheetEditWindow : public SheetWindowBase {
    Q_OBJECT
public:
    explicit SheetEditWindow(AppContext& ctx, QWidget* parent = nullptr);
    void openSheet(const QString& product, bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
signals:
    void sheetSaved(const QString& product);

protected:
    bool entering() const override { return m_editing; }

private:
    void save();
    bool m_readOnly = true;
    bool m_editing = false;
};

// Pro_FindGongNoteForm: lists the sheets ("产品工艺单修改" also modifies and
// deletes, "产品工艺单查询" finds and views) and exports the list.
class SheetFindWindow : public DataWindow {
    Q_OBJECT
public:
    explicit SheetFindWindow(AppContext& ctx, QWidget* parent = nullptr);
    void applyMenuPreset(const QString& caption) override;
    DataGrid* list() const { return m_list; }
    QComboBox* categoryBox() const { return m_categoryBox; }
    LookupEdit* clientEdit() const { return m_client; }
    QComboBox* searchColumn() const { return m_column; }
    QLineEdit* searchText() const { return m_text; }
    void query();

private:
    void open(bool readOnly);
    void remove();
    void exportList();
    DataGrid* m_list;
    QComboBox* m_categoryBox;
    LookupEdit* m_client;
    QComboBox* m_column;
    QLineEdit* m_text;
};

} // namespace tarvik
