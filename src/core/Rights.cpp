/*
 * Answers whether a user holds a function, or one of six named rights within it, by looking for a
 * matching row in Sys_用户权限表. rightStatement builds that query, and hasRight and requireRight run
 * it.
 */
#include "core/Rights.h"

using namespace Qt::StringLiterals;

namespace tarvik {

QString noRightMessage() { return u"您没有被授权使用本功能，谢谢使用本系统！"_s; }

std::optional<QString> rightColumn(const QString& caption) {
    static const QStringList columns = {u"新建"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"导出"_s, u"全查"_s};
    const QString t = caption.trimmed();
    for (const QString& c : columns)
        if (c == t) return c;
    return std::nullopt;
}

std::optional<Database::Statement> rightStatement(const QString& userNo, const QString& function,
                                                  const QString& right) {
    // With no user the answer is no, given without a query.
    if (userNo.isEmpty()) return std::nullopt;
    // A blank right asks only whether the user has the function's row at all.
    if (right.trimmed().isEmpty())
        return Database::Statement{u"SELECT 1 FROM Sys_用户权限表 WHERE 用户编号 = ? AND 功能名称 = ?"_s,
                                   {userNo, function}};
    const std::optional<QString> column = rightColumn(right);
    // A caption outside the six gives no statement, which callers read as no right.
    if (!column) return std::nullopt;
    // The column name comes from the fixed list above, never from the caller's text.
    return Database::Statement{
        u"SELECT 1 FROM Sys_用户权限表 WHERE 用户编号 = ? AND 功能名称 = ? AND "_s + *column + u" = 1"_s,
        {userNo, function}};
}

bool hasRight(Database& db, const QString& userNo, const QString& function, const QString& right) {
    const std::optional<Database::Statement> st = rightStatement(userNo, function, right);
    // A missing statement means no right and skips the database entirely.
    return st && db.exists(st->sql, st->values);
}

Result requireRight(const AppContext& ctx, const QString& function, const QString& right) {
    if (hasRight(ctx.db(), ctx.session().userNo, function, right)) return Result::ok();
    return Result::fail(noRightMessage());
}

} // namespace tarvik
