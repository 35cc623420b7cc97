/*
 * Validates and stores a password change. The two checks accept an empty input, while
 * changePassword first rejects an empty old or new password. It then verifies the old one against
 * the stored hash, checks the new one's length and that it matches the repeat. Finally it writes
 * the new hash and a workflow line in one transaction.
 */
#include "admin/Password.h"

#include "core/Passwords.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

Result checkOldPassword(const AppContext& ctx, const QString& oldPassword) {
    if (oldPassword.isEmpty()) return Result::ok();
    const QVariant stored = ctx.db().scalar(u"SELECT 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s,
                                            {ctx.session().userNo});
    // A missing user row gives an invalid value and fails like a wrong password.
    if (!stored.isValid() || !verifyPassword(oldPassword, stored.toString()))
        return Result::fail(u"您所输入的旧不密码不正确，请重新输入！"_s, u"旧密码"_s);
    return Result::ok();
}

Result checkNewPassword(const QString& newPassword) {
    if (newPassword.isEmpty()) return Result::ok();
    // The minimum counts GBK-encoded bytes, so a CJK character counts as two; the maximum is
    // measured by textLength instead.
    if (toGbk(newPassword).size() < passwords::kMinimumBytes)
        return Result::fail(u"请输入超过5位的密码，以保证安全，谢谢合作！"_s, u"新密码"_s);
    if (textLength(newPassword) > passwords::kMaxLength)
        return Result::fail(u"密码最多%1位，请重新输入！"_s.arg(passwords::kMaxLength), u"新密码"_s);
    return Result::ok();
}

Result changePassword(const AppContext& ctx, const QString& oldPassword, const QString& newPassword,
                      const QString& repeated) {
    const QString userNo = ctx.session().userNo;
    if (oldPassword.isEmpty()) return Result::fail(u"请输入旧密码，然后输入新的密码再进行保存！"_s, u"旧密码"_s);
    if (Result r = checkOldPassword(ctx, oldPassword); !r) return r;
    if (newPassword.isEmpty()) return Result::fail(u"请输入新密码，登录不能为空，因为这样太不安全了！"_s, u"新密码"_s);
    if (Result r = checkNewPassword(newPassword); !r) return r;
    if (newPassword != repeated) return Result::fail(u"您所输入两次的密码不一致，请重新输入！"_s, u"新密码"_s);

    Database& db = ctx.db();
    Transaction tx(db);
    db.exec(u"UPDATE Sys_用户信息表 SET 用户密码 = ? WHERE 用户编号 = ?"_s, {hashPassword(newPassword), userNo});
    addWorkflow(ctx, u"修改登录密码, 用户编号: "_s + userNo);
    tx.commit();
    ctx.prompts().notice(u"用户密码修改成功, 下次登录时请使用新的密码!"_s);
    return Result::ok();
}

} // namespace tarvik
