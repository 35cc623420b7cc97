#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <optional>

#include <QList>
#include <QString>

namespace tarvik {

class WriteBatch;

// Services of the four windows that keep the organisations, and the
// warehouses, departments and cash and bank accounts of an organisation.
//
// Conventions shared by every master-data service of this module:
// - check…() are the checks a window runs when a box is left; the save runs
//   them again inside its transaction, so a row another workstation wrote in
//   between is still refused with the same message.
// - create/modify/remove ask the rights gate first ("新建", "修改", "删除"
//   of the window caption), write everything in one transaction with the
//   operation-log line, and show the success notice after the commit.
// - remove() asks the confirmation itself; a failure with an empty message
//   means the user answered No and nothing is to be shown.
// - A failure carries the message and the column of the input to focus.

struct OrganisationRecord {
    QString code; // 机构编号
    QString name; // 机构名称
    QString phone, fax, contact, address;
};

class OrganisationService {
public:
    explicit OrganisationService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 机构信息设置

    // All organisations, by code (no organisation filter).
    QList<OrganisationRecord> list() const;
    std::optional<OrganisationRecord> find(const QString& code) const;

    Result checkCode(const QString& code) const;
    Result checkName(const QString& name, const QString& exceptCode = {}) const;

    Result create(const OrganisationRecord& r);
    Result modify(const OrganisationRecord& r);
    Result remove(const QString& code);

private:
    AppContext& m_ctx;
};

struct WarehouseRecord {
    QString number;    // 仓库编号
    QString name;      // 仓库名称
    QString purpose;   // 仓库用途
    bool finishedGoods = false; // 默认标志, shown as "成品仓"
    bool stocktaking = false;   // 盘点标志 (read only here)
    QString organCode; // empty: the logged-in organisation
};

class WarehouseService {
public:
    explicit WarehouseService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 仓库信息设置

    // Warehouses of the logged-in organisation, by number.
    QList<WarehouseRecord> list() const;
    // The number a new warehouse of that organisation would get now.
    ResultOf<QString> proposeNumber(const QString& organCode) const;
    Result checkName(const QString& organCode, const QString& name, const QString& exceptNumber = {}) const;

    // The number is drawn again inside the save (it is not typed by the
    // user); returns the number stored.
    ResultOf<QString> create(const WarehouseRecord& r);
    Result modify(const WarehouseRecord& r);
    // Refused while materials name the warehouse; otherwise removes the
    // warehouse with its stock rows and stock movements.
    Result remove(const QString& number);

    // Picker: warehouses of the organisation whose number or name contains text.
    QList<WarehouseRecord> pick(const QString& text = {}) const;

private:
    AppContext& m_ctx;
};

struct DepartmentRecord {
    QString number; // 部门编号 (proposed, editable)
    QString name;   // 部门名称
    QString head;   // 部门主管
    QString organCode; // empty: the logged-in organisation
};

class DepartmentService {
public:
    explicit DepartmentService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 部门信息设置

    QList<DepartmentRecord> list() const;
    ResultOf<QString> proposeNumber(const QString& organCode) const;
    Result checkName(const QString& organCode, const QString& name, const QString& exceptNumber = {}) const;
    Result checkNumber(const QString& organCode, const QString& number) const;

    Result create(const DepartmentRecord& r);
    Result modify(const DepartmentRecord& r);
    Result remove(const QString& number);

private:
    AppContext& m_ctx;
};

struct AccountRecord {
    QString number;  // 账户编号
    QString name;    // 账户名称
    QString bank;    // 开户银行
    QString type;    // 现金账户 or 银行账户; empty: 现金账户
    double balance = 0; // 账户余额
    bool isDefault = false;
};

class AccountService {
public:
    explicit AccountService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 帐户信息设置
    static QStringList types(); // 现金账户, 银行账户

    // Accounts of the organisation, by type and number.
    QList<AccountRecord> list() const;
    std::optional<AccountRecord> find(const QString& number) const;
    Result checkNumber(const QString& number) const;
    Result checkName(const QString& name, const QString& exceptNumber = {}) const;

    // Stores the account and its opening row in the cash and bank journal.
    Result create(const AccountRecord& r);
    // Stores the changes and a journal row with the balance. When
    // balanceChanged is false the balance stored now is kept (receipts and
    // payments may have moved it since the window read it) and r.balance is
    // ignored.
    Result modify(const AccountRecord& r, bool balanceChanged);
    // The account's journal rows stay.
    Result remove(const QString& number);

private:
    AppContext& m_ctx;
};

// The account row for the cash and bank postings of other modules, inside
// their save's transaction: the organisation's account (number, type,
// balance) with its row locked until the transaction ends, std::nullopt when
// the organisation has none of that number; then its balance after the
// posting, added to the save's batch (written at once without one).
std::optional<AccountRecord> lockAccountForPosting(const AppContext& ctx, const QString& number);
void writeAccountBalance(const AppContext& ctx, const QString& number, double balance, WriteBatch* batch);
// For a posting whose balance the server works out as the save commits: the
// account as it stands, its row kept from being deleted (not from being
// posted to) until the transaction ends; then its balance moved by `delta`
// (a relative update rounded to the fen, which locks the row) in the
// save's batch, and the expression a later write of the batch reads the
// balance after it with (its two values: organisation and number).
std::optional<AccountRecord> shareAccountForPosting(const AppContext& ctx, const QString& number);
void addToAccountBalance(const AppContext& ctx, const QString& number, double delta, WriteBatch& batch);
QString accountBalanceAfterSql();

} // namespace tarvik
