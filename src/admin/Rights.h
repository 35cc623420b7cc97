#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace tarvik {

class Database;

// One row of the function catalogue Sys_系统功能表. A row that other rows
// name as their parent is a group ("功能组"); only rows without children
// can be granted or chosen as favourites.
struct FunctionNode {
    QString code;       // 功能编号, hierarchical: a function's code begins with its group's
    QString name;       // 功能名称, the menu caption
    QString parentCode; // 父功能号; a module row names itself
    bool isGroup = false;

    bool isModuleRow() const { return code == parentCode; }
};

// The catalogue as the function trees of the administration windows show it,
// ordered by 功能编号.
class FunctionTree {
public:
    static FunctionTree load(Database& db);

    const QList<FunctionNode>& nodes() const { return m_nodes; }
    const FunctionNode* find(const QString& code) const;
    const FunctionNode* findByName(const QString& name) const;
    bool hasChildren(const QString& code) const;
    // Codes of the direct children of a node, in code order (roots: parent empty).
    QStringList childCodes(const QString& parentCode) const;
    // Every function that can be granted, in code order.
    QList<FunctionNode> grantable() const;

private:
    QList<FunctionNode> m_nodes;
};

// The six button rights, in the order of the rights grid.
const QStringList& rightNames();
constexpr int kRightCount = 6;

// One function a user may open, with its six button rights.
struct RightRow {
    QString function;
    std::array<bool, kRightCount> rights{}; // 新建, 修改, 删除, 打印, 导出, 全查

    bool right(const QString& name) const;
    bool operator==(const RightRow&) const = default;
};

// The rights of one user while the administration window edits them. The
// pop-up actions of the window work on this table; it is saved as a whole.
class RightsTable {
public:
    RightsTable() = default;
    explicit RightsTable(QList<RightRow> rows) : m_rows(std::move(rows)) {}

    const QList<RightRow>& rows() const { return m_rows; }
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool contains(const QString& function) const;
    int indexOf(const QString& function) const;

    // Appends a function with no button right; false when it is already there.
    bool append(const QString& function);
    // "清空"
    void clear() { m_rows.clear(); }
    // The Delete key in the grid: removes a row while at least two are left
    // before the removal; the last row stays.
    bool removeAt(int row);
    void setRight(int row, int right, bool value);
    // A click on the title of a right column inverts that right in every row.
    void invertRight(int right);

    // A double-click on a function of the tree adds it (and any function whose
    // code begins with its code); a double-click on a group adds nothing.
    int addFromTree(const FunctionTree& tree, const QString& code);
    // "添加该项": every function under the node (groups under it are skipped),
    // or the node itself when it is a function.
    int addUnder(const FunctionTree& tree, const QString& code);
    // "添加全部": the whole catalogue replaces the table, no button right.
    int addAll(const FunctionTree& tree);

    bool operator==(const RightsTable&) const = default;

private:
    QList<RightRow> m_rows;
};

} // namespace tarvik
