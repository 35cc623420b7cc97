/*
 * Implements the services behind the organisation, warehouse, department and account windows, plus
 * the account helpers that other modules' postings call inside their own transactions. Create and
 * modify follow one path: the rights gate, trimming and required-field checks, a transaction, a
 * table lock (scoped to the organisation except for the organisation table), the check…() methods
 * run again under that lock, the write, a workflow log line, the commit, and then the notice.
 * Lists and pickers read rows through Query and map columns by position into the record structs.
 * For accounts, the posting helpers read the row with a row lock, then write the new balance
 * either at once or into the caller's WriteBatch.
 */
#include "basic/Organisation.h"

#include "basic/MasterData.h"
#include "core/BatchSql.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

namespace {

// Used by the shared helpers (taken, lockTable, nextNumber); the SQL strings below spell the same
// table names out literally.
const QString kOrganTable = u"Bas_机构信息表"_s;
const QString kWarehouseTable = u"Bas_仓库信息表"_s;
const QString kDepartmentTable = u"Bas_部门信息表"_s;
const QString kAccountTable = u"Bas_帐户信息表"_s;

// The organisation that every database starts with; it can never be deleted.
const QString kFirstOrganCode = u"18"_s;

// A blank or whitespace-only code means the logged-in organisation; for example " 03 " gives "03"
// and "  " gives ctx.organCode().
QString organOr(const AppContext& ctx, const QString& organCode) {
    const QString c = organCode.trimmed();
    return c.isEmpty() ? ctx.organCode() : c;
}

} // namespace

// ------------------------------------------------------------ organisations

QString OrganisationService::caption() { return u"机构信息设置"_s; }

// Takes no organisation filter, so every row is returned; the six columns are read by position in
// the record's field order (code, name, phone, fax, contact, address).
QList<OrganisationRecord> OrganisationService::list() const {
    QList<OrganisationRecord> out;
    Query q(m_ctx.db(), u"SELECT 机构编号, 机构名称, 联系电话, 传真号码, 联系人, 联系地址 FROM Bas_机构信息表 "
                        u"ORDER BY 机构编号"_s);
    q.exec();
    while (q.next())
        out.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)});
    return out;
}

// Reads the whole list again and compares codes exactly, so the caller trims first (remove does).
std::optional<OrganisationRecord> OrganisationService::find(const QString& code) const {
    for (const OrganisationRecord& r : list())
        if (r.code == code) return r;
    return std::nullopt;
}

// Only the length of the trimmed code is tested; uniqueness is checked with an empty organisation
// scope, so the code is unique across the whole database.
Result OrganisationService::checkCode(const QString& code) const {
    const QString c = code.trimmed();
    if (c.size() != 2) return Result::fail(u"您输入的机构编号不正确，机构编号为两位的任意的数字！"_s, u"机构编号"_s);
    if (taken(m_ctx.db(), kOrganTable, u"机构编号"_s, c, {}))
        return Result::fail(u"您输入的机构编号已经被使用，请使用其他的机构编号！"_s, u"机构编号"_s);
    return Result::ok();
}

// exceptCode leaves the row being modified out of the search, so an organisation can keep its own
// name.
Result OrganisationService::checkName(const QString& name, const QString& exceptCode) const {
    if (taken(m_ctx.db(), kOrganTable, u"机构名称"_s, name.trimmed(), {}, u"机构编号"_s, exceptCode.trimmed()))
        return Result::fail(u"该机构在系统中已经被定义过，不能存在相同机构名称的记录！"_s, u"机构名称"_s);
    return Result::ok();
}

// Works on trimmed copies so that the checks, the stored row and the log line all use the same
// values.
Result OrganisationService::create(const OrganisationRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    OrganisationRecord rec = in;
    rec.code = rec.code.trimmed();
    rec.name = rec.name.trimmed();
    if (rec.code.isEmpty()) return Result::fail(requiredMessage(), u"机构编号"_s);
    if (rec.name.isEmpty()) return Result::fail(requiredMessage(), u"机构名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    // The lock is taken before checkCode and checkName, so a concurrent save of the same code
    // waits here and is then refused by the check instead of inserting a duplicate.
    lockTable(db, kOrganTable, {});
    if (Result r = checkCode(rec.code); !r) return r;
    if (Result r = checkName(rec.name); !r) return r;
    // The approval-switch row is inserted only when none exists for that code, so a row left over
    // from an earlier organisation with the same code is kept as it is.
    db.exec(u"INSERT INTO Bas_机构信息表 (机构编号, 机构名称, 联系电话, 传真号码, 联系人, 联系地址) "
            u"VALUES (?, ?, ?, ?, ?, ?)"_s,
            {rec.code, rec.name, rec.phone, rec.fax, rec.contact, rec.address});
    // Every organisation has its row of approval switches.
    if (!db.exists(u"SELECT 1 FROM Sys_业务流程控制表 WHERE 机构编号 = ?"_s, {rec.code}))
        db.exec(u"INSERT INTO Sys_业务流程控制表 (机构编号) VALUES (?)"_s, {rec.code});
    // The log line goes into the same transaction, so it is committed or dropped together with the
    // row.
    addWorkflow(m_ctx, u"新建机构信息，机构编号："_s + rec.code + u"机构名称："_s + rec.name);
    tx.commit();
    // The notice comes only after a successful commit; an early return skips both.
    m_ctx.prompts().notice(u"新建的信息保存成功!"_s);
    return Result::ok();
}

Result OrganisationService::modify(const OrganisationRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    OrganisationRecord rec = in;
    rec.code = rec.code.trimmed();
    rec.name = rec.name.trimmed();
    if (rec.code.isEmpty()) return Result::fail(requiredMessage(), u"机构编号"_s);
    if (rec.name.isEmpty()) return Result::fail(requiredMessage(), u"机构名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kOrganTable, {});
    // Passing rec.code as the exception lets an unchanged name pass while still refusing another
    // organisation's name.
    if (Result r = checkName(rec.name, rec.code); !r) return r;
    db.exec(u"UPDATE Bas_机构信息表 SET 机构名称 = ?, 联系电话 = ?, 传真号码 = ?, 联系人 = ?, 联系地址 = ? "
            u"WHERE 机构编号 = ?"_s,
            {rec.name, rec.phone, rec.fax, rec.contact, rec.address, rec.code});
    addWorkflow(m_ctx, u"修改机构信息，机构编号："_s + rec.code + u" 改机构名称为："_s + rec.name);
    tx.commit();
    // The heading values of printed lists follow the own organisation.
    if (rec.code == m_ctx.organCode()) {
        Session& s = m_ctx.session();
        s.organName = rec.name;
        s.organPhone = rec.phone;
        s.organFax = rec.fax;
        s.organContact = rec.contact;
        s.organAddress = rec.address;
    }
    m_ctx.prompts().notice(u"修改的信息保存成功!"_s);
    return Result::ok();
}

// find runs before the confirmation, so an unknown or blank code is refused without a question,
// and the log line uses the stored name rather than the input.
Result OrganisationService::remove(const QString& codeIn) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    const QString code = codeIn.trimmed();
    const auto rec = find(code);
    if (code.isEmpty() || !rec) return Result::fail(nothingToDeleteMessage());
    if (code == kFirstOrganCode) return Result::fail(u"不能删除该机构内容!"_s);
    // Answering No returns a failure with an empty message, which tells the window to show
    // nothing.
    if (!m_ctx.prompts().confirm(confirmDeleteMessage())) return Result::fail({});

    Database& db = m_ctx.db();
    Transaction tx(db);
    addWorkflow(m_ctx, deleteLogText(caption(), rec->code, rec->name));
    db.exec(u"DELETE FROM Bas_机构信息表 WHERE 机构编号 = ?"_s, {code});
    tx.commit();
    return Result::ok();
}

// --------------------------------------------------------------- warehouses

QString WarehouseService::caption() { return u"仓库信息设置"_s; }

namespace {
// Text columns are read by position (0, 1, 2, 5) and the two flags by name, so this depends on the
// order of kWarehouseColumns.
QList<WarehouseRecord> readWarehouses(Query& q) {
    QList<WarehouseRecord> out;
    while (q.next())
        out.append({q.text(0), q.text(1), q.text(2), q.flag(u"默认标志"_s), q.flag(u"盘点标志"_s), q.text(5)});
    return out;
}
// Keep this order in step with the indexes in readWarehouses.
const QString kWarehouseColumns = u"仓库编号, 仓库名称, 仓库用途, 默认标志, 盘点标志, 机构编号"_s;
} // namespace

QList<WarehouseRecord> WarehouseService::list() const {
    Query q(m_ctx.db(), u"SELECT "_s + kWarehouseColumns + u" FROM Bas_仓库信息表 WHERE 机构编号 = ? ORDER BY 仓库编号"_s);
    q.bind(m_ctx.organCode()).exec();
    return readWarehouses(q);
}

// An empty text returns every warehouse of the organisation; otherwise the same escaped
// contains-pattern is bound twice, once for the number and once for the name, in placeholder
// order.
QList<WarehouseRecord> WarehouseService::pick(const QString& text) const {
    QString sql = u"SELECT "_s + kWarehouseColumns + u" FROM Bas_仓库信息表 WHERE 机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    if (!text.isEmpty()) {
        sql += u" AND (仓库编号 LIKE ?"_s + likeEscapeClause() + u" OR 仓库名称 LIKE ?"_s + likeEscapeClause() + u")"_s;
        values << containsPattern(text) << containsPattern(text);
    }
    Query q(m_ctx.db(), sql + u" ORDER BY 仓库编号"_s);
    q.bindAll(values).exec();
    return readWarehouses(q);
}

// A blank organisation is resolved to the logged-in one before the number is drawn, so the window
// and create use the same scope.
ResultOf<QString> WarehouseService::proposeNumber(const QString& organCode) const {
    const QString organ = organOr(m_ctx, organCode);
    return nextNumber(m_ctx.db(), kWarehouseTable, u"仓库编号"_s, organ, organ, 2);
}

Result WarehouseService::checkName(const QString& organCode, const QString& name, const QString& exceptNumber) const {
    if (taken(m_ctx.db(), kWarehouseTable, u"仓库名称"_s, name.trimmed(), organOr(m_ctx, organCode), u"仓库编号"_s,
              exceptNumber))
        return Result::fail(u"该仓库名称在本机构中已经定义过，不能重复定义！"_s, u"仓库名称"_s);
    return Result::ok();
}

// Both the name check and the number draw run under the organisation's table lock, so two
// workstations saving at once cannot take the same number or name.
ResultOf<QString> WarehouseService::create(const WarehouseRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    const QString organ = organOr(m_ctx, in.organCode);
    const QString name = in.name.trimmed();
    if (name.isEmpty()) return Result::fail(requiredMessage(), u"仓库名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kWarehouseTable, organ);
    if (Result r = checkName(organ, name); !r) return r;
    const auto number = proposeNumber(organ);
    // A failed draw is reported against the 仓库编号 column; the stocktaking flag of a new warehouse
    // always starts at 0.
    if (!number) return Result::fail(number.message(), u"仓库编号"_s);
    db.exec(u"INSERT INTO Bas_仓库信息表 (机构编号, 仓库编号, 仓库名称, 仓库用途, 默认标志, 盘点标志) "
            u"VALUES (?, ?, ?, ?, ?, 0)"_s,
            {organ, number.value(), name, in.purpose, in.finishedGoods ? 1 : 0});
    addWorkflow(m_ctx, u"新建仓库信息，仓库编号："_s + number.value() + u" 仓库名称："_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"新建的仓库信息保存成功!"_s);
    return number.value();
}

// The stocktaking flag is not written here; the row is found by number and resolved organisation,
// and the number itself never changes.
Result WarehouseService::modify(const WarehouseRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    const QString organ = organOr(m_ctx, in.organCode);
    const QString name = in.name.trimmed();
    if (name.isEmpty()) return Result::fail(requiredMessage(), u"仓库名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kWarehouseTable, organ);
    if (Result r = checkName(organ, name, in.number); !r) return r;
    db.exec(u"UPDATE Bas_仓库信息表 SET 仓库名称 = ?, 仓库用途 = ?, 默认标志 = ? WHERE 仓库编号 = ? AND 机构编号 = ?"_s,
            {name, in.purpose, in.finishedGoods ? 1 : 0, in.number, organ});
    addWorkflow(m_ctx, u"修改仓库信息，仓库编号："_s + in.number);
    tx.commit();
    m_ctx.prompts().notice(u"修改的仓库信息保存成功!"_s);
    return Result::ok();
}

// The existence test before the confirmation only spares the user a pointless question; the name
// is read again under the lock because another workstation may delete the row in between.
Result WarehouseService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    const QString organ = m_ctx.organCode();
    Database& db = m_ctx.db();
    const QString nothing = u"没有可以删除的仓库记录, 请重新选择!"_s;
    if (number.isEmpty() ||
        !db.exists(u"SELECT 1 FROM Bas_仓库信息表 WHERE 仓库编号 = ? AND 机构编号 = ?"_s, {number, organ}))
        return Result::fail(nothing);
    if (!m_ctx.prompts().confirm(u"真的要删除选中的仓库吗？"_s)) return Result::fail({});

    Transaction tx(db);
    lockTable(db, kWarehouseTable, organ);
    const QVariant name =
        db.scalar(u"SELECT 仓库名称 FROM Bas_仓库信息表 WHERE 仓库编号 = ? AND 机构编号 = ?"_s, {number, organ});
    // An invalid QVariant means the row disappeared after the confirmation, so the same
    // nothing-to-delete message is returned.
    if (!name.isValid()) return Result::fail(nothing);
    if (db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 仓库编号 = ?"_s, {number}))
        return Result::fail(u"该仓库的物料资料没有清空，不能删除该仓库！"_s);
    // Stock rows and movements are deleted before the warehouse and in the same transaction, so a
    // refusal or failure leaves all three in place.
    db.exec(u"DELETE FROM Lib_库存信息表 WHERE 机构编号 = ? AND 仓库编号 = ?"_s, {organ, number});
    db.exec(u"DELETE FROM Lib_库存变动表 WHERE 机构编号 = ? AND 仓库编号 = ?"_s, {organ, number});
    addWorkflow(m_ctx, deleteLogText(caption(), number, name.toString()));
    db.exec(u"DELETE FROM Bas_仓库信息表 WHERE 仓库编号 = ? AND 机构编号 = ?"_s, {number, organ});
    tx.commit();
    return Result::ok();
}

// -------------------------------------------------------------- departments

QString DepartmentService::caption() { return u"部门信息设置"_s; }

// Lists only the logged-in organisation's departments, ordered by number.
QList<DepartmentRecord> DepartmentService::list() const {
    QList<DepartmentRecord> out;
    Query q(m_ctx.db(), u"SELECT 部门编号, 部门名称, 部门主管, 机构编号 FROM Bas_部门信息表 WHERE 机构编号 = ? "
                        u"ORDER BY 部门编号"_s);
    q.bind(m_ctx.organCode()).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.text(3)});
    return out;
}

// Resolves a blank organisation the same way as the warehouse proposal; the user may still edit
// the number.
ResultOf<QString> DepartmentService::proposeNumber(const QString& organCode) const {
    const QString organ = organOr(m_ctx, organCode);
    return nextNumber(m_ctx.db(), kDepartmentTable, u"部门编号"_s, organ, organ, 2);
}

Result DepartmentService::checkName(const QString& organCode, const QString& name, const QString& exceptNumber) const {
    if (taken(m_ctx.db(), kDepartmentTable, u"部门名称"_s, name.trimmed(), organOr(m_ctx, organCode), u"部门编号"_s,
              exceptNumber))
        return Result::fail(u"该机构下的部门名称已经在系统中定义过, 不能重复定义相同的机构相同的部门!"_s, u"部门名称"_s);
    return Result::ok();
}

// No exception code is passed because only create calls this; modify keeps the number as the row
// key.
Result DepartmentService::checkNumber(const QString& organCode, const QString& number) const {
    if (taken(m_ctx.db(), kDepartmentTable, u"部门编号"_s, number.trimmed(), organOr(m_ctx, organCode)))
        return Result::fail(u"该部门编号已经被使用，请使用其他的部门编号！"_s, u"部门编号"_s);
    return Result::ok();
}

// The department number is typed by the user, so checkNumber runs again under the lock to refuse a
// number another workstation stored in the meantime.
Result DepartmentService::create(const DepartmentRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    const QString organ = organOr(m_ctx, in.organCode);
    const QString name = in.name.trimmed(), number = in.number.trimmed();
    if (name.isEmpty()) return Result::fail(u"该项为必填项，请填入部门名称再进行保存！"_s, u"部门名称"_s);
    if (number.isEmpty()) return Result::fail(u"该项为必填项，请填入部门编号再进行保存！"_s, u"部门编号"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kDepartmentTable, organ);
    if (Result r = checkName(organ, name); !r) return r;
    if (Result r = checkNumber(organ, number); !r) return r;
    db.exec(u"INSERT INTO Bas_部门信息表 (机构编号, 部门编号, 部门名称, 部门主管) VALUES (?, ?, ?, ?)"_s,
            {organ, number, name, in.head});
    addWorkflow(m_ctx, u"新建部门信息；部门编号："_s + number + u" 部门名称："_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"新建部门信息保存成功!"_s);
    return Result::ok();
}

// The number serves both as the key of the update and as the exception for the name check.
Result DepartmentService::modify(const DepartmentRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    const QString organ = organOr(m_ctx, in.organCode);
    const QString name = in.name.trimmed(), number = in.number.trimmed();
    if (name.isEmpty()) return Result::fail(u"该项为必填项，请填入部门名称再进行保存！"_s, u"部门名称"_s);
    if (number.isEmpty()) return Result::fail(u"该项为必填项，请填入部门编号再进行保存！"_s, u"部门编号"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kDepartmentTable, organ);
    if (Result r = checkName(organ, name, number); !r) return r;
    db.exec(u"UPDATE Bas_部门信息表 SET 部门名称 = ?, 部门主管 = ? WHERE 部门编号 = ? AND 机构编号 = ?"_s,
            {name, in.head, number, organ});
    addWorkflow(m_ctx, u"修改部门信息；部门编号："_s + number);
    tx.commit();
    m_ctx.prompts().notice(u"修改部门信息保存成功!"_s);
    return Result::ok();
}

// Deletion, confirmation and logging are handled by the shared removeRow helper.
Result DepartmentService::remove(const QString& number) {
    return removeRow(m_ctx, caption(), u"Bas_部门信息表"_s, u"部门编号"_s, u"部门名称"_s, number);
}

// ----------------------------------------------------------------- accounts

QString AccountService::caption() { return u"帐户信息设置"_s; }
QStringList AccountService::types() { return {u"现金账户"_s, u"银行账户"_s}; }

namespace {

// A blank type becomes 现金账户; any other value is passed through trimmed, for example "银行账户 " gives
// "银行账户".
QString accountType(const QString& type) { return type.trimmed().isEmpty() ? u"现金账户"_s : type.trimmed(); }

// The journal tells cash and bank accounts apart by this name.
QString journalKind(const QString& type) { return type == u"银行账户"_s ? u"银行转账"_s : u"现金"_s; }

// Writes a journal row with zero debit and credit, carrying the balance as it now stands, dated
// today at midnight, with an empty document number and counter account, and with the cash or bank
// kind taken from the type.
void writeAccountJournal(const AppContext& ctx, const QString& number, const QString& type, const QString& text,
                         double balance) {
    ctx.db().exec(u"INSERT INTO Cas_日记帐表 (机构编号, 账号, 单据编号, 日期, 摘要, 对应账号, 借方金额, 贷方金额, 余额, "
                  u"类别名称, 支付类型, 记帐员) VALUES (?, ?, '', ?, ?, '', 0, 0, ?, ?, '', ?)"_s,
                  {ctx.organCode(), number, QDateTime(ctx.today(), QTime(0, 0)), text, balance, journalKind(type),
                   ctx.operatorName()});
}

// The fields are tested in order: number, name, bank. The first blank one decides the message and
// the column that gets focus.
Result checkAccountInputs(const AccountRecord& r) {
    if (r.number.trimmed().isEmpty()) return Result::fail(requiredMessage(), u"账户编号"_s);
    if (r.name.trimmed().isEmpty()) return Result::fail(requiredMessage(), u"账户名称"_s);
    if (r.bank.trimmed().isEmpty()) return Result::fail(requiredMessage(), u"开户银行"_s);
    return Result::ok();
}

} // namespace

// Ordered by type first, so cash and bank accounts appear in separate groups within the list.
QList<AccountRecord> AccountService::list() const {
    QList<AccountRecord> out;
    Query q(m_ctx.db(), u"SELECT 账户编号, 账户名称, 开户银行, 账户类型, 账户余额, 默认标志 FROM Bas_帐户信息表 "
                        u"WHERE 机构编号 = ? ORDER BY 账户类型, 账户编号"_s);
    q.bind(m_ctx.organCode()).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.text(3), q.num(4), q.flag(u"默认标志"_s)});
    return out;
}

std::optional<AccountRecord> AccountService::find(const QString& number) const {
    for (const AccountRecord& r : list())
        if (r.number == number) return r;
    return std::nullopt;
}

// Account numbers are unique only within the logged-in organisation.
Result AccountService::checkNumber(const QString& number) const {
    if (taken(m_ctx.db(), kAccountTable, u"账户编号"_s, number.trimmed(), m_ctx.organCode()))
        return Result::fail(u"该帐户编号已经设置过，不能重复定义！"_s, u"账户编号"_s);
    return Result::ok();
}

Result AccountService::checkName(const QString& name, const QString& exceptNumber) const {
    if (taken(m_ctx.db(), kAccountTable, u"账户名称"_s, name.trimmed(), m_ctx.organCode(), u"账户编号"_s,
              exceptNumber.trimmed()))
        return Result::fail(u"该帐户名称已经设置过，不能重复定义！否则不易分别"_s, u"账户名称"_s);
    return Result::ok();
}

// The balance is rounded once and that same value goes into both the account row and its opening
// journal row.
Result AccountService::create(const AccountRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    if (Result r = checkAccountInputs(in); !r) return r;
    const QString number = in.number.trimmed(), name = in.name.trimmed(), type = accountType(in.type);
    const double balance = roundMoney(in.balance);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kAccountTable, m_ctx.organCode());
    if (Result r = checkNumber(number); !r) return r;
    if (Result r = checkName(name); !r) return r;
    db.exec(u"INSERT INTO Bas_帐户信息表 (账户编号, 账户名称, 开户银行, 账户类型, 账户余额, 默认标志, 机构编号) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {number, name, in.bank.trimmed(), type, balance, in.isDefault ? 1 : 0, m_ctx.organCode()});
    writeAccountJournal(m_ctx, number, type, u"新建帐户信息"_s, balance);
    addWorkflow(m_ctx, u"新建帐户信息；帐户编号："_s + number + u" 账户名称："_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"新建信息保存成功!"_s);
    return Result::ok();
}

// The table lock comes first, then the row itself is read FOR UPDATE, so no receipt or payment can
// change the balance between this read and the update.
Result AccountService::modify(const AccountRecord& in, bool balanceChanged) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    if (Result r = checkAccountInputs(in); !r) return r;
    const QString number = in.number.trimmed(), name = in.name.trimmed(), type = accountType(in.type);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kAccountTable, m_ctx.organCode());
    // The row is read under lock: receipts and payments change its balance.
    Query cur(db, u"SELECT 账户余额 FROM Bas_帐户信息表 WHERE 机构编号 = ? AND 账户编号 = ?"_s + db.dialect().forUpdate());
    cur.bind(m_ctx.organCode()).bind(number).exec();
    // A missing row fails here, before any write, with the focus on 账户编号.
    if (!cur.next()) return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s, u"账户编号"_s);
    // For example, the window read 100 and a receipt has since moved the stored balance to 150;
    // with balanceChanged false, 150 is stored and journalled.
    const double balance = balanceChanged ? roundMoney(in.balance) : cur.num(0);
    if (Result r = checkName(name, number); !r) return r;
    db.exec(u"UPDATE Bas_帐户信息表 SET 账户名称 = ?, 开户银行 = ?, 账户类型 = ?, 账户余额 = ?, 默认标志 = ? "
            u"WHERE 机构编号 = ? AND 账户编号 = ?"_s,
            {name, in.bank.trimmed(), type, balance, in.isDefault ? 1 : 0, m_ctx.organCode(), number});
    // Every modify adds a journal row carrying the resulting balance, even when the balance did
    // not change.
    writeAccountJournal(m_ctx, number, type, u"修改帐户内容"_s, balance);
    addWorkflow(m_ctx, u"修改帐户信息；帐户编号："_s + number + u" 账户名称："_s + name + u" 账户余额 = "_s +
                           amountText(balance) + u"元."_s);
    tx.commit();
    m_ctx.prompts().notice(u"修改的信息保存成功!"_s);
    return Result::ok();
}

Result AccountService::remove(const QString& number) {
    return removeRow(m_ctx, caption(), u"Bas_帐户信息表"_s, u"账户编号"_s, u"账户名称"_s, number);
}

namespace {
// The returned record carries only number, type and balance; name and bank stay empty.
std::optional<AccountRecord> readAccountForPosting(const AppContext& ctx, const QString& number, bool share) {
    Database& db = ctx.db();
    // FOR KEY SHARE keeps the row from being deleted without holding off the
    // balance updates of other saves.
    const QString lock = !db.isPostgres() ? QString() : share ? u" FOR KEY SHARE"_s : db.dialect().forUpdate();
    Query q(db, u"SELECT 账户类型, 账户余额 FROM Bas_帐户信息表 WHERE 机构编号 = ? AND 账户编号 = ?"_s + lock);
    q.bind(ctx.organCode()).bind(number).exec();
    if (!q.next()) return std::nullopt;
    AccountRecord r;
    r.number = number;
    r.type = q.text(0);
    r.balance = q.num(1);
    return r;
}
} // namespace

// Exclusive variant, for postings that compute the new balance themselves and write it with
// writeAccountBalance.
std::optional<AccountRecord> lockAccountForPosting(const AppContext& ctx, const QString& number) {
    return readAccountForPosting(ctx, number, false);
}

// Shared variant, for postings that let the server move the balance with addToAccountBalance.
std::optional<AccountRecord> shareAccountForPosting(const AppContext& ctx, const QString& number) {
    return readAccountForPosting(ctx, number, true);
}

// The addition is done in NUMERIC and rounded to two places, so binary floating error in delta
// does not build up in the stored balance; for example 100.10 plus 0.2 gives 100.30. The statement
// is only queued in the batch, and its values follow the placeholder order delta, organisation,
// number.
void addToAccountBalance(const AppContext& ctx, const QString& number, double delta, WriteBatch& batch) {
    batch.add(u"UPDATE Bas_帐户信息表 SET 账户余额 = ROUND(CAST(账户余额 AS NUMERIC) + CAST(? AS NUMERIC), 2) "
              u"WHERE 机构编号 = ? AND 账户编号 = ?"_s,
              {delta, ctx.organCode(), number});
}

// Because this is a subquery rather than a bound value, it is evaluated when the batched statement
// runs, and so it sees any balance update queued ahead of it.
QString accountBalanceAfterSql() {
    return u"(SELECT 账户余额 FROM Bas_帐户信息表 WHERE 机构编号 = ? AND 账户编号 = ?)"_s;
}

// Overwrites the stored balance with an absolute value; on PostgreSQL, the row lock from
// lockAccountForPosting keeps that row from changing between the caller's read and this write.
void writeAccountBalance(const AppContext& ctx, const QString& number, double balance, WriteBatch* batch) {
    const QString update = u"UPDATE Bas_帐户信息表 SET 账户余额 = ? WHERE 机构编号 = ? AND 账户编号 = ?"_s;
    const QVariantList values{balance, ctx.organCode(), number};
    if (batch)
        batch->add(update, values);
    else
        ctx.db().exec(update, values);
}

} // namespace tarvik
