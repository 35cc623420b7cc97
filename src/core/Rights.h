#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <optional>

namespace tarvik {

// The refusal of the rights gate.
QString noRightMessage();

// The right column named by a button caption ("新建", " 导出 ", …), taken only
// from the fixed list of six; nullopt for any other text.
std::optional<QString> rightColumn(const QString& caption);

// True when the user holds the function (right empty) or the function and the
// named right. Read from the database at every call.
bool hasRight(Database& db, const QString& userNo, const QString& function, const QString& right = {});
// The statement hasRight runs (a row when the right is held), for a save that
// sends it with its first statements; std::nullopt when the answer is no
// without asking (no user, a caption outside the list).
std::optional<Database::Statement> rightStatement(const QString& userNo, const QString& function,
                                                  const QString& right = {});

// The gate services apply themselves: a failure carrying the refusal message.
Result requireRight(const AppContext& ctx, const QString& function, const QString& right = {});

// Whether the user may see prices, amounts and costs of a function.
inline bool canSeeAll(const AppContext& ctx, const QString& function) {
    return hasRight(ctx.db(), ctx.session().userNo, function, QStringLiteral("全查"));
}

} // namespace tarvik
