#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tarvik {

// One employee of the staff register: the number (department number + a
// 6-digit sequence), the name, the department and the other columns of
// HR_员工信息表 by name (texts, the three dates as QDate, 离职标志 as bool).
struct Employee {
    QString number;
    QString name;
    QString department;
    QMap<QString, QVariant> values;
    QByteArray photo; // JPEG; empty: none

    QVariant value(const QString& column) const { return values.value(column); }
    Employee& set(const QString& column, const QVariant& v) {
        values.insert(column, v);
        return *this;
    }
};

// One of the four lists of details of an employee.
struct EmployeeDetailTable {
    QString table;
    QString caption;   // the tab's caption
    QStringList columns;
    QStringList dateColumns;
    QString flagColumn; // 毕业标志, or empty
};

// The rows of the detail lists by table; each row by column name.
using EmployeeDetails = QMap<QString, QList<QVariantMap>>;

// Another module's table that carries employee numbers (the progress entries
// carry the employee a wage belongs to): renumbering moves its rows along,
// and a new number never repeats one it still holds.
struct EmployeeNumberCarrier {
    std::function<void(Database&, const QString& organ, const QString& from, const QString& to)> move;
    std::function<QStringList(Database&, const QString& organ, const QString& prefix)> numbers;
};

// The staff register of the user's organisation: entry, the query, the
// picker's lists.
class EmployeeService {
public:
    explicit EmployeeService(AppContext& ctx) : m_ctx(ctx) {}

    static QString caption(); // 员工信息录入: the function, its rights and log lines
    // Text columns of the record besides number, name and department, in form order.
    static QStringList textColumns();
    static QStringList dateColumns(); // 出生日期, 入职日期, 离职日期
    static const QList<EmployeeDetailTable>& detailTables();
    static void addNumberCarrier(EmployeeNumberCarrier carrier);

    // (员工编号, 员工姓名) of the organisation, by number.
    QList<QPair<QString, QString>> list() const;
    std::optional<Employee> find(const QString& number) const;
    QList<QVariantMap> details(const QString& table, const QString& number) const;

    // The number the next employee of a department gets: one above the highest
    // sequence of the department among the organisation's employees and the
    // numbers other tables still carry.
    ResultOf<QString> proposeNumber(const QString& department) const;
    // Refuses a name another employee of the organisation has.
    Result checkName(const QString& name, const QString& exceptNumber = {}) const;

    // Saves a new employee with its detail rows in one transaction; the
    // number is drawn and the name checked again inside it. Returns the number.
    ResultOf<QString> create(const Employee& e, const EmployeeDetails& details = {});
    // Saves the employee stored under `number`; a changed department gives a
    // new number, drawn inside the save, that the detail rows and the
    // carriers' rows move to. `details`, when given, replace the stored
    // lists. Returns the number stored.
    ResultOf<QString> modify(const QString& number, const Employee& e,
                             const std::optional<EmployeeDetails>& details = std::nullopt);
    // Asks, then deletes the employee and its detail rows.
    Result remove(const QString& number);

    // The query: employees that have left or not, whose column (one of
    // queryColumns(); 部门名称 is the department's name) contains the text.
    static QStringList queryColumns();
    ResultOf<QList<QVariantList>> query(bool left, const QString& column = {}, const QString& text = {}) const;

    // The picker: the work teams (dictionary "员工班别设置") in their order, and
    // (员工编号, 员工姓名, 职务) of a team's employees, by name; `callerTeam`,
    // when given, keeps only that team's (unordered, as callers expect).
    QStringList teams() const;
    // The names of a dictionary category in their order (婚姻状况设置, …).
    QStringList dictionary(const QString& category) const;
    QString departmentName(const QString& department) const;
    QList<QVariantList> teamMembers(const QString& team, const QString& callerTeam = {}) const;

private:
    QString drawNumber(const QString& department) const;
    void writeRecord(const QString& number, const Employee& e, bool insert);
    void writeDetails(const QString& number, const EmployeeDetails& details);
    AppContext& m_ctx;
};

} // namespace tarvik
