#pragma once

#include "forms/DocumentWindow.h"
#include "forms/MasterDataWindow.h"
#include "forms/PickerWindow.h"
#include "staff/Employees.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTabWidget;

namespace tarvik {

class CriteriaBar;
class DataGrid;
class FieldEdit;
class LookupEdit;

// The record of one employee as the entry and the display windows show it:
// the inputs, the photograph and the four detail grids.
class EmployeeForm : public QWidget {
    Q_OBJECT
public:
    EmployeeForm(DataWindow* window, EmployeeService& service, QWidget* parent);

    void clear();
    void show(const Employee& e);
    Employee employee() const;
    EmployeeDetails details() const;
    void showDetails(const QString& number);
    void setNumber(const QString& number);
    QString number() const;
    void setPhoto(const QByteArray& jpeg);
    QByteArray photo() const { return m_photo; }
    void setDetailsEditable(bool on);

    FieldEdit* text(const QString& column) const { return m_texts.value(column); }
    LookupEdit* lookup(const QString& column) const { return m_lookups.value(column); }
    QComboBox* combo(const QString& column) const { return m_combos.value(column); }
    QDateEdit* date(const QString& column) const { return m_dates.value(column); }
    QCheckBox* leftFlag() const { return m_left; }
    QLabel* picture() const { return m_picture; }
    DataGrid* detailGrid(const QString& table) const { return m_grids.value(table); }
    QTabWidget* tabs() const { return m_tabs; }

private:
    EmployeeService& m_service;
    QHash<QString, FieldEdit*> m_texts;
    QHash<QString, LookupEdit*> m_lookups;
    QHash<QString, QComboBox*> m_combos;
    QHash<QString, QDateEdit*> m_dates;
    QHash<QString, DataGrid*> m_grids;
    QCheckBox* m_left;
    QLabel* m_picture;
    QTabWidget* m_tabs;
    QByteArray m_photo;
};

// 员工信息录入: the organisation's employees beside the record and its details.
class EmployeeEntryWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit EmployeeEntryWindow(AppContext& ctx, QWidget* parent = nullptr);
    EmployeeForm* form() const { return m_form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    void departmentChosen();
    void nameLeft();
    void birthLeft();
    void choosePhoto();
    void pickDictionary(const QString& column, const QString& tag, const QString& category);

    EmployeeService m_service;
    EmployeeForm* m_form;
    QString m_loadedNumber;
    QString m_loadedDepartment;
};

// 员工信息查询: employees in service or left, by a column's text.
class EmployeeFindWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit EmployeeFindWindow(AppContext& ctx, QWidget* parent = nullptr);
    QRadioButton* leftButton() const { return m_left; }
    CriteriaBar* criteria() const { return m_criteria; }

protected:
    void runQuery() override;
    QString exportLogText() const override { return QStringLiteral("员工信息表!"); }

private:
    void showCurrent();
    EmployeeService m_service;
    CriteriaBar* m_criteria;
    QRadioButton* m_working;
    QRadioButton* m_left;
};

// The display of one employee (opened by the query's 查看).
class EmployeeShowWindow : public DataWindow {
    Q_OBJECT
public:
    explicit EmployeeShowWindow(AppContext& ctx, QWidget* parent = nullptr);
    bool showDocument(const QString& number) override;
    EmployeeForm* form() const { return m_form; }

private:
    EmployeeService m_service;
    EmployeeForm* m_form;
};

// 员工信息列表: the work teams on the left, the team's employees on the right.
class EmployeePicker : public PickerWindow {
    Q_OBJECT
public:
    explicit EmployeePicker(AppContext& ctx, QWidget* parent = nullptr);
    // The caller's condition is a work team: only its employees are listed.
    void list(const QString& condition = {}) override;
    DataGrid* teams() const { return m_teams; }
    static QStringList returnTags();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listMembers();
    EmployeeService m_service;
    DataGrid* m_teams;
    QString m_condition;
};

} // namespace tarvik
