#include "BomPlan.h"

#include "core/DbError.h"
#include "core/Transaction.h"

#include <QList>
#include <random>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

constexpr int kLevels = 6;          // the product's components are level 1; level 6 holds only leaves
constexpr int kPool = 24;           // distinct sub-assemblies per level
constexpr int kSubsPerParent = 3;   // sub-assemblies under a product or sub-assembly of levels 0..4
constexpr int kLeavesPerParent = 2; // stocked materials beside them
constexpr int kLeavesAtBottom = 6;  // stocked materials under a level-5 sub-assembly

} // namespace

GeneratedBoms generateBoms(Database& db, const QString& organ, const QStringList& stocked, quint64 seed) {
    if (stocked.size() < kLeavesAtBottom) throw DbError(u"too few stocked materials for the BOMs"_s);
    std::mt19937_64 rng(seed);
    auto leaf = [&] { return stocked.at(int(rng() % quint64(stocked.size()))); };
    GeneratedBoms out;
    out.product = organ + u"BOM000001"_s;
    out.levels = kLevels;

    Transaction tx(db);
    Query material(db, u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 物料类型, 机构编号) "
                       u"VALUES (?, ?, '', ?, ?, ?, ?, ?)"_s);
    material.bind(out.product).bind(u"多层复合自立袋 (BOM测试)"_s).bind(u"个"_s).bind(u"个"_s).bind(u"301"_s)
        .bind(u"成品"_s).bind(organ).exec();
    // pool[level] holds the sub-assemblies of levels 1..5.
    QList<QStringList> pool(kLevels);
    for (int level = 1; level < kLevels; ++level)
        for (int i = 0; i < kPool; ++i) {
            const QString no = organ + u"BOM%1%2"_s.arg(level).arg(i + 1, 5, 10, QLatin1Char('0'));
            pool[level] << no;
            material.bind(no).bind(u"半成品 L%1-%2"_s.arg(level).arg(i + 1)).bind(u"公斤"_s).bind(u"公斤"_s)
                .bind(u"201"_s).bind(u"材料纸"_s).bind(organ).exec();
        }

    Query row(db, u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 备注, 部件名称) "
                  u"VALUES (?, ?, ?, ?, ?, '', ?)"_s);
    auto add = [&](const QString& parent, const QString& child, const QString& part) {
        const double q = 0.001 * double(1 + rng() % 900);
        const double loss = 0.005 * double(rng() % 7);
        row.bind(organ).bind(parent).bind(child).bind(q).bind(loss).bind(part).exec();
        ++out.bomRows;
    };
    // Each parent's BOM, once per distinct parent; lines of the tree count
    // every path.
    QList<int> pathsAt(kLevels + 1, 0); // paths ending at a sub-assembly of each level
    pathsAt[0] = 1;
    auto bomOf = [&](const QString& parent, int level) {
        if (level < kLevels - 1) {
            for (int k = 0; k < kSubsPerParent; ++k)
                add(parent, pool[level + 1].at(int(rng() % kPool)), u"半成品"_s);
            for (int k = 0; k < kLeavesPerParent; ++k) add(parent, leaf(), u"材料"_s);
        } else {
            for (int k = 0; k < kLeavesAtBottom; ++k) add(parent, leaf(), u"材料"_s);
        }
    };
    bomOf(out.product, 0);
    for (int level = 1; level < kLevels; ++level)
        for (const QString& parent : pool[level]) bomOf(parent, level);
    for (int level = 1; level < kLevels; ++level) pathsAt[level] = pathsAt[level - 1] * kSubsPerParent;
    for (int level = 0; level < kLevels - 1; ++level)
        out.treeLines += pathsAt[level] * (kSubsPerParent + kLeavesPerParent);
    out.treeLines += pathsAt[kLevels - 1] * kLeavesAtBottom;
    tx.commit();
    return out;
}

} // namespace tarvik
