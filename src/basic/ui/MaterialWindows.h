#pragma once

#include "basic/Materials.h"
#include "forms/MasterDataWindow.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class FieldEdit;
class LookupEdit;

// 物料类别设置: the material categories of the organisation.
class CategoryWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit CategoryWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void loadList() override;
    void clearInputs() override;
    void showRow(int row) override;
    void beginModify(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    FieldEdit *m_code, *m_name;
};

// A picture shown scaled to the box it is given.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QByteArray& bytes);
    QByteArray picture() const { return m_bytes; }
    bool hasPicture() const { return !m_pixmap.isNull(); }
    QSize sizeHint() const override { return {220, 180}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QByteArray m_bytes;
    QPixmap m_pixmap;
};

// 物料信息设置: the material master, with each material's picture and drawing.
class MaterialWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit MaterialWindow(AppContext& ctx, QWidget* parent = nullptr);

    LookupEdit* categoryEdit() const { return m_category; }
    LookupEdit* warehouseEdit() const { return m_warehouse; }
    LookupEdit* clientEdit() const { return m_client; }
    QLabel* numberLabel() const { return m_number; }
    DataGrid* categories() const { return m_categories; }
    PictureBox* pictureBox() const { return m_picture; }
    QComboBox* stockUnit() const { return m_stockUnit; }
    // The materials of one category of the category list (-1: all).
    void showCategory(int row);
    // A picture or a drawing chosen while a material is new or modified
    // joins that entry: 保存 stores it, 取消 drops it.
    void loadPicture();
    void storeAttachment();
    void openAttachment();

protected:
    void loadList() override;
    void clearInputs() override;
    void beginNew() override;
    void showRow(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;
    void afterSave() override;

private:
    void proposeNumber();
    void loadCategories();
    void showMaterial(const MaterialRecord& m);
    void showExtras(const QString& number);
    MaterialRecord record() const;
    QString currentMaterial() const;
    void exportList();

    DataGrid* m_categories;
    QString m_listCategory, m_listCategoryName;
    QString m_savedNumber;
    MaterialRecord m_loaded; // the columns the window does not show, kept on modify
    LookupEdit *m_category, *m_warehouse, *m_client;
    QLabel* m_number;
    FieldEdit *m_description, *m_size, *m_barcode, *m_remark, *m_location;
    QComboBox *m_stockUnit, *m_purchaseUnit, *m_salesUnit, *m_type;
    QDoubleSpinBox *m_purchaseFactor, *m_salesFactor, *m_maxStock, *m_minStock, *m_salesPrice, *m_lowestPrice;
    PictureBox* m_picture;
    QLineEdit* m_attachment;
    // A picture or drawing chosen in new or modify mode, stored by 保存.
    std::optional<QByteArray> m_newPicture;
    std::optional<MaterialDrawing> m_newDrawing;
};

// The read-only card of one material, opened from the stock query.
class MaterialCardWindow : public DataWindow {
    Q_OBJECT
public:
    explicit MaterialCardWindow(AppContext& ctx, QWidget* parent = nullptr);
    void showMaterial(const QString& number);
    // Opened by kind from other modules' windows: the material `number`.
    bool showDocument(const QString& number) override {
        showMaterial(number);
        return m_number == number;
    }
    QString material() const { return m_number; }
    QLineEdit* attachmentBox() const { return m_attachment; }
    PictureBox* pictureBox() const { return m_picture; }
    QLineEdit* value(const QString& label) const;
    bool pricesShown() const;
    void openAttachment();
    void savePicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_number;
    QHash<QString, QLineEdit*> m_values;
    QList<QWidget*> m_priceWidgets;
    PictureBox* m_picture;
    QLineEdit* m_attachment;
};

} // namespace tarvik
