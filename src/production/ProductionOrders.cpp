/*
 * Keeps production orders for the current organisation: the header in Pro_生产单主表 plus its material,
 * process, summary, process-data and picture rows. It fills a new order from product masters and
 * BOM explosion, and it loads, copies, creates, modifies, deletes, approves, reverses and
 * force-completes orders. Every change keeps stock in production at Σ(订单数量 − 入库数量) per product:
 * create adds the order quantity through a PostingRunner save, modify adds the difference, and
 * remove takes back what is still open. Modify and remove lock the header before the stock rows
 * and refuse passed or finished orders; review and reverse update only while the stored flags
 * still match. On every modify the child rows are deleted and written again, with values kept by
 * other windows carried over by key.
 */
#include "production/ProductionOrders.h"

#include "basic/Bom.h"
#include "basic/Processes.h"
#include "core/ApprovalSwitches.h"
#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/WriteCheck.h"
#include "production/ProductSheets.h"
#include "warehouse/PostingSave.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Table names that checkText measures entry text against; the SQL elsewhere spells its tables out.
const QString kHeader = u"Pro_生产单主表"_s;
const QString kMaterials = u"Pro_生产单物料子表"_s;
const QString kProcesses = u"Pro_生产工序子表"_s;
const QString kProcessCopy = u"Pro_生产单工艺子表"_s;

// Returned when the locked header read finds no order of this number in the organisation.
QString goneMessage() { return u"该生产单已不存在, 请重新查询!"_s; }

// The organisation's stock of the material named by `material` (an SQL
// expression of the statement): the sum of its rows, as the BOM explosion
// reads it. The organisation is bound where it stands.
QString organStock(const QString& material) {
    // The subquery carries one placeholder, so the organisation must be bound at the position this
    // expression takes in the full statement. In load it comes before the order number; in
    // freshAvailability it is the first of three binds. A material without stock rows gives 0, not
    // NULL.
    return u"COALESCE((SELECT SUM(s.实有库存) FROM Lib_库存信息表 s WHERE s.机构编号 = ? AND s.物料编号 = "_s + material +
           u"), 0)"_s;
}

// The rows a save writes: materials with a material and a need, processes
// with a process.
QList<OrderMaterial> savedMaterials(const ProductionOrder& o) {
    // Rows with a blank material code or a zero need are left out, so a grid line the user only
    // started is never stored.
    QList<OrderMaterial> out;
    for (const OrderMaterial& m : o.materials)
        if (!m.material.trimmed().isEmpty() && !isZeroQty(m.needed)) out << m;
    return out;
}

QList<OrderProcess> savedProcesses(const ProductionOrder& o) {
    QList<OrderProcess> out;
    for (const OrderProcess& p : o.processes)
        if (!p.code.trimmed().isEmpty()) out << p;
    return out;
}

// 制版状态 at save: the entry rules over the grid's materials.
QString entryAvailability(const ProductionOrder& o) {
    // Every row with a material counts here, including rows with a zero need that savedMaterials
    // drops.
    QList<MaterialCover> cover;
    for (const OrderMaterial& m : o.materials)
        if (!m.material.trimmed().isEmpty()) cover.append({m.needed, m.stock});
    return availabilityWord(cover, AvailabilityAt::Entry);
}

// A quantity as text, as the shop-floor summary shows it: 3 decimals at
// most, no trailing zeros.
QString quantityText(double v) { return QString::number(roundQty(v), 'f', QLocale::FloatingPointShortest); }

// The six pairs of the material summary (Pro_生产工艺子表), one per base
// part role: the material's description, and its need with its unit.
const QStringList& summaryColumns() {
    // Twelve columns in pairs: index 2k holds the description and 2k+1 the need of base role k,
    // the order summaryValues fills them in.
    static const QStringList c{u"印刷基材"_s,   u"印刷1数量"_s, u"印刷基材二"_s, u"印刷2数量"_s,
                               u"复合基材一"_s, u"复合1数量"_s, u"复合基材二"_s, u"复合2数量"_s,
                               u"复合基材三"_s, u"复合3数量"_s, u"复合基材四"_s, u"复合4数量"_s};
    return c;
}

// Only the first six part roles map to summary pairs. Materials of other roles are skipped, and a
// later row of the same role overwrites an earlier one. Example: a row of role 复合基材2 (index 3)
// with need 1.25 and unit kg fills positions 6 and 7 with its description and "1.25 kg". Pairs
// without a row stay empty strings, so the list always has twelve values.
QVariantList summaryValues(const QList<OrderMaterial>& rows) {
    const QStringList roles = ProductionOrderService::partRoles().mid(0, 6);
    QVariantList values;
    for (int i = 0; i < summaryColumns().size(); ++i) values << QString();
    for (const OrderMaterial& m : rows) {
        const qsizetype role = roles.indexOf(m.partName);
        if (role < 0) continue;
        values[role * 2] = m.description;
        values[role * 2 + 1] = quantityText(m.needed) + u" "_s + m.unit;
    }
    return values;
}

// One ? per value, comma separated: n = 3 gives "?, ?, ?".
QString placeholdersFor(qsizetype n) { return QStringList(n, u"?"_s).join(u", "_s); }

// The header columns entry and modification write from the order, in order.
const QStringList& orderColumns() {
    // Nineteen columns whose order orderValues follows one for one; create and modify both join
    // them into their SQL.
    static const QStringList c{u"单据日期"_s, u"交货日期"_s, u"订单编号"_s, u"客户编号"_s, u"物料编号"_s,
                               u"产品条码"_s, u"成品规格"_s, u"订单数量"_s, u"单价"_s,     u"生产数量"_s,
                               u"工价"_s,     u"委外标志"_s, u"部门编号"_s, u"部门名称"_s, u"材料"_s,
                               u"机台"_s,     u"特别要求"_s, u"备注"_s,     u"制版状态"_s};
    return c;
}

// An invalid order date becomes today. The unit price is rounded to five decimals and the
// outsource rate to four, and 制版状态 is worked out from the grid as entered.
QVariantList orderValues(const ProductionOrder& o, const QDate& today) {
    // 材料 and 机台 follow the process data when the window left them empty.
    const QString materialText = o.materialText.isEmpty() ? o.process.text(u"材质"_s) : o.materialText;
    const QString machine = o.machine.isEmpty() ? o.process.text(u"印刷机号"_s) : o.machine;
    return {dayStart(o.date.isValid() ? o.date : today),
            dayStart(o.due),
            o.clientOrderNo,
            o.client,
            o.product,
            o.productBarcode,
            o.productSize,
            roundQty(o.quantity),
            roundTo(o.price, 5),
            roundQty(o.metres),
            roundTo(o.outsourcePrice, 4),
            o.outsourced ? 1 : 0,
            o.processor,
            o.processorName,
            materialText,
            machine,
            o.special,
            o.remark,
            entryAvailability(o)};
}

// The approval columns at entry and modification.
const QStringList& reviewColumns() {
    // The order in which reviewValues returns its values.
    static const QStringList c{u"审批标志"_s, u"通过标志"_s, u"审批人"_s, u"审批日期"_s};
    return c;
}

// An invalid review time is written as a typed null QDateTime rather than as an invalid value.
QVariantList reviewValues(const EntryReview& r) {
    return {r.reviewed ? 1 : 0, r.passed ? 1 : 0, r.reviewer,
            r.reviewedAt.isValid() ? QVariant(r.reviewedAt) : QVariant(QMetaType(QMetaType::QDateTime))};
}

// Insert prefixes, each paired with one value group. A group has one ? per listed column (ten for
// materials, eight for processes), in the order materialValues and processValues supply them.
const QString kMaterialInsert = u"INSERT INTO Pro_生产单物料子表 (生产单号, 部件名称, 物料编号, 单位, 单位用量, 需要数量, "
                                u"库存数量, 差额, 备注, 已领数量) VALUES "_s;
const QString kMaterialGroup = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
const QString kProcessInsert = u"INSERT INTO Pro_生产工序子表 (生产单号, 工序编号, 工序内容, 工序单价, 生产数量, 备注, "
                               u"完成数量, 废品总数) VALUES "_s;
const QString kProcessGroup = u"(?, ?, ?, ?, ?, ?, ?, ?)"_s;

// issued is 0 on create and the carried-over 已领数量 on modify; 差额 is stored from difference(), stock
// minus need.
QVariantList materialValues(const QString& number, const OrderMaterial& m, double issued) {
    return {number,
            m.partName,
            m.material,
            m.unit,
            roundTo(m.unitUsage, 5),
            roundQty(m.needed),
            m.stock,
            m.difference(),
            m.remark,
            issued};
}

// done and scrap are the 完成数量 and 废品总数 other windows recorded, or 0 for a new order.
QVariantList processValues(const QString& number, const OrderProcess& p, double done, double scrap) {
    return {number, p.code, p.content, p.rate, p.output, p.remark, done, scrap};
}

// An empty picture is stored as a null QByteArray, so the column holds NULL rather than empty
// bytes.
QVariant picture(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

QVariantList pictureValues(const ProductionOrder& o) {
    return {picture(o.pictures[0]), picture(o.pictures[1]), picture(o.pictures[2])};
}

// The summary, process data and pictures of an order: one row each, updated
// when it exists, inserted otherwise. The material and process rows go and
// are written again by the caller.
struct OwnRows {
    // Whether each of the three single rows already exists; all false, as create passes, inserts
    // all three.
    bool summary = false, process = false, pictures = false;
};

// The summary is rebuilt from the saved materials each time. The UPDATE lists the twelve summary
// columns and binds the number last; the INSERT puts the number first and needs thirteen
// placeholders.
void writeOwnRows(WriteBatch& batch, Database& db, const QString& number, const ProductionOrder& o,
                  const QList<OrderMaterial>& materials, const OwnRows& exists) {
    const QVariantList summary = summaryValues(materials);
    if (exists.summary) {
        batch.add(u"UPDATE Pro_生产工艺子表 SET "_s + summaryColumns().join(u" = ?, "_s) + u" = ? WHERE 生产单号 = ?"_s,
                  summary + QVariantList{number});
    } else {
        batch.add(u"INSERT INTO Pro_生产工艺子表 (生产单号, "_s + summaryColumns().join(u", "_s) + u") VALUES ("_s +
                      placeholdersFor(summaryColumns().size() + 1) + u")"_s,
                  QVariantList{number} + summary);
    }
    // Process data follows the same rule through the store, with exists.process choosing update or
    // insert.
    ProcessDataStore(db, ProcessCopy::Order).saveInto(batch, number, o.process, exists.process);
    if (exists.pictures)
        batch.add(u"UPDATE Pro_生产单图片子表 SET 图一 = ?, 图二 = ?, 图三 = ? WHERE 生产单号 = ?"_s,
                  pictureValues(o) + QVariantList{number});
    else
        batch.add(u"INSERT INTO Pro_生产单图片子表 (生产单号, 图一, 图二, 图三) VALUES (?, ?, ?, ?)"_s,
                  QVariantList{number} + pictureValues(o));
}

// The header columns a modification or deletion reads under its lock.
struct StoredHead {
    // False when readHead found no row; the other fields then keep their defaults.
    bool exists = false;
    QString product;
    double quantity = 0; // 订单数量
    double stored = 0;   // 入库数量
    bool reviewed = false, passed = false, finished = false;
};

// With lock, the dialect's row-lock clause is appended, so the header stays held until the
// caller's transaction ends. The three flags are read as integers, and any non-zero value counts
// as set.
StoredHead readHead(const AppContext& ctx, const QString& number, bool lock) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 物料编号, 订单数量, 入库数量, 审批标志, 通过标志, 完成标志 FROM Pro_生产单主表 "
                u"WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return {};
    return {true, q.text(0), q.num(1), q.num(2), q.integer(3) != 0, q.integer(4) != 0, q.integer(5) != 0};
}

// The order a modification or deletion works on, locked before its stock
// rows (the global lock order: documents, stock rows, numbers) and checked
// as it stands now, not as the list or the window showed it.
Result lockForChange(const AppContext& ctx, const QString& number, bool modify, StoredHead& head) {
    // Only passed and finished orders are refused, so an order reviewed but not passed may still
    // be modified or deleted. head is filled even when the result is a failure.
    head = readHead(ctx, number, true);
    if (!head.exists) return Result::fail(goneMessage());
    if (head.passed)
        return Result::fail(modify ? u"该生产单已被审批通过, 不能修改该生产单！若想修改，请进行反审。"_s
                                   : u"该生产单已被审批通过, 不能删除该生产单!"_s);
    if (head.finished)
        return Result::fail(modify ? u"该生产单已经完成, 不能修改该生产单!"_s : u"该生产单已经完成, 不能删除该生产单!"_s);
    return Result::ok();
}

// A value kept by other windows on stored rows (已领数量 of a material,
// 完成数量 and 废品总数 of a process), handed to the rewritten rows of the
// same key in row order; what is left over belongs to a row the save drops.
template <class V> class CarryOver {
public:
    // Values queue per key in the order the stored rows were read.
    void add(const QString& key, const V& v) { m_left[key].append(v); }
    // Example: stored rows A 5, B 0, A 2 and new rows A, A, A take 5, 2 and then 0, since an empty
    // queue gives V{}. Each take consumes its value, so no value goes to two rows.
    V take(const QString& key) {
        QList<V>& l = m_left[key];
        return l.isEmpty() ? V{} : l.takeFirst();
    }
    // The first key with a value left that `matters`.
    template <class Pred> QString leftOver(Pred matters) const {
        // Walks the hash in QHash order, so when several keys have such values, which one is named
        // is not fixed; an empty string means none.
        for (auto it = m_left.cbegin(); it != m_left.cend(); ++it)
            for (const V& v : it.value())
                if (matters(v)) return it.key();
        return {};
    }

private:
    QHash<QString, QList<V>> m_left;
};

struct ProcessTotals {
    // 完成数量 and 废品总数 of one stored process row, carried together.
    double done = 0, scrap = 0;
};

} // namespace

// Each side is rounded before subtracting and the result again, so the stored 差额 equals the
// difference of the quantities shown.
double OrderMaterial::difference() const { return roundQty(roundQty(stock) - roundQty(needed)); }

OrderFlags ProductionOrder::flags() const {
    // The last flag is whether 入库状态 reads as fully received (orderword::all).
    return {reviewed, passed, finished, outsourced, scheduled, quantity, delivered, storeWord == orderword::all};
}

// Function names that rights are checked against. modify and remove use editFunction, review uses
// approvalFunction, reverse uses reversalFunction or else approvalFunction, and forceComplete uses
// queryFunction. create passes entryFunction with the right 新建 to the posting save.
QString ProductionOrderService::entryFunction() { return u"生产订单录入"_s; }
QString ProductionOrderService::editFunction() { return u"生产订单修改"_s; }
QString ProductionOrderService::approvalFunction() { return u"生产单审批"_s; }
QString ProductionOrderService::reversalFunction() { return u"生产单反审"_s; }
QString ProductionOrderService::scheduleFunction() { return u"生产单排产"_s; }
QString ProductionOrderService::findFunction() { return u"生产单查询"_s; }
QString ProductionOrderService::dispatchFunction() { return u"派工单打印"_s; }
QString ProductionOrderService::queryFunction() { return u"生产订单查询"_s; }

QStringList ProductionOrderService::partRoles() {
    // Ten roles; the first six name the twelve summary columns in that order.
    return {u"印刷基材1"_s, u"印刷基材2"_s, u"复合基材1"_s, u"复合基材2"_s, u"复合基材3"_s,
            u"复合基材4"_s, u"制袋用料1"_s, u"制袋用料2"_s, u"辅料"_s,     u"其他材料"_s};
}

QStringList ProductionOrderService::printChoices() {
    return {u"生产工艺总表"_s, u"车间生产任务通知单"_s, u"生产任务单1"_s, u"生产任务单2"_s, u"委外生产单"_s};
}

QStringList ProductionOrderService::criteriaColumns() {
    return {u"产品名称"_s, u"订单编号"_s, u"生产单号"_s, u"客户编号"_s, u"客户名称"_s, u"制单员"_s};
}

QString ProductionOrderService::previewNumber(const QDate& day) const {
    // Empty when nextNoteNo fails. create takes its number through the posting run's PN note kind,
    // not from this preview.
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"PN"_s, day);
    return n ? n.value() : QString();
}

namespace {
Database::Statement approvalSwitch(const AppContext& ctx) {
    // A statement whose result is non-empty when the organisation has production-order approval
    // switched on.
    return approvalSwitchOnStatement(ctx.organCode(), ApprovalSwitch::ProductionOrder);
}
} // namespace

bool ProductionOrderService::approvalRequired() const {
    const Database::Statement st = approvalSwitch(m_ctx);
    // True when the switch statement returns any row.
    return m_ctx.db().exists(st.sql, st.values);
}

// Returns nullopt only when the organisation's master has no such product; the sheet, pictures and
// routing are added when present. Routing steps enter with output, done and scrap at 0.
std::optional<ProductFill> ProductionOrderService::productFill(const QString& product) const {
    Database& db = m_ctx.db();
    Query m(db, u"SELECT 物料描述, 规格, 单位, 条形码, 备注, 参考销价 FROM Bas_物料信息表 WHERE 物料编号 = ? AND 机构编号 = ?"_s);
    m.bind(product).bind(m_ctx.organCode()).exec();
    if (!m.next()) return std::nullopt;
    ProductFill f;
    f.name = m.text(0);
    f.size = m.text(1);
    f.unit = m.text(2);
    f.barcode = m.text(3);
    f.remark = m.text(4);
    f.price = m.num(5);
    AppContext ctx = m_ctx;
    if (std::optional<ProductSheet> sheet = ProductSheetService(ctx).load(product)) {
        f.hasSheet = true;
        f.process = sheet->process;
    }
    Query p(db, u"SELECT 图一, 图二, 图三 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s);
    p.bind(product).exec();
    // With no picture row, the three pictures stay default-constructed.
    if (p.next())
        for (int i = 0; i < 3; ++i) f.pictures[size_t(i)] = p.value(i).toByteArray();
    for (const RoutingStep& s : RoutingService(ctx).routing(product))
        f.routing.append({s.code, s.name, s.content, s.rate, 0, s.remark, 0, 0});
    return f;
}

// Only depth-1 nodes are kept, the product's direct components; deeper levels of the explosion are
// dropped. Unit usage includes loss: quantity 2 with loss rate 0.05 gives (0.05 + 1) × 2 = 2.1.
// needed is the explosion's need for the ordered quantity.
QList<OrderMaterial> ProductionOrderService::explode(const QString& product, double quantity) const {
    AppContext ctx = m_ctx;
    const BomExplosion lines = BomService(ctx).explode(product, quantity);
    QList<OrderMaterial> out;
    for (const BomNode& n : lines) {
        if (n.depth != 1) continue;
        const BomRow& r = *n.row;
        OrderMaterial m;
        m.partName = r.partName;
        m.material = r.material;
        m.description = r.description;
        m.size = r.size;
        m.unit = r.unit;
        m.unitUsage = roundTo((r.lossRate + 1) * r.quantity, 5);
        m.needed = n.need;
        m.stock = r.stock;
        m.remark = r.remark;
        out << m;
    }
    return out;
}

// Stock here is the first row by 序号 in the material's own warehouse within the organisation, not
// the organisation-wide sum that load shows. Part name and need are left for the grid to fill.
std::optional<OrderMaterial> ProductionOrderService::materialRow(const QString& material) const {
    Query q(m_ctx.db(), u"SELECT m.物料描述, m.规格, m.单位, (SELECT s.实有库存 FROM Lib_库存信息表 s WHERE s.机构编号 = ? "
                        u"AND s.物料编号 = m.物料编号 AND s.仓库编号 = m.仓库编号 ORDER BY s.序号 LIMIT 1) "
                        u"FROM Bas_物料信息表 m WHERE m.物料编号 = ?"_s);
    // The organisation is bound first because the stock subquery stands before the WHERE.
    q.bind(m_ctx.organCode()).bind(material).exec();
    if (!q.next()) return std::nullopt;
    OrderMaterial m;
    m.material = material;
    m.description = q.text(0);
    m.size = q.text(1);
    m.unit = q.text(2);
    m.stock = q.num(3);
    return m;
}

// Material codes are compared exactly, and the first duplicate refuses.
Result ProductionOrderService::checkNewMaterial(const QList<OrderMaterial>& rows, const QString& material) {
    for (const OrderMaterial& r : rows)
        if (r.material == material) return Result::fail(u"该项物料已经存在, 不能重复选择!"_s);
    return Result::ok();
}

// Returns nullopt when the organisation has no order of that number. The header comes in by column
// name through h.*, with client name, product name and unit joined from the masters.
std::optional<ProductionOrder> ProductionOrderService::load(const QString& number) const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Query h(db, u"SELECT h.*, c.客户名称 AS 客户名称, m.物料描述 AS 产品名称, m.单位 AS 产品单位 FROM Pro_生产单主表 h "
                u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
                u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 WHERE h.生产单号 = ? AND h.机构编号 = ?"_s);
    h.bind(number).bind(organ).exec();
    if (!h.next()) return std::nullopt;
    ProductionOrder o;
    o.number = h.text(u"生产单号"_s);
    o.date = h.dateTime(u"单据日期"_s).date();
    o.due = h.dateTime(u"交货日期"_s).date();
    o.clientOrderNo = h.text(u"订单编号"_s);
    o.client = h.text(u"客户编号"_s);
    o.clientName = h.text(u"客户名称"_s);
    o.product = h.text(u"物料编号"_s);
    o.productName = h.text(u"产品名称"_s);
    o.productSize = h.text(u"成品规格"_s);
    o.productBarcode = h.text(u"产品条码"_s);
    o.unit = h.text(u"产品单位"_s);
    o.quantity = h.num(u"订单数量"_s);
    o.price = h.num(u"单价"_s);
    o.metres = h.num(u"生产数量"_s);
    // The outsource rate is rounded to four decimals, as orderValues writes it.
    o.outsourcePrice = roundTo(h.num(u"工价"_s), 4);
    o.outsourced = h.flag(u"委外标志"_s);
    o.processor = h.text(u"部门编号"_s);
    o.processorName = h.text(u"部门名称"_s);
    o.materialText = h.text(u"材料"_s);
    o.machine = h.text(u"机台"_s);
    o.special = h.text(u"特别要求"_s);
    o.remark = h.text(u"备注"_s);
    o.maker = h.text(u"制单员"_s);
    o.availability = h.text(u"制版状态"_s);
    o.reviewed = h.flag(u"审批标志"_s);
    o.passed = h.flag(u"通过标志"_s);
    o.finished = h.flag(u"完成标志"_s);
    o.scheduled = h.flag(u"排产标志"_s);
    o.reviewer = h.text(u"审批人"_s);
    o.reviewedAt = h.dateTime(u"审批日期"_s);
    o.reviewRemark = h.text(u"审批意见"_s);
    o.stored = h.num(u"入库数量"_s);
    o.delivered = h.num(u"已送数量"_s);
    o.issueWord = h.text(u"领料状态"_s);
    o.storeWord = h.text(u"入库状态"_s);
    o.deliveryWord = h.text(u"送货状态"_s);
    o.scheduleNo = h.text(u"排产编号"_s);
    o.scheduleDate = h.dateTime(u"排产日期"_s).date();
    o.team = h.text(u"生产班组"_s);

    // Outer joins: a material or process gone from the master stays on the
    // order, with empty names.
    Query m(db, u"SELECT d.部件名称, d.物料编号, m.物料描述, m.规格, d.单位, d.单位用量, d.需要数量, "_s +
                    organStock(u"d.物料编号"_s) +
                    u", d.备注, d.已领数量 FROM Pro_生产单物料子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                    u"WHERE d.生产单号 = ? ORDER BY d.序号"_s);
    // The stock column is the organisation's current total, not the 库存数量 saved with the row, so a
    // reloaded order shows live stock. The organisation is bound first for the subquery.
    m.bind(organ).bind(number).exec();
    while (m.next())
        o.materials.append({m.text(0), m.text(1), m.text(2), m.text(3), m.text(4), roundTo(m.num(5), 5),
                            roundQty(m.num(6)), m.num(7), m.text(8), m.num(9)});
    Query p(db, u"SELECT p.工序编号, f.工序名称, p.工序内容, p.工序单价, p.生产数量, p.备注, p.完成数量, p.废品总数 "
                u"FROM Pro_生产工序子表 p LEFT JOIN Bas_工序信息表 f ON f.工序编号 = p.工序编号 AND f.机构编号 = ? "
                u"WHERE p.生产单号 = ? ORDER BY p.序号"_s);
    // Process names are joined from the organisation's process master; the organisation is bound
    // first because it appears in the join.
    p.bind(organ).bind(number).exec();
    while (p.next())
        o.processes.append({p.text(0), p.text(1), p.text(2), p.num(3), p.num(4), p.text(5), p.num(6), p.num(7)});
    // An order without stored process data loads with an empty ProcessData.
    o.process = ProcessDataStore(db, ProcessCopy::Order).load(number).value_or(ProcessData());
    Query pic(db, u"SELECT 图一, 图二, 图三 FROM Pro_生产单图片子表 WHERE 生产单号 = ?"_s);
    pic.bind(number).exec();
    if (pic.next())
        for (int i = 0; i < 3; ++i) o.pictures[size_t(i)] = pic.value(i).toByteArray();
    return o;
}

// Builds a new, unsaved order: number, dates, maker, review, schedule and progress fields stay
// default. Issued, done and scrap are zeroed so the copy starts with nothing drawn or produced.
std::optional<ProductionOrder> ProductionOrderService::copyOf(const QString& number) const {
    std::optional<ProductionOrder> old = load(number);
    if (!old) return std::nullopt;
    ProductionOrder o;
    o.clientOrderNo = old->clientOrderNo;
    o.client = old->client;
    o.clientName = old->clientName;
    o.product = old->product;
    o.productName = old->productName;
    o.productSize = old->productSize;
    o.productBarcode = old->productBarcode;
    o.unit = old->unit;
    o.quantity = old->quantity;
    o.price = old->price;
    o.metres = old->metres;
    o.outsourcePrice = old->outsourcePrice;
    o.outsourced = old->outsourced;
    o.processor = old->processor;
    o.processorName = old->processorName;
    o.materialText = old->materialText;
    o.machine = old->machine;
    o.special = old->special;
    o.remark = old->remark;
    o.materials = old->materials;
    for (OrderMaterial& m : o.materials) m.issued = 0;
    o.processes = old->processes;
    for (OrderProcess& p : o.processes) p.done = p.scrap = 0;
    o.process = old->process;
    o.pictures = old->pictures;
    return o;
}

// Rows come only when the order belongs to the current organisation, checked through EXISTS on the
// header.
QList<OrderProgress> ProductionOrderService::progress(const QString& number) const {
    Query q(m_ctx.db(), u"SELECT p.日期, p.工序编号, p.工序名称, p.机台号, p.班组名称, p.员工姓名, p.接收数量, p.完成数量, "
                        u"p.合格数量, p.废品数量, p.金额合计 FROM Pro_生产进度表 p WHERE p.生产单号 = ? AND EXISTS "
                        u"(SELECT 1 FROM Pro_生产单主表 h WHERE h.生产单号 = p.生产单号 AND h.机构编号 = ?) ORDER BY p.序号"_s);
    q.bind(number).bind(m_ctx.organCode()).exec();
    QList<OrderProgress> out;
    while (q.next()) {
        OrderProgress r;
        r.date = q.dateTime(u"日期"_s);
        r.processCode = q.text(1);
        r.processName = q.text(2);
        r.machine = q.text(3);
        r.team = q.text(4);
        r.worker = q.text(5);
        r.received = q.num(6);
        r.done = q.num(7);
        r.good = q.num(8);
        r.scrap = q.num(9);
        r.amount = q.num(10);
        // Pass rate in percent: 95 good and 5 scrap give 95 / 100 × 100 = 95. With neither good
        // nor scrap it stays at its default.
        if (r.good + r.scrap != 0) r.goodRate = r.good / (r.good + r.scrap) * 100;
        out << r;
    }
    return out;
}

// Stops at the first failure and returns the message with the window field to focus. quantityText
// and priceText are checked only for being blank.
Result ProductionOrderService::checkEntry(const ProductionOrder& o, const QString& quantityText,
                                          const QString& priceText) {
    if (o.client.trimmed().isEmpty()) return Result::fail(u"请输入或选择客户名称, 然后再进行保存!"_s, u"客户名称"_s);
    if (quantityText.trimmed().isEmpty()) return Result::fail(u"请输入订单数量, 然后再进行保存!"_s, u"订单数量"_s);
    if (priceText.trimmed().isEmpty()) return Result::fail(u"请输入单价, 然后再进行保存!"_s, u"单价"_s);
    if (o.product.trimmed().isEmpty()) return Result::fail(u"请输入成品名称, 然后再进行保存!"_s, u"产品名称"_s);
    if (!o.due.isValid()) return Result::fail(u"请填写交货日期, 该项不能为空!"_s, u"交货日期"_s);

    // Lengths: a text longer than its column is refused, never cut.
    const QList<std::pair<QString, std::pair<QString, QString>>> header{
        {u"订单编号"_s, {o.clientOrderNo, u"客户订单号"_s}}, {u"产品条码"_s, {o.productBarcode, u"产品条码"_s}},
        {u"成品规格"_s, {o.productSize, u"成品规格"_s}},     {u"部门名称"_s, {o.processorName, u"委外加工商"_s}},
        {u"材料"_s, {o.materialText, u"材 料"_s}},           {u"机台"_s, {o.machine, u"机台"_s}},
        {u"特别要求"_s, {o.special, u"特别要求"_s}},         {u"备注"_s, {o.remark, u"备 注"_s}},
    };
    // Each header text is measured against its column in Pro_生产单主表; the second item of the pair is
    // the caption shown in the message.
    for (const auto& [column, value] : header)
        if (Result r = checkText(kHeader, column, value.first, value.second); !r) return r;
    for (const OrderMaterial& m : o.materials) {
        if (Result r = checkText(kMaterials, u"部件名称"_s, m.partName, u"部件名称"_s); !r) return r;
        if (Result r = checkText(kMaterials, u"单位"_s, m.unit, u"单位"_s); !r) return r;
        if (Result r = checkText(kMaterials, u"备注"_s, m.remark, u"备注"_s); !r) return r;
    }
    for (const OrderProcess& p : o.processes) {
        if (Result r = checkText(kProcesses, u"工序内容"_s, p.content, u"工序内容"_s); !r) return r;
        if (Result r = checkText(kProcesses, u"备注"_s, p.remark, u"备注"_s); !r) return r;
    }
    // Flag fields are skipped, and a field without a caption is named by its key.
    for (const process::FieldDef* f : process::fields(ProcessCopy::Order)) {
        if (process::isFlag(*f)) continue;
        const QString key = process::key(*f);
        const QString caption = QString::fromUtf16(f->caption);
        if (Result r = checkText(kProcessCopy, key, o.process.text(key), caption.isEmpty() ? key : caption); !r)
            return r;
    }
    return Result::ok();
}

ResultOf<QString> ProductionOrderService::create(const ProductionOrder& order) {
    // Quantity and price reach checkEntry as their number text.
    if (Result r = checkEntry(order, QString::number(order.quantity), QString::number(order.price)); !r) return r;
    const QList<OrderMaterial> materials = savedMaterials(order);
    const QList<OrderProcess> processes = savedProcesses(order);
    const QDate today = m_ctx.today();

    EntryReview review;
    PostingSave s;
    s.function = entryFunction();
    s.right = u"新建"_s;
    // The product's stock row, locked with its master record read: a
    // product the master does not hold is refused.
    s.materials = {order.product};
    s.readMasters = true;
    s.unknownMaterial = u"系统中没有编号为%1的产品信息, 请重新选择产品!"_s;
    // One PN number is drawn for the order; run.number() gives it in the write step.
    s.numbers = {noteKind(u"PN"_s)};
    // Read 0 of the run is the approval switch; a non-empty result makes entryReview record that
    // approval is needed.
    s.reads = {approvalSwitch(m_ctx)};
    s.post = [&](PostingRun& run) -> Result {
        // review is set here and read by the write lambda through the shared reference.
        review = entryReview(!run.read(0).isEmpty(), m_ctx.clock().now());
        // Stock in production rises by the full order quantity, since nothing has been received
        // yet.
        run.ledger().addInProduction(order.product, roundQty(order.quantity));
        return Result::ok();
    };
    s.write = [&](PostingRun& run) {
        const QString& no = run.number();
        WriteBatch& batch = run.batch();
        const QStringList columns = QStringList{u"生产单号"_s, u"机构编号"_s} + orderColumns() + reviewColumns() +
                                    QStringList{u"制单员"_s};
        // The fixed tail sets the issue, store and delivery flags and quantities, 完成标志 and 排产标志 to
        // 0, and 排产编号 to an empty string. The last three binds set the three state words to
        // orderword::none.
        batch.add(u"INSERT INTO Pro_生产单主表 ("_s + columns.join(u", "_s) +
                      u", 领料标志, 领料状态, 入库标志, 入库状态, 入库数量, 送货标志, 送货状态, 已送数量, 完成标志, 排产编号, "
                      u"排产标志) VALUES ("_s +
                      placeholdersFor(columns.size()) + u", 0, ?, 0, ?, 0, 0, ?, 0, 0, '', 0)"_s,
                  QVariantList{no, m_ctx.organCode()} + orderValues(order, today) + reviewValues(review) +
                      QVariantList{m_ctx.operatorName(), orderword::none, orderword::none, orderword::none});
        QList<QVariantList> rows;
        // New rows start with nothing issued, done or scrapped.
        for (const OrderMaterial& m : materials) rows << materialValues(no, m, 0);
        batch.addRows(kMaterialInsert, kMaterialGroup, rows);
        rows.clear();
        for (const OrderProcess& p : processes) rows << processValues(no, p, 0, 0);
        batch.addRows(kProcessInsert, kProcessGroup, rows);
        // An empty OwnRows inserts the summary, process data and pictures.
        writeOwnRows(batch, run.db(), no, order, materials, {});
    };
    s.logLine = [](PostingRun& run) { return u"新建生产单, 单号: "_s + run.number(); };
    // Returns the first saved number; value(0) gives an empty string when the runner returned
    // none.
    return refuseTooLong([&]() -> ResultOf<QString> {
        const ResultOf<QStringList> saved = PostingRunner(m_ctx).save(s);
        if (!saved) return saved.status();
        return saved.value().value(0);
    });
}

Result ProductionOrderService::modify(const ProductionOrder& order) {
    // The right is checked before the entry checks and before any lock is taken.
    if (Result r = requireRight(m_ctx, editFunction(), u"修改"_s); !r) return r;
    if (Result r = checkEntry(order, QString::number(order.quantity), QString::number(order.price)); !r) return r;
    const QList<OrderMaterial> materials = savedMaterials(order);
    const QList<OrderProcess> processes = savedProcesses(order);
    const QString& no = order.number;
    Database& db = m_ctx.db();
    return refuseTooLong([&]() -> Result {
        Transaction tx(db);
        StoredHead held;
        if (Result r = lockForChange(m_ctx, no, true, held); !r) return r;
        StockLedger ledger(m_ctx);
        // The old and new product rows are locked after the header, keeping the
        // documents-then-stock-rows order; they are the same row when the product is unchanged.
        ledger.lockMaterials({held.product, order.product});
        // A new product must exist in the material master, and the message reuses the entry prompt
        // for 产品名称.
        if (order.product != held.product &&
            !db.exists(u"SELECT 1 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {order.product}))
            return Result::fail(u"请输入成品名称, 然后再进行保存!"_s, u"产品名称"_s);

        // What requisitions, issues and progress entries keep on the rows
        // goes over to the rewritten rows of the same material or process.
        CarryOver<double> issuedBy;
        Query m(db, u"SELECT 物料编号, 已领数量 FROM Pro_生产单物料子表 WHERE 生产单号 = ? ORDER BY 序号"_s);
        m.bind(no).exec();
        while (m.next()) issuedBy.add(m.text(0), m.num(1));
        QList<QVariantList> materialRows;
        // Stored 已领数量 goes to the new rows of the same material in row order. A removed material
        // with a non-zero issue refuses the whole save.
        for (const OrderMaterial& row : materials) materialRows << materialValues(no, row, issuedBy.take(row.material));
        if (const QString gone = issuedBy.leftOver([](double v) { return !isZeroQty(v); }); !gone.isEmpty())
            return Result::fail(u"物料 %1 已经领料, 不能从生产单中删除该物料!"_s.arg(gone), u"物料编号"_s);
        CarryOver<ProcessTotals> doneBy;
        Query p(db, u"SELECT 工序编号, 完成数量, 废品总数 FROM Pro_生产工序子表 WHERE 生产单号 = ? ORDER BY 序号"_s);
        p.bind(no).exec();
        while (p.next()) doneBy.add(p.text(0), {p.num(1), p.num(2)});
        QList<QVariantList> processRows;
        for (const OrderProcess& row : processes) {
            // Done and scrap move to the new rows of the same process code. A dropped process with
            // either value non-zero refuses the save.
            const ProcessTotals done = doneBy.take(row.code);
            processRows << processValues(no, row, done.done, done.scrap);
        }
        if (const QString gone =
                doneBy.leftOver([](const ProcessTotals& t) { return !isZeroQty(t.done) || !isZeroQty(t.scrap); });
            !gone.isEmpty())
            return Result::fail(u"工序 %1 已有生产进度, 不能从生产单中删除该工序!"_s.arg(gone), u"工序编号"_s);

        Query own(db, u"SELECT (SELECT COUNT(*) FROM Pro_生产工艺子表 WHERE 生产单号 = ?), "
                      u"(SELECT COUNT(*) FROM Pro_生产单工艺子表 WHERE 生产单号 = ?), "
                      u"(SELECT COUNT(*) FROM Pro_生产单图片子表 WHERE 生产单号 = ?)"_s);
        own.bind(no).bind(no).bind(no).exec();
        // The statement returns a single row of three counts, so next() is called once without
        // checking its result.
        own.next();
        const OwnRows exists{own.integer(0) > 0, own.integer(1) > 0, own.integer(2) > 0};

        // Stock in production holds Σ(订单数量 − 入库数量) of each product.
        if (order.product == held.product) {
            // Same product: only the quantity change moves stock. For example, 1000 raised to 1200
            // adds 200.
            ledger.addInProduction(order.product, roundQty(order.quantity - held.quantity));
        } else {
            // Product changed: the old product loses what was still open, and the new one gains
            // the new quantity less what was already stored. Example: ordered 1000 and stored 300,
            // changed to 800 of another product, gives −700 on the old and +500 on the new.
            ledger.addInProduction(held.product, -roundQty(held.quantity - held.stored));
            ledger.addInProduction(order.product, roundQty(order.quantity - held.stored));
        }

        WriteBatch batch(db);
        const QStringList columns = orderColumns() + reviewColumns();
        // The review columns are reset from the current approval switch and 完成标志 is cleared, so a
        // modified order goes through approval again.
        batch.add(u"UPDATE Pro_生产单主表 SET "_s + columns.join(u" = ?, "_s) +
                      u" = ?, 完成标志 = 0 WHERE 生产单号 = ? AND 机构编号 = ?"_s,
                  orderValues(order, m_ctx.today()) + reviewValues(entryReview(approvalRequired(), m_ctx.clock().now())) +
                      QVariantList{no, m_ctx.organCode()});
        // Child rows are deleted and written again with the carried values; all statements run as
        // one batch inside the transaction.
        batch.add(u"DELETE FROM Pro_生产单物料子表 WHERE 生产单号 = ?"_s, {no});
        batch.addRows(kMaterialInsert, kMaterialGroup, materialRows);
        batch.add(u"DELETE FROM Pro_生产工序子表 WHERE 生产单号 = ?"_s, {no});
        batch.addRows(kProcessInsert, kProcessGroup, processRows);
        writeOwnRows(batch, db, no, order, materials, exists);
        // The workflow line goes into the same batch, so it is stored only together with the
        // change.
        addWorkflow(m_ctx, u"修改生产单, 单号: "_s + no, batch);
        batch.run();
        tx.commit();
        return Result::ok();
    });
}

Result ProductionOrderService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, editFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    StoredHead held;
    if (Result r = lockForChange(m_ctx, number, false, held); !r) return r;
    // Only the row entry raised: the organisation's row of the product with
    // the lowest 序号.
    StockLedger ledger(m_ctx);
    ledger.lockMaterials({held.product});
    // Only what is still open leaves stock in production: ordered 1000 with 300 stored lowers it
    // by 700.
    ledger.addInProduction(held.product, -roundQty(held.quantity - held.stored));
    WriteBatch batch(db);
    addWorkflow(m_ctx, u"删除生产单信息 编号: "_s + number, batch);
    // Every per-order table is emptied before the header, progress entries included.
    static const QStringList perOrder{u"Pro_生产工序子表"_s,  u"Pro_生产进度表"_s,   u"Pro_生产单工艺子表"_s,
                                      u"Pro_生产工艺子表"_s,  u"Pro_生产工艺子表2"_s, u"Pro_生产配色子表"_s,
                                      u"Pro_生产单图片子表"_s, u"Pro_生产单物料子表"_s};
    for (const QString& table : perOrder) batch.add(u"DELETE FROM %1 WHERE 生产单号 = ?"_s.arg(table), {number});
    batch.add(u"DELETE FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()});
    batch.run();
    tx.commit();
    return Result::ok();
}

Result ProductionOrderService::review(const ProductionOrder& loaded, bool pass, const QString& remark) {
    if (Result r = requireRight(m_ctx, approvalFunction()); !r) return r;
    // Rejecting requires a remark so the maker knows what to change.
    if (!pass && remark.trimmed().isEmpty())
        return Result::fail(u"您选择不通过本生产单, 请填写审批意见, 以便业务员进行修改!"_s, u"审批意见"_s);
    if (Result r = checkText(kHeader, u"审批意见"_s, remark, u"审批意见"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // 制版状态 is worked out again from current stock at approval, replacing the value stored at
    // entry.
    const QString word = freshAvailability(loaded.number);
    // Only the order as the window loaded it: one reviewed, reversed,
    // finished or deleted meanwhile is left alone and nothing is logged.
    Query q(db, u"UPDATE Pro_生产单主表 SET 审批标志 = 1, 通过标志 = ?, 审批人 = ?, 审批日期 = ?, 审批意见 = ?, 制版状态 = ? "
                u"WHERE 生产单号 = ? AND 机构编号 = ? AND 审批标志 = ? AND 通过标志 = ? AND 完成标志 = 0"_s);
    q.bindAll({pass ? 1 : 0, m_ctx.operatorName(), m_ctx.clock().now(), remark, word, loaded.number,
               m_ctx.organCode(), loaded.reviewed ? 1 : 0, loaded.passed ? 1 : 0})
        .exec();
    // No row matched: either the stored flags differ from the loaded ones or the order is gone.
    if (q.rowsAffected() == 0)
        return Result::fail(u"该生产单已被其他用户审批、修改或删除, 本次审批没有保存, 请重新查询!"_s);
    addWorkflow(m_ctx, u"生产单审批, 生产单号: "_s + loaded.number + (pass ? u" 为通过"_s : u" 为不通过"_s));
    tx.commit();
    return Result::ok();
}

QString ProductionOrderService::freshAvailability(const QString& number) const {
    // Binds, in order: the organisation for the stock subquery, the order number, and the
    // organisation for the header.
    Query q(m_ctx.db(), u"SELECT d.需要数量, "_s + organStock(u"d.物料编号"_s) +
                            u" FROM Pro_生产单物料子表 d JOIN Pro_生产单主表 h ON h.生产单号 = d.生产单号 "
                            u"WHERE d.生产单号 = ? AND h.机构编号 = ? ORDER BY d.序号"_s);
    q.bind(m_ctx.organCode()).bind(number).bind(m_ctx.organCode()).exec();
    QList<MaterialCover> cover;
    while (q.next()) cover.append({q.num(0), q.num(1)});
    return availabilityWord(cover, AvailabilityAt::Approval);
}

// Missing the reversal right falls back to the approval right; only when both are missing is the
// approval check's message returned.
Result ProductionOrderService::reverse(const QString& number) {
    // Either approval list offers 反审.
    if (!requireRight(m_ctx, reversalFunction()))
        if (Result r = requireRight(m_ctx, approvalFunction()); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Only a passed, unfinished order is reversed; anything else leaves rowsAffected at 0.
    Query q(db, u"UPDATE Pro_生产单主表 SET 审批标志 = 0, 通过标志 = 0 WHERE 生产单号 = ? AND 机构编号 = ? "
                u"AND 通过标志 = 1 AND 完成标志 = 0"_s);
    q.bindAll({number, m_ctx.organCode()}).exec();
    if (q.rowsAffected() == 0)
        return Result::fail(u"该生产单已不是审批通过且未完成的生产单, 本次没有反审, 请重新查询!"_s);
    addWorkflow(m_ctx, u"反审生产单, 生产单号: "_s + number);
    tx.commit();
    return Result::ok();
}

Result ProductionOrderService::forceComplete(const QString& number) {
    // Force completion is guarded by the 删除 right of the order query function.
    if (Result r = requireRight(m_ctx, queryFunction(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // The header is locked so the flags checked below cannot change before the update.
    const StoredHead head = readHead(m_ctx, number, true);
    if (!head.exists) return Result::fail(goneMessage());
    if (!head.passed) return Result::fail(u"该生产单没有被审批通过, 不能强制完成该生产订单!"_s);
    if (head.finished) return Result::fail(u"该生产订单已经完成, 不需要再强制完成!"_s);
    addWorkflow(m_ctx, u"强制完成生产订单, 编号: "_s + number);
    // 在产库存 stays as it is.
    db.exec(u"UPDATE Pro_生产单主表 SET 完成标志 = 1 WHERE 生产单号 = ? AND 机构编号 = ?"_s, {number, m_ctx.organCode()});
    tx.commit();
    return Result::ok();
}

// Messages the windows show after each action.
QString ProductionOrderService::savedMessage() { return u"生产单已经保存成功, 现在可以打印或录入其他生产单!"_s; }
QString ProductionOrderService::modifiedMessage() { return u"生产单修改保存成功, 重新审批后其它部门才能使用!!!"_s; }
QString ProductionOrderService::reviewedMessage() { return u"生产单审批完成, 按下确定后将会关闭本窗口!"_s; }
QString ProductionOrderService::reversedMessage() { return u"生产单反审完成!"_s; }

} // namespace tarvik
