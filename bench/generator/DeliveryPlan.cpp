/*
 * Generates a plant's delivery-side history: delivery notes against production orders, counter
 * sales and customer returns, with the stock issues, workshop receipts, stock journal, receivables
 * and operation log they imply. Writer reads clients, finished products, each product's first
 * stock row, the orders and the first department when it is built. run() then plans all deliveries
 * and sales up front and replays them day by day from the scale's first day to the last, moving
 * in-memory stock rows and queuing rows as value lists. flush() writes the queued rows in one
 * transaction whenever more than 20,000 are pending at a day's end. finish() writes the rest, then
 * updates the moved stock rows and the part-delivered orders.
 */
#include "DeliveryPlan.h"
#include "PlantPlan.h"

#include "core/BatchSql.h"
#include "core/DatabaseSetup.h"
#include "core/Dates.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "production/OrderStates.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvik {

// Names the header and line tables of delivery notes, stock issues, sales and returns; the
// journal, receivable, receipt and log tables written below are not among them.
QStringList deliveryTables() {
    return {u"Pro_生产送货单主表"_s, u"Pro_生产送货单子表"_s, u"Lib_出库单主表"_s, u"Lib_出库单子表"_s,
            u"Sel_销售单主表"_s,     u"Sel_销售单子表"_s,     u"Sel_退货单主表"_s, u"Sel_退货单子表"_s};
}

namespace {

using plant::Rng;

// Most lines on one delivery note; a client's further lines of the same day go on further notes.
constexpr int kMaxLines = 8;

struct Product {
    QString number, description, unit, warehouse;
    double salesPrice = 0;
};

// A production order as loaded: stored and delivered come from 入库数量 and 已送数量, and open means not
// finished with 通过标志 equal to 1.
struct Order {
    QString number, client, product, clientOrderNo;
    QDate day;
    double quantity = 0, price = 0, stored = 0, delivered = 0;
    bool finished = false, open = false;
    double planned = 0; // delivered by the plan
};

// The product's stock row (the organisation's first) as the issues move it.
struct StockRow {
    qint64 id = 0;
    QString warehouse;
    double quantity = 0, value = 0, average = 0;
    // Set once a receipt or issue touches the row; finish() writes back only moved rows.
    bool moved = false;
};

// One line to deliver: an order's (or, without one, a product's) quantity.
struct Delivery {
    QDate day;
    QString client;
    int order = -1;   // index into the orders; -1: without an order
    QString product;  // without an order
    double quantity = 0;
    double price = 0; // without an order
};

// A planned counter sale; prices runs parallel to lines, one price per product line, and issued is
// false for the last days' sales, which then move no stock.
struct Sale {
    QDate day;
    QString customer, clientCode, payment;
    QList<QPair<QString, double>> lines; // product, quantity
    QList<double> prices;
    bool issued = true;
};

// Each head/group pair forms a multi-row INSERT: the head names the columns and the group holds
// one row's placeholders, some columns fixed inside it. A queued row list must carry one value per
// ? of its group, in column order; kGroupNote, for example, takes 12 values and fixes 完成标志 and
// 出库标志 at 1.
const QString kHeadNote = u"INSERT INTO Pro_生产送货单主表 (送货单号, 日期, 客户编号, 送货人, 备注, 支付方式, 已收金额, 金额合计, "
                          u"机构编号, 完成标志, 出库标志, 出库单号, 创建人, 创建日期) VALUES "_s;
const QString kGroupNote = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)"_s;
const QString kHeadNoteLine = u"INSERT INTO Pro_生产送货单子表 (送货单号, 生产单号, 物料编号, 送货数量, 已送数量, 单位, 应收单价, "
                              u"应收金额, 开单单价, 开单金额, 备注, 客户订单号, 客户图号, 总重量) VALUES "_s;
const QString kGroupNoteLine = u"(?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadIssue = u"INSERT INTO Lib_出库单主表 (出库单号, 日期, 对应单号, 单位编号, 签收单位, 类型编号, 仓管员, 签收人, "
                           u"机构编号, 备注) VALUES "_s;
const QString kGroupIssue = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadIssueLine = u"INSERT INTO Lib_出库单子表 (出库单号, 物料编号, 单位, 数量, 单价, 金额合计, 备注) VALUES "_s;
const QString kGroupIssueLine = u"(?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadJournal = u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, "
                             u"出库数量, 出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) VALUES "_s;
const QString kGroupJournal = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadReceivable = u"INSERT INTO Cas_应收款信息表 (机构编号, 客户编号, 订单编号, 对应单号, 送货员, 单据金额, 已收金额, "
                                u"日期, 物料编号, 物料描述, 单位, 数量, 单价, 金额合计, 单据类别, 款项类别, 完成标志) VALUES "_s;
// Receivables always start unpaid, with 款项类别 '应收货款' and 完成标志 0; returns add negative amounts
// through this same group.
const QString kGroupReceivable = u"(?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, '应收货款', 0)"_s;
const QString kHeadReceipt = u"INSERT INTO Lib_入库单主表 (机构编号, 入库单号, 日期, 对应单号, 交库单位, 单位编号, 类型编号, "
                             u"支付方式, 合计金额, 仓管员, 制单员, 质检员, 备注) VALUES "_s;
// Workshop receipts are fixed to type '105' and payment '即结'.
const QString kGroupReceipt = u"(?, ?, ?, ?, ?, ?, '105', '即结', ?, ?, ?, ?, ?)"_s;
const QString kHeadReceiptLine = u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 单据数量, 单据单位, 换算率, 库存数量, 单价, "
                                 u"金额合计, 费用单价, 费用金额, 备注) VALUES "_s;
// 换算率 is fixed at 1 and the fee columns at 0, so 库存数量 is passed equal to 单据数量.
const QString kGroupReceiptLine = u"(?, ?, ?, ?, 1, ?, ?, ?, 0, 0, ?)"_s;
const QString kHeadSale = u"INSERT INTO Sel_销售单主表 (销售单号, 机构编号, 日期, 客户名称, 支付方式, 销售员, 销售总价, 完成标志) "
                          u"VALUES "_s;
const QString kGroupSale = u"(?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadSaleLine = u"INSERT INTO Sel_销售单子表 (销售单号, 物料编号, 销售数量, 销售单位, 销售单价, 成本单价, 销售金额, "
                              u"成本金额, 仓库编号) VALUES "_s;
const QString kGroupSaleLine = u"(?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadReturn = u"INSERT INTO Sel_退货单主表 (退货单号, 机构编号, 日期, 退货金额, 客户编号, 退货原因, 经手人, 录入员) "
                            u"VALUES "_s;
const QString kGroupReturn = u"(?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadReturnLine = u"INSERT INTO Sel_退货单子表 (退货单号, 物料编号, 单位, 单价, 数量, 金额合计, 备注) VALUES "_s;
const QString kGroupReturnLine = u"(?, ?, ?, ?, ?, ?, ?)"_s;
const QString kHeadLog = u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES "_s;
const QString kGroupLog = u"(?, ?, ?, ?)"_s;

const QStringList kDrivers = {u"陈师傅"_s, u"刘师傅"_s, u"黄师傅"_s, u"周师傅"_s};
const QStringList kWalkIns = {u"城东副食店"_s, u"城西粮油批发部"_s, u"南门茶叶店"_s, u"北街干货行"_s};
const QStringList kReasons = {u"印刷色差, 与样品不符"_s, u"封口不牢"_s, u"数量多送"_s, u"袋型尺寸偏差"_s};

// Holds the loaded master data, the plan and the queued rows; run() is meant to be called once per
// instance.
class Writer {
public:
    // The seed is combined with a fixed constant before seeding the random stream; load() runs
    // here, so every read happens before anything is written.
    Writer(Database& db, const PlantScale& scale, const QDate& lastDay, quint64 seed)
        : m_db(db), m_last(lastDay), m_rng(seed ^ 0x44454c4956ULL), m_first(scale.firstDay()) {
        load();
    }

    // Within a day the order is notes, then sales, then returns. Note issues therefore take the
    // lower 'OL' numbers, and a return that capped() puts on the last day is still given back in
    // that day's pass. The flush threshold is checked only at a day's end, so one batch can pass
    // 20,000 rows by a day's worth.
    GeneratedDeliveries run() {
        planDeliveries();
        planSales();
        // Day by day: the day's notes (by client), its sales, its returns.
        std::map<QDate, std::vector<int>> notesByDay, salesByDay;
        // The deliveries are already sorted by day and client, so each day's index list comes out
        // in client order, which deliverDay's grouping depends on.
        for (int i = 0; i < int(m_deliveries.size()); ++i) notesByDay[m_deliveries[i].day].push_back(i);
        for (int i = 0; i < int(m_sales.size()); ++i) salesByDay[m_sales[i].day].push_back(i);
        for (QDate d = m_first; d <= m_last; d = d.addDays(1)) {
            if (const auto it = notesByDay.find(d); it != notesByDay.end()) deliverDay(d, it->second);
            if (const auto it = salesByDay.find(d); it != salesByDay.end())
                for (int s : it->second) sell(m_sales[s]);
            if (const auto it = m_returnsDue.find(d); it != m_returnsDue.end())
                for (const ReturnDue& r : it->second) giveBack(d, r);
            if (m_pending > 20000) flush();
        }
        finish();
        return m_out;
    }

private:
    struct ReturnDue {
        QString client, product, unit, description;
        double quantity, price;
    };

    // Products are the materials whose category number starts with 3. A product counts as stocked
    // only if it has a stock row, and the subquery picks the row with the smallest 序号 when there
    // are several.
    void load() {
        const QString organ = plant::kOrgan;
        Query c(m_db, u"SELECT 客户编号, 客户名称 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号"_s);
        c.bind(organ).exec();
        while (c.next()) {
            m_clients << c.text(0);
            m_clientNames.insert(c.text(0), c.text(1));
        }
        Query p(m_db, u"SELECT 物料编号, 物料描述, 单位, 仓库编号, 参考销价 FROM Bas_物料信息表 WHERE 机构编号 = ? "
                      u"AND 类别编号 LIKE '3%' ORDER BY 物料编号"_s);
        p.bind(organ).exec();
        while (p.next()) m_products.insert(p.text(0), {p.text(0), p.text(1), p.text(2), p.text(3), p.num(4)});
        Query s(m_db, u"SELECT s.序号, s.物料编号, s.仓库编号, s.实有库存, s.库存成本, s.平均成本 FROM Lib_库存信息表 s "
                      u"WHERE s.机构编号 = ? AND s.序号 = (SELECT MIN(t.序号) FROM Lib_库存信息表 t "
                      u"WHERE t.机构编号 = s.机构编号 AND t.物料编号 = s.物料编号) ORDER BY s.物料编号"_s);
        s.bind(organ).exec();
        while (s.next())
            if (m_products.contains(s.text(1))) {
                m_rows.insert(s.text(1), {s.integer(0), s.text(2), s.num(3), s.num(4), s.num(5)});
                m_stocked << s.text(1);
            }
        Query o(m_db, u"SELECT 生产单号, 单据日期, 客户编号, 物料编号, 订单编号, 订单数量, 单价, 入库数量, 已送数量, 完成标志, "
                      u"通过标志 FROM Pro_生产单主表 WHERE 机构编号 = ? ORDER BY 生产单号"_s);
        o.bind(organ).exec();
        while (o.next()) {
            Order r;
            r.number = o.text(0);
            r.day = o.dateTime(u"单据日期"_s).date();
            r.client = o.text(2);
            r.product = o.text(3);
            r.clientOrderNo = o.text(4);
            r.quantity = o.num(5);
            r.price = o.num(6);
            r.stored = o.num(7);
            r.delivered = o.num(8);
            r.finished = o.integer(9) == 1;
            r.open = !r.finished && o.integer(10) == 1;
            // Keeping only orders with a stock row and a known client means later lookups of an
            // order's product in m_rows and of its client in m_clientNames always find an entry.
            if (m_rows.contains(r.product) && m_clientNames.contains(r.client)) m_orders << r;
        }
        Query d(m_db, u"SELECT 部门编号, 部门名称 FROM Bas_部门信息表 WHERE 机构编号 = ? ORDER BY 部门编号"_s);
        d.bind(organ).exec();
        // Only the first department by number serves as the receiving workshop; without one the
        // default name stays and the code is empty.
        if (d.next()) m_workshop = {d.text(0), d.text(1)};
    }

    // Pulls a planned day past the last day back onto it, so the day loop in run() still reaches
    // it.
    QDate capped(const QDate& d) const { return std::min(d, m_last); }

    // Finished orders in full, in one or two notes; some open orders in part
    // of what was stored; now and then a note without an order.
    void planDeliveries() {
        // planned records what each order gets from the plan, for finish() to write back to orders
        // not yet finished.
        for (int i = 0; i < m_orders.size(); ++i) {
            Order& o = m_orders[i];
            if (o.finished && o.delivered > 0) {
                const QDate first = capped(o.day.addDays(m_rng.between(5, 25)));
                // Large finished orders split 30% of the time: delivered 10,000 with a draw of
                // 0.43 gives floor(43) × 100 = 4,300 on the first note and 5,700 on a second note
                // three to ten days later.
                if (o.delivered >= 4000 && m_rng.chance(0.3)) {
                    const double part = roundQty(std::floor(o.delivered * m_rng.range(0.3, 0.7) / 100) * 100);
                    m_deliveries.push_back({first, o.client, i, {}, part, 0});
                    m_deliveries.push_back({capped(first.addDays(m_rng.between(3, 10))), o.client, i, {}, o.delivered - part, 0});
                } else {
                    m_deliveries.push_back({first, o.client, i, {}, o.delivered, 0});
                }
                o.planned = o.delivered;
            } else if (o.open && o.stored > 0 && o.delivered == 0 && m_rng.chance(0.5)) {
                // Stored 2,750 with a draw of 0.5 gives floor(13.75) × 100 = 1,300; small stored
                // quantities can round down to zero, and such orders get nothing.
                const double q = roundQty(std::floor(o.stored * m_rng.range(0.3, 1.0) / 100) * 100);
                if (q <= 0) continue;
                m_deliveries.push_back({capped(o.day.addDays(m_rng.between(2, 15))), o.client, i, {}, q, 0});
                o.planned = q;
            }
        }
        // Notes without an order come every 5 to 12 days, for 1,000 to 5,000 of a stocked product
        // at its reference price, at least 0.1.
        if (!m_stocked.isEmpty() && !m_clients.isEmpty())
            for (QDate d = m_first; d <= m_last; d = d.addDays(m_rng.between(5, 12))) {
                const QString product = m_rng.pick(m_stocked);
                m_deliveries.push_back({d, m_rng.pick(m_clients), -1, product, 1000.0 * m_rng.between(1, 5),
                                        roundTo(std::max(m_products[product].salesPrice, 0.1), 6)});
            }
        // stable_sort keeps the plan order among lines of the same day and client, such as the two
        // parts of one split order.
        std::stable_sort(m_deliveries.begin(), m_deliveries.end(), [&](const Delivery& a, const Delivery& b) {
            if (a.day != b.day) return a.day < b.day;
            return a.client < b.client;
        });
    }

    // A counter sale every few days; the last days' notes wait for their issue.
    void planSales() {
        if (m_stocked.isEmpty()) return;
        // Half the sales go to a known client, 70% of those on credit ('待付'); walk-in customers
        // always pay at once.
        for (QDate d = m_first; d <= m_last; d = d.addDays(m_rng.between(2, 6))) {
            Sale s;
            s.day = d;
            const bool known = !m_clients.isEmpty() && m_rng.chance(0.5);
            s.clientCode = known ? m_rng.pick(m_clients) : QString();
            s.customer = known ? m_clientNames.value(s.clientCode) : m_rng.pick(kWalkIns);
            s.payment = known && m_rng.chance(0.7) ? u"待付"_s : u"即结"_s;
            const int lines = m_rng.between(1, 2);
            for (int k = 0; k < lines; ++k) {
                const QString product = m_rng.pick(m_stocked);
                // A second line for the same product is dropped, so a sale can end with one line
                // even when two were drawn.
                bool twice = false;
                for (const auto& l : std::as_const(s.lines)) twice = twice || l.first == product;
                if (twice) continue;
                s.lines.append({product, 100.0 * m_rng.between(1, 20)});
                s.prices << roundTo(std::max(m_products[product].salesPrice, 0.1) * m_rng.range(0.95, 1.2), 4);
            }
            // Sales fewer than three days before the last day stay unissued: with the 31st as last
            // day, those of the 29th, 30th and 31st are not issued.
            s.issued = d.daysTo(m_last) >= 3;
            m_sales.push_back(s);
        }
    }

    // Counts per prefix and day from 1; notes and sales share the 'OL' counter, so a day's issues
    // are numbered in the order run() handles them.
    QString next(const QString& prefix, const QDate& d) {
        return plant::noteNumber(prefix, d, ++m_sequence[prefix + d.toString(u"yyyyMMdd"_s)]);
    }
    // Each call on a day is 30 seconds after the previous one: the first at 10:00:30, the second
    // at 10:01:00.
    QTime at(const QDate& d) { return QTime(10, 0).addSecs(30 * (++m_clockOf[d])); }

    void log(const QDate& d, const QString& text) {
        m_log.append({QDateTime(d, at(d)), text, plant::kOrgan, kAdminName});
        ++m_pending;
    }

    // The product's stock row, received from the workshop first when it
    // holds less than `quantity`.
    StockRow& stockFor(const QString& product, double quantity, const QDate& d) {
        StockRow& row = m_rows[product];
        // The 0.0005 tolerance keeps rounding leftovers from triggering a receipt.
        if (row.quantity + 0.0005 >= quantity) return row;
        const Product& p = m_products[product];
        // Receives whole 10,000s and at least 5,000 beyond the shortfall: holding 2,000 and
        // needing 13,000, 11,000/10,000 + 0.5 = 1.6 rounds up to 2, so 20,000 come in and 22,000
        // are held.
        const double q = 10000.0 * std::ceil((quantity - row.quantity) / 10000.0 + 0.5);
        // Priced at the current average cost or, without one, at 60% of the reference price, that
        // price being at least 0.1.
        const double price = row.average > 0 ? roundTo(row.average, 4) : roundTo(std::max(p.salesPrice, 0.1) * 0.6, 4);
        // Workshop receipt numbers count from 801 per day, on a counter that next() never uses.
        const QString no = plant::noteNumber(u"IL"_s, d, 800 + ++m_sequence[u"IL"_s + d.toString(u"yyyyMMdd"_s)]);
        const double amount = q * price;
        m_receipts.append({plant::kOrgan, no, dayStart(d), u"成品交库"_s, m_workshop.second, m_workshop.first,
                           roundMoney(amount), u"李仓管"_s, kAdminName, u"王质检"_s, QString()});
        m_receiptLines.append({no, product, q, p.unit, q, price, amount, QString()});
        row.quantity += q;
        row.value += amount;
        // The average is recomputed only when the quantity is not zero.
        if (!isZeroQty(row.quantity)) row.average = row.value / row.quantity;
        row.moved = true;
        m_journal.append({plant::kOrgan, dayStart(d), dayStart(d), product, row.warehouse, q, price, 0.0, 0.0, u"105"_s, no,
                          u"入库单"_s, row.quantity, row.value, kAdminName});
        log(d, u"新建入库单, 单号: "_s + no);
        // One each for the receipt, its line and the journal row; the log entry is counted by
        // log().
        m_pending += 3;
        return row;
    }

    // Posts an issue line at the row's average cost; returns the unit cost.
    double issue(const QString& issueNo, const QString& typeCode, const QString& product, double q, const QDate& d,
                 const QString& remark) {
        // stockFor runs first, so the quantity never drops below zero beyond the tolerance;
        // issuing at the average lowers quantity and value together and leaves the average
        // unchanged.
        StockRow& row = stockFor(product, q, d);
        const double price = row.average;
        row.quantity -= q;
        row.value -= price * q;
        row.moved = true;
        m_issueLines.append({issueNo, product, m_products[product].unit, q, price, price * q, remark});
        m_journal.append({plant::kOrgan, dayStart(d), dayStart(d), product, row.warehouse, 0.0, 0.0, q, price, typeCode,
                          issueNo, u"出库单"_s, row.quantity, row.value, kAdminName});
        m_pending += 2;
        return price;
    }

    // The day's notes: a client's lines of the day together, eight a note.
    void deliverDay(const QDate& d, const std::vector<int>& indexes) {
        // Cuts a run of indexes at a change of client or at eight lines: eleven lines for one
        // client make a note of eight and a note of three.
        for (size_t from = 0; from < indexes.size();) {
            const QString client = m_deliveries[indexes[from]].client;
            size_t to = from;
            while (to < indexes.size() && to - from < kMaxLines && m_deliveries[indexes[to]].client == client) ++to;
            QList<const Delivery*> lines;
            for (size_t k = from; k < to; ++k) lines << &m_deliveries[indexes[k]];
            note(d, client, lines);
            from = to;
        }
    }

    void note(const QDate& d, const QString& client, const QList<const Delivery*>& lines) {
        // Each note gets its own issue. About 8% of notes are paid at once, put the total into
        // 已收金额 and create no receivables and no returns.
        const QString no = next(u"SG"_s, d), issueNo = next(u"OL"_s, d);
        const QString driver = m_rng.pick(kDrivers);
        const bool atOnce = m_rng.chance(0.08);
        const QString payment = atOnce ? u"即结"_s : u"待付"_s;
        double total = 0;
        for (const Delivery* l : lines) {
            const Order* o = l->order >= 0 ? &m_orders[l->order] : nullptr;
            const QString product = o ? o->product : l->product;
            const Product& p = m_products[product];
            const double q = roundQty(l->quantity);
            // An order's line takes the order price, a line without one its planned price; the 件
            // count is whole thousands, at least 1, and the weight is 0.008 per unit.
            const double price = roundTo(o ? o->price : l->price, 6);
            const double amount = roundMoney(q * price);
            total += amount;
            const QString clientOrderNo = o ? o->clientOrderNo : QString();
            m_noteLines.append({no, o ? o->number : QString(), product, q, p.unit, price, amount, price, amount,
                                u"%1件"_s.arg(std::max(1, int(q / 1000))), clientOrderNo, QString(), roundQty(q * 0.008)});
            issue(issueNo, u"202"_s, product, q, d, clientOrderNo);
            if (!atOnce) {
                m_receivables.append({plant::kOrgan, client, clientOrderNo, no, driver, amount, dayStart(d), product,
                                      p.description, p.unit, q, price, amount, u"送货单"_s});
                ++m_out.receivables;
            }
            // About 3% of credit lines come back in part, 2 to 12 days later at the note price:
            // 0.5% to 3% of the quantity, at least 1.
            if (!atOnce && m_rng.chance(0.03)) {
                const double back = std::max(1.0, std::floor(q * m_rng.range(0.005, 0.03)));
                m_returnsDue[capped(d.addDays(m_rng.between(2, 12)))].append(
                    {client, product, p.unit, p.description, back, price});
            }
            m_pending += 2;
        }
        total = roundMoney(total);
        m_notes.append({no, dayStart(d), client, driver, QString(), payment, atOnce ? total : 0.0, total, plant::kOrgan,
                        issueNo, kAdminName, dayStart(d)});
        m_issues.append({issueNo, dayStart(d), no, client, m_clientNames.value(client), u"202"_s, kAdminName, driver,
                         plant::kOrgan, payment});
        log(d, u"新建送货单, 单号: "_s + no);
        ++m_out.notes;
        ++m_out.issues;
    }

    void sell(const Sale& s) {
        const QDate d = s.day;
        const QString no = next(u"XS"_s, d);
        double total = 0;
        // The total adds each line already rounded to money, then rounds the sum again.
        for (int k = 0; k < s.lines.size(); ++k) total += roundMoney(s.lines[k].second * s.prices[k]);
        total = roundMoney(total);
        m_salesNotes.append({no, plant::kOrgan, dayStart(d), s.customer, s.payment, u"刘销售"_s, total, s.issued ? 1 : 0});
        ++m_out.salesNotes;
        QString issueNo;
        if (s.issued) {
            issueNo = next(u"OL"_s, d);
            m_issues.append({issueNo, dayStart(d), no, s.clientCode, s.customer, u"203"_s, kAdminName, u"刘销售"_s,
                             plant::kOrgan, QString()});
            ++m_out.issues;
        }
        for (int k = 0; k < s.lines.size(); ++k) {
            const auto& [product, q] = s.lines[k];
            const Product& p = m_products[product];
            // An unissued sale records the row's current average as cost without moving stock, and
            // gets no issue, no receivable and no log entry.
            const double cost = s.issued ? issue(issueNo, u"203"_s, product, q, d, QString()) : m_rows[product].average;
            m_salesLines.append({no, product, q, p.unit, s.prices[k], roundTo(cost, 6), roundMoney(q * s.prices[k]),
                                 roundMoney(q * cost), p.warehouse});
        }
        // Only issued credit sales to a known client become receivables, one per sale for its
        // total, with no product detail.
        if (s.issued && s.payment == u"待付"_s && !s.clientCode.isEmpty()) {
            m_receivables.append({plant::kOrgan, s.clientCode, no, issueNo, QString(), total, dayStart(d), QString(),
                                  QString(), QString(), 0.0, 0.0, 0.0, u"送货单"_s});
            ++m_out.receivables;
        }
        if (s.issued) log(d, u"新建出库单, 单号: "_s + issueNo);
    }

    void giveBack(const QDate& d, const ReturnDue& r) {
        // A return adds a negative receivable for its amount but moves no stock and writes no
        // journal row.
        const QString no = next(u"EP"_s, d);
        const double amount = roundMoney(r.quantity * r.price);
        m_returns.append({no, plant::kOrgan, dayStart(d), amount, r.client, m_rng.pick(kReasons), m_rng.pick(kDrivers),
                          kAdminName});
        m_returnLines.append({no, r.product, r.unit, roundTo(r.price, 6), roundQty(r.quantity), roundTo(amount, 4), QString()});
        m_receivables.append({plant::kOrgan, r.client, QString(), no, QString(), -roundTo(amount, 4), dayStart(d), r.product,
                              r.description, r.unit, -roundQty(r.quantity), roundTo(r.price, 6), -roundTo(amount, 4),
                              u"退货单"_s});
        log(d, u"新建退货单, 单号: "_s + no);
        ++m_out.returns;
        ++m_out.receivables;
    }

    void flush() {
        // Every queued list goes into one transaction in a fixed table order, and the lists are
        // cleared only after the commit.
        Transaction tx(m_db);
        insertRows(m_db, kHeadReceipt, kGroupReceipt, m_receipts);
        insertRows(m_db, kHeadReceiptLine, kGroupReceiptLine, m_receiptLines);
        insertRows(m_db, kHeadNote, kGroupNote, m_notes);
        insertRows(m_db, kHeadNoteLine, kGroupNoteLine, m_noteLines);
        insertRows(m_db, kHeadSale, kGroupSale, m_salesNotes);
        insertRows(m_db, kHeadSaleLine, kGroupSaleLine, m_salesLines);
        insertRows(m_db, kHeadIssue, kGroupIssue, m_issues);
        insertRows(m_db, kHeadIssueLine, kGroupIssueLine, m_issueLines);
        insertRows(m_db, kHeadJournal, kGroupJournal, m_journal);
        insertRows(m_db, kHeadReturn, kGroupReturn, m_returns);
        insertRows(m_db, kHeadReturnLine, kGroupReturnLine, m_returnLines);
        insertRows(m_db, kHeadReceivable, kGroupReceivable, m_receivables);
        insertRows(m_db, kHeadLog, kGroupLog, m_log);
        tx.commit();
        for (QList<QVariantList>* l : {&m_receipts, &m_receiptLines, &m_notes, &m_noteLines, &m_salesNotes, &m_salesLines,
                                       &m_issues, &m_issueLines, &m_journal, &m_returns, &m_returnLines, &m_receivables,
                                       &m_log})
            l->clear();
        m_pending = 0;
    }

    // The stock rows and the orders delivered in part, as they stand.
    void finish() {
        flush();
        Transaction tx(m_db);
        QList<QVariantList> rows;
        for (const QString& product : std::as_const(m_stocked)) {
            const StockRow& r = m_rows[product];
            // Only rows a receipt or issue touched are written back, matched by their 序号.
            if (r.moved) rows.append({r.id, r.quantity, r.value, r.average});
        }
        plant::updateRows(m_db, u"UPDATE Lib_库存信息表 SET 实有库存 = v.column2, 库存成本 = v.column3, 平均成本 = v.column4 FROM (VALUES "_s,
                   u"(CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION))"_s,
                   u") AS v WHERE Lib_库存信息表.序号 = v.column1"_s, rows);
        rows.clear();
        for (const Order& o : std::as_const(m_orders))
            if (!o.finished && o.planned > 0) {
                const DeliveryOutcome outcome = deliveryOutcome(o.planned, o.quantity);
                rows.append({o.number, o.planned, outcome.word, outcome.finishes ? 1 : 0});
            }
        plant::updateRows(m_db, u"UPDATE Pro_生产单主表 SET 已送数量 = v.column2, 送货状态 = v.column3, 完成标志 = v.column4 FROM (VALUES "_s,
                   u"(CAST(? AS VARCHAR(20)), CAST(? AS DOUBLE PRECISION), CAST(? AS VARCHAR(10)), CAST(? AS INTEGER))"_s,
                   u") AS v WHERE Pro_生产单主表.生产单号 = v.column1"_s, rows);
        tx.commit();
    }

    Database& m_db;
    QDate m_last;
    Rng m_rng;
    QDate m_first;
    QStringList m_clients, m_stocked;
    QHash<QString, QString> m_clientNames;
    QHash<QString, Product> m_products;
    QHash<QString, StockRow> m_rows;
    QList<Order> m_orders;
    // Department code and name of the receiving workshop; the default name applies when the plant
    // has no department.
    QPair<QString, QString> m_workshop{QString(), u"制袋车间"_s};
    std::vector<Delivery> m_deliveries;
    std::vector<Sale> m_sales;
    std::map<QDate, QList<ReturnDue>> m_returnsDue;
    // Number counters keyed by prefix plus the yyyyMMdd day.
    QHash<QString, int> m_sequence;
    // Log entries per day so far, for at().
    QHash<QDate, int> m_clockOf;
    QList<QVariantList> m_receipts, m_receiptLines, m_notes, m_noteLines, m_salesNotes, m_salesLines, m_issues,
        m_issueLines, m_journal, m_returns, m_returnLines, m_receivables, m_log;
    // Rough count of rows queued since the last flush, compared with 20,000 at each day's end.
    qint64 m_pending = 0;
    GeneratedDeliveries m_out;
};

} // namespace

// Runs one Writer over the days from the scale's first day to lastDay and returns its counts.
GeneratedDeliveries generateDeliveries(Database& db, const PlantScale& scale, const QDate& lastDay, quint64 seed) {
    Writer w(db, scale, lastDay, seed);
    return w.run();
}

} // namespace tarvik
