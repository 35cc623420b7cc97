/*
 * Shared SQL for purchase orders and purchase returns as receipt sources: a picker query narrowed
 * by a material description, and the filling of a document's supplier and settlement into a
 * receipt. Both splice the caller's table and column names into the SQL and bind only the values.
 */
#include "purchasing/PurchaseSourceSql.h"

#include "core/Database.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

DocumentRows offerPurchaseDocuments(const AppContext& ctx, QString select, QVariantList values,
                                    const QString& lineTable, const QString& numberColumn,
                                    const QString& text) {
    if (!text.trimmed().isEmpty()) {
        // The text keeps documents with at least one line whose material description contains it,
        // escaped by the shared helpers.
        select += u" AND EXISTS (SELECT 1 FROM "_s + lineTable +
                  u" d JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                  u"WHERE d."_s +
                  numberColumn + u" = h."_s + numberColumn + u" AND m.物料描述 LIKE ?"_s +
                  likeEscapeClause() + u")"_s;
        values << containsPattern(text.trimmed());
    }
    Query q(ctx.db(), select + u" ORDER BY h."_s + numberColumn);
    q.bindAll(values).exec();
    // Ordered by the document number.
    return dataSetFromQuery({}, q);
}

bool fillSupplier(const AppContext& ctx, const QString& header, const QString& numberColumn,
                  const QString& number, SourceFill& fill) {
    Query h(ctx.db(),
            u"SELECT h.供应商编号, p.供应商名称, h.结算方式 FROM "_s + header +
                u" h LEFT JOIN Bas_供应商信息表 p ON p.供应商编号 = h.供应商编号 AND p.机构编号 = h.机构编号 "
                u"WHERE h."_s +
                numberColumn + u" = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(ctx.organCode()).exec();
    // False for a number not found in the operator's organisation; `fill` is then untouched.
    if (!h.next()) return false;
    fill.partyCode = h.text(0);
    fill.partyName = h.text(1);
    // A null 结算方式 leaves whatever payment `fill` already held.
    if (!h.value(2).isNull()) fill.payment = h.text(2);
    return true;
}

} // namespace tarvik
