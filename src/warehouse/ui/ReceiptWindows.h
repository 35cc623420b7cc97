#pragma once

#include "forms/DocumentForm.h"
#include "forms/PickerWindow.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/ui/NoteFindWindow.h"

#include <functional>

namespace tarvik {

// The goods receipt: entry (入库单录入) and display of a stored note.
class ReceiptWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    ReceiptWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored note; false (with the message) when it is gone.
    bool showReceipt(const QString& number);
    bool showDocument(const QString& number) override { return showReceipt(number); }
    // Puts a source document's header fields and lines into the open note.
    void fill(const GoodsReceipt& source);
    // Appends a line for a material chosen in the material picker.
    Result addMaterial(const QString& material);
    // Chooses the receipt type by its name.
    void selectType(const QString& name);
    const ReceiptType& type() const;
    bool amountsVisible() const { return m_showAmounts; }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    GoodsReceipt gather() const;
    void typeChanged();
    void partyLeft();
    void pickSource();
    void pickProvider();
    void pickDepartment();

    Mode m_mode;
    GoodsReceiptService m_service;
    bool m_showAmounts = true;
    bool m_partyTyped = false;
    DocumentHeader<GoodsReceipt>* m_header;
    LineBinding<ReceiptLine> m_lines;
};

// The receipt query (入库单查询).
class ReceiptFindWindow : public NoteFindWindow {
    Q_OBJECT
public:
    explicit ReceiptFindWindow(AppContext& ctx, QWidget* parent = nullptr);
};

// A picker over rows a service lists for a search text (the source
// documents of receipts and issues).
class ServicePicker : public PickerWindow {
    Q_OBJECT
public:
    using Lister = std::function<DocumentRows(const AppContext&, const QString& text)>;
    ServicePicker(AppContext& ctx, const QString& caption, const QString& searchLabel, Lister lister,
                  const QStringList& knownTags, const QString& emptyMessage, QWidget* parent = nullptr);
    void list(const QString& condition = {}) override;

private:
    Lister m_lister;
};

} // namespace tarvik
