#pragma once

#include "admin/Rights.h"
#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QString>

namespace tarvik {

// The user administration ("用户管理"): users of the logged-in organisation,
// the functions each may open and the button rights per function.
namespace users {
inline const QString kFunction = QStringLiteral("用户管理");
constexpr int kNameMaxLength = 12;
constexpr int kPasswordMaxLength = 24;
} // namespace users

struct UserRow {
    QString userNo;
    QString organCode;
    QString name;
    bool enabled = true; // 生效标志 ("开通标志")
};

// What the window holds when "保存" is pressed.
struct UserDraft {
    QString userNo;
    QString name;
    QString initialPassword; // new users only; the window puts the configured initial password in
    bool enabled = true;
    RightsTable rights;
};

// Users of the organisation, by number.
QList<UserRow> listUsers(Database& db, const QString& organCode);
std::optional<UserRow> findUser(Database& db, const QString& userNo);
// The name of an organisation, for the window's organisation box.
QString organisationName(Database& db, const QString& organCode);

// The number a new user of the organisation gets: the organisation code and
// the highest sequence of the organisation + 1 in four digits ("190001" for
// the first user of organisation 19).
ResultOf<QString> proposeUserNo(Database& db, const QString& organCode);

// "新建" and "修改" of the window: the rights gate and the mode checks are the
// window's; these only ask the gate.
Result canCreateUser(const AppContext& ctx);
Result canModifyUser(const AppContext& ctx);

// A user's rights in 序号 order; refused when the user is not a user of the
// logged-in organisation.
ResultOf<RightsTable> loadUserRights(const AppContext& ctx, const QString& userNo);

// Saves a new user with its rights and the initial password (hashed), in one
// transaction with the operation-log line; the notice tells the administrator
// to pass the initial password on.
Result saveNewUser(const AppContext& ctx, const UserDraft& draft);
// Saves name, enabled flag and rights of an existing user; the rights are
// replaced as a whole in the same transaction, so a failure keeps the old ones.
// The password is not touched.
Result saveModifiedUser(const AppContext& ctx, const UserDraft& draft);

// Deletes a user with its rights and favourites after the confirmation.
// A refusal with an empty message means the user answered No.
Result deleteUser(const AppContext& ctx, const QString& userNo);

// "清除密码": the user's password becomes the configured initial password.
Result resetPassword(const AppContext& ctx, const QString& userNo);

// Messages of the window: its mode checks, the delete question, the list hint.
namespace userMessages {
inline const QString kAlreadyNew = QStringLiteral("您已经新建了一条记录, 请先完成该记录后再进行新建!");
inline const QString kAlreadyModifying = QStringLiteral("您正在修改一条记录, 请先完成该次修改后再进行新建!");
inline const QString kCancelNewForModify = QStringLiteral("你正在新增记录,是否取消新增进行修改？");
inline const QString kConfirmDelete = QStringLiteral("真的要删除选中的用户信息吗？");
inline const QString kListHint = QStringLiteral("这是数据记录表，在表中可用CTRL+F进行查询！");
} // namespace userMessages

} // namespace tarvik
