/*
 * Keeps an organisation's staff register in HR_员工信息表 and in the four detail tables of
 * detailTables(), filtering every query by the session's 机构编号. Employee numbers are the
 * four-character department code followed by a six-digit sequence, drawn one above the highest
 * sequence found in the register and in the registered number carriers. create, modify and remove
 * each check the user's right, open a transaction and take the register lock before re-checking
 * and writing. Reads return plain values: dates as QDate, flags as bool, missing dates as invalid
 * QVariants.
 */
#include "staff/Employees.h"

#include "core/Rights.h"
#include "core/Text.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"HR_员工信息表"_s;
constexpr int kSequenceDigits = 6;
constexpr int kDepartmentWidth = 4;

// A process-wide list, filled by addNumberCarrier and read by drawNumber and modify; it is
// constructed on its first use.
std::vector<EmployeeNumberCarrier>& carriers() {
    static std::vector<EmployeeNumberCarrier> list;
    return list;
}

// An invalid or missing date becomes a typed null, so the column stores NULL; a valid date is
// bound as midnight of that day.
QVariant dateOrNull(const QVariant& v) {
    const QDate d = v.toDate();
    return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType::fromType<QDateTime>());
}

// An empty photo is written as a typed null rather than as an empty blob.
QVariant blobOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// The sequence of a number of the department, or -1 for a number of another shape.
qint64 sequenceOf(const QString& number, const QString& department) {
    // With department 0101, the number 0101000042 passes the length test (4 + 6 = 10) and the
    // prefix test and yields 42. 0101A00042 or 01010042 yields -1, so neither can raise the
    // highest sequence.
    if (number.size() != kDepartmentWidth + kSequenceDigits || !number.startsWith(department)) return -1;
    const QString tail = number.mid(kDepartmentWidth);
    for (QChar ch : tail)
        if (ch < u'0' || ch > u'9') return -1;
    return tail.toLongLong();
}

// The lock that serialises the register's saves of one organisation, so that
// a number drawn or a name checked inside a save stays true until it commits.
void lockRegister(Database& db, const QString& organ) { db.lockKey(u"master:"_s + kTable + u":"_s + organ); }

// The order must match recordValues, because writeRecord pairs columns and values by position:
// name, department, 16 text columns, 3 date columns, 离职标志 and 员工照片, 23 in all.
QStringList recordColumns() {
    return QStringList{u"员工姓名"_s, u"部门编号"_s} + EmployeeService::textColumns() + EmployeeService::dateColumns() +
           QStringList{u"离职标志"_s, u"员工照片"_s};
}

QVariantList recordValues(const Employee& e) {
    // Texts missing from e.values become empty strings; 离职标志 becomes 1 or 0.
    QVariantList v{e.name.trimmed(), e.department.trimmed()};
    for (const QString& c : EmployeeService::textColumns()) v << e.value(c).toString();
    for (const QString& c : EmployeeService::dateColumns()) v << dateOrNull(e.value(c));
    v << (e.value(u"离职标志"_s).toBool() ? 1 : 0) << blobOrNull(e.photo);
    return v;
}

} // namespace

QString EmployeeService::caption() { return u"员工信息录入"_s; }

QStringList EmployeeService::textColumns() {
    return {u"性别"_s,     u"婚姻状况"_s,   u"民族"_s,     u"学历"_s,     u"所学专业"_s,   u"语言能力"_s,
            u"职务"_s,     u"班别名称"_s,   u"上级主管"_s, u"直接主管"_s, u"联系电话"_s,   u"手机号码"_s,
            u"户口所在地"_s, u"现在住址"_s, u"身份证号"_s, u"资格证书"_s};
}

QStringList EmployeeService::dateColumns() { return {u"出生日期"_s, u"入职日期"_s, u"离职日期"_s}; }

const QList<EmployeeDetailTable>& EmployeeService::detailTables() {
    static const QList<EmployeeDetailTable> tables{
        {u"HR_员工受教育子表"_s, u"受教育情况"_s,
         {u"开始日期"_s, u"结束日期"_s, u"学校名称"_s, u"所修专业"_s, u"毕业标志"_s},
         {u"开始日期"_s, u"结束日期"_s}, u"毕业标志"_s},
        {u"HR_员工工作经历子表"_s, u"工作经历情况"_s,
         {u"工作单位"_s, u"开始日期"_s, u"结束日期"_s, u"所在部门"_s, u"职位"_s, u"离职原因"_s},
         {u"开始日期"_s, u"结束日期"_s}, {}},
        {u"HR_员工家庭成员子表"_s, u"家庭成员情况"_s, {u"姓名"_s, u"关系"_s, u"工作单位"_s, u"联系电话"_s}, {}, {}},
        {u"HR_员工表现子表"_s, u"工作表现情况"_s, {u"日期"_s, u"表现描述"_s, u"录入员"_s}, {u"日期"_s}, {}},
    };
    return tables;
}

void EmployeeService::addNumberCarrier(EmployeeNumberCarrier carrier) { carriers().push_back(std::move(carrier)); }

QList<QPair<QString, QString>> EmployeeService::list() const {
    Query q(m_ctx.db(), u"SELECT 员工编号, 员工姓名 FROM HR_员工信息表 WHERE 机构编号 = ? ORDER BY 员工编号"_s);
    q.bind(m_ctx.organCode()).exec();
    QList<QPair<QString, QString>> out;
    while (q.next()) out.append({q.text(0), q.text(1)});
    return out;
}

std::optional<Employee> EmployeeService::find(const QString& number) const {
    Query q(m_ctx.db(), u"SELECT 员工编号, "_s + recordColumns().join(u", "_s) +
                            u" FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 = ?"_s);
    q.bind(m_ctx.organCode()).bind(number).exec();
    // No employee of the organisation under that number gives nullopt; otherwise every record
    // column is read back, with null dates as invalid QVariants.
    if (!q.next()) return std::nullopt;
    Employee e;
    e.number = q.text(u"员工编号"_s);
    e.name = q.text(u"员工姓名"_s);
    e.department = q.text(u"部门编号"_s);
    for (const QString& c : textColumns()) e.set(c, q.text(c));
    for (const QString& c : dateColumns()) e.set(c, q.isNull(c) ? QVariant() : QVariant(q.date(c)));
    e.set(u"离职标志"_s, q.flag(u"离职标志"_s));
    e.photo = q.blob(u"员工照片"_s);
    return e;
}

QList<QVariantMap> EmployeeService::details(const QString& table, const QString& number) const {
    QList<QVariantMap> out;
    for (const EmployeeDetailTable& t : detailTables()) {
        if (t.table != table) continue; // the table name is only ever one of the fixed list
        // Columns follow t.columns and are read as a date, a flag or text by the same rule
        // writeDetails writes them with; rows come in 序号 order.
        Query q(m_ctx.db(), u"SELECT "_s + t.columns.join(u", "_s) + u" FROM "_s + t.table +
                                u" WHERE 机构编号 = ? AND 员工编号 = ? ORDER BY 序号"_s);
        q.bind(m_ctx.organCode()).bind(number).exec();
        while (q.next()) {
            QVariantMap row;
            for (const QString& c : t.columns) {
                if (t.dateColumns.contains(c)) row.insert(c, q.isNull(c) ? QVariant() : QVariant(q.date(c)));
                else if (c == t.flagColumn) row.insert(c, q.flag(c));
                else row.insert(c, q.text(c));
            }
            out.append(row);
        }
    }
    return out;
}

// Collects the register's numbers with the department as prefix, plus what each carrier reports,
// and keeps the highest sequence of the exact shape. For example, 0101000041 in the register and
// 0101000042 in a carrier give 0101000043, and no match at all gives 0101000001. At sequence
// 999999 it returns empty, which proposeNumber reports as used up.
QString EmployeeService::drawNumber(const QString& department) const {
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    QStringList numbers;
    Query q(db, u"SELECT 员工编号 FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 LIKE ?"_s + likeEscapeClause());
    q.bind(organ).bind(startsWithPattern(department)).exec();
    while (q.next()) numbers << q.text(0);
    for (const EmployeeNumberCarrier& c : carriers()) numbers << c.numbers(db, organ, department);
    qint64 highest = 0;
    for (const QString& n : std::as_const(numbers)) highest = std::max(highest, sequenceOf(n, department));
    if (highest >= 999999) return {};
    return department + QStringLiteral("%1").arg(highest + 1, kSequenceDigits, 10, QLatin1Char('0'));
}

ResultOf<QString> EmployeeService::proposeNumber(const QString& department) const {
    const QString d = department.trimmed();
    // Only a trimmed code of exactly four characters is accepted, the width sequenceOf expects.
    if (d.size() != kDepartmentWidth) return Result::fail(u"请选择员工所属部门编号, 这是必填项!"_s, u"部门编号"_s);
    const QString n = drawNumber(d);
    if (n.isEmpty()) return Result::fail(u"部门“%1”的员工编号已经用完，不能再生成新的编号！"_s.arg(d), u"部门编号"_s);
    return n;
}

Result EmployeeService::checkName(const QString& name, const QString& exceptNumber) const {
    QString sql = u"SELECT 1 FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工姓名 = ?"_s;
    QVariantList values{m_ctx.organCode(), name.trimmed()};
    // When modifying, the employee's own row is left out, so keeping the same name is not a clash.
    if (!exceptNumber.isEmpty()) {
        sql += u" AND 员工编号 <> ?"_s;
        values << exceptNumber;
    }
    if (m_ctx.db().exists(sql, values))
        return Result::fail(u"该员工已经设置过, 若是同名同姓请特别处理以作区别!"_s, u"员工姓名"_s);
    return Result::ok();
}

void EmployeeService::writeRecord(const QString& number, const Employee& e, bool insert) {
    const QStringList columns = recordColumns();
    QVariantList values = recordValues(e);
    if (insert) {
        // The placeholders are two for number and organisation plus one for each of the 23 record
        // columns, 25 in all.
        m_ctx.db().exec(u"INSERT INTO HR_员工信息表 (员工编号, 机构编号, "_s + columns.join(u", "_s) + u") VALUES (?, ?"_s +
                            u", ?"_s.repeated(columns.size()) + u")"_s,
                        QVariantList{number, m_ctx.organCode()} + values);
        return;
    }
    // Joining with " = ?, " and then appending " = ?" gives "a = ?, b = ?, …" over all columns;
    // the organisation and the number come after the column values, for the WHERE clause.
    values << m_ctx.organCode() << number;
    m_ctx.db().exec(u"UPDATE HR_员工信息表 SET "_s + columns.join(u" = ?, "_s) + u" = ? WHERE 机构编号 = ? AND 员工编号 = ?"_s,
                    values);
}

void EmployeeService::writeDetails(const QString& number, const EmployeeDetails& details) {
    for (const EmployeeDetailTable& t : detailTables()) {
        // Only tables present in details are replaced: their stored rows are deleted and the given
        // rows inserted in list order. An empty list therefore clears a table, while an absent key
        // leaves it untouched.
        const auto rows = details.constFind(t.table);
        if (rows == details.cend()) continue;
        m_ctx.db().exec(u"DELETE FROM "_s + t.table + u" WHERE 机构编号 = ? AND 员工编号 = ?"_s, {m_ctx.organCode(), number});
        const QString sql = u"INSERT INTO "_s + t.table + u" (员工编号, 机构编号, "_s + t.columns.join(u", "_s) +
                            u") VALUES (?, ?"_s + u", ?"_s.repeated(t.columns.size()) + u")"_s;
        for (const QVariantMap& row : *rows) {
            QVariantList values{number, m_ctx.organCode()};
            for (const QString& c : t.columns) {
                if (t.dateColumns.contains(c)) values << dateOrNull(row.value(c));
                else if (c == t.flagColumn) values << (row.value(c).toBool() ? 1 : 0);
                else values << row.value(c).toString();
            }
            m_ctx.db().exec(sql, values);
        }
    }
}

ResultOf<QString> EmployeeService::create(const Employee& e, const EmployeeDetails& details) {
    if (Result r = requireRight(m_ctx, caption(), u"新建"_s); !r) return r;
    const QString name = e.name.trimmed();
    if (name.isEmpty()) return Result::fail(u"请填入员工名称, 这是必填项!"_s, u"员工姓名"_s);
    if (e.department.trimmed().isEmpty())
        return Result::fail(u"请选择员工所属部门编号, 这是必填项!"_s, u"部门编号"_s);
    Database& db = m_ctx.db();
    // Field checks run before the transaction. The name check and the number drawing run after the
    // lock, so a concurrent save of the same organisation cannot pass the same check or draw the
    // same number.
    Transaction tx(db);
    lockRegister(db, m_ctx.organCode());
    // Any failure from here on returns without reaching commit.
    if (Result r = checkName(name); !r) return r;
    const ResultOf<QString> number = proposeNumber(e.department);
    if (!number) return number;
    writeRecord(number.value(), e, true);
    writeDetails(number.value(), details);
    addWorkflow(m_ctx, u"录入员工信息, 员工编号: "_s + number.value() + u" 员工姓名: "_s + name);
    tx.commit();
    return number;
}

ResultOf<QString> EmployeeService::modify(const QString& number, const Employee& e,
                                          const std::optional<EmployeeDetails>& details) {
    if (Result r = requireRight(m_ctx, caption(), u"修改"_s); !r) return r;
    if (e.name.trimmed().isEmpty()) return Result::fail(u"请填写员工姓名, 这是必填项!"_s, u"员工姓名"_s);
    const QString department = e.department.trimmed();
    if (department.isEmpty()) return Result::fail(u"请选择员工所属部门, 这是必填项!"_s, u"部门编号"_s);
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    Transaction tx(db);
    lockRegister(db, organ);
    // Reading the stored department under the lock both confirms that the employee still exists
    // and tells whether the department changed.
    const QVariant stored =
        db.scalar(u"SELECT 部门编号 FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 = ?"_s, {organ, number});
    if (!stored.isValid()) return Result::fail(u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s);
    if (Result r = checkName(e.name, number); !r) return r;
    QString saved = number;
    // A new department means a new number. The old row is deleted and the record inserted under
    // the drawn number, then the detail rows and the carriers' rows are renumbered. For example,
    // moving 0101000007 to department 0202, whose highest number is 0202000010, stores it as
    // 0202000011.
    if (stored.toString() != department) {
        const ResultOf<QString> next = proposeNumber(department);
        if (!next) return next;
        saved = next.value();
        db.exec(u"DELETE FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 = ?"_s, {organ, number});
        writeRecord(saved, e, true);
        for (const EmployeeDetailTable& t : detailTables())
            db.exec(u"UPDATE "_s + t.table + u" SET 员工编号 = ? WHERE 机构编号 = ? AND 员工编号 = ?"_s,
                    {saved, organ, number});
        for (const EmployeeNumberCarrier& c : carriers()) c.move(db, organ, number, saved);
    } else {
        writeRecord(saved, e, false);
    }
    // Given details replace the lists after any renumbering, so they land under the saved number.
    if (details) writeDetails(saved, *details);
    addWorkflow(m_ctx, u"修改员工信息, 员工编号: "_s + saved);
    tx.commit();
    return saved;
}

Result EmployeeService::remove(const QString& number) {
    if (Result r = requireRight(m_ctx, caption(), u"删除"_s); !r) return r;
    Database& db = m_ctx.db();
    const QString organ = m_ctx.organCode();
    // Gives the stored name, or an invalid QVariant for an empty number or a missing row.
    const auto nameOf = [&] {
        return number.isEmpty() ? QVariant()
                                : db.scalar(u"SELECT 员工姓名 FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 = ?"_s,
                                            {organ, number});
    };
    if (!nameOf().isValid()) return Result::fail(u"没有可以删除的记录, 请重新选择!"_s);
    // The question is asked before the transaction opens, so no lock is held while the user
    // answers; a refusal returns a failure with an empty message.
    if (!m_ctx.prompts().confirm(u"真的要删除选中的记录吗？"_s, u"系统提示"_s)) return Result::fail({});
    Transaction tx(db);
    lockRegister(db, organ);
    const QVariant name = nameOf(); // deleted meanwhile: nothing to delete
    if (!name.isValid()) return Result::fail(u"没有可以删除的记录, 请重新选择!"_s);
    addWorkflow(m_ctx, u"删除"_s + caption() + u" 信息 编号: "_s + number + u" 名称: "_s + name.toString());
    db.exec(u"DELETE FROM HR_员工信息表 WHERE 机构编号 = ? AND 员工编号 = ?"_s, {organ, number});
    // The detail rows of every listed table are deleted along with the record, in the same
    // transaction.
    for (const EmployeeDetailTable& t : detailTables())
        db.exec(u"DELETE FROM "_s + t.table + u" WHERE 机构编号 = ? AND 员工编号 = ?"_s, {organ, number});
    tx.commit();
    return Result::ok();
}

QStringList EmployeeService::queryColumns() {
    return {u"员工编号"_s, u"员工姓名"_s, u"性别"_s,     u"部门名称"_s, u"直接主管"_s, u"入职日期"_s,
            u"职务"_s,     u"手机号码"_s, u"联系电话"_s, u"学历"_s,     u"出生日期"_s, u"户口所在地"_s};
}

ResultOf<QList<QVariantList>> EmployeeService::query(bool left, const QString& column, const QString& text) const {
    const QStringList columns = queryColumns();
    QStringList select;
    // 部门名称 comes from the LEFT JOINed department table and every other column from the employee
    // row, so an employee with an unknown department still appears, with a null department name.
    for (const QString& c : columns) select << (c == u"部门名称"_s ? u"d.部门名称"_s : u"e."_s + c);
    QString sql = u"SELECT "_s + select.join(u", "_s) +
                  u" FROM HR_员工信息表 e LEFT JOIN Bas_部门信息表 d ON d.机构编号 = e.机构编号 AND d.部门编号 = e.部门编号"
                  u" WHERE e.机构编号 = ? AND e.离职标志 = ?"_s;
    QVariantList values{m_ctx.organCode(), left ? 1 : 0};
    // The column is checked only when there is text; an empty text lists every employee matching
    // left.
    if (!text.isEmpty()) {
        const qsizetype i = columns.indexOf(column);
        if (i < 0) return Result::fail(u"请选择查询的条件类别!"_s, u"条件类别"_s);
        sql += u" AND "_s + select.at(i) + u" LIKE ?"_s + likeEscapeClause();
        values << containsPattern(text);
    }
    sql += u" ORDER BY e.员工编号"_s;
    Query q(m_ctx.db(), sql);
    q.bindAll(values).exec();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row = q.row();
        // Dates arrive as date-times; 入职日期 and 出生日期 are found among queryColumns and turned into
        // QDate by position, while 离职日期 is not listed there and is skipped.
        for (const QString& c : dateColumns())
            if (const qsizetype i = columns.indexOf(c); i >= 0)
                row[i] = q.isNull(c) ? QVariant() : QVariant(q.date(c));
        rows.append(row);
    }
    return rows;
}

QStringList EmployeeService::teams() const { return dictionary(u"员工班别设置"_s); }

QStringList EmployeeService::dictionary(const QString& category) const {
    Query q(m_ctx.db(), u"SELECT 名称 FROM Bas_数据字典表 WHERE 机构编号 = ? AND 项目 = ? ORDER BY 序号"_s);
    q.bind(m_ctx.organCode()).bind(category).exec();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

// An unknown department gives an empty string.
QString EmployeeService::departmentName(const QString& department) const {
    return m_ctx.db()
        .scalar(u"SELECT 部门名称 FROM Bas_部门信息表 WHERE 机构编号 = ? AND 部门编号 = ?"_s, {m_ctx.organCode(), department})
        .toString();
}

QList<QVariantList> EmployeeService::teamMembers(const QString& team, const QString& callerTeam) const {
    QString sql = u"SELECT 员工编号, 员工姓名, 职务 FROM HR_员工信息表 WHERE 机构编号 = ? AND 班别名称 = ?"_s;
    QVariantList values{m_ctx.organCode(), team};
    if (callerTeam.isEmpty()) {
        sql += u" ORDER BY 员工姓名"_s;
    } else {
        sql += u" AND 班别名称 = ?"_s;
        values << callerTeam;
    }
    Query q(m_ctx.db(), sql);
    q.bindAll(values).exec();
    QList<QVariantList> rows;
    while (q.next()) rows.append(q.row());
    return rows;
}

} // namespace tarvik
