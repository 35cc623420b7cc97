/*
 * Records piece-work progress entries against approved production orders and keeps each order's
 * process totals in step with them. A save runs checkRows first. Then, inside one transaction,
 * checkOrders locks and rereads each named order, and appendRows inserts the entries while
 * moveTotals raises the matching Pro_生产工序子表 row. replace first confirms under lock that the loaded
 * entries are unchanged. It then reverses their totals, deletes them and appends the new rows the
 * same way. entryValues and entryFrom map an entry to and from the kColumns order.
 */
#include "production/Progress.h"

#include "core/Database.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Passed to checkText so that each text field is checked against its own column of the progress
// table.
const QString kTable = u"Pro_生产进度表"_s;

// The stored columns of an entry, in the order entryValues() gives them.
const QString kColumns =
    u"生产单号, 日期, 机台号, 部件名称, 物料编号, 工序编号, 工序名称, 工序内容, 材料批号, 材料规格, "
    u"班组名称, 员工编号, 员工姓名, 发料数量, 本批应做, 接收数量, 完成数量, 合格数量, 废品数量, "
    u"工序单价, 耗用工时, 加班工时, 工资倍率, 金额合计, 录入员, 备注, 质检员"_s;

// The values follow kColumns one for one, so adding a column means changing both lists and the
// placeholder count in appendRows. The 金额合计 slot gets the computed wage(), and the 录入员 slot takes
// the given name rather than e.enteredBy.
QVariantList entryValues(const ProgressEntry& e, const QString& enteredBy) {
    return {e.order.trimmed(), e.date,           e.machine,  e.productName,  e.product, e.processCode,
            e.processName,     e.processContent, e.batch,    e.materialSize, e.team,    e.worker,
            e.workerName,      e.issued,         e.due,      e.received,     e.done,    e.good,
            e.scrap,           e.rate,           e.hours,    e.overtime,     e.factor,  e.wage(),
            enteredBy,         e.remark,         e.inspector};
}

// Reads by column name, so it works for any SELECT that includes 序号 and the kColumns names. 金额合计
// is not read back.
ProgressEntry entryFrom(const Query& q) {
    ProgressEntry e;
    e.id = q.integer(u"序号"_s);
    e.order = q.text(u"生产单号"_s);
    e.date = q.dateTime(u"日期"_s);
    e.machine = q.text(u"机台号"_s);
    e.productName = q.text(u"部件名称"_s);
    e.product = q.text(u"物料编号"_s);
    e.processCode = q.text(u"工序编号"_s);
    e.processName = q.text(u"工序名称"_s);
    e.processContent = q.text(u"工序内容"_s);
    e.batch = q.text(u"材料批号"_s);
    e.materialSize = q.text(u"材料规格"_s);
    e.team = q.text(u"班组名称"_s);
    e.worker = q.text(u"员工编号"_s);
    e.workerName = q.text(u"员工姓名"_s);
    e.issued = q.num(u"发料数量"_s);
    e.due = q.num(u"本批应做"_s);
    e.received = q.num(u"接收数量"_s);
    e.done = q.num(u"完成数量"_s);
    e.good = q.num(u"合格数量"_s);
    e.scrap = q.num(u"废品数量"_s);
    e.rate = q.num(u"工序单价"_s);
    e.hours = q.num(u"耗用工时"_s);
    e.overtime = q.num(u"加班工时"_s);
    e.factor = q.num(u"工资倍率"_s);
    e.enteredBy = q.text(u"录入员"_s);
    e.remark = q.text(u"备注"_s);
    e.inspector = q.text(u"质检员"_s);
    return e;
}

// Whether a stored entry is still as a window loaded it.
bool sameEntry(const ProgressEntry& a, const ProgressEntry& b) {
    // The comparison is exact, including on the double quantities. A stored row that differs in
    // any of these fields makes replace refuse the whole save.
    return a.order == b.order && a.processCode == b.processCode && a.worker == b.worker && a.good == b.good &&
           a.scrap == b.scrap && a.received == b.received && a.done == b.done && a.hours == b.hours &&
           a.overtime == b.overtime && a.rate == b.rate && a.factor == b.factor && a.date == b.date &&
           a.machine == b.machine && a.team == b.team && a.remark == b.remark && a.inspector == b.inspector;
}

// A row the save writes: one with an order and a process name.
bool written(const ProgressEntry& e) {
    // checkRows already refuses rows without these fields, so inside a save this only skips rows
    // that were never checked.
    return !e.order.trimmed().isEmpty() && !e.processName.trimmed().isEmpty();
}

// Moves the order's process row by the entry's good and scrap quantities
// (sign −1 takes them off).
void moveTotals(Database& db, const ProgressEntry& e, int sign) {
    // A relative UPDATE adds to whatever other saves have written instead of overwriting it, and
    // COALESCE treats a NULL total as 0. Example: 完成数量 500 with an entry of good 40 and scrap 3 at
    // sign −1 gives 460, and 废品总数 falls by 3. If no process row matches, nothing changes.
    db.exec(u"UPDATE Pro_生产工序子表 SET 完成数量 = COALESCE(完成数量, 0) + ?, 废品总数 = "
            u"COALESCE(废品总数, 0) + ? "
            u"WHERE 生产单号 = ? AND 工序编号 = ?"_s,
            {sign * e.good, sign * e.scrap, e.order.trimmed(), e.processCode});
}

// Inside the save: every order the rows name is the organisation's, approved
// (locked, read again), and each row's process is one of its order's.
Result checkOrders(const AppContext& ctx, const QList<ProgressEntry>& rows) {
    Database& db = ctx.db();
    // Caches orders already locked and checked, so an order named on many rows is queried and
    // locked once.
    QSet<QString> approved;
    for (const ProgressEntry& e : rows) {
        if (!written(e)) continue;
        const QString order = e.order.trimmed();
        if (!approved.contains(order)) {
            // The dialect's row-lock suffix keeps the order row locked until the transaction ends,
            // so a concurrent change to its approval has to wait.
            Query q(db, u"SELECT 通过标志 FROM Pro_生产单主表 WHERE 生产单号 = ? AND 机构编号 = ?"_s +
                            db.dialect().forUpdate());
            q.bind(order).bind(ctx.organCode()).exec();
            // Because of the organisation filter, another organisation's order number is reported
            // as not found.
            if (!q.next())
                return Result::fail(u"没有找到生产单 %1, 可能已被删除!"_s.arg(order), u"生产单号"_s);
            if (!q.flag(u"通过标志"_s))
                return Result::fail(u"生产单 %1 没有审批通过, 不能录入生产进度!"_s.arg(order), u"生产单号"_s);
            approved.insert(order);
        }
        // This check runs for every row, even when its order is already cached, because each row
        // may name a different process.
        if (!db.exists(u"SELECT 1 FROM Pro_生产工序子表 WHERE 生产单号 = ? AND 工序编号 = ?"_s,
                       {order, e.processCode}))
            return Result::fail(u"工序“%1”不是生产单 %2 的工序, 请重新选择工序!"_s.arg(e.processName, order),
                                u"工序名称"_s);
    }
    return Result::ok();
}

void appendRows(const AppContext& ctx, const QList<ProgressEntry>& rows) {
    Database& db = ctx.db();
    // The 27 entry columns plus 机构编号 give the 28 placeholders.
    const QString sql =
        u"INSERT INTO Pro_生产进度表 ("_s + kColumns +
        u", 机构编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        u"?, ?, ?)"_s;
    for (const ProgressEntry& e : rows) {
        if (!written(e)) continue;
        db.exec(sql, entryValues(e, ctx.operatorName()) << ctx.organCode());
        // Each row's total moves right after its own insert, inside the caller's transaction.
        moveTotals(db, e, +1);
    }
}

// What the query's criteria read (fixed text).
const QList<QPair<QString, QString>>& criteria() {
    // Each pair is a label shown to the user and the SQL expression it filters on. The aliases p,
    // c and m are those of findList's query.
    static const QList<QPair<QString, QString>> list = {
        {u"生产单号"_s, u"p.生产单号"_s}, {u"客户名称"_s, u"c.客户名称"_s}, {u"产品名称"_s, u"m.物料描述"_s},
        {u"机台号"_s, u"p.机台号"_s},     {u"工序名称"_s, u"p.工序名称"_s}, {u"班组名称"_s, u"p.班组名称"_s},
        {u"员工姓名"_s, u"p.员工姓名"_s}, {u"质检员"_s, u"p.质检员"_s},     {u"录入员"_s, u"p.录入员"_s},
        {u"备注"_s, u"p.备注"_s},
    };
    return list;
}

} // namespace

double ProgressEntry::wage() const {
    // Example: rate 2, good 100, factor 1.2, hours 8, overtime 2 gives 2·100·(0.2·2/8+1) = 210.
    // The hours test avoids dividing by zero.
    if (hours != 0) return rate * good * ((factor - 1) * overtime / hours + 1);
    return rate * good;
}

QString ProgressService::entryFunction() {
    return u"生产进度录入"_s;
}
QString ProgressService::editFunction() {
    return u"生产进度修改"_s;
}
QString ProgressService::findFunction() {
    return u"生产进度查询"_s;
}
QString ProgressService::savedMessage() {
    return u"新建的生产进度信息保存成功!"_s;
}
QString ProgressService::modifiedMessage() {
    return u"修改生产进度信息保存成功!"_s;
}

ResultOf<ProgressEntry> ProgressService::rowForOrder(const QString& typed) const {
    Query q(m_ctx.db(), u"SELECT h.生产单号, h.物料编号, m.物料描述, h.订单数量 FROM Pro_生产单主表 h "
                        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = h.物料编号 "
                        u"WHERE h.机构编号 = ? AND h.通过标志 = 1 AND h.生产单号 LIKE ?"_s +
                            likeEscapeClause() + u" ORDER BY h.生产单号"_s);
    // containsPattern matches the text anywhere in the number, so a short fragment can hit several
    // orders.
    q.bind(m_ctx.organCode()).bind(containsPattern(typed.trimmed())).exec();
    if (!q.next()) return Result::fail(u"没有找到相应单号的生产单!"_s, u"生产单号"_s);
    ProgressEntry e;
    e.order = q.text(0);
    e.product = q.text(1);
    e.productName = q.text(2);
    // All three quantities start at the order quantity. Hours stay 0, so checkRows refuses the row
    // until they are filled in.
    e.received = e.done = e.good = q.num(3);
    // A second match means the typed text was ambiguous, so the first row is discarded rather than
    // guessed.
    if (q.next()) return Result::fail(u"找到相应单号的多张生产单!"_s, u"生产单号"_s);
    e.date = dayStart(m_ctx.today());
    e.factor = 1.2;
    e.inspector = e.enteredBy = m_ctx.operatorName();
    return e;
}

// Returns at the first failing row and field, naming that field. The order of the checks decides
// which message the user sees.
Result ProgressService::checkRows(const QList<ProgressEntry>& rows) {
    const QString incomplete = u"您填写的进度信息不完整, "_s;
    for (const ProgressEntry& e : rows) {
        if (!e.date.isValid()) return Result::fail(incomplete + u"请选择填入日期!"_s, u"日期"_s);
        if (e.order.trimmed().isEmpty())
            return Result::fail(incomplete + u"请选择填入生产单号!"_s, u"生产单号"_s);
        if (e.processName.trimmed().isEmpty())
            return Result::fail(incomplete + u"请选择填入工序名称!"_s, u"工序名称"_s);
        if (e.worker.trimmed().isEmpty() || e.workerName.trimmed().isEmpty())
            return Result::fail(incomplete + u"请填入员工姓名!"_s, u"员工姓名"_s);
        // An exact zero in good quantity or hours counts as unfilled.
        if (e.hours == 0 || e.good == 0)
            return Result::fail(incomplete + u"请填写合格数量和耗用工时!"_s, u"合格数量"_s);
        const QList<QPair<QString, double>> amounts = {
            {u"接收数量"_s, e.received}, {u"完成数量"_s, e.done},  {u"合格数量"_s, e.good},
            {u"废品数量"_s, e.scrap},    {u"耗用工时"_s, e.hours}, {u"加班工时"_s, e.overtime},
            {u"加班倍率"_s, e.factor},   {u"工序单价"_s, e.rate},
        };
        for (const auto& [label, value] : amounts)
            if (value < 0) return Result::fail(u"%1不能为负数, 请重新填写!"_s.arg(label), label);
        // Keeps overtime/hours in wage() between 0 and 1.
        if (e.overtime > e.hours)
            return Result::fail(u"加班工时不能大于耗用工时, 请重新填写!"_s, u"加班工时"_s);
        const QList<QPair<QString, QPair<QString, QString>>> texts = {
            {u"生产单号"_s, {u"生产单号"_s, e.order.trimmed()}},
            {u"机台号"_s, {u"机台号"_s, e.machine}},
            {u"工序名称"_s, {u"工序名称"_s, e.processName}},
            {u"班组名称"_s, {u"班组名称"_s, e.team}},
            {u"备注"_s, {u"备注"_s, e.remark}},
            {u"质检员"_s, {u"质检员"_s, e.inspector}},
        };
        // Each text goes to checkText with its column of the progress table and its label. The
        // order number is checked trimmed, as it is stored.
        for (const auto& [column, labelled] : texts)
            if (Result r = checkText(kTable, column, labelled.second, labelled.first); !r) return r;
    }
    return Result::ok();
}

Result ProgressService::add(const QList<ProgressEntry>& rows, const QString& caption) {
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    // Refused before any database work when the entry grid is empty.
    if (rows.isEmpty()) return Result::fail(u"您没有新建生产进度, 无需进行保存!"_s);
    if (Result r = checkRows(rows); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Returning here skips tx.commit(), so nothing of this save is committed.
    if (Result r = checkOrders(m_ctx, rows); !r) return r;
    appendRows(m_ctx, rows);
    // The workflow line is written in the same transaction as the rows.
    addWorkflow(m_ctx, u"录入"_s + caption + u" 信息."_s);
    tx.commit();
    return Result::ok();
}

QList<ProgressEntry> ProgressService::entries(const QString& order) const {
    Query q(m_ctx.db(), u"SELECT 序号, "_s + kColumns +
                            u" FROM Pro_生产进度表 WHERE 生产单号 = ? AND 机构编号 = ? ORDER BY 序号"_s);
    q.bind(order).bind(m_ctx.organCode()).exec();
    QList<ProgressEntry> out;
    // Rows come in 序号 order with their ids set, which is the form replace expects for `loaded`.
    while (q.next())
        out << entryFrom(q);
    return out;
}

Result ProgressService::replace(const QList<ProgressEntry>& loaded, const QList<ProgressEntry>& rows,
                                const QString& caption) {
    if (Result r = requireRight(m_ctx, editFunction()); !r) return r;
    // Unlike add, an empty rows list passes, so replace can remove all the loaded entries and
    // their totals.
    if (Result r = checkRows(rows); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // The entries as stored now: each loaded one must still be there unchanged.
    QList<ProgressEntry> stored;
    for (const ProgressEntry& e : loaded) {
        // Each loaded entry is reread by id and locked, so another editor's change either shows up
        // here or waits.
        Query q(db, u"SELECT 序号, "_s + kColumns +
                        u" FROM Pro_生产进度表 WHERE 序号 = ? AND 机构编号 = ?"_s + db.dialect().forUpdate());
        q.bind(e.id).bind(m_ctx.organCode()).exec();
        // A missing row or any difference aborts before anything has changed.
        if (!q.next() || !sameEntry(entryFrom(q), e))
            return Result::fail(u"该生产单的进度信息已被他人修改或删除, 请重新打开后再修改!"_s);
        // Keeps the stored copy so that the totals are reversed by the quantities actually in the
        // table.
        stored << entryFrom(q);
    }
    if (Result r = checkOrders(m_ctx, rows); !r) return r;
    // Each loaded entry leaves the totals and is deleted. An unchanged entry that is re-added by
    // appendRows returns the totals to where they were, but under a new 序号.
    for (const ProgressEntry& e : stored) {
        moveTotals(db, e, -1);
        db.exec(u"DELETE FROM Pro_生产进度表 WHERE 序号 = ?"_s, {e.id});
    }
    appendRows(m_ctx, rows);
    addWorkflow(m_ctx, u"修改"_s + caption + u" 信息."_s);
    tx.commit();
    return Result::ok();
}

QStringList ProgressService::criteriaColumns() {
    QStringList out;
    for (const auto& [column, expr] : criteria())
        out << column;
    return out;
}

ProgressFilter ProgressService::findDefaults() const {
    ProgressFilter f;
    // The first criteria label is 生产单号. With from one day before to, the window is yesterday and
    // today.
    f.column = criteriaColumns().first();
    f.to = m_ctx.today();
    f.from = f.to.addDays(-1);
    return f;
}

DataSet ProgressService::findList(const ProgressFilter& f) const {
    QString sql =
        u"SELECT p.序号 AS 序号, p.日期 AS 日期, p.生产单号 AS 生产单号, p.机台号 AS 生产机台, c.客户名称 AS "
        u"客户名称, "
        u"m.物料描述 AS 产品名称, h.成品规格 AS 规格, p.工序名称 AS 工序名称, p.接收数量 AS 接收数量, "
        u"p.合格数量 AS 合格数量, p.废品数量 AS 废品数量, p.班组名称 AS 班组名称, p.员工姓名 AS 员工姓名, "
        u"p.备注 AS 备注, p.质检员 AS 质检员, p.录入员 AS 录入员 FROM Pro_生产进度表 p "
        u"LEFT JOIN Pro_生产单主表 h ON h.生产单号 = p.生产单号 "
        u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = h.客户编号 AND c.机构编号 = h.机构编号 "
        u"LEFT JOIN Bas_物料信息表 m ON m.物料编号 = p.物料编号 WHERE p.机构编号 = ?"_s;
    QVariantList values{m_ctx.organCode()};
    appendDayRange(sql, values, u"p.日期"_s, f.from, f.to);
    // Empty text adds no text criterion. A column that matches no criteria() label adds none
    // either.
    if (!f.text.trimmed().isEmpty())
        for (const auto& [column, expr] : criteria())
            if (column == f.column) appendCriterion(sql, values, expr, f.text.trimmed(), false);
    DataSet out = loadDataSet(m_ctx.db(), {}, sql + u" ORDER BY p.序号"_s, values);
    // These headings follow the aliases of the SELECT, in the same order.
    out.columns =
        QStringList{u"序号"_s,     u"日期"_s,     u"生产单号"_s, u"生产机台"_s, u"客户名称"_s, u"产品名称"_s,
                    u"规格"_s,     u"工序名称"_s, u"接收数量"_s, u"合格数量"_s, u"废品数量"_s, u"班组名称"_s,
                    u"员工姓名"_s, u"备注"_s,     u"质检员"_s,   u"录入员"_s};
    return out;
}

} // namespace tarvik
