#pragma once

#include "core/Result.h"
#include "core/Session.h"

namespace tarvik {

// The logged-in user changes the password ("修改密码"; open to every user).
namespace passwords {
constexpr int kMinimumBytes = 5; // GBK bytes: a Chinese character counts two
constexpr int kMaxLength = 24;
} // namespace passwords

// The check made when the old-password box is left (empty: nothing to check).
Result checkOldPassword(const AppContext& ctx, const QString& oldPassword);
// The check made when the new-password box is left (empty: nothing to check).
Result checkNewPassword(const QString& newPassword);

// "保存": every check again, then the new password is stored as a hash with
// the operation-log line, in one transaction.
Result changePassword(const AppContext& ctx, const QString& oldPassword, const QString& newPassword,
                      const QString& repeated);

} // namespace tarvik
