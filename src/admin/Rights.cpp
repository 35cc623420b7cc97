/*
 * Builds the function catalogue from Sys_系统功能表 and edits one user's rights table against it.
 * FunctionTree::load reads every row in code order and marks the groups. find, childCodes and
 * grantable serve the tree widgets. The RightsTable add methods walk the loaded nodes by code
 * prefix and append by function name, so a table holds each name at most once.
 */
#include "admin/Rights.h"

#include "core/Database.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvik {

FunctionTree FunctionTree::load(Database& db) {
    FunctionTree t;
    Query q(db, u"SELECT 功能编号, 功能名称, 父功能号 FROM Sys_系统功能表 ORDER BY 功能编号"_s);
    q.exec();
    QSet<QString> parents;
    while (q.next()) {
        FunctionNode n{q.text(0), q.text(1), q.text(2), false};
        if (!n.isModuleRow()) parents.insert(n.parentCode);
        t.m_nodes.append(n);
    }
    // Groups are marked only after all rows are read, because a child row can come after its
    // parent. Example: rows 01 (parent 01), 0101 (parent 01) and 010101 (parent 0101) make 01 and
    // 0101 groups and leave only 010101 grantable.
    for (FunctionNode& n : t.m_nodes) n.isGroup = parents.contains(n.code) || n.isModuleRow();
    return t;
}

const FunctionNode* FunctionTree::find(const QString& code) const {
    for (const FunctionNode& n : m_nodes)
        if (n.code == code) return &n;
    return nullptr;
}

// Groups are skipped, so when a group and a function share a name, the function is found.
const FunctionNode* FunctionTree::findByName(const QString& name) const {
    for (const FunctionNode& n : m_nodes)
        if (n.name == name && !n.isGroup) return &n;
    return nullptr;
}

bool FunctionTree::hasChildren(const QString& code) const {
    for (const FunctionNode& n : m_nodes)
        if (!n.isModuleRow() && n.parentCode == code) return true;
    return false;
}

QStringList FunctionTree::childCodes(const QString& parentCode) const {
    QStringList out;
    for (const FunctionNode& n : m_nodes) {
        // An empty parent code asks for the roots, which are the module rows. Any other code asks
        // for the non-module rows that name it as parent.
        if (parentCode.isEmpty() ? n.isModuleRow() : (!n.isModuleRow() && n.parentCode == parentCode)) out << n.code;
    }
    return out;
}

QList<FunctionNode> FunctionTree::grantable() const {
    QList<FunctionNode> out;
    for (const FunctionNode& n : m_nodes)
        if (!n.isGroup) out << n;
    return out;
}

const QStringList& rightNames() {
    static const QStringList names = {u"新建"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"导出"_s, u"全查"_s};
    return names;
}

bool RightRow::right(const QString& name) const {
    // The name is trimmed and looked up in rightNames; a name not in that list gives false.
    const int i = int(rightNames().indexOf(name.trimmed()));
    return i >= 0 && rights[size_t(i)];
}

int RightsTable::indexOf(const QString& function) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).function == function) return i;
    return -1;
}

bool RightsTable::contains(const QString& function) const { return indexOf(function) >= 0; }

bool RightsTable::append(const QString& function) {
    // Rows are keyed by function name, not code. An empty name, or one already in the table, is
    // refused.
    if (function.isEmpty() || contains(function)) return false;
    m_rows.append(RightRow{function, {}});
    return true;
}

bool RightsTable::removeAt(int row) {
    // With fewer than two rows nothing is removed, so this never empties the table.
    if (m_rows.size() < 2 || row < 0 || row >= m_rows.size()) return false;
    m_rows.removeAt(row);
    return true;
}

void RightsTable::setRight(int row, int right, bool value) {
    if (row < 0 || row >= m_rows.size() || right < 0 || right >= kRightCount) return;
    m_rows[row].rights[size_t(right)] = value;
}

void RightsTable::invertRight(int right) {
    if (right < 0 || right >= kRightCount) return;
    for (RightRow& r : m_rows) r.rights[size_t(right)] = !r.rights[size_t(right)];
}

int RightsTable::addFromTree(const FunctionTree& tree, const QString& code) {
    const FunctionNode* node = tree.find(code);
    if (!node || node->isGroup) return 0;
    int added = 0;
    for (const FunctionNode& n : tree.nodes())
        if (!n.isGroup && n.code.startsWith(code) && append(n.name)) ++added;
    return added;
}

int RightsTable::addUnder(const FunctionTree& tree, const QString& code) {
    const FunctionNode* node = tree.find(code);
    if (!node) return 0;
    int added = 0;
    for (const FunctionNode& n : tree.nodes())
        if (!n.isGroup && n.code.startsWith(code) && append(n.name)) ++added;
    return added;
}

int RightsTable::addAll(const FunctionTree& tree) {
    // The table is cleared first. A name repeated in the catalogue is appended once, so the count
    // can be smaller than the size of grantable().
    m_rows.clear();
    int added = 0;
    for (const FunctionNode& n : tree.grantable())
        if (append(n.name)) ++added;
    return added;
}

} // namespace tarvik
