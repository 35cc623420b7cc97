/*
 * Provides the source documents a goods issue can be tied to in delivery work: NoteOrders, built
 * by deliveryOrders for a new delivery note's save, and DeliveryNotes, registered under "送货单" for
 * issues made against a stored note. Both lock the production orders that the lines name, one
 * statement in number order, and fold each line's quantity into OrderDeliveries, which writes one
 * update per order at finish. NoteIssueClaim first locks the note row, then matches each issued
 * line to a note line with noteLineFor. At finish it marks the note issued, raises the note lines'
 * 已送数量 and, for a "待付" note, adds receivables. The claim objects exist only after claim or
 * claimFrom succeeds, and all their writing is done through applyLine and finish.
 */
#include "production/DeliverySource.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "production/Deliveries.h"
#include "production/OrderStates.h"
#include "warehouse/PartyLedger.h"
#include "warehouse/PostingSave.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The second argument of every Result::fail below: 生产单号 for refusals about an order, 对应单号 for
// refusals about the note itself.
const QString kOrderField = u"生产单号"_s;
const QString kNoteField = u"对应单号"_s;
// Compared exactly with the note's 支付方式, so any other word, "即结" among them, adds no receivables.
const QString kOnCredit = u"待付"_s;

QString orderMissingMessage(const QString& order) { return u"系统中没有生产单%1的信息, 不能送货!"_s.arg(order); }
QString noteMissingMessage() { return u"系统中没有您所选择的送货单信息!"_s; }
QString noteIssuedMessage(const QString& note) { return u"送货单%1已经出库, 不能再出库!"_s.arg(note); }

// An order as a delivery locks it.
struct LockedOrder {
    // client and product are compared with the note; ordered and delivered give the new 已送数量;
    // passed and finished come from 通过标志 and 完成标志, with any nonzero value counting as set.
    QString client, product;
    double ordered = 0, delivered = 0;
    bool passed = false, finished = false;
};

// Column positions are fixed: lockedOrder reads columns 1 to 6, and claimFrom takes the order
// number from column 0.
const QString kOrderColumns = u"SELECT 生产单号, 客户编号, 物料编号, 订单数量, 已送数量, 通过标志, 完成标志 FROM Pro_生产单主表 "_s;

// Drops empty numbers (lines delivered without an order) and duplicates, then sorts, so that {"B",
// "", "A", "B"} becomes {"A", "B"}.
QStringList orderKeys(QStringList numbers) {
    numbers.removeAll(QString());
    numbers.removeDuplicates();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

LockedOrder lockedOrder(const QVariantList& r) {
    return LockedOrder{r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble(), r.value(4).toDouble(),
                       r.value(5).toInt() != 0, r.value(6).toInt() != 0};
}

// Locks the organisation's orders of these numbers in one statement, in
// number order (the order every delivery and delivery issue keeps).
QHash<QString, LockedOrder> lockOrders(const AppContext& ctx, const QStringList& numbers) {
    // A note with no order numbers locks nothing and gets an empty hash.
    const QStringList keys = orderKeys(numbers);
    QHash<QString, LockedOrder> out;
    if (keys.isEmpty()) return out;
    Database& db = ctx.db();
    // Orders that are not found in the organisation are simply absent from the result, and each
    // caller decides what that absence means.
    selectByKeys(db,
                 kOrderColumns + u"WHERE 机构编号 = ? AND 生产单号 IN ({keys}) ORDER BY "_s +
                     db.dialect().binaryOrder(u"生产单号"_s) + db.dialect().forUpdate(),
                 {ctx.organCode()}, keys, [&](Query& q) { out.insert(q.text(0), lockedOrder(q.row())); });
    return out;
}

// What the lines of one save deliver against the locked orders, folded so
// that each order row is written once: 已送数量 computed under the lock,
// 送货状态, and 完成标志 once the order is wholly delivered.
class OrderDeliveries {
public:
    // Takes the locked rows by value; m_added sums the quantities per order, and m_sequence keeps
    // the orders in the order they were first seen.
    explicit OrderDeliveries(QHash<QString, LockedOrder> orders) : m_orders(std::move(orders)) {}

    const QHash<QString, LockedOrder>& orders() const { return m_orders; }

    void add(const QString& order, double quantity) {
        // A line whose order was not locked (an empty number, or a missing order) is skipped, so
        // write never touches such an order.
        if (!m_orders.contains(order)) return;
        // Two lines of the same order, 300 and 200, make a single entry of 500, written once.
        if (!m_added.contains(order)) m_sequence << order;
        m_added[order] += quantity;
    }

    void write(PostingRun& run) const {
        for (const QString& order : m_sequence) {
            const LockedOrder& o = m_orders[order];
            // The new total is built from the 已送数量 read under the lock, e.g. 1200.5 + 500 =
            // 1700.5, so concurrent saves cannot overwrite each other's counts; an order already
            // marked 完成标志 keeps it.
            const double delivered = roundQty(o.delivered + m_added.value(order));
            const DeliveryOutcome outcome = deliveryOutcome(delivered, o.ordered);
            run.batch().add(u"UPDATE Pro_生产单主表 SET 已送数量 = ?, 送货状态 = ?, 完成标志 = ? "
                            u"WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                            {delivered, outcome.word, (outcome.finishes || o.finished) ? 1 : 0, order,
                             run.ctx().organCode()});
        }
    }

private:
    QHash<QString, LockedOrder> m_orders;
    QHash<QString, double> m_added;
    QStringList m_sequence;
};

// ------------------------------------------------------------ a new note's orders

class NoteOrdersClaim : public SourceClaim {
public:
    explicit NoteOrdersClaim(QHash<QString, LockedOrder> orders) : m_deliveries(std::move(orders)) {}
    // Each line adds its quantity to its order; finish ignores the issue number and the amount and
    // writes the folded orders.
    void applyLine(PostingRun&, const SourceLine& line) override { m_deliveries.add(line.order, line.quantity); }
    void finish(PostingRun& run, const QString&, double) override { m_deliveries.write(run); }

private:
    OrderDeliveries m_deliveries;
};

class NoteOrders : public SourceDocuments {
public:
    NoteOrders(const AppContext& ctx, QString client) : m_ctx(ctx), m_client(std::move(client)) {}

    // Offers nothing and fills nothing, since the note's own lines are the source.
    DocumentRows offer(const QString&) const override { return {}; }
    ResultOf<SourceFill> fill(const QString&) const override { return SourceFill{}; }

    // Locks the orders through lockOrders and then checks them against the lines.
    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString&, const QList<SourceLine>& lines) override {
        return claimOrders(lines, lockOrders(m_ctx, ordersOf(lines)));
    }

    // PostgreSQL: the orders locked with the save's BEGIN, as one array value.
    std::optional<Database::Statement> claimStatement(const QString&, const QList<SourceLine>& lines) const override {
        // The same columns and lock as lockOrders, but every order number is bound as one text
        // array, so the statement text stays the same whatever the number of orders; claimFrom
        // then receives the rows this statement returns.
        const Database& db = m_ctx.db();
        return Database::Statement{kOrderColumns + u"WHERE 机构编号 = ? AND 生产单号 = ANY(CAST(? AS TEXT[])) ORDER BY "_s +
                                       db.dialect().binaryOrder(u"生产单号"_s) + db.dialect().forUpdate(),
                                   {m_ctx.organCode(), pgTextArray(orderKeys(ordersOf(lines)))}};
    }

    ResultOf<std::unique_ptr<SourceClaim>> claimFrom(const QString&, const QList<SourceLine>& lines,
                                                     const QList<QVariantList>& rows) override {
        QHash<QString, LockedOrder> orders;
        // Keyed by column 0; the remaining columns are read by lockedOrder.
        for (const QVariantList& r : rows) orders.insert(r.value(0).toString(), lockedOrder(r));
        return claimOrders(lines, std::move(orders));
    }

private:
    // Keeps empty numbers; orderKeys drops them later.
    static QStringList ordersOf(const QList<SourceLine>& lines) {
        QStringList numbers;
        for (const SourceLine& l : lines) numbers << l.order;
        return numbers;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claimOrders(const QList<SourceLine>& lines,
                                                       QHash<QString, LockedOrder> orders) const {
        // The first failing line refuses the whole claim. The checks run in a fixed order:
        // missing, other client, not approved, finished, other product. So an approved order of
        // another client is reported as not the client's.
        for (const SourceLine& l : lines) {
            if (l.order.isEmpty()) continue;
            const auto it = orders.constFind(l.order);
            if (it == orders.constEnd()) return Result::fail(orderMissingMessage(l.order), kOrderField);
            if (it->client != m_client)
                return Result::fail(u"生产单%1不是该客户的订单, 不能送货!"_s.arg(l.order), kOrderField);
            if (!it->passed) return Result::fail(u"生产单%1还没有审批通过, 不能送货!"_s.arg(l.order), kOrderField);
            if (it->finished) return Result::fail(u"生产单%1已经完成, 不能再送货!"_s.arg(l.order), kOrderField);
            if (it->product != l.material)
                return Result::fail(u"生产单%1的产品不是%2, 不能送货!"_s.arg(l.order, l.material), kOrderField);
        }
        return std::unique_ptr<SourceClaim>(std::make_unique<NoteOrdersClaim>(std::move(orders)));
    }

    const AppContext& m_ctx;
    QString m_client;
};

// ------------------------------------------------------------ notes issued by the issue window

// A line of a note as its issue reads it.
struct NoteLine {
    // issued holds the note line's stored 已送数量.
    qint64 id = 0;
    QString material, name, unit, order, customerOrderNo;
    double quantity = 0, issued = 0, billPrice = 0;
};

// Among the note lines with the same material (and the same order, when the source line names
// one), returns the first line still below its 送货数量 once issued and already taken are counted, and
// otherwise the last match. Example: two lines of one material, 100 each, the first with 100
// issued, give the second line; when every match is full, the last one takes the excess. nullopt
// when nothing matches.
std::optional<NoteLine> noteLineFor(const QList<NoteLine>& lines, const SourceLine& l, const QHash<qint64, double>& taken,
                                    int* index) {
    int last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const NoteLine& n = lines[i];
        if (n.material != l.material || (!l.order.isEmpty() && n.order != l.order)) continue;
        last = i;
        // Comparing rounded quantities keeps float remainders from leaving a full line open.
        if (roundQty(n.issued + taken.value(n.id)) < roundQty(n.quantity)) break;
    }
    if (last < 0) return std::nullopt;
    if (index) *index = last;
    return lines[last];
}

// A delivery note locked by an issue: each issued line raises its note
// line's and its order's 已送数量; at the end the note is marked issued
// under the issue's number and, for a note "待付", owes one receivable per
// issued line at the note's 开单单价.
class NoteIssueClaim : public SourceClaim {
public:
    struct Head {
        QString number, client, deliveredBy, payment;
    };
    NoteIssueClaim(Head head, QList<NoteLine> lines, QHash<QString, LockedOrder> orders)
        : m_head(std::move(head)), m_lines(std::move(lines)), m_orders(std::move(orders)) {}

    void applyLine(PostingRun&, const SourceLine& line) override {
        int index = -1;
        // No match means the line was refused by the claim, so nothing is recorded for it.
        if (!noteLineFor(m_lines, line, m_taken, &index)) return; // refused by the claim
        const NoteLine& n = m_lines[index];
        // m_touched keeps each note line once, in first-use order, for the updates at finish;
        // m_issued keeps every issued line for its own receivable.
        if (!m_taken.contains(n.id)) m_touched << n.id;
        m_taken[n.id] += line.quantity;
        m_orders.add(n.order, line.quantity);
        m_issued.append({index, line.quantity});
    }

    void finish(PostingRun& run, const QString& number, double) override {
        WriteBatch& batch = run.batch();
        const QString organ = run.ctx().organCode();
        // Sets both 完成标志 and 出库标志 and stores the issue's number, so offer and fill no longer show
        // this note.
        batch.add(u"UPDATE Pro_生产送货单主表 SET 完成标志 = 1, 出库标志 = 1, 出库单号 = ? WHERE 送货单号 = ? AND 机构编号 = ?"_s,
                  {number, m_head.number, organ});
        for (const qint64 id : m_touched) {
            const auto it = std::find_if(m_lines.cbegin(), m_lines.cend(), [&](const NoteLine& l) { return l.id == id; });
            // The new 已送数量 is the stored value plus what this issue took, e.g. 1000 + 600 = 1600.
            // The id always comes from m_lines, so the search finds it.
            batch.add(u"UPDATE Pro_生产送货单子表 SET 已送数量 = ? WHERE 序号 = ?"_s,
                      {roundQty(it->issued + m_taken.value(id)), id});
        }
        m_orders.write(run);
        if (m_head.payment != kOnCredit) return;
        for (const auto& [index, quantity] : m_issued) {
            const NoteLine& n = m_lines[index];
            ReceivableItem item;
            item.clientNo = m_head.client;
            item.orderNo = n.customerOrderNo;
            item.refNo = m_head.number;
            item.deliveredBy = m_head.deliveredBy;
            // Quantity rounded first, then the money, e.g. 2500 × 0.32 gives 800.00.
            item.amount = roundMoney(roundQty(quantity) * n.billPrice);
            item.date = run.date();
            item.materialNo = n.material;
            item.materialName = n.name;
            item.unit = n.unit;
            item.quantity = quantity;
            item.price = n.billPrice;
            item.lineAmount = item.amount;
            item.documentKind = u"送货单"_s;
            run.parties().addReceivable(item, batch);
        }
    }

private:
    Head m_head;
    QList<NoteLine> m_lines;
    OrderDeliveries m_orders;
    QHash<qint64, double> m_taken;
    QList<qint64> m_touched;
    QList<QPair<int, double>> m_issued;
};

// Lines are read in 序号 order, the same order noteLineFor walks; a material missing from Bas_物料信息表
// gives an empty name through the LEFT JOIN.
QList<NoteLine> readNoteLines(Database& db, const QString& number) {
    Query q(db, u"SELECT d.序号, d.物料编号, m.物料描述, d.单位, d.生产单号, d.客户订单号, d.送货数量, d.已送数量, d.开单单价 "
                u"FROM Pro_生产送货单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"WHERE d.送货单号 = ? ORDER BY d.序号"_s);
    q.bind(number).exec();
    QList<NoteLine> out;
    while (q.next())
        out.append({q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.num(6), q.num(7), q.num(8)});
    return out;
}

class DeliveryNotes : public SourceDocuments {
public:
    explicit DeliveryNotes(const AppContext& ctx) : m_ctx(ctx) {}

    // The organisation's notes not yet issued, newest first; searched by
    // customer name, in ascending number order.
    DocumentRows offer(const QString& text) const override {
        QString sql = u"SELECT h.送货单号, h.日期, c.客户名称, h.送货人 FROM Pro_生产送货单主表 h "
                      u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                      u"WHERE h.机构编号 = ? AND COALESCE(h.出库标志, 0) = 0"_s;
        QVariantList values{m_ctx.organCode()};
        if (!text.trimmed().isEmpty()) {
            // The customer-name pattern is escaped through likeEscapeClause; with text the list
            // runs in ascending number order, and without text it runs descending.
            sql += u" AND c.客户名称 LIKE ?"_s + likeEscapeClause() + u" ORDER BY h.送货单号"_s;
            values << containsPattern(text.trimmed());
        } else {
            sql += u" ORDER BY h.送货单号 DESC"_s;
        }
        return loadDataSet(m_ctx.db(), {}, sql, values);
    }

    // Reads without locking; claim repeats the missing and issued checks under the lock.
    ResultOf<SourceFill> fill(const QString& number) const override {
        Database& db = m_ctx.db();
        Query h(db, u"SELECT h.客户编号, c.客户名称, h.送货人, h.支付方式, h.出库标志 FROM Pro_生产送货单主表 h "
                    u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                    u"WHERE h.送货单号 = ? AND h.机构编号 = ?"_s);
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(noteMissingMessage(), kNoteField);
        if (h.flag(u"出库标志"_s)) return Result::fail(noteIssuedMessage(number), kNoteField);
        SourceFill fill;
        fill.partyCode = h.text(0);
        fill.partyName = h.text(1);
        fill.signer = h.text(2);
        fill.payment = h.text(3);
        Query q(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, d.生产单号, d.客户订单号, d.送货数量, d.已送数量, "
                    u"d.开单单价, m.仓库编号 FROM Pro_生产送货单子表 d "
                    u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 WHERE d.送货单号 = ? ORDER BY d.序号"_s);
        q.bind(number).exec();
        while (q.next()) {
            SourceFillLine l;
            l.material = q.text(0);
            l.name = q.text(1);
            l.size = q.text(2);
            l.unit = q.text(3);
            l.order = q.text(4);
            // remark carries the 客户订单号, ordered the 送货数量, and done the 已送数量, so the proposed
            // quantity is the remainder, e.g. 500 − 200 = 300.
            l.remark = q.text(5);
            l.ordered = q.num(6);
            l.done = q.num(7);
            l.quantity = roundQty(l.ordered - l.done);
            l.billPrice = q.num(8);
            l.warehouse = q.text(9);
            fill.lines << l;
        }
        return fill;
    }

    // The note first, then its orders in number order.
    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) override {
        Database& db = m_ctx.db();
        // The note row is locked before any order, the note-then-orders order that this claim
        // keeps.
        Query h(db, u"SELECT 客户编号, 送货人, 支付方式, 出库标志 FROM Pro_生产送货单主表 WHERE 送货单号 = ? AND 机构编号 = ?"_s +
                        db.dialect().forUpdate());
        h.bind(number).bind(m_ctx.organCode()).exec();
        if (!h.next()) return Result::fail(noteMissingMessage(), kNoteField);
        if (h.flag(u"出库标志"_s)) return Result::fail(noteIssuedMessage(number), kNoteField);
        NoteIssueClaim::Head head{number, h.text(0), h.text(1), h.text(2)};
        // A "待付" note will owe receivables to its client, so that client must belong to the
        // organisation.
        if (head.payment == kOnCredit &&
            !db.exists(u"SELECT 1 FROM Bas_客户信息表 WHERE 客户编号 = ? AND 机构编号 = ?"_s, {head.client, m_ctx.organCode()}))
            return Result::fail(u"送货单%1的客户不是本机构的客户, 不能出库!"_s.arg(number), kNoteField);
        QList<NoteLine> noteLines = readNoteLines(db, number);
        QStringList orders;
        for (const SourceLine& l : lines) {
            int index = -1;
            // Each issued line must match a note line. The matched line's order is collected for
            // locking; empty orders are dropped later by orderKeys.
            if (!noteLineFor(noteLines, l, {}, &index))
                return Result::fail(u"送货单%1中没有物料%2, 不能出库!"_s.arg(number, l.material), kNoteField);
            orders << noteLines[index].order;
        }
        return std::unique_ptr<SourceClaim>(
            std::make_unique<NoteIssueClaim>(std::move(head), std::move(noteLines), lockOrders(m_ctx, orders)));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

// Builds a fresh NoteOrders for each save, holding the client code that claimOrders compares each
// order with.
std::unique_ptr<SourceDocuments> deliveryOrders(const AppContext& ctx, const QString& clientCode) {
    return std::make_unique<NoteOrders>(ctx, clientCode);
}

void registerDeliverySource() {
    // The factory builds a DeliveryNotes for each context it is given.
    registerSourceDocuments(u"送货单"_s, [](const AppContext& ctx) { return std::make_unique<DeliveryNotes>(ctx); });
}

} // namespace tarvik
