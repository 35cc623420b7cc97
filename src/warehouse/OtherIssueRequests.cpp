/*
 * Handles other-issue requests of the current organisation: entering them, approving or refusing
 * them, reading one back with its lines, listing them for approval or search, and printing them.
 * create checks the right, the header and the lines, reads the approval switch, and stores a
 * numbered header, its kept lines and a workflow row through one batch. With the switch off, the
 * request is stored already decided and passed by "系统". approve and refuse both go through
 * recordDecision, which locks the header row inside their transaction and refuses a request
 * deleted or issued meanwhile. approve replaces the request's lines with the ones given, and load
 * later reads back their approved quantities, from which amount() is computed.
 */
#include "warehouse/OtherIssueRequests.h"

#include "core/ApprovalSwitches.h"
#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/DbError.h"
#include "core/Dates.h"
#include "core/FieldCheck.h"
#include "core/NoteNumbers.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/report/StoredPrint.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kHeader = u"Lib_其他出库申请单主表"_s;
const QString kLines = u"Lib_其他出库申请单子表"_s;

QString goneMessage() { return u"您所选择的单据, 在前一秒钟被人为删除了!"_s; }
QString issuedMessage() { return u"该其他出库申请单已经出库, 不能再审批!"_s; }
QString failedMessage() { return u"因为通讯质量问题刚才的保存操作没有完成, 待通讯正常后再进行保存!"_s; }
QString duplicateMessage() { return u"该项物料已经存在, 不能重复选择!"_s; }

// A line the save keeps: a material and a requested quantity above zero.
bool kept(const OtherRequestLine& l) { return !l.material.trimmed().isEmpty() && roundQty(l.requested) > 0; }

// The texts of the lines against their columns, and no material twice.
Result checkLines(const QList<OtherRequestLine>& lines) {
    // Lines that kept() drops are skipped before the duplicate test, so a repeat with zero
    // quantity or no material passes. For example, material A at 5 and again at 0 is accepted, and
    // only the first line is stored.
    QSet<QString> seen;
    for (const OtherRequestLine& l : lines) {
        if (!kept(l)) continue;
        if (seen.contains(l.material)) return Result::fail(duplicateMessage(), u"物料编号"_s);
        seen.insert(l.material);
        // Only kept lines have their texts checked. The last argument names the form field that a
        // failure points to.
        if (Result r = checkText(kLines, u"物料编号"_s, l.material, u"物料编号"_s); !r) return r;
        if (Result r = checkText(kLines, u"单位"_s, l.unit, u"单位"_s); !r) return r;
        if (Result r = checkText(kLines, u"备注"_s, l.remark, u"备注"_s); !r) return r;
    }
    return Result::ok();
}

// Inside the decision's transaction: locks the request, refuses one deleted
// or issued meanwhile, and records the decision in its header (approver, the
// server's time, remark).
Result recordDecision(const AppContext& ctx, const QString& number, bool approved, const QString& remark) {
    Database& db = ctx.db();
    // The dialect's lock clause keeps the header row locked until the caller's transaction ends,
    // so two decisions on one request do not interleave.
    Query q(db, u"SELECT 出库标志 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ? AND 机构编号 = ?"_s +
                    db.dialect().forUpdate());
    q.bind(number).bind(ctx.organCode()).exec();
    if (!q.next()) return Result::fail(goneMessage());
    // Once issued, a request can no longer be approved or refused.
    if (q.flag(u"出库标志"_s)) return Result::fail(issuedMessage());
    // 审批标志 becomes 1 for both outcomes, and 通过标志 tells a pass from a refusal. The date is the
    // server's clock, not the client's today.
    db.exec(u"UPDATE Lib_其他出库申请单主表 SET 审批标志 = 1, 通过标志 = ?, 审批意见 = ?, 审批人 = ?, 审批日期 = ? "
            u"WHERE 申请编号 = ? AND 机构编号 = ?"_s,
            {approved ? 1 : 0, remark, ctx.operatorName(), db.serverNow(), number, ctx.organCode()});
    return Result::ok();
}

// The searchable columns and the header column each one reads.
const QList<QPair<QString, QString>>& criteria() {
    // Built once on first use. The order matters: findDefaults takes the first entry, 申请编号, as the
    // default search column.
    static const QList<QPair<QString, QString>> list = {
        {u"申请编号"_s, u"h.申请编号"_s}, {u"申请部门"_s, u"h.申请部门"_s}, {u"申请原因"_s, u"h.申请原因"_s},
        {u"申请人"_s, u"h.申请人"_s},     {u"填单人"_s, u"h.填单人"_s},     {u"审批人"_s, u"h.审批人"_s},
        {u"备注"_s, u"h.备注"_s},
    };
    return list;
}

// The organisation's requests with the given columns (fixed text), narrowed
// by the filter and `condition` (fixed text), in `order`.
DataSet requestList(const AppContext& ctx, const QStringList& columns, const OtherRequestFilter& f,
                    const QString& condition, const QString& order) {
    QStringList select;
    for (const QString& c : columns) select << u"h."_s + c;
    // `condition` is appended right after the organisation test, so it must be empty or begin with
    // " AND".
    QString sql = u"SELECT "_s + select.join(u", "_s) + u" FROM Lib_其他出库申请单主表 h WHERE h.机构编号 = ?"_s + condition;
    QVariantList values{ctx.organCode()};
    appendDayRange(sql, values, u"h.申请日期"_s, f.from, f.to);
    const QString text = f.text.trimmed();
    // With empty text, or a column that is not in the list, no criterion is added and only the day
    // range narrows the list.
    if (!text.isEmpty())
        for (const auto& [column, expr] : criteria())
            // The expression comes from the fixed list; the text is bound.
            if (column == f.column) appendCriterion(sql, values, expr, text, false);
    Query q(ctx.db(), sql + u" ORDER BY "_s + order);
    q.bindAll(values).exec();
    DataSet out = dataSetFromQuery({}, q);
    // The result's columns are the bare names as passed, without the "h." prefix used in the SQL.
    out.columns = columns;
    // Dates show as days.
    for (QVariantList& row : out.rows)
        for (QVariant& v : row)
            if (v.metaType().id() == QMetaType::QDateTime) v = v.toDateTime().date();
    return out;
}

} // namespace

// Uses the approved quantity, not the requested one. Before approval this is whatever 审批数量 load
// read for the line.
double OtherRequestLine::amount() const { return approved * price; }

QString OtherRequestService::entryFunction() { return u"其他出库申请"_s; }
QString OtherRequestService::approvalFunction() { return u"其他出库审批"_s; }
QString OtherRequestService::findFunction() { return u"其他出库查询"_s; }
QString OtherRequestService::savedMessage() { return u"其他出库申请单保存成功!"_s; }
QString OtherRequestService::approvedMessage() { return u"其他出库单审批完毕, 按确定按钮后将会返回主窗口!"_s; }

QString OtherRequestService::previewNumber(const QDate& day) const {
    // Only a preview: create draws the number again when saving, so it may differ if another
    // request is stored in between. A failed draw gives an empty string.
    const ResultOf<QString> n = nextNoteNo(m_ctx.db(), m_ctx.organCode(), u"OR"_s, day);
    return n ? n.value() : QString();
}

// Compares against every line, including lines kept() would drop, by exact text with no trimming.
Result OtherRequestService::checkNewLine(const QList<OtherRequestLine>& lines, const QString& material) {
    for (const OtherRequestLine& l : lines)
        if (l.material == material) return Result::fail(duplicateMessage(), u"物料编号"_s);
    return Result::ok();
}

ResultOf<OtherRequestLine> OtherRequestService::materialLine(const QString& material) const {
    Query q(m_ctx.db(), u"SELECT 物料编号, 物料描述, 规格, 单位 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    q.bind(material).exec();
    if (!q.next()) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material), u"物料编号"_s);
    OtherRequestLine l;
    l.material = q.text(0);
    l.description = q.text(1);
    l.size = q.text(2);
    l.unit = q.text(3);
    return l;
}

ResultOf<QString> OtherRequestService::create(const OtherRequest& request) {
    // The order of checks decides which message the user sees first: right, required header
    // fields, at least one kept line, text lengths, then the lines.
    if (Result r = requireRight(m_ctx, entryFunction(), u"新建"_s); !r) return r;
    if (request.department.trimmed().isEmpty())
        return Result::fail(u"请选择申请部门的信息, 这是必填项!"_s, u"申请部门"_s);
    if (request.reason.trimmed().isEmpty()) return Result::fail(u"请填入申请原因, 这是必填项!"_s, u"申请原因"_s);
    if (request.lines.isEmpty()) return Result::fail(u"请选择申请的物料信息, 这是必填项!"_s, u"物料编号"_s);
    // Reached when lines exist but none is kept, for example when every requested quantity rounds
    // to zero.
    if (std::none_of(request.lines.begin(), request.lines.end(), kept))
        return Result::fail(u"您没有输入其他出库申请的物料信息, 请先输入再进行保存!"_s, u"申请数量"_s);
    if (Result r = checkText(kHeader, u"申请部门"_s, request.department, u"申请部门"_s); !r) return r;
    if (Result r = checkText(kHeader, u"申请原因"_s, request.reason, u"申请原因"_s); !r) return r;
    if (Result r = checkText(kHeader, u"申请人"_s, request.requester, u"申请人"_s); !r) return r;
    if (Result r = checkText(kHeader, u"备注"_s, request.remark, u"备注"_s); !r) return r;
    if (Result r = checkLines(request.lines); !r) return r;

    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    const QDate today = m_ctx.today();
    Transaction tx(db);
    // The switch as it stands when the request is stored; no row: off.
    const bool needsApproval = approvalSwitch(db, organ, ApprovalSwitch::OtherIssueRequest).value_or(false);

    WriteBatch batch(db);
    // The number is drawn inside the batch, and commitNumbered returns it as the result.
    const QString no = batch.drawNumber(*noteKind(u"OR"_s), organ, today);
    // A missing request date becomes today, and a missing needed date becomes tomorrow. Both are
    // stored at the start of their day.
    const QVariantList header{no,
                              organ,
                              request.department.trimmed(),
                              request.reason,
                              dayStart(request.date.isValid() ? request.date : today),
                              dayStart(request.needed.isValid() ? request.needed : today.addDays(1)),
                              request.requester,
                              m_ctx.operatorName(),
                              request.remark};
    const QString columns = u"INSERT INTO Lib_其他出库申请单主表 (申请编号, 机构编号, 申请部门, 申请原因, 申请日期, 需求日期, "
                            u"申请人, 填单人, 备注, 出库标志, 审批标志, 通过标志"_s;
    // With approval required, the request starts undecided and not passed. Otherwise it is stored
    // decided and passed by "系统" at the start of today with the remark "通过审批". In both cases 出库标志
    // is 0.
    if (needsApproval)
        batch.add(columns + u") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"_s, header);
    else
        batch.add(columns + u", 审批人, 审批日期, 审批意见) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 1, ?, ?, ?)"_s,
                  header + QVariantList{u"系统"_s, dayStart(today), u"通过审批"_s});
    QList<QVariantList> rows;
    for (const OtherRequestLine& l : request.lines)
        if (kept(l)) rows.append({no, l.material, l.unit, roundQty(l.requested), l.remark});
    batch.addRows(u"INSERT INTO Lib_其他出库申请单子表 (申请编号, 物料编号, 单位, 申请数量, 备注) VALUES "_s,
                  u"(?, ?, ?, ?, ?)"_s, rows);
    addWorkflow(m_ctx, u"录入其他出库申请单 申请编号: "_s + no, batch);
    return batch.commitNumbered(tx);
}

Result OtherRequestService::refuse(const QString& number, const QString& remark) {
    if (Result r = requireRight(m_ctx, approvalFunction()); !r) return r;
    // A refusal must carry a remark so that the requester knows why.
    if (remark.trimmed().isEmpty())
        return Result::fail(u"您既然不通过本申请单, 请写入审批意见, 让申请人重新申请!"_s, u"审批意见"_s);
    if (Result r = checkText(kHeader, u"审批意见"_s, remark, u"审批意见"_s); !r) return r;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // On a deleted or issued request this returns before commit, and no workflow row is written.
    if (Result r = recordDecision(m_ctx, number, false, remark); !r) return r;
    addWorkflow(m_ctx, u"审批其他出库申请单, 编号: "_s + number + u" 为不通过"_s);
    tx.commit();
    return Result::ok();
}

Result OtherRequestService::approve(const QString& number, const QString& remark,
                                    const QList<OtherRequestLine>& lines) {
    if (Result r = requireRight(m_ctx, approvalFunction()); !r) return r;
    if (Result r = checkText(kHeader, u"审批意见"_s, remark, u"审批意见"_s); !r) return r;
    // Lines are checked before the kept test, so a duplicate material is reported ahead of the "no
    // lines" message.
    if (Result r = checkLines(lines); !r) return r;
    if (std::none_of(lines.begin(), lines.end(), kept))
        return Result::fail(u"您没有输入其他出库申请的物料信息, 请先输入再进行保存!"_s, u"申请数量"_s);
    Database& db = m_ctx.db();
    // Header and lines change together or not at all: a failure on the way
    // rolls back (the guard) and is reported as a save that did not happen.
    try {
        Transaction tx(db);
        if (Result r = recordDecision(m_ctx, number, true, remark); !r) return r;
        // All stored lines are removed and only the kept lines given are written back. A line left
        // out of `lines` is therefore dropped from the request.
        db.exec(u"DELETE FROM Lib_其他出库申请单子表 WHERE 申请编号 = ?"_s, {number});
        for (const OtherRequestLine& l : lines)
            if (kept(l))
                db.exec(u"INSERT INTO Lib_其他出库申请单子表 (申请编号, 物料编号, 单位, 申请数量, 审批数量, 备注) "
                        u"VALUES (?, ?, ?, ?, ?, ?)"_s,
                        {number, l.material, l.unit, roundQty(l.requested), roundQty(l.approved), l.remark});
        addWorkflow(m_ctx, u"审批其他出库申请单, 单号: "_s + number + u" 为通过"_s);
        tx.commit();
    } catch (const DbError&) {
        return Result::fail(failedMessage());
    }
    return Result::ok();
}

std::optional<OtherRequest> OtherRequestService::load(const QString& number) const {
    Database& db = m_ctx.db();
    Query h(db, u"SELECT 申请编号, 申请日期, 需求日期, 申请部门, 申请原因, 申请人, 填单人, 备注, 审批标志, 通过标志, "
                u"审批人, 审批日期, 审批意见, 出库标志, 出库单号 FROM Lib_其他出库申请单主表 "
                u"WHERE 申请编号 = ? AND 机构编号 = ?"_s);
    h.bind(number).bind(m_ctx.organCode()).exec();
    if (!h.next()) return std::nullopt;
    OtherRequest r;
    r.number = h.text(0);
    // Request and needed dates are cut to days, while the decision time keeps its time of day.
    r.date = h.dateTime(u"申请日期"_s).date();
    r.needed = h.dateTime(u"需求日期"_s).date();
    r.department = h.text(3);
    r.reason = h.text(4);
    r.requester = h.text(5);
    r.enteredBy = h.text(6);
    r.remark = h.text(7);
    r.decided = h.flag(u"审批标志"_s);
    r.approved = h.flag(u"通过标志"_s);
    r.approver = h.text(10);
    r.decidedAt = h.dateTime(u"审批日期"_s);
    r.approvalRemark = h.text(12);
    r.issued = h.flag(u"出库标志"_s);
    r.issueNo = h.text(14);

    // Each line with the organisation's stock row of its material (the
    // first one, whatever the warehouse).
    Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, d.单位, d.申请数量, d.审批数量, d.备注, s.平均成本, s.实有库存 "
                u"FROM Lib_其他出库申请单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                u"LEFT JOIN Lib_库存信息表 s ON s.序号 = (SELECT MIN(x.序号) FROM Lib_库存信息表 x "
                u"WHERE x.机构编号 = ? AND x.物料编号 = d.物料编号) "
                u"WHERE d.申请编号 = ? ORDER BY d.序号"_s);
    l.bind(m_ctx.organCode()).bind(number).exec();
    while (l.next()) {
        OtherRequestLine line;
        line.material = l.text(0);
        line.description = l.text(1);
        line.size = l.text(2);
        line.unit = l.text(3);
        line.requested = l.num(4);
        line.approved = l.num(5);
        line.remark = l.text(6);
        // The price is the average cost of the organisation's stock row joined to the line,
        // rounded to 4 decimals, and amount() multiplies it by the approved quantity.
        line.price = roundTo(l.num(7), 4);
        line.stock = roundQty(l.num(8));
        r.lines << line;
    }
    return r;
}

QStringList OtherRequestService::criteriaColumns() {
    QStringList out;
    for (const auto& [column, expr] : criteria()) out << column;
    return out;
}

OtherRequestFilter OtherRequestService::findDefaults() const {
    OtherRequestFilter f;
    // The default search covers the 30 days up to today on 申请编号. If today is day D, the range runs
    // from D−30 to D.
    f.column = criteriaColumns().first();
    f.to = m_ctx.today();
    f.from = f.to.addDays(-30);
    return f;
}

DataSet OtherRequestService::approvalList(const OtherRequestFilter& filter) const {
    return requestList(m_ctx,
                       {u"申请编号"_s, u"申请部门"_s, u"申请日期"_s, u"需求日期"_s, u"申请人"_s, u"审批标志"_s},
                       filter, u" AND ((h.审批标志 = 0) OR (h.通过标志 = 0))"_s, u"h.申请日期 DESC, h.申请编号 DESC"_s);
}

DataSet OtherRequestService::findList(const OtherRequestFilter& filter) const {
    return requestList(m_ctx,
                       {u"申请编号"_s, u"申请部门"_s, u"申请日期"_s, u"需求日期"_s, u"申请人"_s, u"审批标志"_s, u"通过标志"_s,
                        u"出库标志"_s},
                       filter, {}, u"h.申请编号 DESC"_s);
}

ResultOf<RenderedReport> OtherRequestService::print(const QString& function, const QString& number) const {
    StoredPrintRequest req;
    // The caller's function is passed through, so the entry and approval screens print the same
    // report and layout under their own function.
    req.function = function;
    req.reportName = u"其他出库申请单"_s;
    req.keyColumn = u"Lib_其他出库申请单主表.申请编号"_s;
    req.detailKeyColumn = u"Lib_其他出库申请单子表.申请编号"_s;
    req.documentNo = number;
    req.layoutName = u"其他出库申请单"_s;
    req.storedMaster = true;
    req.storedDetail = true;
    return printStoredDocument(m_ctx, req);
}

} // namespace tarvik
