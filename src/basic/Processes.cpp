/*
 * Keeps the organisation's production processes and the per-product routings built from them.
 * ProcessService lists, checks and saves processes, and its pickers return either a product's
 * routing or an order's processes in the same ProcessRecord shape, falling back to the full list.
 * RoutingService lists products that have a routing, reads and replaces a product's steps, and
 * uses ProcessService::list() both to prefill a new routing and to check step codes. Saves follow
 * a rights check, a Transaction, lockTable(), checks run again under the lock, the write, a
 * workflow entry, commit() and a notice.
 */
#include "basic/Processes.h"

#include "basic/MasterData.h"
#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

namespace {
const QString kProcesses = u"Bas_工序信息表"_s;
const QString kRoutings = u"Bas_产品工序表"_s;

// Expects the columns in the order code, name, content, rate and remark; the pickers alias the
// routing and order columns into this order.
QList<ProcessRecord> readProcesses(Query& q) {
    QList<ProcessRecord> out;
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.num(3), q.text(4)});
    return out;
}
} // namespace

// ---------------------------------------------------------------- processes

QString ProcessService::caption() { return u"生产工序设置"_s; }

QList<ProcessRecord> ProcessService::list() const {
    Query q(m_ctx.db(), u"SELECT 工序编号, 工序名称, 工序内容, 工序单价, 备注 FROM Bas_工序信息表 "
                        u"WHERE 机构编号 = ? ORDER BY 工序编号"_s);
    q.bind(m_ctx.organCode()).exec();
    return readProcesses(q);
}

// An exact, untrimmed match on the code within the organisation.
std::optional<ProcessRecord> ProcessService::find(const QString& code) const {
    Query q(m_ctx.db(), u"SELECT 工序编号, 工序名称, 工序内容, 工序单价, 备注 FROM Bas_工序信息表 "
                        u"WHERE 机构编号 = ? AND 工序编号 = ?"_s);
    q.bind(m_ctx.organCode()).bind(code).exec();
    const QList<ProcessRecord> rows = readProcesses(q);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// Trims the code. An empty code fails with the required-field message before any lookup.
Result ProcessService::checkCode(const QString& code) const {
    if (code.trimmed().isEmpty()) return Result::fail(u"请输入工序编号, 这是必填项!"_s, u"工序编号"_s);
    if (taken(m_ctx.db(), kProcesses, u"工序编号"_s, code.trimmed(), m_ctx.organCode()))
        return Result::fail(u"工序编号: "_s + code.trimmed() + u"已经设置过, 不能重复设置!"_s, u"工序编号"_s);
    return Result::ok();
}

// exceptCode leaves out the row being modified; an empty name is not checked here.
Result ProcessService::checkName(const QString& name, const QString& exceptCode) const {
    if (taken(m_ctx.db(), kProcesses, u"工序名称"_s, name.trimmed(), m_ctx.organCode(), u"工序编号"_s, exceptCode))
        return Result::fail(u"工序: "_s + name.trimmed() + u"已经设置过, 无需重复设置!"_s, u"工序名称"_s);
    return Result::ok();
}

Result ProcessService::create(const ProcessRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    ProcessRecord p = in;
    p.code = p.code.trimmed();
    p.name = p.name.trimmed();
    // An empty code returns checkCode()'s required-field failure.
    if (p.code.isEmpty()) return checkCode(p.code);
    if (p.name.isEmpty()) return Result::fail(u"请项目名称, 这是必填项!"_s, u"工序名称"_s);
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Both checks run again after the lock, so the insert is decided under the same lock.
    lockTable(db, kProcesses, m_ctx.organCode());
    if (Result r = checkCode(p.code); !r) return r;
    if (Result r = checkName(p.name); !r) return r;
    db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 备注, 机构编号) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {p.code, p.name, p.content, p.rate, p.remark, m_ctx.organCode()});
    addWorkflow(m_ctx, u"新建 "_s + caption() + u" 信息,  名称: "_s + p.name);
    tx.commit();
    m_ctx.prompts().notice(u"数据信息保存成功!"_s);
    return Result::ok();
}

// The code is not trimmed, so it must match the stored code exactly; only the name, content, rate
// and remark are updated.
Result ProcessService::modify(const ProcessRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    ProcessRecord p = in;
    p.name = p.name.trimmed();
    if (p.name.isEmpty()) return Result::fail(u"请输入项目名称, 这是必填项!"_s, u"工序名称"_s);
    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kProcesses, m_ctx.organCode());
    // Runs after the lock, so the row cannot disappear between this check and the UPDATE.
    if (!find(p.code)) return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s);
    if (Result r = checkName(p.name, p.code); !r) return r;
    db.exec(u"UPDATE Bas_工序信息表 SET 工序名称 = ?, 工序内容 = ?, 工序单价 = ?, 备注 = ? "
            u"WHERE 工序编号 = ? AND 机构编号 = ?"_s,
            {p.name, p.content, p.rate, p.remark, p.code, m_ctx.organCode()});
    addWorkflow(m_ctx, u"修改"_s + caption() + u"信息, 名称: "_s + p.name);
    tx.commit();
    m_ctx.prompts().notice(u"数据信息保存成功!"_s);
    return Result::ok();
}

// Passes the table, the code column and the name column to removeRow().
Result ProcessService::remove(const QString& code) {
    return removeRow(m_ctx, caption(), kProcesses, u"工序编号"_s, u"工序名称"_s, code);
}

// The routing's 加工内容 and 加工单价 stand in for the process defaults. The name comes from a LEFT JOIN,
// so a step whose process row is missing still appears.
QList<ProcessRecord> ProcessService::pickForProduct(const QString& product) const {
    if (!product.isEmpty()) {
        Query q(m_ctx.db(), u"SELECT r.工序编号, f.工序名称, r.加工内容, r.加工单价, r.备注 FROM Bas_产品工序表 r "
                            u"LEFT JOIN Bas_工序信息表 f ON f.工序编号 = r.工序编号 AND f.机构编号 = r.机构编号 "
                            u"WHERE r.机构编号 = ? AND r.物料编号 = ? ORDER BY r.序号"_s);
        q.bind(m_ctx.organCode()).bind(product).exec();
        const QList<ProcessRecord> rows = readProcesses(q);
        // An empty product, or one without a routing, falls back to every process of the
        // organisation.
        if (!rows.isEmpty()) return rows;
    }
    return list();
}

QList<ProcessRecord> ProcessService::pickForOrder(const QString& orderNo) const {
    // Without an order every process is offered.
    if (orderNo.isEmpty()) return list();
    // The order rows are selected by 生产单号 alone; the bound organisation code applies only to the
    // joined process names.
    Query q(m_ctx.db(), u"SELECT p.工序编号, f.工序名称, p.工序内容, p.工序单价, p.备注 FROM Pro_生产工序子表 p "
                        u"LEFT JOIN Bas_工序信息表 f ON f.工序编号 = p.工序编号 AND f.机构编号 = ? "
                        u"WHERE p.生产单号 = ? ORDER BY p.序号"_s);
    q.bind(m_ctx.organCode()).bind(orderNo).exec();
    return readProcesses(q);
}

// ---------------------------------------------------------------- routings

QString RoutingService::caption() { return u"产品工序设置"_s; }

QStringList RoutingService::searchColumns() {
    return {u"客户名称"_s, u"物料描述"_s, u"规格"_s, u"条形码"_s, u"备注"_s};
}

// The organisation code is bound twice, first for the client join and then for the EXISTS
// subquery, with the search pattern last; this order must match the placeholders.
ResultOf<QList<RoutedProduct>> RoutingService::products(const QString& searchColumn, const QString& text) const {
    QString where;
    QVariantList values{m_ctx.organCode(), m_ctx.organCode()};
    if (!text.isEmpty()) {
        if (!searchColumns().contains(searchColumn))
            return Result::fail(u"请选择查询的条件类别！"_s, u"条件类型"_s);
        // The column is one of the fixed search columns.
        where = (searchColumn == u"客户名称"_s ? u" AND c.客户名称 LIKE ?"_s : u" AND m."_s + searchColumn + u" LIKE ?"_s) +
                likeEscapeClause();
        values << containsPattern(text);
    }
    QList<RoutedProduct> out;
    Query q(m_ctx.db(), u"SELECT m.物料编号, m.物料描述, m.规格, m.条形码, m.备注, c.客户名称 FROM Bas_物料信息表 m "
                        u"LEFT JOIN Bas_客户信息表 c ON c.客户编号 = m.客户编号 AND c.机构编号 = ? "
                        u"WHERE EXISTS (SELECT 1 FROM Bas_产品工序表 r WHERE r.物料编号 = m.物料编号 AND r.机构编号 = ?)"_s +
                            where + u" ORDER BY m.物料描述, m.物料编号"_s);
    q.bindAll(values).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)});
    return out;
}

QList<RoutingStep> RoutingService::routing(const QString& product) const {
    QList<RoutingStep> out;
    Query q(m_ctx.db(), u"SELECT r.工序编号, f.工序名称, r.加工内容, r.加工单价, r.系数, r.备注 FROM Bas_产品工序表 r "
                        u"LEFT JOIN Bas_工序信息表 f ON f.工序编号 = r.工序编号 AND f.机构编号 = r.机构编号 "
                        u"WHERE r.机构编号 = ? AND r.物料编号 = ? ORDER BY r.序号"_s);
    q.bind(m_ctx.organCode()).bind(product).exec();
    while (q.next()) out.append({q.text(0), q.text(1), q.text(2), q.num(3), q.num(4), q.text(5)});
    return out;
}

// Each step copies the process default content and rate, with factor 1 and an empty remark.
QList<RoutingStep> RoutingService::prefill() const {
    QList<RoutingStep> out;
    for (const ProcessRecord& p : ProcessService(m_ctx).list()) out.append({p.code, p.name, p.content, p.rate, 1, {}});
    return out;
}

Result RoutingService::create(const QString& product, const QList<RoutingStep>& steps) {
    return write(product, steps, true);
}

Result RoutingService::modify(const QString& product, const QList<RoutingStep>& steps) {
    return write(product, steps, false);
}

Result RoutingService::write(const QString& productIn, const QList<RoutingStep>& stepsIn, bool isNew) {
    if (Result r = requireRight(m_ctx, caption(), isNew ? u"新建"_s : u"修改"_s); !r) return r;
    const QString product = productIn.trimmed();
    if (product.isEmpty())
        return Result::fail(isNew ? u"产品名称为必填项，请双击选择相应的产品名称再进行保存！"_s : requiredMessage(),
                            u"产品描述"_s);
    // Rows with a blank code are dropped, so an all-blank grid fails as "no steps".
    QList<RoutingStep> steps;
    for (const RoutingStep& s : stepsIn)
        if (!s.code.trimmed().isEmpty()) steps << s;
    if (steps.isEmpty())
        return Result::fail(isNew ? u"请选择对应的工序，然后填入相关内容再进行保存！"_s
                                  : u"请选择对应的工序信息，然后填入相关内容再进行保存！"_s,
                            u"工序选择窗口"_s);

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    lockTable(db, kRoutings, organ);
    // An invalid result is taken as "no such material"; this lookup is not filtered by
    // organisation.
    const QVariant name = db.scalar(u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {product});
    if (!name.isValid()) return Result::fail(u"物料: %1 不存在, 请重新选择!"_s.arg(product), u"产品描述"_s);
    const QList<ProcessRecord> processes = ProcessService(m_ctx).list();
    // Each step code, trimmed, must be among the organisation's processes; the first unknown code
    // ends the save.
    for (const RoutingStep& s : steps) {
        const bool known = std::any_of(processes.begin(), processes.end(),
                                       [&](const ProcessRecord& p) { return p.code == s.code.trimmed(); });
        if (!known) return Result::fail(u"工序编号: %1 不存在, 请重新选择!"_s.arg(s.code.trimmed()), u"工序编号"_s);
    }
    const bool exists =
        db.exists(u"SELECT 1 FROM Bas_产品工序表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, product});
    // Only create() refuses an existing routing; modify() on a product without one simply inserts
    // the steps.
    if (isNew && exists)
        return Result::fail(u"产品: "_s + name.toString() +
                                u" 已经设置过生产工序, 请在已设置产品列表中选中该产品, 点击“修改”进行修改!"_s,
                            u"产品描述"_s);
    // Replacing means deleting every step of the product and then inserting the kept steps in grid
    // order.
    db.exec(u"DELETE FROM Bas_产品工序表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, product});
    for (const RoutingStep& s : steps)
        db.exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号, 加工内容, 加工单价, 系数, 备注) "
                u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                {organ, product, s.code.trimmed(), s.content, s.rate, s.factor, s.remark});
    addWorkflow(m_ctx, isNew ? u"新建产品工序信息；产品名称："_s + name.toString() + u" 产品编号："_s + product
                             : u"修改产品工序信息；产品名称："_s + name.toString());
    tx.commit();
    m_ctx.prompts().notice(isNew ? u"新建产品工序信息保存成功!"_s : u"修改产品工序信息保存成功!"_s);
    return Result::ok();
}

// The existence check and the name lookup run before the transaction and without a table lock.
Result RoutingService::remove(const QString& product) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    if (product.isEmpty() ||
        !db.exists(u"SELECT 1 FROM Bas_产品工序表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, product}))
        return Result::fail(nothingToDeleteMessage());
    if (!m_ctx.prompts().confirm(u"真的要删除选中产品的生产工序流程吗？"_s)) return Result::fail({});
    // A missing material gives an empty name in the log text.
    const QString name = db.scalar(u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {product}).toString();
    Transaction tx(db);
    addWorkflow(m_ctx, deleteLogText(caption(), product, name));
    db.exec(u"DELETE FROM Bas_产品工序表 WHERE 机构编号 = ? AND 物料编号 = ?"_s, {organ, product});
    tx.commit();
    return Result::ok();
}

} // namespace tarvik
