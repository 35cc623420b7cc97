#include "admin/LedgerCheck.h"

#include "core/NoteNumbers.h"
#include "core/Rounding.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The replay of one stock row's journal, fed row by row in 序号 order.
struct RowReplay {
    QString where;               // how a violation names the row
    double quantity = 0, value = 0; // the row as stored
    bool rowExists = false;      // the journal has made or set the row by now
    bool seen = false;           // a journal row was posted to it
    double balance = 0, lastValue = 0;

    void take(qint64 id, const QString& kind, double in, double out, double after, double afterValue,
              QStringList& violations) {
        const bool continues = qtyEqual(after, balance + in - out);
        if (kind == u"期初设置"_s) {
            rowExists = true; // the opening balance is set, not added
        } else if (rowExists) {
            if (!continues)
                violations << u"%1：流水 %2 的当时库存 %3，按上一笔 %4 加入 %5 减出 %6 应为 %7"_s.arg(where)
                                  .arg(id)
                                  .arg(after)
                                  .arg(balance)
                                  .arg(in)
                                  .arg(out)
                                  .arg(roundQty(balance + in - out));
        } else if (kind == u"入库单"_s) {
            // The first receipt creates the row with its own quantity.
            if (!qtyEqual(after, in) && !continues)
                violations << u"%1：流水 %2 的当时库存 %3 与入库数量 %4 不符"_s.arg(where).arg(id).arg(after).arg(in);
            rowExists = true;
        } else {
            // Without a stock row an issue or stocktaking records a zero balance;
            // a row made by a purchase order (no journal) counts on as usual.
            const bool zero = isZeroQty(after) && moneyEqual(afterValue, 0);
            if (!zero && !continues)
                violations << u"%1：流水 %2 的当时库存 %3 不连续"_s.arg(where).arg(id).arg(after);
            rowExists = !zero;
        }
        balance = after;
        lastValue = afterValue;
        seen = true;
    }

    void finish(QStringList& violations) const {
        if (!seen) {
            if (!isZeroQty(quantity)) violations << u"%1：没有流水，但实有库存为 %2"_s.arg(where).arg(quantity);
            return;
        }
        if (!qtyEqual(balance, quantity))
            violations << u"%1：实有库存 %2 与最后一笔流水的当时库存 %3 不符"_s.arg(where).arg(quantity).arg(balance);
        if (!moneyEqual(lastValue, value))
            violations << u"%1：库存成本 %2 与最后一笔流水的库存金额 %3 不符"_s.arg(where).arg(value).arg(lastValue);
    }
};

// The postings that find their row by organisation, material and warehouse:
// stocktaking differences, opening stock, and semi-finished receipts (106)
// and issues (206). Any other posting finds it by organisation and material.
bool postedByWarehouse(const QString& documentKind, const QString& typeCode) {
    static const QSet<QString> kinds = {u"盘点单"_s, u"期初设置"_s};
    static const QSet<QString> types = {u"106"_s, u"206"_s};
    return kinds.contains(documentKind) || types.contains(typeCode);
}

// Each stock row (organisation, material, warehouse) replays the journal
// rows posted to it: those of its organisation, material and warehouse. A
// posting that finds its row by organisation and material alone takes the
// first one (lowest 序号), so such a journal row whose warehouse has no row
// of its own belongs to that first row; one posted by warehouse where there
// was no row (a zero balance) belongs to none. Two statements, each read
// once, in 序号 order: the time grows with the rows, never with a query per
// row.
void checkStock(Database& db, LedgerReport& report) {
    if (!db.tableExists(u"Lib_库存信息表"_s) || !db.tableExists(u"Lib_库存变动表"_s)) return;
    QList<RowReplay> rows;
    QHash<QString, int> byWarehouse; // 机构编号 / 物料编号 / 仓库编号 → its first row
    QHash<QString, int> byMaterial;  // 机构编号 / 物料编号 → its first row
    const auto materialKey = [](const QString& organ, const QString& material) { return organ + u'\x1f' + material; };
    Query s(db, u"SELECT 机构编号, 物料编号, 仓库编号, 实有库存, 库存成本 FROM Lib_库存信息表 ORDER BY 序号"_s);
    s.exec();
    while (s.next()) {
        const QString organ = s.text(0), material = s.text(1), warehouse = s.text(2);
        RowReplay r;
        r.where = u"机构 %1 仓库 %2 物料 %3"_s.arg(organ, warehouse, material);
        r.quantity = s.num(3);
        r.value = s.num(4);
        const QString key = materialKey(organ, material);
        // A second row of one warehouse is never posted to: its journal is empty.
        const QString rowKey = key + u'\x1f' + warehouse;
        if (!byWarehouse.contains(rowKey)) byWarehouse.insert(rowKey, int(rows.size()));
        if (!byMaterial.contains(key)) byMaterial.insert(key, int(rows.size()));
        rows.append(r);
    }
    Query j(db, u"SELECT 序号, 机构编号, 物料编号, 仓库编号, 单据类型, 入库数量, 出库数量, 当时库存, 库存金额, 类型编号 "
                u"FROM Lib_库存变动表 ORDER BY 序号"_s);
    j.exec();
    while (j.next()) {
        const QString key = materialKey(j.text(1), j.text(2));
        int row = byWarehouse.value(key + u'\x1f' + j.text(3), -1);
        if (row < 0 && !postedByWarehouse(j.text(4), j.text(9))) row = byMaterial.value(key, -1);
        if (row < 0) continue; // a material without a stock row: nothing to compare with
        rows[row].take(j.integer(0), j.text(4), j.num(5), j.num(6), j.num(7), j.num(8), report.violations);
    }
    for (const RowReplay& r : std::as_const(rows)) r.finish(report.violations);
    report.stockRowsChecked += int(rows.size());
}

void checkNumbers(Database& db, LedgerReport& report) {
    QSet<QString> seen;
    for (const NoteKind& k : noteKinds()) {
        const QString key = k.table + u"."_s + k.column;
        if (seen.contains(key) || !db.tableExists(k.table)) continue;
        seen.insert(key);
        // Table and column come from the fixed list of document kinds.
        Query q(db, u"SELECT "_s + k.column + u", COUNT(*) FROM "_s + k.table + u" GROUP BY "_s + k.column +
                        u" HAVING COUNT(*) > 1"_s);
        q.exec();
        while (q.next())
            report.violations << u"%1：单号 %2 出现 %3 次"_s.arg(k.table, q.text(0)).arg(q.integer(1));
    }
}

void checkDocuments(Database& db, LedgerReport& report) {
    QSet<QString> seen;
    for (const DocumentKind& kind : documentKinds()) {
        if (!kind.linesRequired || seen.contains(kind.table)) continue;
        seen.insert(kind.table);
        // Tables and columns come from the declared document kinds.
        const struct {
            QString header, lines, key, quantityColumn, journalKind;
        } d{kind.table, kind.lines, kind.column, kind.quantityColumn, kind.journalKind};
        if (!db.tableExists(d.header) || !db.tableExists(d.lines)) continue;
        report.documentsChecked += db.scalar(u"SELECT COUNT(*) FROM "_s + d.header).toInt();
        Query orphanHeaders(db, u"SELECT h."_s + d.key + u" FROM "_s + d.header + u" h WHERE NOT EXISTS (SELECT 1 FROM "_s +
                                    d.lines + u" l WHERE l."_s + d.key + u" = h."_s + d.key + u")"_s);
        orphanHeaders.exec();
        while (orphanHeaders.next()) report.violations << u"%1：单据 %2 没有明细"_s.arg(d.header, orphanHeaders.text(0));
        Query orphanLines(db, u"SELECT DISTINCT l."_s + d.key + u" FROM "_s + d.lines + u" l WHERE NOT EXISTS (SELECT 1 FROM "_s +
                                  d.header + u" h WHERE h."_s + d.key + u" = l."_s + d.key + u")"_s);
        orphanLines.exec();
        while (orphanLines.next()) report.violations << u"%1：明细的单号 %2 没有表头"_s.arg(d.lines, orphanLines.text(0));
        if (d.journalKind.isEmpty() || !db.tableExists(u"Lib_库存变动表"_s)) continue;
        // The posted quantity is the line's stock quantity (库存数量 of receipt
        // lines, 数量 of issue and stocktaking lines). A line table without the
        // declared column cannot be checked: say so rather than pass it.
        bool hasQuantity = false;
        for (const QString& c : db.columnsOf(d.lines)) hasQuantity = hasQuantity || c.compare(d.quantityColumn, Qt::CaseInsensitive) == 0;
        if (!hasQuantity) {
            report.violations << u"%1：没有数量列 %2，无法与库存流水核对"_s.arg(d.lines, d.quantityColumn);
            continue;
        }
        // Every line with a quantity has exactly one journal row of its
        // document. Counted per document and joined, not looked up per
        // header: the number columns sort in binary order, the journal's
        // 对应单号 does not, so PostgreSQL cannot look one up in the other's
        // index.
        Query missing(db, u"SELECT h."_s + d.key + u", COALESCE(l.n, 0), COALESCE(j.n, 0) FROM "_s + d.header +
                              u" h LEFT JOIN (SELECT "_s + d.key + u" AS k, COUNT(*) AS n FROM "_s + d.lines +
                              u" WHERE "_s + d.quantityColumn + u" <> 0 GROUP BY "_s + d.key +
                              u") l ON l.k = h."_s + d.key +
                              u" LEFT JOIN (SELECT 对应单号 AS k, COUNT(*) AS n FROM Lib_库存变动表 WHERE 单据类型 = ? "
                              u"GROUP BY 对应单号) j ON j.k = h."_s + d.key);
        missing.bind(d.journalKind).exec();
        while (missing.next())
            if (missing.integer(1) != missing.integer(2))
                report.violations << u"%1：单据 %2 有 %3 行明细，但库存流水有 %4 笔"_s.arg(d.header, missing.text(0))
                                         .arg(missing.integer(1))
                                         .arg(missing.integer(2));
    }
}

// Settlement lines of receipts and payments, where the database has them.
// Lines name the document of the item, so the amounts are compared per
// document: what the items of a document say was settled, against the sum of
// the lines that settled them.
void checkSettlements(Database& db, LedgerReport& report) {
    struct Settled {
        QString items, settledColumn, itemDocument, lines, lineDocument, lineAmount;
    };
    static const QList<Settled> kinds = {
        {u"Cas_应收款信息表"_s, u"已收金额"_s, u"对应单号"_s, u"Cas_收款单子表"_s, u"对应单号"_s, u"收款金额"_s},
        {u"Cas_应付款信息表"_s, u"已付金额"_s, u"入库单号"_s, u"Cas_付款单子表"_s, u"入库单号"_s, u"支付金额"_s},
    };
    for (const Settled& s : kinds) {
        if (!db.tableExists(s.items) || !db.tableExists(s.lines)) continue;
        // Tables and columns come from the fixed list above.
        Query q(db, u"SELECT i.机构编号, i."_s + s.itemDocument + u", SUM(i."_s + s.settledColumn + u"), (SELECT COALESCE(SUM(l."_s +
                        s.lineAmount + u"), 0) FROM "_s + s.lines + u" l WHERE l."_s + s.lineDocument + u" = i."_s +
                        s.itemDocument + u") FROM "_s + s.items + u" i GROUP BY i.机构编号, i."_s + s.itemDocument);
        q.exec();
        while (q.next())
            if (!moneyEqual(q.num(2), q.num(3)))
                report.violations << u"%1：单据 %2 的已结金额 %3 与结算明细合计 %4 不符"_s.arg(s.items, q.text(1))
                                         .arg(q.num(2))
                                         .arg(q.num(3));
    }
}

// Each account's cash or bank journal, replayed by 序号: a row of account
// maintenance (no movement) sets the balance, every other row moves it by its
// debit less its credit; each row's 余额 is the balance after it, and the last
// is the account's 账户余额. Compared in fen.
void checkAccounts(Database& db, LedgerReport& report) {
    if (!db.tableExists(u"Cas_日记帐表"_s) || !db.tableExists(u"Bas_帐户信息表"_s)) return;
    const auto fen = [](double v) { return std::llround(roundMoney(v) * 100.0); };
    QHash<QString, qint64> stored; // 机构编号 + '/' + 账户编号 → 账户余额
    Query a(db, u"SELECT 机构编号, 账户编号, 账户余额 FROM Bas_帐户信息表"_s);
    a.exec();
    while (a.next()) stored.insert(a.text(0) + u'/' + a.text(1), fen(a.num(2)));
    QHash<QString, qint64> replayed;
    Query q(db, u"SELECT 机构编号, 账号, 序号, 借方金额, 贷方金额, 余额 FROM Cas_日记帐表 ORDER BY 机构编号, 账号, 序号"_s);
    q.exec();
    QSet<QString> reported;
    while (q.next()) {
        const QString key = q.text(0) + u'/' + q.text(1);
        if (!stored.contains(key)) continue; // the account was removed; its rows stay
        const qint64 debit = fen(q.num(3)), credit = fen(q.num(4)), row = fen(q.num(5));
        qint64& balance = replayed[key];
        balance = debit == 0 && credit == 0 ? row : balance + debit - credit;
        if (balance != row && !reported.contains(key)) {
            reported.insert(key);
            report.violations << u"账户 %1：日记帐第 %2 行余额 %3 与前一行加本行发生额 %4 不符"_s.arg(q.text(1))
                                     .arg(q.integer(2))
                                     .arg(row / 100.0, 0, 'f', 2)
                                     .arg(balance / 100.0, 0, 'f', 2);
            balance = row;
        }
    }
    for (auto it = replayed.constBegin(); it != replayed.constEnd(); ++it)
        if (it.value() != stored.value(it.key()))
            report.violations << u"账户 %1：账户余额 %2 与日记帐余额 %3 不符"_s.arg(it.key().section(u'/', 1))
                                     .arg(stored.value(it.key()) / 100.0, 0, 'f', 2)
                                     .arg(it.value() / 100.0, 0, 'f', 2);
}

// Bills of materials that hold their own parent at some depth: each loop is
// reported once, as the path from its smallest material round to itself.
void checkBomLoops(Database& db, LedgerReport& report) {
    if (!db.tableExists(u"Bas_物料BOM表"_s)) return;
    QHash<QString, QStringList> children;
    Query q(db, u"SELECT 物料编号, 子物料号 FROM Bas_物料BOM表 WHERE 子物料号 <> 物料编号 ORDER BY 序号"_s);
    q.exec();
    while (q.next()) {
        QStringList& c = children[q.text(0)];
        if (!c.contains(q.text(1))) c << q.text(1);
    }
    // Depth-first search; a component met again while still on the path
    // closes a loop.
    QHash<QString, int> state; // 1 on the path, 2 done
    QSet<QString> reported;
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& m) {
        state.insert(m, 1);
        path << m;
        for (const QString& c : children.value(m)) {
            if (state.value(c) == 1) {
                QStringList loop = path.mid(path.indexOf(c));
                const auto smallest = std::min_element(loop.begin(), loop.end());
                std::rotate(loop.begin(), smallest, loop.end());
                loop << loop.first();
                const QString text = loop.join(u" → "_s);
                if (!reported.contains(text)) {
                    reported.insert(text);
                    report.violations << u"物料BOM循环：%1"_s.arg(text);
                }
            } else if (state.value(c) == 0) {
                visit(c);
            }
        }
        path.removeLast();
        state.insert(m, 2);
    };
    QStringList parents = children.keys();
    parents.sort();
    for (const QString& p : parents)
        if (state.value(p) == 0) visit(p);
}

// Stock in production: the lowest-序号 stock row of each organisation and
// product holds Σ(订单数量 − 入库数量) of the product's stored orders of that
// organisation; its other rows hold 0. Compared at 3 decimals.
void checkInProduction(Database& db, LedgerReport& report) {
    QHash<QString, double> expected; // 机构编号 + '/' + 物料编号
    Query o(db, u"SELECT 机构编号, 物料编号, SUM(订单数量 - COALESCE(入库数量, 0)) FROM Pro_生产单主表 "
                u"GROUP BY 机构编号, 物料编号"_s);
    o.exec();
    while (o.next()) expected.insert(o.text(0) + u'/' + o.text(1), o.num(2));
    Query s(db, u"SELECT 机构编号, 物料编号, 序号, 在产库存 FROM Lib_库存信息表 ORDER BY 机构编号, 物料编号, 序号"_s);
    s.exec();
    QSet<QString> held;
    while (s.next()) {
        const QString key = s.text(0) + u'/' + s.text(1);
        const double stored = s.num(3);
        const QString where = u"机构 %1 物料 %2"_s.arg(s.text(0), s.text(1));
        if (held.contains(key)) {
            if (!isZeroQty(stored))
                report.violations << u"%1：库存行 %2 的在产库存 %3 应为 0 (在产库存只记在第一行)"_s.arg(where)
                                         .arg(s.integer(2))
                                         .arg(stored);
            continue;
        }
        held.insert(key);
        const double want = expected.value(key);
        if (!qtyEqual(stored, want))
            report.violations << u"%1：在产库存 %2 与生产单未入库数量合计 %3 不符"_s.arg(where).arg(stored).arg(roundQty(want));
    }
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (!held.contains(it.key()) && !isZeroQty(it.value()))
            report.violations << u"机构 %1 物料 %2：没有库存行，但生产单未入库数量合计为 %3"_s.arg(it.key().section(u'/', 0, 0),
                                                                                     it.key().section(u'/', 1))
                                     .arg(roundQty(it.value()));
}

// Each production order has its row of process data, of material summary
// and of pictures (one at most: the tables keep 生产单号 unique).
void checkOrderRows(Database& db, LedgerReport& report) {
    static const QStringList tables = {u"Pro_生产单工艺子表"_s, u"Pro_生产工艺子表"_s, u"Pro_生产单图片子表"_s};
    for (const QString& table : tables) {
        // The table comes from the fixed list above.
        Query q(db, u"SELECT h.生产单号 FROM Pro_生产单主表 h WHERE NOT EXISTS (SELECT 1 FROM "_s + table +
                        u" r WHERE r.生产单号 = h.生产单号) ORDER BY h.生产单号"_s);
        q.exec();
        while (q.next()) report.violations << u"Pro_生产单主表：生产单 %1 在 %2 没有行"_s.arg(q.text(0), table);
        Query orphans(db, u"SELECT DISTINCT r.生产单号 FROM "_s + table +
                              u" r WHERE NOT EXISTS (SELECT 1 FROM Pro_生产单主表 h WHERE h.生产单号 = r.生产单号)"_s);
        orphans.exec();
        while (orphans.next()) report.violations << u"%1：生产单号 %2 没有表头"_s.arg(table, orphans.text(0));
    }
}

} // namespace

LedgerReport checkLedger(Database& db) {
    LedgerReport report;
    checkStock(db, report);
    checkNumbers(db, report);
    checkDocuments(db, report);
    checkSettlements(db, report);
    checkAccounts(db, report);
    checkBomLoops(db, report);
    checkInProduction(db, report);
    checkOrderRows(db, report);
    return report;
}

} // namespace tarvik
