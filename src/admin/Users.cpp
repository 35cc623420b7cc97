/*
 * Reads and writes the users of the logged-in organisation and their rows in Sys_用户权限表. Each
 * change first asks the rights gate for 用户管理 and validates the draft with checkDraft. It then
 * writes inside one Transaction, with an addWorkflow log line, before commit. ownUser keeps every
 * lookup within ctx.organCode(). proposeUserNo derives the next six-character number, which
 * saveNewUser checks again before inserting.
 */
#include "admin/Users.h"

#include "core/FieldCheck.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kAdministratorName = u"管理员"_s;
const QString kUnknownUser = u"您输入的用户在系统中没有定义过, 请重新输入!"_s;
constexpr int kFunctionMaxLength = 50;

// The user exists and belongs to the logged-in organisation.
std::optional<UserRow> ownUser(const AppContext& ctx, const QString& userNo) {
    auto u = findUser(ctx.db(), userNo);
    // A user of another organisation is treated like an unknown number, so callers can neither
    // read nor change it.
    if (!u || u->organCode != ctx.organCode()) return std::nullopt;
    return u;
}

Result checkDraft(const UserDraft& d) {
    const QString name = d.name.trimmed();
    if (name.isEmpty()) return Result::fail(u"请输入用户的姓名, 然后再进行保存!"_s, u"用户姓名"_s);
    if (Result r = checkText(u"Sys_用户信息表"_s, u"用户姓名"_s, name, u"用户姓名"_s); !r) return r;
    if (d.rights.isEmpty())
        return Result::fail(u"请选择该用户可以使用的功能, 然后再进行保存!"_s, u"功能选择"_s);
    QSet<QString> seen;
    for (const RightRow& r : d.rights.rows()) {
        if (r.function.trimmed().isEmpty()) return Result::fail(u"权限表中有功能名称为空的行，请删除后再保存!"_s, u"功能选择"_s);
        if (textLength(r.function) > kFunctionMaxLength)
            return Result::fail(u"功能名称“%1”超过%2个字，不能保存!"_s.arg(r.function).arg(kFunctionMaxLength),
                                u"功能选择"_s);
        // Duplicates are compared on the untrimmed name, which is the same string insertRights
        // stores.
        if (seen.contains(r.function))
            return Result::fail(u"功能“%1”在权限表中出现了两次，请删除重复的行后再保存!"_s.arg(r.function), u"功能选择"_s);
        seen.insert(r.function);
    }
    return Result::ok();
}

void insertRights(Database& db, const QString& userNo, const RightsTable& rights) {
    const QString sql = u"INSERT INTO Sys_用户权限表 (用户编号, 功能名称, 新建, 修改, 删除, 打印, 导出, 全查) "
                        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    for (const RightRow& r : rights.rows()) {
        Query ins(db, sql);
        ins.bind(userNo).bind(r.function);
        // The six flags are bound in array order, which must match the column list 新建 to 全查 in the
        // statement above.
        for (bool b : r.rights) ins.bindFlag(b);
        ins.exec();
    }
}

} // namespace

QList<UserRow> listUsers(Database& db, const QString& organCode) {
    QList<UserRow> out;
    Query q(db, u"SELECT 用户编号, 机构编号, 用户姓名, 生效标志 FROM Sys_用户信息表 WHERE 机构编号 = ? ORDER BY 用户编号"_s);
    q.bind(organCode).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.flag(u"生效标志"_s)});
    return out;
}

std::optional<UserRow> findUser(Database& db, const QString& userNo) {
    Query q(db, u"SELECT 用户编号, 机构编号, 用户姓名, 生效标志 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s);
    q.bind(userNo).exec();
    if (!q.next()) return std::nullopt;
    return UserRow{q.text(0), q.text(1), q.text(2), q.flag(u"生效标志"_s)};
}

QString organisationName(Database& db, const QString& organCode) {
    return db.scalar(u"SELECT 机构名称 FROM Bas_机构信息表 WHERE 机构编号 = ?"_s, {organCode}).toString();
}

ResultOf<QString> proposeUserNo(Database& db, const QString& organCode) {
    if (organCode.size() != 2) return Result::fail(u"请先选择用户所属的机构!"_s, u"机构名称"_s);
    // With fixed-width numbers, the descending text order puts the organisation's highest number
    // first.
    const QVariant highest = db.scalar(
        u"SELECT 用户编号 FROM Sys_用户信息表 WHERE 机构编号 = ? ORDER BY 用户编号 DESC"_s, {organCode});
    int last = 0;
    if (highest.isValid()) {
        bool ok = false;
        // Characters 2 to 5 hold the sequence. A highest number of 190041 gives 41 and the
        // proposal 190042. No user at all gives 0 and 190001, and a non-numeric tail also restarts
        // at 0.
        last = highest.toString().mid(2, 4).toInt(&ok);
        if (!ok) last = 0;
    }
    // 9999 is the last four-digit sequence, so no further number can be formed.
    if (last >= 9999)
        return Result::fail(u"机构 %1 的用户编号已经用到9999，不能再新建用户!"_s.arg(organCode), u"机构名称"_s);
    return organCode + u"%1"_s.arg(last + 1, 4, 10, QLatin1Char('0'));
}

Result canCreateUser(const AppContext& ctx) { return requireRight(ctx, users::kFunction, u"新建"_s); }
Result canModifyUser(const AppContext& ctx) { return requireRight(ctx, users::kFunction, u"修改"_s); }

ResultOf<RightsTable> loadUserRights(const AppContext& ctx, const QString& userNo) {
    if (!ownUser(ctx, userNo)) return Result::fail(kUnknownUser, u"机构名称"_s);
    QList<RightRow> rows;
    Query q(ctx.db(), u"SELECT 功能名称, 新建, 修改, 删除, 打印, 导出, 全查 FROM Sys_用户权限表 "
                      u"WHERE 用户编号 = ? ORDER BY 序号"_s);
    q.bind(userNo).exec();
    while (q.next()) {
        RightRow r{q.text(0), {}};
        // Columns 1 to 6 follow the rightNames order. Each is read as an integer, and any nonzero
        // value counts as granted.
        for (int i = 0; i < kRightCount; ++i) r.rights[size_t(i)] = q.value(i + 1).toInt() != 0;
        rows.append(r);
    }
    return RightsTable(rows);
}

Result saveNewUser(const AppContext& ctx, const UserDraft& draft) {
    if (Result r = canCreateUser(ctx); !r) return r;
    const QString organ = ctx.organCode();
    const QString no = draft.userNo.trimmed();
    if (no.isEmpty()) return Result::fail(u"用户编号为空，请先选择机构以生成用户编号!"_s, u"机构名称"_s);
    static const QRegularExpression digits(u"^\\d{4}$"_s);
    // The draft may hold any text, so the number is checked again. It must be six characters,
    // start with the organisation's code and end in four digits, e.g. 190042 for organisation 19.
    if (no.size() != 6 || !no.startsWith(organ) || !digits.match(no.mid(2)).hasMatch())
        return Result::fail(u"用户编号必须是机构编号 %1 后跟4位数字!"_s.arg(organ), u"机构名称"_s);
    if (Result r = checkDraft(draft); !r) return r;
    if (draft.initialPassword.isEmpty()) return Result::fail(u"请输入初始密码!"_s, u"初始密码"_s);
    if (textLength(draft.initialPassword) > users::kPasswordMaxLength)
        return Result::fail(u"初始密码最多%1位!"_s.arg(users::kPasswordMaxLength), u"初始密码"_s);

    Database& db = ctx.db();
    const QString name = draft.name.trimmed();
    Transaction tx(db);
    // The lock is taken before the existence check, so the check and the insert both run under it
    // in this transaction. The number was proposed earlier and may have been taken since.
    db.lockKey(u"Sys_用户信息表/"_s + organ);
    if (db.exists(u"SELECT 1 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s, {no}))
        return Result::fail(u"用户编号 %1 已经被使用，请重新新建!"_s.arg(no), u"机构名称"_s);
    db.exec(u"INSERT INTO Sys_用户信息表 (用户编号, 机构编号, 用户姓名, 用户密码, 生效标志) VALUES (?, ?, ?, ?, ?)"_s,
            {no, organ, name, hashPassword(draft.initialPassword), draft.enabled ? 1 : 0});
    insertRights(db, no, draft.rights);
    addWorkflow(ctx, u"新建用户，用户编号："_s + no + u" 用户姓名："_s + name);
    tx.commit();
    ctx.prompts().notice(u"新的用户已经保存成功，请告知其初始密码，并请其修改，以保证自有利益！"_s);
    return Result::ok();
}

Result saveModifiedUser(const AppContext& ctx, const UserDraft& draft) {
    if (Result r = canModifyUser(ctx); !r) return r;
    if (Result r = checkDraft(draft); !r) return r;
    Database& db = ctx.db();
    // Unlike saveNewUser, this uses the number untrimmed.
    const QString no = draft.userNo;
    const QString name = draft.name.trimmed();
    Transaction tx(db);
    // The ownership check runs inside the transaction, just before the update it guards.
    if (!ownUser(ctx, no)) return Result::fail(kUnknownUser, u"机构名称"_s);
    db.exec(u"UPDATE Sys_用户信息表 SET 用户姓名 = ?, 生效标志 = ? WHERE 用户编号 = ?"_s,
            {name, draft.enabled ? 1 : 0, no});
    // Rights are replaced whole: the old rows are deleted and the draft's rows inserted, so rows
    // dropped in the grid disappear from the table.
    db.exec(u"DELETE FROM Sys_用户权限表 WHERE 用户编号 = ?"_s, {no});
    insertRights(db, no, draft.rights);
    addWorkflow(ctx, u"修改用户，用户编号："_s + no + u" 用户姓名："_s + name);
    tx.commit();
    ctx.prompts().notice(u"修改用户信息保存成功!"_s);
    return Result::ok();
}

Result deleteUser(const AppContext& ctx, const QString& userNo) {
    if (Result r = requireRight(ctx, users::kFunction, u"删除"_s); !r) return r;
    // An empty number skips the lookup and is refused like an unknown user.
    const auto user = userNo.isEmpty() ? std::nullopt : ownUser(ctx, userNo);
    if (!user) return Result::fail(u"没有可以删除的记录, 请重新选择!"_s);
    // The administrator account is recognised by its name, not its number.
    if (user->name == kAdministratorName) return Result::fail(u"不能删除管理员的账户信息!"_s);
    if (!ctx.prompts().confirm(userMessages::kConfirmDelete)) return Result::fail(QString());

    Database& db = ctx.db();
    Transaction tx(db);
    // The log line is written first, in the same transaction as the deletes that follow.
    addWorkflow(ctx, u"删除"_s + users::kFunction + u" 信息 编号: "_s + user->userNo + u" 名称: "_s + user->name);
    db.exec(u"DELETE FROM Sys_用户权限表 WHERE 用户编号 = ?"_s, {user->userNo});
    // Rights and favourites are deleted before the user row.
    db.exec(u"DELETE FROM Sys_喜爱功能表 WHERE 用户编号 = ?"_s, {user->userNo});
    db.exec(u"DELETE FROM Sys_用户信息表 WHERE 用户编号 = ?"_s, {user->userNo});
    tx.commit();
    return Result::ok();
}

Result resetPassword(const AppContext& ctx, const QString& userNo) {
    // Offered only while a user is being modified, which the gate allowed.
    if (Result r = canModifyUser(ctx); !r) return r;
    if (!ownUser(ctx, userNo)) return Result::fail(kUnknownUser, u"机构名称"_s);
    const QString initial = ctx.settings().initialPassword();
    Database& db = ctx.db();
    Transaction tx(db);
    // The stored value becomes the hash of the configured initial password. The notice then shows
    // that password in plain text to the administrator.
    db.exec(u"UPDATE Sys_用户信息表 SET 用户密码 = ? WHERE 用户编号 = ?"_s, {hashPassword(initial), userNo});
    addWorkflow(ctx, u"初始化用户密码, 用户编号: "_s + userNo);
    tx.commit();
    ctx.prompts().notice(u"用户编号: "_s + userNo + u" 的密码已经设为\""_s + initial + u"\""_s);
    return Result::ok();
}

} // namespace tarvik
