#pragma once

#include "basic/Partners.h"
#include "forms/MasterDataWindow.h"

#include <QHash>

class QComboBox;
class QLineEdit;

namespace tarvik {

class FieldEdit;

// 客户信息管理 and 供应商管理: one window for either table, with the search,
// the export and the import from a spreadsheet.
class PartnerWindow : public MasterDataWindow {
    Q_OBJECT
public:
    PartnerWindow(AppContext& ctx, PartnerService::Kind kind, QWidget* parent = nullptr);

    QComboBox* searchColumn() const { return m_searchColumn; }
    QLineEdit* searchText() const { return m_searchText; }
    FieldEdit* input(const QString& column) const { return m_inputs.value(column); }
    // Lists the rows whose chosen column contains the search text.
    void search();
    void importSheet();

protected:
    void loadList() override;
    void clearInputs() override;
    void beginNew() override;
    void showRow(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    bool isClient() const { return m_service.kind() == PartnerService::Kind::Client; }
    PartnerRecord record() const;
    void exportList();

    PartnerService m_service;
    QHash<QString, FieldEdit*> m_inputs;
    QComboBox* m_searchColumn;
    QLineEdit* m_searchText;
};

} // namespace tarvik
