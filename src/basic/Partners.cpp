/*
 * Serves the client table and the provider table of the logged-in organisation through one class,
 * which picks the table, column names, texts and numbering by kind. Every read goes through
 * read(), which always filters on the context's 机构编号, orders by number, and accepts an extra " AND
 * …" fragment with its bound values from list(), pick() and find(). Saves follow a fixed order: a
 * rights check, input checks, then a Transaction, lockTable() for the organisation, the uniqueness
 * checks run again under the lock, the write, a workflow entry, and commit(). insert() is shared
 * by create() and importRows().
 */
#include "basic/Partners.h"

#include "basic/MasterData.h"
#include "core/Rights.h"
#include "core/Schema.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"
#include "core/sheet/SheetReader.h"

using namespace Qt::StringLiterals;

namespace tarvik {

using namespace masterdata;

QString PartnerService::caption() const { return isClient() ? u"客户信息管理"_s : u"供应商管理"_s; }
QString PartnerService::table() const { return isClient() ? u"Bas_客户信息表"_s : u"Bas_供应商信息表"_s; }
QString PartnerService::numberColumn() const { return isClient() ? u"客户编号"_s : u"供应商编号"_s; }
QString PartnerService::nameColumn() const { return isClient() ? u"客户名称"_s : u"供应商名称"_s; }

QStringList PartnerService::inputColumns() const {
    if (isClient())
        return {u"客户编号"_s, u"客户名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"联系地址"_s, u"传真号码"_s,
                u"电子邮箱"_s, u"备注"_s, u"帐号"_s, u"户名"_s, u"开户银行"_s, u"税务登记号"_s, u"国籍"_s};
    return {u"供应商编号"_s, u"供应商名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"数期"_s, u"帐号"_s,
            u"户名"_s, u"开户银行"_s, u"联系地址"_s, u"传真号码"_s, u"电子邮箱"_s, u"备注"_s};
}

QStringList PartnerService::listColumns() const {
    if (isClient())
        return {u"客户编号"_s, u"客户名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"传真号码"_s, u"电子邮箱"_s,
                u"联系地址"_s, u"国籍"_s, u"帐号"_s, u"户名"_s, u"开户银行"_s, u"税务登记号"_s, u"备注"_s, u"折扣率"_s};
    return {u"供应商编号"_s, u"供应商名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"传真号码"_s, u"联系地址"_s,
            u"电子邮箱"_s, u"数期"_s, u"户名"_s, u"帐号"_s, u"开户银行"_s, u"备注"_s};
}

QStringList PartnerService::searchColumns() const {
    // The text columns in table order, without the last ones of the table
    // (bank details, tax number, nationality; e-mail and remarks of providers).
    const QStringList all = inputColumns();
    // Clients keep 9 of their 14 input columns (up to 备注) and providers 11 of 13 (up to 传真号码), so
    // reordering inputColumns() changes what can be searched.
    return isClient() ? all.mid(0, 9) : all.mid(0, 11);
}

// importRows() maps sheet cell c to entry c of this list by name, so this order must match the
// sheet, not the table; 折扣率 is left out for clients.
QStringList PartnerService::sheetColumns() const {
    if (isClient())
        return {u"客户编号"_s, u"客户名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"传真号码"_s, u"电子邮箱"_s,
                u"联系地址"_s, u"国籍"_s, u"帐号"_s, u"户名"_s, u"开户银行"_s, u"税务登记号"_s, u"备注"_s};
    return {u"供应商编号"_s, u"供应商名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s, u"传真号码"_s, u"联系地址"_s,
            u"电子邮箱"_s, u"数期"_s, u"户名"_s, u"帐号"_s, u"开户银行"_s, u"备注"_s};
}

// The where fragment must begin with " AND" because it is appended directly after the organisation
// filter; its values are bound after the organisation code in placeholder order.
QList<PartnerRecord> PartnerService::read(const QString& where, const QVariantList& values) const {
    QStringList cols = inputColumns();
    if (isClient()) cols << u"折扣率"_s;
    Query q(m_ctx.db(), u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + table() + u" WHERE 机构编号 = ?"_s + where +
                            u" ORDER BY "_s + numberColumn());
    // The organisation code is bound first because its placeholder comes before any in the where
    // fragment.
    q.bind(m_ctx.organCode()).bindAll(values).exec();
    QList<PartnerRecord> out;
    while (q.next()) {
        PartnerRecord r;
        r.number = q.text(0);
        r.name = q.text(1);
        // The loop stops at the input columns, so a client's extra 折扣率 column (last in cols) is
        // not stored in values but read into discount by name below.
        for (int i = 2; i < inputColumns().size(); ++i) r.values.insert(cols[i], q.text(i));
        if (isClient()) r.discount = q.num(u"折扣率"_s);
        out.append(r);
    }
    return out;
}

ResultOf<QList<PartnerRecord>> PartnerService::list(const QString& searchColumn, const QString& text) const {
    // An empty text returns every row and ignores the search column, even an unknown one.
    if (text.isEmpty()) return read({}, {});
    if (!searchColumns().contains(searchColumn)) return Result::fail(u"请选择查询的条件类别！"_s, u"条件类别"_s);
    // The column name is one of the fixed search columns above.
    return read(u" AND "_s + searchColumn + u" LIKE ?"_s + likeEscapeClause(), {containsPattern(text)});
}

QList<PartnerRecord> PartnerService::pick(const QString& text, bool nameOnly) const {
    if (text.isEmpty()) return read({}, {});
    if (nameOnly) return read(u" AND "_s + nameColumn() + u" LIKE ?"_s + likeEscapeClause(), {containsPattern(text)});
    // The parentheses keep the OR inside the organisation filter; without them a number match from
    // any organisation would be returned. The pattern is bound twice, once per placeholder.
    return read(u" AND ("_s + nameColumn() + u" LIKE ?"_s + likeEscapeClause() + u" OR "_s + numberColumn() +
                    u" LIKE ?"_s + likeEscapeClause() + u")"_s,
                {containsPattern(text), containsPattern(text)});
}

// An exact, untrimmed match on the number; at most the first row is returned.
std::optional<PartnerRecord> PartnerService::find(const QString& number) const {
    const auto rows = read(u" AND "_s + numberColumn() + u" = ?"_s, {number});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

ResultOf<QString> PartnerService::proposeNumber() const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    // Providers delegate to nextNumber() with the organisation code as both the filter and the
    // prefix, and a 4-digit width.
    if (!isClient()) return nextNumber(db, table(), numberColumn(), organ, organ, 4);
    // Clients start from the organisation's client count plus one.
    qint64 n = db.scalar(u"SELECT COUNT(*) FROM Bas_客户信息表 WHERE 机构编号 = ?"_s, {organ}).toLongLong() + 1;
    for (;; ++n) {
        const QString digits = QString::number(n);
        const QString base = u"200000"_s;
        // The digits replace the tail of "200000": for organisation "A1" and n = 37 this gives
        // "A1" + "2000" + "37" = "A1200037". Six or more digits are used as they are, so n =
        // 123456 gives "A1123456".
        const QString no = organ + (digits.size() < base.size() ? base.left(base.size() - digits.size()) + digits : digits);
        // Each taken number moves n up by one and tries again.
        if (!taken(db, table(), numberColumn(), no, organ)) return no;
    }
}

// Trims the number before looking it up; create() calls it only for clients, whose number is
// typed.
Result PartnerService::checkNumber(const QString& number) const {
    if (taken(m_ctx.db(), table(), numberColumn(), number.trimmed(), m_ctx.organCode()))
        return Result::fail(u"该客户编号已经被使用, 不能有重复的客户编号!"_s, numberColumn());
    return Result::ok();
}

// exceptNumber leaves out the row being modified, so a row may keep its own name; create() passes
// none.
Result PartnerService::checkName(const QString& name, const QString& exceptNumber) const {
    if (taken(m_ctx.db(), table(), nameColumn(), name.trimmed(), m_ctx.organCode(), numberColumn(), exceptNumber))
        return Result::fail(isClient() ? u"该客户名称已经存在, 不能有重复的客户名称!"_s
                                       : u"该供应商名称已经存在, 不能有重复的供应商名称!"_s,
                            nameColumn());
    return Result::ok();
}

// The columns are the input columns followed by 机构编号, and the values follow the same order. A
// column missing from r.values is written as an empty string, and discount is never written.
void PartnerService::insert(const PartnerRecord& r) {
    const QStringList cols = inputColumns();
    QVariantList values{r.number, r.name};
    for (int i = 2; i < cols.size(); ++i) values << r.value(cols[i]);
    values << m_ctx.organCode();
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) marks << u"?"_s;
    m_ctx.db().exec(u"INSERT INTO "_s + table() + u" ("_s + cols.join(u", "_s) + u", 机构编号) VALUES ("_s +
                        marks.join(u", "_s) + u")"_s,
                    values);
}

// The number and name are trimmed before the checks. A client must have a typed number; a
// provider's typed number is replaced by one drawn under the lock.
ResultOf<QString> PartnerService::create(const PartnerRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    PartnerRecord rec = in;
    rec.number = rec.number.trimmed();
    rec.name = rec.name.trimmed();
    if (isClient()) {
        if (rec.number.isEmpty())
            return Result::fail(u"客户编号为必填项，请填入客户编号再进行保存！"_s, numberColumn());
        if (rec.name.isEmpty()) return Result::fail(u"客户名称必填项，请填入客户名称再进行保存！"_s, nameColumn());
    } else {
        if (rec.name.isEmpty()) return Result::fail(requiredMessage(), nameColumn());
        if (rec.value(u"联系人"_s).trimmed().isEmpty()) return Result::fail(requiredMessage(), u"联系人"_s);
    }

    Database& db = m_ctx.db();
    Transaction tx(db);
    // The lock is taken before the checks so the uniqueness checks and the insert run under the
    // same lock; an early return below skips commit().
    lockTable(db, table(), m_ctx.organCode());
    if (isClient()) {
        if (Result r = checkNumber(rec.number); !r) return r;
    } else {
        // The provider number is proposed inside the transaction, after the lock, and then
        // inserted with that same number.
        const auto no = proposeNumber();
        if (!no) return Result::fail(no.message(), numberColumn());
        rec.number = no.value();
    }
    if (Result r = checkName(rec.name); !r) return r;
    insert(rec);
    addWorkflow(m_ctx, isClient() ? u"新建客户信息：客户编号："_s + rec.number + u" 客户名称："_s + rec.name
                                  : u"新建供应商信息；供应商编号："_s + rec.number + u" 供应商名称："_s + rec.name);
    tx.commit();
    m_ctx.prompts().notice(isClient() ? u"新建信息保存成功!"_s : u"新建的信息保存成功!"_s);
    return rec.number;
}

// Both kinds require a name and 联系人 here, unlike the client branch of create().
Result PartnerService::modify(const PartnerRecord& in) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    PartnerRecord rec = in;
    rec.number = rec.number.trimmed();
    rec.name = rec.name.trimmed();
    if (rec.name.isEmpty()) return Result::fail(requiredMessage(), nameColumn());
    if (rec.value(u"联系人"_s).trimmed().isEmpty()) return Result::fail(requiredMessage(), u"联系人"_s);

    Database& db = m_ctx.db();
    Transaction tx(db);
    lockTable(db, table(), m_ctx.organCode());
    // The row must already exist; its number is the key and is never changed by the UPDATE.
    if (!taken(db, table(), numberColumn(), rec.number, m_ctx.organCode()))
        return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s, numberColumn());
    if (Result r = checkName(rec.name, rec.number); !r) return r;
    const QStringList cols = inputColumns();
    // The SET list covers the name and every input column after it, and the values follow the same
    // order, then the number and the organisation for the WHERE.
    QStringList sets{nameColumn() + u" = ?"_s};
    QVariantList values{rec.name};
    for (int i = 2; i < cols.size(); ++i) {
        sets << cols[i] + u" = ?"_s;
        values << rec.value(cols[i]);
    }
    values << rec.number << m_ctx.organCode();
    db.exec(u"UPDATE "_s + table() + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s + numberColumn() +
                u" = ? AND 机构编号 = ?"_s,
            values);
    addWorkflow(m_ctx, isClient() ? u"修改客户信息：客户编号："_s + rec.number + u" 客户名称："_s + rec.name
                                  : u"修改供应商信息；供应商编号："_s + rec.number + u" 供应商名称："_s + rec.name);
    tx.commit();
    m_ctx.prompts().notice(u"修改的信息保存成功!"_s);
    return Result::ok();
}

// An empty number skips the lookup and reports that there is nothing to delete. A declined
// confirmation returns a failure with an empty message.
Result PartnerService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    std::optional<PartnerRecord> rec;
    if (!number.isEmpty()) rec = find(number);
    if (!rec) return Result::fail(nothingToDeleteMessage());
    if (!m_ctx.prompts().confirm(confirmDeleteMessage())) return Result::fail({});
    Database& db = m_ctx.db();
    Transaction tx(db);
    // The workflow entry is written inside the same transaction as the DELETE, before it.
    addWorkflow(m_ctx, deleteLogText(caption(), rec->number, rec->name));
    db.exec(u"DELETE FROM "_s + table() + u" WHERE "_s + numberColumn() + u" = ? AND 机构编号 = ?"_s,
            {rec->number, m_ctx.organCode()});
    tx.commit();
    return Result::ok();
}

// ------------------------------------------------------------------- import

Result PartnerService::canImport() const { return requireRight(m_ctx, caption(), u"修改"_s); }
QString PartnerService::importQuestion() { return u"您真的要进行客户资料导入操作吗？"_s; }
QString PartnerService::importCaption() { return u"警告信息"_s; }
QString PartnerService::fileDialogTitle() const { return u"客户资料导入"_s; }

// readSheet() failures are passed on unchanged; importRows() checks the right again.
ResultOf<PartnerImport> PartnerService::importFile(const QString& path) {
    if (Result r = canImport(); !r) return r;
    auto sheet = readSheet(path);
    if (!sheet) return sheet.status();
    return importRows(sheet.value().rows);
}

ResultOf<PartnerImport> PartnerService::importRows(const QList<QStringList>& rows) {
    if (Result r = canImport(); !r) return r;
    const QStringList columns = sheetColumns();
    const SchemaCatalog& schema = schemaCatalog();
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    PartnerImport report;

    // Sheet rows 0 and 1 are headings. Messages report i + 1, so rows[2] is called row 3.
    for (int i = 2; i < rows.size(); ++i) {
        const QStringList& cells = rows[i];
        PartnerRecord rec;
        QString tooLong; // a text is refused, never cut
        for (int c = 0; c < columns.size(); ++c) {
            // A short row is padded with empty cells.
            QString v = c < cells.size() ? cells[c] : QString();
            // Only the number and name are trimmed; other cells are kept as read.
            if (c < 2) v = v.trimmed();
            const int width = schema.columnWidth(table(), columns[c]);
            // Only the first cell that is too long is reported, and a width of zero or less
            // disables the check.
            if (width > 0 && textLength(v) > width && tooLong.isEmpty())
                tooLong = u"导入的Excel表中第%1行的“%2”最多只能有%3个字,不能导入!"_s.arg(i + 1).arg(columns[c]).arg(width);
            if (c == 0) rec.number = v;
            else if (c == 1) rec.name = v;
            else rec.set(columns[c], v);
        }
        // Set for skipped rows as well, and used in the final workflow text.
        report.lastNameRead = rec.name;

        // The empty-field check comes first, so a row that is both incomplete and too long gets
        // only this message.
        if (rec.number.isEmpty() || rec.name.isEmpty()) {
            ++report.skipped;
            m_ctx.prompts().message(isClient()
                                        ? u"导入的Excel表中第%1行的客户编号或客户名称为空,不能导入!"_s.arg(i + 1)
                                        : u"导入的Excel表中第%1行的供应商编号或供应商名称为空,不能导入!"_s.arg(i + 1));
            continue;
        }
        if (!tooLong.isEmpty()) {
            ++report.skipped;
            m_ctx.prompts().message(tooLong);
            continue;
        }
        // Each row has its own transaction and lock. Rows committed earlier in the same sheet
        // count as taken, so duplicates within the sheet are skipped too.
        Transaction tx(db);
        lockTable(db, table(), organ);
        if (taken(db, table(), numberColumn(), rec.number, organ) || taken(db, table(), nameColumn(), rec.name, organ)) {
            tx.rollback();
            ++report.skipped;
            m_ctx.prompts().message(
                isClient() ? u"导入的Excel表中 客户编号:="_s + rec.number + u" 或"_s + u" 客户名称:="_s + rec.name +
                                 u" 的客户信息已存在于表中,不能导入!"_s
                           : u"导入的Excel表中 供应商编号:="_s + rec.number + u" 或"_s + u" 供应商名称:="_s + rec.name +
                                 u" 的供应商信息已存在于表中,不能导入!"_s);
            continue;
        }
        insert(rec);
        tx.commit();
        ++report.imported;
        report.lastImportedNumber = rec.number;
    }

    // The summary workflow entry and the final message appear even when no row was imported.
    Transaction tx(db);
    addWorkflow(m_ctx, (isClient() ? u"导入客户信息表! 最后客户名称:= "_s : u"导入供应商信息表! 最后供应商名称:= "_s) +
                           report.lastNameRead + u" 。"_s);
    tx.commit();
    m_ctx.prompts().message(isClient() ? u"客户信息已经导入表中, 请检查客户信息是否正确, 若不正确请修改!"_s
                                       : u"供应商信息已经导入表中, 请检查供应商信息是否正确, 若不正确请修改!"_s);
    return report;
}

} // namespace tarvik
