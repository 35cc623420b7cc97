/*
 * Declares the settings windows for organisations, warehouses, departments and cash and bank
 * accounts. Each is a MasterDataWindow that overrides the protected hooks for loading the list,
 * clearing and showing the inputs, and saving new, modified and deleted rows. Each window keeps
 * its input widgets as fields, with a const record() helper that returns the matching record type.
 * The windows differ in which optional hooks they override: the warehouse and department windows
 * also override beginNew and declare proposeNumber, while the organisation, department and account
 * windows override beginModify.
 */
#pragma once

#include "basic/Organisation.h"
#include "forms/MasterDataWindow.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace tarvik {

class FieldEdit;
class LookupEdit;

// 机构信息设置: the organisations sharing the database.
class OrganisationWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit OrganisationWindow(AppContext& ctx, QWidget* parent = nullptr);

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
    OrganisationRecord record() const;
    FieldEdit *m_code, *m_name, *m_phone, *m_fax, *m_contact, *m_address;
};

// 仓库信息设置: the warehouses of the organisation.
class WarehouseWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit WarehouseWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void loadList() override;
    void clearInputs() override;
    // Of the four windows, only this one and DepartmentWindow override beginNew, each alongside a
    // private proposeNumber helper.
    void beginNew() override;
    void showRow(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    void proposeNumber();
    WarehouseRecord record() const;
    LookupEdit* m_organ;
    // A plain QLineEdit rather than a FieldEdit, unlike the name and purpose inputs below.
    QLineEdit* m_number;
    FieldEdit *m_name, *m_purpose;
    QCheckBox* m_finished;
};

// 部门信息设置: the departments of the organisation.
class DepartmentWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit DepartmentWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void loadList() override;
    void clearInputs() override;
    void beginNew() override;
    void showRow(int row) override;
    void beginModify(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    void proposeNumber();
    DepartmentRecord record() const;
    LookupEdit* m_organ;
    FieldEdit *m_number, *m_name, *m_head;
};

// 帐户信息设置: the cash and bank accounts of the organisation.
class AccountWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit AccountWindow(AppContext& ctx, QWidget* parent = nullptr);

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
    AccountRecord record() const;
    FieldEdit *m_number, *m_name, *m_bank;
    QComboBox* m_type;
    QDoubleSpinBox* m_balance;
    QCheckBox* m_default;
    // Initialised to zero so it holds a defined value before any row has been shown.
    double m_loadedBalance = 0;
};

} // namespace tarvik
