#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace tarvik {

// One component line of a bill of materials (a row of Bas_物料BOM表 with the
// component's description and stock unit).
struct BomLine {
    QString component;   // 子物料号; an empty line (Insert's blank row) is skipped on save
    QString description; // 物料描述 of the component
    QString unit;        // 库存单位 of the component
    double quantity = 0; // 数量 per unit of the parent
    double lossRate = 0; // 损耗率
    QString remark;      // 备注
    QString partName;    // 部件名称: the part role the process sheets set
};

// A material that has a BOM, as the find window and the BOM picker list it.
struct BomParent {
    QString number, description, size, unit, type; // 物料编号, 物料描述, 规格, 单位, 物料类型
};

// A BOM row as the explosion read it: a component of one parent with the
// component's description, unit and the organisation's stock. Every path
// through the row shares it.
struct BomRow {
    QString material;    // the component (子物料号)
    QString description, unit, size;
    QString partName, remark;
    double quantity = 0; // 数量 of this BOM row
    double lossRate = 0; // 损耗率 of this BOM row
    double stock = 0;    // the organisation's 实有库存 of the component
};

// One line of an exploded BOM: one path from the parent to a component, in
// depth-first 序号 order (a sub-assembly used under two parents shows under
// both).
struct BomNode {
    int depth = 1;        // 1: a component of the parent itself
    int parentIndex = -1; // index of the line this one hangs under; -1 for the parent
    // quantity exploded × the product of 数量 × (1 + 损耗率) along the path,
    // rounded to 3 decimals once.
    double need = 0;
    // The component is already on the path from the parent (a stored loop):
    // the line is shown, marked, and not expanded.
    bool loop = false;
    const BomRow* row = nullptr; // kept by the BomExplosion the line belongs to
};

// The lines of one explosion, with the BOM rows they point to.
class BomExplosion {
public:
    const QList<BomNode>& lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    const BomNode& at(qsizetype i) const { return m_lines.at(i); }
    QList<BomNode>::const_iterator begin() const { return m_lines.begin(); }
    QList<BomNode>::const_iterator end() const { return m_lines.end(); }

private:
    friend class BomService;
    std::shared_ptr<const std::vector<std::vector<BomRow>>> m_rows;
    QList<BomNode> m_lines;
};

// Bills of materials: the windows "物料BOM设置", "物料BOM修改", "物料BOM查询",
// the BOM picker and the explosion every other module uses. BOM rows are
// read for every organisation alike (a parent's BOM is one for all); stock
// is the logged-in organisation's.
class BomService {
public:
    explicit BomService(AppContext& ctx) : m_ctx(ctx) {}

    static QString setupCaption(); // 物料BOM设置
    static QString editCaption();  // 物料BOM修改
    static QString viewCaption();  // 物料BOM查询
    // Search columns of the find window (the list's text columns and 子物料描述).
    static QStringList searchColumns();
    // Columns the find window's list can be ordered by.
    static QStringList orderColumns();
    // The picker's search columns.
    static QStringList pickColumns();

    // The parent's components in 序号 order with their description and stock
    // unit; components no longer in the material master are dropped.
    QList<BomLine> components(const QString& parent) const;
    bool hasBom(const QString& parent) const;

    // Parents that have a BOM; with a column of searchColumns() and a text,
    // those whose column (or a component's description) contains it.
    ResultOf<QList<BomParent>> parents(const QString& searchColumn = {}, const QString& text = {},
                                       const QString& orderColumn = {}, bool descending = false) const;
    // The picker: parents whose column of pickColumns() contains text.
    ResultOf<QList<BomParent>> pick(const QString& column = {}, const QString& text = {}) const;

    // Saves the BOM of `parent` from the window named by `function`
    // (setupCaption(): a new BOM, asks "新建"; editCaption(): asks "修改";
    // viewCaption() never saves): blank lines skipped, 数量 rounded to 6
    // decimals and 损耗率 to 3, 部件名称 carried over per component, a loop
    // refused naming it; the old rows replaced in one transaction with the
    // log line. Shows the notice of the window.
    Result save(const QString& function, const QString& parent, const QList<BomLine>& lines);
    // The same writes inside the caller's transaction, for other saves that
    // carry a BOM (the process sheet): checks first (empty BOM, unknown
    // component, loop under the BOM lock), then the rows. `quantityDecimals`
    // is where 数量 is rounded.
    Result replace(const QString& parent, const QList<BomLine>& lines, int quantityDecimals = 6);
    // "删除" of the find window: rights, confirmation (an empty failure when
    // the user says No), log and delete of every row of the parent.
    Result remove(const QString& function, const QString& parent);
    // Every row of the parent's BOM, inside the caller's transaction (a
    // process sheet saved without lines).
    void clearWithin(const QString& parent) const;

    // Every path below `parent` for `quantity` units of it, in depth-first
    // 序号 order. Reads one level of the tree per statement, whatever the
    // number of lines.
    BomExplosion explode(const QString& parent, double quantity = 1) const;
    // The statements explode() sent last time (for the benchmarks).
    int lastStatements() const { return m_lastStatements; }

    // Tree captions: the root "number→description"; a line "数量 unit --【number】description".
    static QString rootText(const QString& number, const QString& description);
    static QString nodeText(const BomNode& node);
    // A quantity as "##0.######" shows it.
    static QString quantityText(double value);

private:
    QList<BomParent> readParents(const QString& where, const QVariantList& values, const QString& order) const;
    AppContext& m_ctx;
    mutable int m_lastStatements = 0;
};

} // namespace tarvik
