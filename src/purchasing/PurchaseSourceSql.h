#pragma once

#include "core/Session.h"
#include "warehouse/SourceDocuments.h"

#include <QString>
#include <QVariantList>

namespace tarvik {

// What purchase orders and purchase returns share as the sources of
// receipts. Table and column names come from the two callers' constants.

// The documents a receipt picker lists: `select` reads the header `h` joined
// with its supplier `p` under the conditions bound to `values`; a text
// keeps those having a line (in `lineTable`, keyed by `numberColumn`) whose
// material description contains it. Ordered by number.
DocumentRows offerPurchaseDocuments(const AppContext& ctx, QString select, QVariantList values,
                                    const QString& lineTable, const QString& numberColumn,
                                    const QString& text);

// The document's supplier (code and name) and its 结算方式 filled into a
// receipt; false when the organisation has no such document.
bool fillSupplier(const AppContext& ctx, const QString& header, const QString& numberColumn,
                  const QString& number, SourceFill& fill);

} // namespace tarvik
