/*
 * Generates production orders day by day from the products, raw materials, clients and providers
 * already in the database, and writes them with their child rows through multi-row inserts.
 * generateOrders reads that master data first and tops up the process table when it holds fewer
 * than six codes. It then walks each day from firstDay to lastDay, appending one header, perOrder
 * material rows, six process rows and one data, summary, picture and log row per order into Rows.
 * flush sends the seven lists in one transaction once 2000 headers have built up, and again at the
 * end. Last, each product's quantity still in production is added to its first stock row, or a
 * stock row is created for it.
 */
#include "OrderPlan.h"
#include "PlantPlan.h"

#include "core/BatchSql.h"
#include "core/DatabaseSetup.h"
#include "core/Dates.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "production/OrderStates.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarvik {

// Sys_操作流水表 is written here as well, but the row counts in generatePlant reach it through
// plantTables instead.
QStringList orderTables() {
    return {u"Bas_工序信息表"_s, u"Pro_生产单主表"_s, u"Pro_生产单物料子表"_s, u"Pro_生产工序子表"_s,
            u"Pro_生产单工艺子表"_s, u"Pro_生产工艺子表"_s, u"Pro_生产单图片子表"_s};
}

namespace {

using plant::Rng;

// Upper bound on material rows per order; generateOrders lowers it to the number of raw materials
// when there are fewer.
constexpr int kMaterialsPerOrder = 12;
// Process rows per order, and also the least number of process codes ensured before any order is
// made.
constexpr int kProcessesPerOrder = 6;

// Names for the codes created when the process table is short: index i gives code GX(i+1) with
// this name.
const QStringList kProcessNames = {u"吹膜"_s, u"凹版印刷"_s, u"干式复合"_s, u"无溶剂复合"_s, u"熟化"_s,
                                   u"分切"_s, u"三边封制袋"_s, u"自立拉链袋"_s, u"背封制袋"_s, u"检验包装"_s};
// Part roles go to an order's material rows by position k modulo ten, so with twelve materials the
// eleventh and twelfth reuse the first two roles.
const QStringList kParts = {u"印刷基材1"_s, u"印刷基材2"_s, u"复合基材1"_s, u"复合基材2"_s, u"复合基材3"_s,
                            u"复合基材4"_s, u"制袋用料1"_s, u"制袋用料2"_s, u"辅料"_s, u"其他材料"_s};

// Columns read from Bas_物料信息表: number, description and unit.
struct Material {
    QString number, description, unit;
};

// The rows of the seven tables, flushed every few thousand orders.
struct Rows {
    // Each entry holds one row's bound values, in the column order of the matching head text
    // below.
    QList<QVariantList> headers, materials, processes, data, summaries, pictures, log;
    void clear() { *this = Rows{}; }
};

// The row appended in generateOrders must follow this column list exactly; kHeaderGroup has one
// placeholder for each of the 40 columns.
const QString kHeaderHead =
    u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 交货日期, 订单编号, 客户编号, 物料编号, 产品条码, 成品规格, "
    u"订单数量, 单价, 生产数量, 工价, 委外标志, 部门编号, 部门名称, 材料, 机台, 特别要求, 备注, 制单员, 制版状态, 审批标志, "
    u"通过标志, 审批人, 审批日期, 审批意见, 领料标志, 领料状态, 入库标志, 入库状态, 入库数量, 送货标志, 送货状态, 已送数量, "
    u"完成标志, 排产编号, 排产日期, 排产标志, 生产班组) VALUES "_s;
const QString kHeaderGroup = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             u"?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
// Each head and group pair goes to insertRows together with the matching Rows list, and each group
// holds one placeholder per column named in its head.
const QString kMaterialHead = u"INSERT INTO Pro_生产单物料子表 (生产单号, 部件名称, 物料编号, 单位, 单位用量, 需要数量, "
                              u"库存数量, 差额, 备注, 已领数量) VALUES "_s;
const QString kMaterialGroup = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kProcessHead = u"INSERT INTO Pro_生产工序子表 (生产单号, 工序编号, 工序内容, 工序单价, 生产数量, 备注, 完成数量, "
                             u"废品总数) VALUES "_s;
const QString kProcessGroup = u"(?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kDataHead = u"INSERT INTO Pro_生产单工艺子表 (生产单号, 材质, 用料规格, 印刷, 复合, 制袋, 版号, 色数, 制袋类型, "
                          u"印刷机号, 生产数量) VALUES "_s;
const QString kDataGroup = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kSummaryHead = u"INSERT INTO Pro_生产工艺子表 (生产单号, 印刷基材, 印刷1数量, 复合基材一, 复合1数量) VALUES "_s;
const QString kSummaryGroup = u"(?, ?, ?, ?, ?)"_s;
const QString kPictureHead = u"INSERT INTO Pro_生产单图片子表 (生产单号) VALUES "_s;
const QString kPictureGroup = u"(?)"_s;
const QString kLogHead = u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES "_s;
const QString kLogGroup = u"(?, ?, ?, ?)"_s;

// The seven lists are written inside one transaction, headers first. The lists are cleared only
// after commit returns, so they are emptied only once their rows are committed.
void flush(Database& db, Rows& rows) {
    Transaction tx(db);
    insertRows(db, kHeaderHead, kHeaderGroup, rows.headers);
    insertRows(db, kMaterialHead, kMaterialGroup, rows.materials);
    insertRows(db, kProcessHead, kProcessGroup, rows.processes);
    insertRows(db, kDataHead, kDataGroup, rows.data);
    insertRows(db, kSummaryHead, kSummaryGroup, rows.summaries);
    insertRows(db, kPictureHead, kPictureGroup, rows.pictures);
    insertRows(db, kLogHead, kLogGroup, rows.log);
    tx.commit();
    rows.clear();
}

// Rows are ordered by material number, so rng.pick sees the same list order on each run for the
// same data.
QList<Material> materialsOf(Database& db, const QString& condition) {
    QList<Material> out;
    // The condition is fixed text of this file.
    Query q(db, u"SELECT 物料编号, 物料描述, 单位 FROM Bas_物料信息表 WHERE 机构编号 = ? AND "_s + condition +
                    u" ORDER BY 物料编号"_s);
    q.bind(plant::kOrgan).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2)});
    return out;
}

// Runs a one-column query whose single placeholder is bound to the plant organ, and returns the
// texts in query order.
QStringList column(Database& db, const QString& sql) {
    QStringList out;
    Query q(db, sql);
    q.bind(plant::kOrgan).exec();
    while (q.next()) out << q.text(0);
    return out;
}

// Orders of an ordinary working day; Sundays see a third.
int ordersOn(const PlantScale& scale, const QDate& day) {
    // The daily count grows with plant size: 5000 or more materials give 6, 100 to 4999 give 2,
    // fewer give 1.
    const int perDay = scale.materials >= 5000 ? 6 : scale.materials >= 100 ? 2 : 1;
    // Sunday rounds the third up: 6 gives (6+2)/3 = 2, and both 2 and 1 give 1.
    return day.dayOfWeek() == Qt::Sunday ? (perDay + 2) / 3 : perDay;
}

} // namespace

GeneratedOrders generateOrders(Database& db, const PlantScale& scale, quint64 seed) {
    // The seed is XORed with a constant, so this stream differs from the Rng(seed) that
    // generatePlant uses for the plant.
    Rng rng(seed ^ 0x5052'4f44'554eULL);
    const QString organ = plant::kOrgan;
    // Products are the materials whose category code starts with 3, and raw materials those whose
    // code starts with 1.
    const QList<Material> products = materialsOf(db, u"类别编号 LIKE '3%'"_s);
    const QList<Material> raw = materialsOf(db, u"类别编号 LIKE '1%'"_s);
    const QStringList clients = column(db, u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号"_s);
    const QStringList providers = column(db, u"SELECT 供应商编号 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号"_s);
    // A plant too small for orders (a test's tiny one without products) gets none.
    if (products.isEmpty() || raw.isEmpty() || clients.isEmpty() || providers.isEmpty()) return {};
    // perOrder drives both the material draw and the summary indexes; with fewer than twelve raw
    // materials, each order takes all of them.
    const int perOrder = std::min(kMaterialsPerOrder, int(raw.size()));
    // Maps provider number to name for the header's 部门名称 column; an empty processor looks up no
    // key and yields an empty name.
    QHash<QString, QString> providerNames;
    {
        Query q(db, u"SELECT 供应商编号, 供应商名称 FROM Bas_供应商信息表 WHERE 机构编号 = ?"_s);
        q.bind(organ).exec();
        while (q.next()) providerNames.insert(q.text(0), q.text(1));
    }

    // The processes, as the process window would have entered them.
    QStringList processes = column(db, u"SELECT 工序编号 FROM Bas_工序信息表 WHERE 机构编号 = ? ORDER BY 工序编号"_s);
    // Only codes from GX01 to GX10 that are missing get inserted, and existing codes are kept.
    // Afterwards the list holds all ten GX codes, so the modulo indexing of processes has at least
    // six entries.
    if (processes.size() < kProcessesPerOrder) {
        Transaction tx(db);
        QList<QVariantList> rows;
        for (int i = 0; i < kProcessNames.size(); ++i) {
            // The index is zero-padded to two digits: i=0 gives GX01 and i=9 gives GX10.
            const QString code = u"GX%1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
            if (processes.contains(code)) continue;
            // The unit price rises 0.001 per code: GX01 gets 0.002 and GX10 gets 0.011.
            rows.append({code, kProcessNames[i], kProcessNames[i] + u"作业"_s, roundTo(0.002 + 0.001 * i, 4), organ});
            processes << code;
        }
        insertRows(db, u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 机构编号) VALUES "_s,
                   u"(?, ?, ?, ?, ?)"_s, rows);
        tx.commit();
    }

    GeneratedOrders out;
    QHash<QString, double> inProduction; // product → Σ(订单数量 − 入库数量)
    Rows rows;
    // Orders dated before lastDay minus 60 days count as old and finished; later ones get a random
    // state.
    const QDate recent = scale.lastDay.addDays(-60);
    const QString maker = kAdminName;
    for (QDate day = scale.firstDay(); day <= scale.lastDay; day = day.addDays(1)) {
        // The cap also bounds the per-day sequence number i + 1 passed to noteNumber.
        const int n = std::min(ordersOn(scale, day), plant::kMaxPerDay);
        for (int i = 0; i < n; ++i) {
            const QString no = plant::noteNumber(u"PN"_s, day, i + 1);
            const Material& product = rng.pick(products);
            const QString client = rng.pick(clients);
            // The quantity is 1000 times rng.between(2, 60), so it always lands on a whole
            // thousand.
            const double quantity = 1000.0 * rng.between(2, 60);
            const bool outsourced = rng.chance(0.1);
            // Only outsourced orders name a provider as processor; the others leave it empty,
            // which also empties the name column.
            const QString processor = outsourced ? rng.pick(providers) : QString();
            // A day's orders are ten minutes apart from 09:00, so order i=3 is at 09:30.
            const QDateTime at(day, QTime(9, 0).addSecs(600 * i));

            // The state: old orders are finished; recent ones in every state.
            bool reviewed = true, passed = true, finished = false, scheduled = false;
            double stored = 0, delivered = 0;
            QString reviewer = orderword::autoApprover, remark;
            // Old orders are fully stored and delivered, and they are scheduled unless outsourced.
            if (day < recent) {
                finished = true;
                stored = delivered = quantity;
                scheduled = !outsourced;
            } else {
                // kind spreads recent orders: 0 is waiting (10%), 1 rejected (10%), 2 to 4
                // approved and partly stored (30%), and 5 to 9 approved and open with nothing
                // stored (50%).
                const int kind = rng.between(0, 9);
                if (kind == 0) reviewed = passed = false, reviewer.clear();           // waiting
                else if (kind == 1) passed = false, reviewer = u"王建华"_s, remark = u"请核对单价"_s; // rejected
                else if (kind <= 4) stored = roundQty(quantity * rng.between(1, 9) / 10.0); // partly stored
                // Only passed, in-house recent orders can be scheduled, each with a one-in-two
                // chance.
                scheduled = passed && !outsourced && rng.chance(0.5);
            }
            // warehouseWord chooses the word from stored against quantity; recent orders are never
            // delivered, so their delivery word is orderword::none.
            const QString word = stored <= 0 ? orderword::none : warehouseWord(stored, quantity);
            const QString deliveryWord = delivered <= 0 ? orderword::none : orderword::all;
            // Values follow kHeaderHead's order. Unreviewed orders get a null QDateTime for 审批日期.
            // Unscheduled ones get a null 排产日期 and empty 排产编号 and 生产班组. 生产数量 is 35% of quantity,
            // and 工价 is zero unless the order is outsourced.
            rows.headers.append(
                {no, organ, dayStart(day), dayStart(day.addDays(rng.between(7, 30))), u"KH%1-%2"_s.arg(day.year()).arg(i + 1),
                 client, product.number, u"69"_s + product.number, u"%1*%2"_s.arg(rng.between(10, 40) * 10).arg(rng.between(10, 40) * 10),
                 quantity, roundTo(rng.range(0.1, 1.5), 5), roundQty(quantity * 0.35), outsourced ? roundTo(rng.range(0.02, 0.09), 4) : 0.0,
                 outsourced ? 1 : 0, processor, providerNames.value(processor), u"BOPP/CPP"_s, u"8色凹印机 %1#"_s.arg(i % 4 + 1),
                 QString(), QString(), maker, orderword::all, reviewed ? 1 : 0, passed ? 1 : 0, reviewer,
                 reviewed ? QVariant(at) : QVariant(QMetaType(QMetaType::QDateTime)), remark, finished ? 1 : 0,
                 finished ? orderword::all : orderword::none, 0, word, stored, 0, deliveryWord, delivered, finished ? 1 : 0,
                 scheduled ? u"PC%1"_s.arg(no.mid(4)) : QString(),
                 scheduled ? QVariant(dayStart(day.addDays(1))) : QVariant(QMetaType(QMetaType::QDateTime)), scheduled ? 1 : 0,
                 scheduled ? u"印刷%1班"_s.arg(i % 3 + 1) : QString()});
            // 12 distinct materials, in part roles.
            QList<int> picked;
            // Indexes are drawn until perOrder distinct ones are found; the loop ends because
            // perOrder never exceeds raw.size().
            while (picked.size() < perOrder) {
                const int m = rng.between(0, int(raw.size()) - 1);
                if (!picked.contains(m)) picked << m;
            }
            QList<double> needs;
            for (int k = 0; k < picked.size(); ++k) {
                const Material& m = raw[picked[k]];
                // Usage per unit lies between 0.001 and 0.05, and needed is usage × quantity.
                // Stock is drawn up to twice that need, so 差额 can take either sign.
                const double usage = roundTo(rng.range(0.001, 0.05), 5);
                const double needed = roundQty(usage * quantity);
                needs << needed;
                const double stock = roundQty(rng.range(0, 2 * needed));
                // 已领数量 is the full need only on finished orders.
                rows.materials.append({no, kParts[k % kParts.size()], m.number, m.unit, usage, needed, stock,
                                       roundQty(stock - needed), QString(), finished ? needed : 0.0});
            }
            for (int k = 0; k < kProcessesPerOrder; ++k) {
                // Processes rotate with the order's index in the day: order i takes codes i to
                // i+5, each modulo the list size.
                const QString& p = processes[(i + k) % processes.size()];
                rows.processes.append({no, p, QString(), roundTo(0.002 + 0.001 * k, 4), quantity, QString(),
                                       finished ? quantity : 0.0, 0.0});
            }
            // 版号 is BG- followed by the note number's last five characters.
            rows.data.append({no, u"BOPP/CPP"_s, u"0.045*1050"_s, 1, 1, 1, u"BG-%1"_s.arg(no.right(5)), u"6"_s,
                              u"三边封"_s, u"8色凹印机 %1#"_s.arg(i % 4 + 1), QString::number(quantity)});
            // The summary pairs the first picked material with the third, or with the last when
            // perOrder is below 3, and takes the same indexes into needs.
            const Material& first = raw[picked[0]];
            const Material& second = raw[picked[std::min(2, perOrder - 1)]];
            rows.summaries.append({no, first.description, u"%1 %2"_s.arg(needs[0]).arg(first.unit), second.description,
                                   u"%1 %2"_s.arg(needs[std::min(2, perOrder - 1)]).arg(second.unit)});
            rows.pictures.append({no});
            rows.log.append({at, u"新建生产单, 单号: "_s + no, organ, maker});
            // Only the unstored part is added, so finished orders add zero because stored equals
            // quantity.
            inProduction[product.number] += quantity - stored;
            ++out.orders;
            if (!finished) ++out.open;
            // Records the first generated order's product and client for the caller.
            if (out.product.isEmpty()) out.product = product.number, out.client = client;
        }
        // The check runs once per day, after that day's orders, so a flush carries 2000 headers or
        // a few more.
        if (rows.headers.size() >= 2000) flush(db, rows);
    }
    // Sends whatever remains after the last day.
    flush(db, rows);

    // Stock in production on each product's first stock row (created at zero when missing).
    Transaction tx(db);
    // Sorting the keys fixes the update order, since QHash iteration order is not fixed.
    QStringList keys = inProduction.keys();
    keys.sort();
    for (const QString& product : keys) {
        const double q = roundQty(inProduction.value(product));
        // Only the row with the lowest 序号 for this organ and product is updated, so one stock row
        // carries the whole amount.
        Query u(db, u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 + ? WHERE 序号 = (SELECT MIN(序号) FROM Lib_库存信息表 "
                    u"WHERE 机构编号 = ? AND 物料编号 = ?)"_s);
        u.bindAll({q, organ, product}).exec();
        // When no row was updated, a new one is built from the material master. It takes its
        // warehouse and stock limits from Bas_物料信息表, holds q in 在产库存 and zero in every other stock
        // and cost column.
        if (u.rowsAffected() > 0) continue;
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 在产库存, 委外库存, 平均成本, "
                u"库存成本, 最新单价, 最低库存量, 最高库存量) SELECT ?, 仓库编号, 物料编号, 0, 0, ?, 0, 0, 0, 0, 最低存量, 最高存量 "
                u"FROM Bas_物料信息表 WHERE 物料编号 = ?"_s,
                {organ, q, product});
    }
    // One transaction covers all the stock updates and inserts.
    tx.commit();
    return out;
}

} // namespace tarvik
