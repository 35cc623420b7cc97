/*
 * Keeps the bills of materials in Bas_物料BOM表. save and remove check the right and ask for
 * confirmation where the code prompts, then replace or clear a parent's rows inside a transaction
 * under one shared lock key, and log each change to the workflow. replace drops blank lines and
 * rejects unknown materials and any component set that would close a loop, which findLoop detects
 * with a breadth-first walk. explode reads every level below a parent through selectLevel and then
 * walks the result depth first, giving lines with cumulative quantities and marking loops instead
 * of following them. The parent lists come from queries whose search and order columns are limited
 * to fixed lists.
 */
#include "basic/Bom.h"

#include "basic/MasterData.h"
#include "core/BatchSql.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

namespace {

// Every BOM save takes this one lock, so that two workstations cannot close
// a loop between them (P→L on one, L→P on the other).
const QString kBomLock = u"bom:Bas_物料BOM表"_s;

// Runs `sql` (its "{keys}" replaced by the placeholders) once for all keys,
// `leading` bound first: one statement per call, padded to a power of two so
// that the statement text repeats. Only a list beyond kMaxKeys is split.
template <typename RowFn>
int selectLevel(Database& db, const QString& sql, const QVariantList& leading, const QStringList& keys, RowFn&& row) {
    // At most 4096 keys go into one statement.
    constexpr int kMaxKeys = 4096;
    int statements = 0;
    for (int start = 0; start < keys.size(); start += kMaxKeys) {
        const int n = std::min<int>(kMaxKeys, int(keys.size()) - start);
        // Rounds the count up to a power of two, for example n = 5 gives padded = 8. Keys 0..4 are
        // bound, then key 4 three more times; repeated values in IN do not change the rows
        // returned.
        int padded = 1;
        while (padded < n) padded *= 2;
        QString text = sql;
        text.replace(u"{keys}"_s, placeholders(padded));
        Query q(db, text);
        q.bindAll(leading);
        for (int i = 0; i < padded; ++i) q.bind(keys.at(start + std::min(i, n - 1)));
        q.exec();
        ++statements;
        while (q.next()) row(q);
    }
    // The number of statements run is ceil(keys / 4096); explode adds it to m_lastStatements.
    return statements;
}


// The loop that parent → components would close, as the path
// parent → … → parent; empty when none. Reads the stored BOMs one level per
// statement; the parent's own rows are left out (they are being replaced).
QStringList findLoop(Database& db, const QString& parent, const QStringList& components) {
    // A parent listed as its own component is a loop of length one, shown as parent → parent.
    if (components.contains(parent)) return {parent, parent};
    // reachedFrom maps each material already reached to the material it was reached from. The
    // direct components are seeded as reached from the parent, which also removes duplicates from
    // the first frontier.
    QHash<QString, QString> reachedFrom;
    QStringList frontier;
    for (const QString& c : components)
        if (!reachedFrom.contains(c)) {
            reachedFrom.insert(c, parent);
            frontier << c;
        }
    while (!frontier.isEmpty()) {
        QStringList next;
        QString closing;
        selectLevel(db,
                    u"SELECT 物料编号, 子物料号 FROM Bas_物料BOM表 WHERE 物料编号 <> ? AND 物料编号 IN ({keys}) "
                    u"AND 子物料号 <> 物料编号 ORDER BY 序号"_s,
                    {parent}, frontier, [&](Query& q) {
                        const QString from = q.text(0), to = q.text(1);
                        // Once a closing row is found, the rest of the level's rows are ignored;
                        // the first closing row in 序号 order wins.
                        if (!closing.isEmpty()) return;
                        if (to == parent) {
                            closing = from;
                        } else if (!reachedFrom.contains(to)) {
                            reachedFrom.insert(to, from);
                            next << to;
                        }
                    });
        // Traced example: parent P with component A, stored rows A→B and B→P. Level 1 reaches B
        // from A; level 2 finds B→P, so closing = B. The path starts as {B, P}, A is prepended,
        // and the walk stops at A because A was reached from P. Prepending P gives P → A → B → P.
        // Because each level adds one step, the loop found has the fewest steps.
        if (!closing.isEmpty()) {
            QStringList path{closing, parent};
            for (QString at = closing; reachedFrom.value(at) != parent; at = reachedFrom.value(at))
                path.prepend(reachedFrom.value(at));
            path.prepend(parent);
            return path;
        }
        // A material is never queued twice, so the walk ends after at most as many levels as there
        // are distinct materials.
        frontier = next;
    }
    return {};
}

} // namespace

QString BomService::setupCaption() { return u"物料BOM设置"_s; }
QString BomService::editCaption() { return u"物料BOM修改"_s; }
QString BomService::viewCaption() { return u"物料BOM查询"_s; }

QStringList BomService::searchColumns() {
    return {u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"子物料描述"_s};
}
QStringList BomService::orderColumns() { return {u"物料编号"_s, u"物料描述"_s, u"规格"_s}; }
QStringList BomService::pickColumns() { return {u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"物料类型"_s}; }

QList<BomLine> BomService::components(const QString& parent) const {
    QList<BomLine> out;
    Query q(m_ctx.db(), u"SELECT b.子物料号, m.物料描述, m.库存单位, b.数量, b.损耗率, b.备注, b.部件名称 "
                        u"FROM Bas_物料BOM表 b JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号 "
                        u"WHERE b.物料编号 = ? ORDER BY b.序号"_s);
    q.bind(parent).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.num(3), q.num(4), q.text(5), q.text(6)});
    return out;
}

bool BomService::hasBom(const QString& parent) const {
    return m_ctx.db().exists(u"SELECT 1 FROM Bas_物料BOM表 WHERE 物料编号 = ?"_s, {parent});
}

QList<BomParent> BomService::readParents(const QString& where, const QVariantList& values, const QString& order) const {
    QList<BomParent> out;
    // `where` and `order` are built from the fixed column lists above.
    Query q(m_ctx.db(), u"SELECT m.物料编号, m.物料描述, m.规格, m.单位, m.物料类型 FROM Bas_物料信息表 m "
                        u"WHERE EXISTS (SELECT 1 FROM Bas_物料BOM表 b WHERE b.物料编号 = m.物料编号)"_s +
                            where + u" ORDER BY "_s + order);
    q.bindAll(values).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)});
    return out;
}

ResultOf<QList<BomParent>> BomService::parents(const QString& searchColumn, const QString& text,
                                               const QString& orderColumn, bool descending) const {
    // An order column outside orderColumns falls back to 物料编号, so only listed names are put into
    // the SQL.
    const QString order = u"m."_s + (orderColumns().contains(orderColumn) ? orderColumn : u"物料编号"_s) +
                          (descending ? u" DESC"_s : QString());
    // Empty search text lists every parent without checking the search column.
    if (text.isEmpty()) return readParents({}, {}, order);
    if (!searchColumns().contains(searchColumn)) return Result::fail(u"请选择查询的条件类别！"_s, u"条件类别"_s);
    // 子物料描述 matches the description of any component rather than a column of the parent.
    if (searchColumn == u"子物料描述"_s)
        return readParents(u" AND EXISTS (SELECT 1 FROM Bas_物料BOM表 c JOIN Bas_物料信息表 cm ON cm.物料编号 = c.子物料号 "
                           u"WHERE c.物料编号 = m.物料编号 AND cm.物料描述 LIKE ?"_s + likeEscapeClause() + u")"_s,
                           {containsPattern(text)}, order);
    // searchColumn has been checked against searchColumns above before it is joined into the SQL.
    return readParents(u" AND m."_s + searchColumn + u" LIKE ?"_s + likeEscapeClause(), {containsPattern(text)}, order);
}

ResultOf<QList<BomParent>> BomService::pick(const QString& column, const QString& text) const {
    // Picking always orders by 物料编号.
    if (text.isEmpty()) return readParents({}, {}, u"m.物料编号"_s);
    if (!pickColumns().contains(column)) return Result::fail(u"请选择查询的条件类别！"_s, u"条件类别"_s);
    return readParents(u" AND m."_s + column + u" LIKE ?"_s + likeEscapeClause(), {containsPattern(text)},
                       u"m.物料编号"_s);
}

Result BomService::save(const QString& function, const QString& parent, const QList<BomLine>& lines) {
    // The caption decides whether the 新建 or the 修改 right is needed; any other caption is refused.
    const bool setup = function == setupCaption();
    if (!setup && function != editCaption()) return Result::fail(u"你没有新建或修改BOM表, 不能保存!"_s);
    if (Result r = requireRight(m_ctx, function, setup ? u"新建"_s : u"修改"_s); !r) return r;
    // Only a new BOM asks for confirmation; declining returns a failure before anything is
    // written.
    if (setup && !m_ctx.prompts().confirm(u"真的要保存物料BOM信息吗？"_s)) return Result::fail({});
    if (parent.trimmed().isEmpty()) return Result::fail(u"请选择要设置的物料信息, 这是必填项!"_s, u"主物料描述"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    // replace refuses to run outside a transaction, so it runs inside this one.
    if (Result r = replace(parent, lines); !r) return r;
    const QString description =
        db.scalar(u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {parent}).toString();
    addWorkflow(m_ctx, setup ? u"创建BOM信息, 父物料是: "_s + description
                             : u"修改物料BOM信息, 物料BOM编号: "_s + parent + u" 名称: "_s + description);
    tx.commit();
    // The notice comes only after the commit.
    m_ctx.prompts().notice(setup ? u"新物料BOM信息保存成功!"_s : u"数据信息保存成功!"_s);
    return Result::ok();
}

Result BomService::replace(const QString& parent, const QList<BomLine>& linesIn, int quantityDecimals) {
    Database& db = m_ctx.db();
    // Deleting and re-inserting the parent's rows has to be one unit, so a call outside a
    // transaction throws.
    if (!db.inTransaction()) throw DbError(u"物料BOM只能在事务中保存"_s);
    QList<BomLine> lines;
    QStringList components;
    for (BomLine l : linesIn) {
        l.component = l.component.trimmed();
        if (l.component.isEmpty()) continue; // Insert's blank row
        lines << l;
        // Components are de-duplicated in first-seen order for the checks, while lines keep every
        // non-blank row, duplicates included.
        if (!components.contains(l.component)) components << l.component;
    }
    if (lines.isEmpty()) return Result::fail(u"请输入构成物料的信息然后再进行保存!"_s, u"子物料"_s);

    // The lock is taken before the existence and loop checks, so those checks read the table under
    // the same lock as the writes that follow.
    db.lockKey(kBomLock);
    if (!db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {parent}))
        return Result::fail(u"物料: %1 不存在, 请重新选择!"_s.arg(parent), u"主物料描述"_s);
    QSet<QString> known;
    // One statement per 4096 components checks that they all exist.
    selectLevel(db, u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 物料编号 IN ({keys})"_s, {}, components,
                [&](Query& q) { known.insert(q.text(0)); });
    for (const QString& c : components)
        if (!known.contains(c)) return Result::fail(u"物料: %1 不存在, 请重新选择!"_s.arg(c), u"子物料"_s);
    if (const QStringList loop = findLoop(db, parent, components); !loop.isEmpty())
        return Result::fail(u"物料BOM不能循环: %1, 请修改后再保存!"_s.arg(loop.join(u" → "_s)), u"子物料"_s);

    // Part roles set by the process sheets stay with their component.
    QHash<QString, QString> partNames;
    {
        // Keeps the first non-empty part name of each component in 序号 order, for lines that arrive
        // without one.
        Query q(db, u"SELECT 子物料号, 部件名称 FROM Bas_物料BOM表 WHERE 物料编号 = ? ORDER BY 序号"_s);
        q.bind(parent).exec();
        while (q.next())
            if (!q.text(1).isEmpty() && !partNames.contains(q.text(0))) partNames.insert(q.text(0), q.text(1));
    }
    db.exec(u"DELETE FROM Bas_物料BOM表 WHERE 物料编号 = ?"_s, {parent});
    for (const BomLine& l : lines)
        db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 备注, 部件名称) "
                u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                {m_ctx.organCode(), parent, l.component, roundTo(l.quantity, quantityDecimals), roundTo(l.lossRate, 3),
                 l.remark, l.partName.isEmpty() ? partNames.value(l.component) : l.partName});
    return Result::ok();
}

void BomService::clearWithin(const QString& parent) const {
    m_ctx.db().exec(u"DELETE FROM Bas_物料BOM表 WHERE 物料编号 = ?"_s, {parent});
}

Result BomService::remove(const QString& function, const QString& parent) {
    if (Result r = requireRight(m_ctx, function, u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    // The description is read before the rows are cleared, so the log and the message can still
    // name the material.
    if (parent.isEmpty() || !hasBom(parent)) return Result::fail(u"请选择好要删除的物料BOM物料, 然后再删除!!"_s);
    if (!m_ctx.prompts().confirm(u"真的要删除选择的物料BOM的记录吗？"_s)) return Result::fail({});
    const QString description =
        db.scalar(u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {parent}).toString();
    Transaction tx(db);
    // The same lock key as replace, so a delete cannot interleave with a save.
    db.lockKey(kBomLock);
    addWorkflow(m_ctx, deleteLogText(function, parent, description));
    clearWithin(parent);
    tx.commit();
    m_ctx.prompts().message(u"物料: 【 "_s + description + u" 】的BOM信息已经删除!"_s);
    return Result::ok();
}

BomExplosion BomService::explode(const QString& parent, double quantity) const {
    Database& db = m_ctx.db();
    // Counts only the statements of this call.
    m_lastStatements = 0;
    // Materials by a number of their own, with their BOM rows in 序号 order.
    QHash<QString, int> ids;
    // Each BomNode keeps a pointer into these row vectors. The vectors are moved into the result,
    // so they live as long as it does. The pointers are taken only after reading has finished, so
    // no later growth can move the rows.
    auto rows = std::make_shared<std::vector<std::vector<BomRow>>>();
    std::vector<std::vector<BomRow>>& children = *rows;
    std::vector<std::vector<int>> childIds; // the number of each row's component
    // Numbers a material the first time it is seen and grows both per-material vectors in step, so
    // an id always indexes both.
    auto idOf = [&](const QString& material) {
        const auto it = ids.constFind(material);
        if (it != ids.constEnd()) return *it;
        const int id = int(children.size());
        ids.insert(material, id);
        children.emplace_back();
        childIds.emplace_back();
        return id;
    };
    const int root = idOf(parent);
    // The BOM of every material below the parent, one level per statement;
    // a material met again (on another path or on a loop) is not read twice.
    QStringList level{parent};
    while (!level.isEmpty()) {
        QStringList next;
        m_lastStatements += selectLevel(
            db,
            u"SELECT b.物料编号, b.子物料号, m.物料描述, m.库存单位, m.规格, b.部件名称, b.备注, b.数量, b.损耗率, "
            u"(SELECT SUM(s.实有库存) FROM Lib_库存信息表 s WHERE s.机构编号 = ? AND s.物料编号 = b.子物料号) "
            u"FROM Bas_物料BOM表 b JOIN Bas_物料信息表 m ON m.物料编号 = b.子物料号 "
            u"WHERE b.物料编号 IN ({keys}) AND b.子物料号 <> b.物料编号 ORDER BY b.序号"_s,
            {m_ctx.organCode()}, level, [&](Query& q) {
                const int from = idOf(q.text(0));
                const QString component = q.text(1);
                // A component is new when its id is at or beyond the size before idOf. For
                // example, P with rows A, B, A queues A and B once, while all three rows are kept.
                const int before = int(children.size());
                const int to = idOf(component);
                if (to >= before) next << component; // first met: read with the next level
                children[size_t(from)].push_back(
                    {component, q.text(2), q.text(3), q.text(4), q.text(5), q.text(6), q.num(7), q.num(8), q.num(9)});
                childIds[size_t(from)].push_back(to);
            });
        level = next;
    }

    // Every path, depth first, in 序号 order.
    struct Frame {
        int material;
        double factor;
        int line;  // the line the material stands on (-1: the parent)
        int depth; // of its components
        size_t next = 0;
    };
    BomExplosion out;
    QList<BomNode>& lines = out.m_lines;
    // The walk starts from the parent with the requested quantity, no line of its own (-1) and its
    // components at depth 1.
    std::vector<Frame> stack{{root, quantity, -1, 1}};
    std::vector<int> path{root};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::vector<BomRow>& below = children[size_t(f.material)];
        if (f.next == below.size()) {
            stack.pop_back();
            path.pop_back();
            continue;
        }
        const size_t k = f.next++;
        const BomRow& r = below[k];
        const int child = childIds[size_t(f.material)][k];
        // The factor accumulates down the path. For example, explode(P, 2) with P→A at 3 and loss
        // 0.1 gives 6.6; A→B at 2 with no loss then gives 13.2.
        const double factor = f.factor * (r.quantity * (1 + r.lossRate));
        const int depth = f.depth;
        // Only ancestors on the current path count as a loop. A material reached again on another
        // branch is expanded again.
        const bool loop = std::find(path.begin(), path.end(), child) != path.end();
        lines.append({depth, f.line, roundQty(factor), loop, &r});
        // A loop or a material with no BOM rows is not descended into; otherwise the line just
        // appended becomes the parent line of the next level.
        if (!loop && !children[size_t(child)].empty()) {
            stack.push_back({child, factor, int(lines.size()) - 1, depth + 1});
            path.push_back(child);
        }
    }
    out.m_rows = std::move(rows);
    return out;
}

QString BomService::quantityText(double value) {
    // Fixed six places, then trailing zeros and a bare point are dropped: 1.500000 gives 1.5 and
    // 2.000000 gives 2. A tiny negative value rounds to -0.000000, which ends up as -0 and is
    // turned into 0.
    QString s = QString::number(roundTo(value, 6), 'f', 6);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    if (s == u"-0"_s) s = u"0"_s;
    return s;
}

QString BomService::rootText(const QString& number, const QString& description) {
    // The root line reads number→description.
    return number + u"→"_s + description;
}

QString BomService::nodeText(const BomNode& n) {
    const BomRow& r = *n.row;
    // Shows the row's own quantity per parent, not the node's cumulative quantity.
    QString s = quantityText(r.quantity) + u" "_s + r.unit + u" --【"_s + r.material + u"】"_s + r.description;
    if (n.loop) s += u" (循环引用, 不再展开)"_s;
    return s;
}

} // namespace tarvik
