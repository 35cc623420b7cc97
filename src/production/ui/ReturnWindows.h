#pragma once

#include "forms/DocumentForm.h"
#include "production/CustomerReturns.h"

namespace tarvik {

// The customer return: entry (退货单录入) and display of a stored return.
class ReturnWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    ReturnWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Display: shows a stored return; false (with the message) when it is gone.
    bool showReturn(const QString& number);
    bool showDocument(const QString& number) override { return showReturn(number); }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;

private:
    CustomerReturn gather() const;
    void pickClient();
    void pickMaterial();

    Mode m_mode;
    CustomerReturnService m_service;
    DocumentHeader<CustomerReturn>* m_header;
    LineBinding<ReturnLine> m_lines;
};

// The return query (退货单查询): one row per return line.
class ReturnFindWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit ReturnFindWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void showSelected(); // 查看
    void exportList();   // 导出

    CustomerReturnService m_service;
    CriteriaBar* m_criteria;
};

} // namespace tarvik
