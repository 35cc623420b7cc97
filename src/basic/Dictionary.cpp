/*
 * Keeps per-organisation lookup lists in one table, where each row is a 名称 under a category (项目)
 * with its 序号 as key. Only the menu categories can be changed; the read-only ones pass isCategory
 * but are refused by checkCategory. create and modify check the category, then the right, then a
 * trimmed non-empty name, and then, inside one transaction, lock the table for the organisation
 * before the duplicate check, write, log and commit. remove asks for confirmation before its
 * transaction opens.
 */
#include "basic/Dictionary.h"

#include "basic/MasterData.h"
#include "core/Rights.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

namespace {
const QString kTable = u"Bas_数据字典表"_s;
} // namespace

const QStringList& DictionaryService::menuCategories() {
    static const QStringList c = {
        u"计量单位设置"_s, u"材料信息设置"_s, u"颜色信息设置"_s, u"电晕方式设置"_s, u"胶粒配方设置"_s,
        u"生产机台设置"_s, u"复合方式设置"_s, u"制袋类型设置"_s, u"包装要求设置"_s, u"款项摘要设置"_s,
        u"员工类别设置"_s, u"员工班别设置"_s, u"学历信息设置"_s, u"婚姻状况设置"_s, u"民族信息设置"_s,
    };
    return c;
}

// 生产工序设置 passes isCategory but not checkCategory, so its rows can't be created, changed or deleted
// through this service.
const QStringList& DictionaryService::readOnlyCategories() {
    static const QStringList c = {u"生产工序设置"_s};
    return c;
}

bool DictionaryService::isCategory(const QString& category) {
    return menuCategories().contains(category) || readOnlyCategories().contains(category);
}

Result DictionaryService::checkCategory(const QString& category) const {
    if (!menuCategories().contains(category)) return Result::fail(u"“%1”不是可以维护的数据字典类别！"_s.arg(category));
    return Result::ok();
}

QList<DictionaryEntry> DictionaryService::list(const QString& category) const {
    QList<DictionaryEntry> out;
    Query q(m_ctx.db(), u"SELECT 序号, 名称 FROM Bas_数据字典表 WHERE 机构编号 = ? AND 项目 = ? ORDER BY 序号"_s);
    q.bind(m_ctx.organCode()).bind(category).exec();
    while (q.next()) out.append({q.integer(0), q.text(1)});
    return out;
}

QStringList DictionaryService::names(const QString& category) const {
    QStringList out;
    for (const DictionaryEntry& e : list(category)) out << e.name;
    return out;
}

// Names are compared after trimming, within the organisation and category. A positive exceptId
// skips that row, so saving an entry under its own name passes, while 0 checks every row.
Result DictionaryService::checkName(const QString& category, const QString& name, qint64 exceptId) const {
    QString sql = u"SELECT 1 FROM Bas_数据字典表 WHERE 机构编号 = ? AND 项目 = ? AND 名称 = ?"_s;
    QVariantList values{m_ctx.organCode(), category, name.trimmed()};
    if (exceptId > 0) {
        sql += u" AND 序号 <> ?"_s;
        values << exceptId;
    }
    if (m_ctx.db().exists(sql, values)) return Result::fail(u"该项目名称已经设置过, 无需复设置!"_s, u"名称"_s);
    return Result::ok();
}

ResultOf<qint64> DictionaryService::create(const QString& category, const QString& nameIn) {
    // The category is checked before the right, so an unknown category never reaches requireRight.
    if (Result r = checkCategory(category); !r) return r;
    if (Result r = requireRight(m_ctx, category, u"新建"_s); !r) return r;
    const QString name = nameIn.trimmed();
    if (name.isEmpty()) return Result::fail(u"请项目名称, 这是必填项!"_s, u"名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kTable, m_ctx.organCode());
    // The duplicate check follows lockTable inside the transaction, so the check and the insert
    // run as one unit.
    if (Result r = checkName(category, name); !r) return r;
    const qint64 id = db.insertReturningId(u"INSERT INTO Bas_数据字典表 (机构编号, 名称, 项目) VALUES (?, ?, ?)"_s,
                                           {m_ctx.organCode(), name, category}, u"序号"_s);
    addWorkflow(m_ctx, u"新建 "_s + category + u" 信息,  名称: "_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"数据信息保存成功!"_s);
    return id;
}

Result DictionaryService::modify(const QString& category, qint64 id, const QString& nameIn) {
    if (Result r = checkCategory(category); !r) return r;
    if (Result r = requireRight(m_ctx, category, u"修改"_s); !r) return r;
    const QString name = nameIn.trimmed();
    if (name.isEmpty()) return Result::fail(u"请输入项目名称, 这是必填项!"_s, u"名称"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, kTable, m_ctx.organCode());
    // The row has to belong to this organisation and category; an id from another category counts
    // as missing.
    if (!db.exists(u"SELECT 1 FROM Bas_数据字典表 WHERE 序号 = ? AND 机构编号 = ? AND 项目 = ?"_s,
                   {id, m_ctx.organCode(), category}))
        return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s);
    if (Result r = checkName(category, name, id); !r) return r;
    db.exec(u"UPDATE Bas_数据字典表 SET 名称 = ? WHERE 序号 = ? AND 机构编号 = ? AND 项目 = ?"_s,
            {name, id, m_ctx.organCode(), category});
    addWorkflow(m_ctx, u"修改"_s + category + u"信息, 名称: "_s + name);
    tx.commit();
    m_ctx.prompts().notice(u"数据信息保存成功!"_s);
    return Result::ok();
}

Result DictionaryService::remove(const QString& category, qint64 id) {
    if (Result r = checkCategory(category); !r) return r;
    if (Result r = requireRight(m_ctx, category, u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    const QVariant name = db.scalar(u"SELECT 名称 FROM Bas_数据字典表 WHERE 序号 = ? AND 机构编号 = ? AND 项目 = ?"_s,
                                    {id, m_ctx.organCode(), category});
    if (!name.isValid()) return Result::fail(nothingToDeleteMessage());
    // Saying No returns a failure with an empty message, and nothing is written.
    if (!m_ctx.prompts().confirm(confirmDeleteMessage())) return Result::fail({});
    Transaction tx(db);
    // The log line, built from the name read above, is written in the same transaction as the
    // delete.
    addWorkflow(m_ctx, deleteLogText(category, QString::number(id), name.toString()));
    db.exec(u"DELETE FROM Bas_数据字典表 WHERE 序号 = ? AND 机构编号 = ? AND 项目 = ?"_s,
            {id, m_ctx.organCode(), category});
    tx.commit();
    return Result::ok();
}

} // namespace tarvik
