/*
 * Logs a user in against Sys_用户信息表 and fills the session, then reads what the program shows after
 * login: the delivery reminder, favourite functions with their button captions, and open memos.
 * deliveryReminderDue reads the session's user number and organisation, so it belongs after a
 * successful login.
 */
#include "core/Login.h"

#include "core/Dates.h"
#include "core/Passwords.h"

using namespace Qt::StringLiterals;

namespace tarvik {

std::optional<QString> lookupUserName(Database& db, const QString& userNo) {
    const QString no = userNo.trimmed();
    if (no.isEmpty()) return std::nullopt;
    Query q(db, u"SELECT 用户姓名 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s);
    q.bind(no).exec();
    if (!q.next()) return std::nullopt;
    return q.text(0);
}

Result login(const AppContext& ctx, const QString& userNo, const QString& password) {
    if (userNo.trimmed().isEmpty()) return Result::fail(u"请输入登录服务系统的用户编号!"_s, u"用户编号"_s);
    const QString wrong = u"您所输入的登录密码错误!请重新输入!!"_s;
    Database& db = ctx.db();
    Query q(db, u"SELECT 用户编号, 用户姓名, 用户密码 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s);
    // The typed number is looked up upper-cased; the session then takes the number as the row
    // stores it.
    q.bind(userNo.toUpper()).exec();
    // An unknown number gets the same message as a wrong password.
    if (!q.next()) return Result::fail(wrong, u"用户密码"_s);
    const QString number = q.text(0), name = q.text(1), stored = q.text(2);
    bool rehash = false;
    if (!verifyPassword(password, stored, &rehash)) return Result::fail(wrong, u"用户密码"_s);
    // The update also matches the value just read, so a password changed in the meantime is not
    // overwritten.
    if (rehash)
        db.exec(u"UPDATE Sys_用户信息表 SET 用户密码 = ? WHERE 用户编号 = ? AND 用户密码 = ?"_s,
                {hashPassword(password), number, stored});

    Session& s = ctx.session();
    s.userNo = number;
    s.userName = name;
    s.organCode = number.left(2);
    s.loginDate = ctx.today();
    return Result::ok();
}

bool deliveryReminderDue(const AppContext& ctx) {
    Database& db = ctx.db();
    // Without the 全查 right on 订单交货提醒 no orders are read. The cutoff is the start of the fourth day
    // after today, so with today as day 10, orders due up to the end of day 13 count.
    if (!db.exists(u"SELECT 1 FROM Sys_用户权限表 WHERE 用户编号 = ? AND 功能名称 = ? AND 全查 = 1"_s,
                   {ctx.session().userNo, u"订单交货提醒"_s}))
        return false;
    // Approved, open orders due within three days (any time of the third day).
    return db.exists(u"SELECT 1 FROM Pro_生产单主表 WHERE 机构编号 = ? AND 交货日期 < ? AND 通过标志 = 1 "
                     u"AND 完成标志 = 0"_s,
                     {ctx.organCode(), dayStart(ctx.today().addDays(4))});
}

QStringList favouriteFunctions(Database& db, const QString& userNo) {
    QStringList out;
    Query q(db, u"SELECT 功能名称 FROM Sys_喜爱功能表 WHERE 用户编号 = ? ORDER BY 序号"_s);
    q.bind(userNo).exec();
    while (q.next()) out << q.text(0);
    return out;
}

QStringList favouriteButtonCaptions(const QStringList& functions) {
    QStringList out;
    // Always nine captions: with no favourites each reads 未设置; otherwise the favourites fill the
    // first buttons in order, the rest read 未定义, and any beyond nine are left out.
    for (int i = 0; i < 9; ++i) {
        if (functions.isEmpty()) out << u"未设置"_s;
        else out << (i < functions.size() ? functions.at(i) : u"未定义"_s);
    }
    return out;
}

QList<Memo> openMemos(Database& db, const QString& organCode) {
    QList<Memo> out;
    Query q(db, u"SELECT 序号, 主题, 内容, 日期, 创建人 FROM Sys_备忘录表 WHERE 机构编号 = ? AND 完成标志 = 0 "
                u"ORDER BY 序号 DESC"_s);
    q.bind(organCode).exec();
    while (q.next()) out.append({q.integer(u"序号"_s), q.text(u"主题"_s), q.text(u"内容"_s), q.text(u"创建人"_s),
                                 q.dateTime(u"日期"_s)});
    return out;
}

} // namespace tarvik
