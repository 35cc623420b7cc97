/*
 * Stores quality tracking records in CRM_质量跟踪表, keyed by the 序号 the database assigns on insert.
 * Each save checks the function's right and validates the record with check(). It then writes the
 * columns of fieldColumns() from the positional values(), plus the file name and bytes when an
 * attachment is involved. modify and remove re-read the row with a locking select inside the
 * transaction before writing. find builds the filtered list for the query, load reads one record
 * back without its bytes, and openAttachment passes the stored bytes to openStoredAttachment.
 */
#include "staff/Quality.h"

#include "core/Database.h"
#include "core/FieldCheck.h"
#include "core/FileNames.h"
#include "core/Dates.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"CRM_质量跟踪表"_s;

QString goneMessage() { return u"您所选择的质量信息, 在前一秒钟被人为删除了!"_s; }

// The criteria and the column each one reads; 物料名称 is the product column.
const QList<QPair<QString, QString>>& criteria() {
    static const QList<QPair<QString, QString>> list = {
        {u"物料名称"_s, u"产品图号"_s}, {u"客户名称"_s, u"客户名称"_s}, {u"供应商名称"_s, u"供应商名称"_s},
        {u"订单编号"_s, u"订单编号"_s}, {u"描述分析"_s, u"描述分析"_s}, {u"改善措施"_s, u"改善措施"_s},
        {u"结果"_s, u"结果"_s},         {u"文件编号"_s, u"文件编号"_s}, {u"数据来源"_s, u"数据来源"_s},
    };
    return list;
}

// The columns a save writes from the record, in the order of values().
const QStringList& fieldColumns() {
    // There are 18 columns, paired by position with the 18 entries of values(); a new column needs
    // its value at the same place.
    static const QStringList c = {u"日期"_s,     u"客户名称"_s, u"供应商名称"_s, u"产品图号"_s, u"订单编号"_s,
                                  u"订单数量"_s, u"数据来源"_s, u"客户来图"_s,   u"客户来样"_s, u"备注"_s,
                                  u"描述分析"_s, u"改善措施"_s, u"结果"_s,       u"质量投诉"_s, u"工艺调整"_s,
                                  u"生产问题"_s, u"来料质量"_s, u"完成标志"_s};
    return c;
}

// The party the record's kind calls for: a provider for incoming material,
// a customer otherwise; the other one is stored empty.
QVariantList values(const QualityRecord& r) {
    return {QDateTime(r.date.isValid() ? r.date : QDate(), QTime(0, 0)),
            r.incoming ? QString() : r.client.trimmed(),
            r.incoming ? r.provider.trimmed() : QString(),
            r.product.trimmed(),
            r.orderNo.trimmed(),
            QString::number(roundQty(r.quantity), 'g', 15),
            r.source.trimmed(),
            r.drawing.trimmed(),
            r.sample.trimmed(),
            r.remark.trimmed(),
            r.description,
            r.measures,
            r.result,
            r.complaint ? 1 : 0,
            r.adjustment ? 1 : 0,
            r.production ? 1 : 0,
            r.incoming ? 1 : 0,
            r.closed ? 1 : 0};
}

// The checks of a record before anything is written.
Result check(const QualityRecord& r) {
    if (!r.date.isValid()) return Result::fail(u"请输入单据日期!"_s, u"单据日期"_s);
    // A record says what happened; an empty one is not kept.
    if (r.description.trimmed().isEmpty()) return Result::fail(u"请输入描述分析!"_s, u"描述分析"_s);
    if (r.quantity < 0) return Result::fail(u"数量不能小于零!"_s, u"数量"_s);
    // Each entry gives the column checkText checks, the value as it will be stored (the unused
    // party empty, the file name reduced by plainFileName) and the label a failure points at.
    const QList<std::tuple<QString, QString, QString>> texts = {
        {u"客户名称"_s, r.incoming ? QString() : r.client.trimmed(), u"客户名称"_s},
        {u"供应商名称"_s, r.incoming ? r.provider.trimmed() : QString(), u"供应商名称"_s},
        {u"产品图号"_s, r.product.trimmed(), u"物料名称"_s},
        {u"订单编号"_s, r.orderNo.trimmed(), u"订单编号"_s},
        {u"数据来源"_s, r.source.trimmed(), u"数据来源"_s},
        {u"客户来图"_s, r.drawing.trimmed(), u"客户来图"_s},
        {u"客户来样"_s, r.sample.trimmed(), u"客户来样"_s},
        {u"备注"_s, r.remark.trimmed(), u"备注"_s},
        {u"文件编号"_s, plainFileName(r.fileName), u"检测报告或相关文档"_s},
    };
    for (const auto& [column, value, label] : texts)
        if (Result c = checkText(kTable, column, value, label); !c) return c;
    // A non-empty attachment needs a file name of which plainFileName keeps something; an absent
    // or empty attachment needs none.
    if (r.attachment && !r.attachment->isEmpty() && plainFileName(r.fileName).isEmpty())
        return Result::fail(u"附件的文件名不正确，请重新选择文件！"_s, u"检测报告或相关文档"_s);
    return Result::ok();
}

QVariant blobOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// The party written into log lines: the client, or empty for incoming material.
QString partyOf(const QualityRecord& r) { return r.incoming ? QString() : r.client.trimmed(); }

} // namespace

QString QualityService::entryFunction() { return u"质量信息录入"_s; }
QString QualityService::editFunction() { return u"质量信息修改"_s; }
QString QualityService::findFunction() { return u"质量信息查询"_s; }
QString QualityService::savedMessage() { return u"质量信息保存成功!!"_s; }
QString QualityService::modifiedMessage() { return u"经修改的质量信息保存成功!!"_s; }

QStringList QualityService::criteriaColumns() {
    QStringList out;
    for (const auto& c : criteria()) out << c.first;
    return out;
}

ResultOf<qint64> QualityService::create(const QualityRecord& r) {
    if (Result g = requireRight(m_ctx, entryFunction(), u"新建"_s); !g) return g;
    if (Result c = check(r); !c) return c;
    QStringList columns = fieldColumns();
    QVariantList v = values(r);
    columns << u"文件编号"_s << u"相关文件"_s;
    const QByteArray bytes = r.attachment.value_or(QByteArray());
    // 文件编号 is empty when no attachment was given at all, and otherwise the plain file name, even
    // for an empty attachment; 相关文件 is NULL when there are no bytes.
    v << (bytes.isEmpty() && !r.attachment ? QString() : plainFileName(r.fileName)) << blobOrNull(bytes);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << u"?"_s;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // insertReturningId gives the new record's 序号 column as the key.
    const qint64 key = db.insertReturningId(u"INSERT INTO CRM_质量跟踪表 ("_s + columns.join(u", "_s) + u") VALUES ("_s +
                                                marks.join(u", "_s) + u")"_s,
                                            v, u"序号"_s);
    addWorkflow(m_ctx, u"质量信息, 客户名称: "_s + partyOf(r));
    tx.commit();
    return key;
}

Result QualityService::modify(const QualityRecord& r) {
    if (Result g = requireRight(m_ctx, editFunction(), u"修改"_s); !g) return g;
    if (Result c = check(r); !c) return c;
    QStringList sets;
    for (const QString& c : fieldColumns()) sets << c + u" = ?"_s;
    QVariantList v = values(r);
    // Without an attachment the stored file name and bytes are left as they are; an empty
    // attachment clears both.
    if (r.attachment) {
        sets << u"文件编号 = ?"_s << u"相关文件 = ?"_s;
        v << (r.attachment->isEmpty() ? QString() : plainFileName(r.fileName)) << blobOrNull(*r.attachment);
    }
    // The key goes last, for the WHERE clause after all the SET values.
    v << r.key;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // Read under lock: a record deleted meanwhile is not written again.
    if (!db.exists(u"SELECT 1 FROM CRM_质量跟踪表 WHERE 序号 = ?"_s + db.dialect().forUpdate(), {r.key}))
        return Result::fail(goneMessage());
    db.exec(u"UPDATE CRM_质量跟踪表 SET "_s + sets.join(u", "_s) + u" WHERE 序号 = ?"_s, v);
    addWorkflow(m_ctx, u"修改质量信息, 客户名称: "_s + partyOf(r));
    tx.commit();
    return Result::ok();
}

Result QualityService::remove(qint64 key, const QString& function) {
    // The right checked is the delete right of the function passed in by the caller.
    if (Result g = requireRight(m_ctx, function, u"删除"_s); !g) return g;
    Database& db = m_ctx.db();
    Transaction tx(db);
    // The completion flag is read with forUpdate, so the check and the delete see the same row.
    Query q(db, u"SELECT 完成标志 FROM CRM_质量跟踪表 WHERE 序号 = ?"_s + db.dialect().forUpdate());
    q.bind(key).exec();
    if (!q.next()) return Result::fail(goneMessage());
    // Closed on another workstation since it was listed: kept as well.
    if (q.flag(u"完成标志"_s)) return Result::fail(u"该质量信息已完成, 不能删除该质量信息!"_s);
    addWorkflow(m_ctx, u"删除质量信息, 序号: "_s + QString::number(key));
    db.exec(u"DELETE FROM CRM_质量跟踪表 WHERE 序号 = ?"_s, {key});
    tx.commit();
    return Result::ok();
}

std::optional<QualityRecord> QualityService::load(qint64 key) const {
    Query q(m_ctx.db(), u"SELECT "_s + fieldColumns().join(u", "_s) + u", 文件编号 FROM CRM_质量跟踪表 WHERE 序号 = ?"_s);
    q.bind(key).exec();
    if (!q.next()) return std::nullopt;
    QualityRecord r;
    r.key = key;
    // The stored date-time is cut to its date; 订单数量 is parsed from text, and an unparsable value
    // gives 0.
    r.date = q.dateTime(u"日期"_s).date();
    r.client = q.text(u"客户名称"_s);
    r.provider = q.text(u"供应商名称"_s);
    r.product = q.text(u"产品图号"_s);
    r.orderNo = q.text(u"订单编号"_s);
    r.quantity = q.text(u"订单数量"_s).toDouble();
    r.source = q.text(u"数据来源"_s);
    r.drawing = q.text(u"客户来图"_s);
    r.sample = q.text(u"客户来样"_s);
    r.remark = q.text(u"备注"_s);
    r.description = q.text(u"描述分析"_s);
    r.measures = q.text(u"改善措施"_s);
    r.result = q.text(u"结果"_s);
    // Only the file name is read here; the attachment bytes are read only by openAttachment.
    r.fileName = q.text(u"文件编号"_s);
    r.complaint = q.flag(u"质量投诉"_s);
    r.adjustment = q.flag(u"工艺调整"_s);
    r.production = q.flag(u"生产问题"_s);
    r.incoming = q.flag(u"来料质量"_s);
    r.closed = q.flag(u"完成标志"_s);
    return r;
}

DataSet QualityService::find(const QualityFilter& f) const {
    static const QStringList columns = {u"序号"_s,     u"日期"_s,     u"客户名称"_s, u"产品图号"_s, u"订单编号"_s,
                                        u"质量投诉"_s, u"工艺调整"_s, u"生产问题"_s, u"完成标志"_s, u"文件编号"_s,
                                        u"数据来源"_s, u"供应商名称"_s, u"来料质量"_s};
    QString sql = u"SELECT "_s + columns.join(u", "_s) + u" FROM CRM_质量跟踪表 WHERE 1 = 1"_s;
    QVariantList values;
    appendDayRange(sql, values, u"日期"_s, f.from, f.to);
    // One or two kinds ticked: records of any of them; none or all three: every kind.
    QStringList kinds;
    if (f.complaint) kinds << u"质量投诉 = 1"_s;
    if (f.adjustment) kinds << u"工艺调整 = 1"_s;
    if (f.production) kinds << u"生产问题 = 1"_s;
    // For example, ticking complaint and production adds (质量投诉 = 1 OR 生产问题 = 1), while ticking all
    // three adds nothing, the same as ticking none.
    if (kinds.size() == 1 || kinds.size() == 2) sql += u" AND ("_s + kinds.join(u" OR "_s) + u")"_s;
    // 来料质量 is filtered one way or the other on every query, so incoming-material records and the
    // rest are never listed together.
    sql += f.incoming ? u" AND 来料质量 = 1"_s : u" AND 来料质量 = 0"_s;
    // A completion value other than Closed or Open lists both open and closed records.
    if (f.completion == QualityFilter::Completion::Closed) sql += u" AND 完成标志 = 1"_s;
    if (f.completion == QualityFilter::Completion::Open) sql += u" AND 完成标志 = 0"_s;
    const QString text = f.text.trimmed();
    if (!text.isEmpty())
        for (const auto& [name, column] : criteria()) {
            if (name != f.column) continue;
            // 物料名称 finds the text anywhere; the other columns as a whole.
            // Either way quotes, % and _ are the user's characters.
            sql += u" AND "_s + column + u" LIKE ?"_s + likeEscapeClause();
            values << (name == u"物料名称"_s ? containsPattern(text) : escapeLike(text));
        }
    Query q(m_ctx.db(), sql + u" ORDER BY 序号"_s);
    q.bindAll(values).exec();
    DataSet out = dataSetFromQuery({}, q);
    out.columns = columns;
    // dataSetFromQuery fills the rows; column 1 is 日期, turned into a QDate when the driver returns
    // a QDateTime.
    for (QVariantList& row : out.rows)
        if (row[1].metaType().id() == QMetaType::QDateTime) row[1] = row[1].toDateTime().date();
    return out;
}

ResultOf<QString> QualityService::openAttachment(qint64 key) {
    Query q(m_ctx.db(), u"SELECT 文件编号, 相关文件 FROM CRM_质量跟踪表 WHERE 序号 = ?"_s);
    q.bind(key).exec();
    if (!q.next()) return Result::fail(goneMessage());
    // A NULL 相关文件 counts as empty.
    const QByteArray bytes = q.isNull(u"相关文件"_s) ? QByteArray() : q.blob(u"相关文件"_s);
    // A record saved without a document has nothing to open.
    if (bytes.isEmpty() || plainFileName(q.text(u"文件编号"_s)).isEmpty()) return Result::fail(QString());
    return openStoredAttachment(m_ctx, q.text(u"文件编号"_s), bytes);
}

} // namespace tarvik
