#pragma once

// Bills of materials for a generated plant: one finished product whose tree
// has about 2,000 lines over 6 levels. Sub-assemblies of each level come
// from a small pool and are used under many parents (so the explosion shows
// the same sub-assembly on many paths, as a real plant's shared laminates
// and inks do); the sixth level and the leaves of every level are materials
// the plant already stocks.

#include "core/Database.h"

#include <QString>
#include <QStringList>

namespace tarvik {

struct GeneratedBoms {
    QString product;   // the finished product at the root
    int treeLines = 0; // lines of its full explosion
    int levels = 0;
    int bomRows = 0;   // rows written to Bas_物料BOM表
};

// Writes the sub-assemblies (into Bas_物料信息表) and the BOM rows of organisation
// `organ`, in one transaction, drawing leaves from `stocked`. Deterministic for a seed.
GeneratedBoms generateBoms(Database& db, const QString& organ, const QStringList& stocked, quint64 seed);

} // namespace tarvik
