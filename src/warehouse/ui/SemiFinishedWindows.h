#pragma once

#include "forms/DocumentForm.h"
#include "warehouse/SemiFinished.h"

namespace tarvik {

// What the semi-finished receipt and issue windows share: the number and
// date captions, the fixed type, the department and warehouse lookups with
// their pickers, the material picker limited to the chosen warehouse,
// amounts hidden without the 全查 right of the window's function, printing
// once saved, and the saved note closed.
class SemiFinishedWindow : public DocumentWindow {
    Q_OBJECT
public:
    bool amountsVisible() const { return m_showAmounts; }

protected:
    // The captions and names one window uses.
    struct Setup {
        QString function;   // the rights and print function (半成品入库 / 半成品出库)
        QString numberCaption, typeField, typeName, departmentField, warehouseField;
        QString pickTag;    // the tag the pickers know this window by
        QString noWarehouseMessage;
    };
    SemiFinishedWindow(AppContext& ctx, const Setup& setup, QWidget* parent);
    // Connects the lookups of `header` to their pickers and the line adder
    // to the material picker; `addLine` turns a picked material of the
    // chosen warehouse into a line.
    void connectPickers(HeaderForm* header, std::function<Result(const QString& material)> addLine);
    QString warehouse() const;
    void clearHeader() override;
    void beginNew() override;
    void afterSave() override;
    void print() override;
    QWidget* firstInput() const override;
    virtual ResultOf<RenderedReport> printNote(const QString& number) = 0;

    SemiFinishedService m_service;
    bool m_showAmounts = true;

private:
    Setup m_setup;
    HeaderForm* m_form = nullptr;
};

// 半成品入库: a receipt note of type "106" into the receiving warehouse.
class SemiReceiptWindow : public SemiFinishedWindow {
    Q_OBJECT
public:
    explicit SemiReceiptWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    QString previewNumber() override;
    ResultOf<QString> saveDocument() override;
    ResultOf<RenderedReport> printNote(const QString& number) override;

private:
    GoodsReceipt gather() const;
    DocumentHeader<GoodsReceipt>* m_header;
    LineBinding<ReceiptLine> m_lines;
};

// 半成品出库: an issue note of type "206" from the issuing warehouse.
class SemiIssueWindow : public SemiFinishedWindow {
    Q_OBJECT
public:
    explicit SemiIssueWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~SemiIssueWindow() override;

protected:
    QString previewNumber() override;
    ResultOf<QString> saveDocument() override;
    ResultOf<RenderedReport> printNote(const QString& number) override;

private:
    GoodsIssue gather() const;
    DocumentHeader<GoodsIssue>* m_header;
    LineBinding<IssueLine> m_lines;
};

} // namespace tarvik
