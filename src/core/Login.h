#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <optional>

namespace tarvik {

// The name of a user number, for the login window's name box.
std::optional<QString> lookupUserName(Database& db, const QString& userNo);

// Checks the number and password and, on success, publishes the user in the
// session (number, name, organisation, date). A password still stored in
// the old scrambled form is replaced by a hash. On failure the session keeps
// the previous login.
Result login(const AppContext& ctx, const QString& userNo, const QString& password);

// The delivery reminder at login: the user holds 全查 on "订单交货提醒" and
// approved, unfinished orders of the organisation are due within three days.
bool deliveryReminderDue(const AppContext& ctx);

// Favourite functions of a user, in the order they were chosen.
QStringList favouriteFunctions(Database& db, const QString& userNo);
// Captions of the nine favourite buttons for those functions.
QStringList favouriteButtonCaptions(const QStringList& functions);

struct Memo {
    qint64 id = 0;
    QString subject, content, author;
    QDateTime date;
};
// Open memos of the organisation, newest first.
QList<Memo> openMemos(Database& db, const QString& organCode);

} // namespace tarvik
