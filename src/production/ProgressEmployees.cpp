/*
 * Keeps progress entries with an employee's number: moveProgressEmployee renumbers the
 * organisation's rows, and progressEmployeeNumbers lists the distinct numbers held that start with
 * a prefix.
 */
#include "production/ProgressEmployees.h"

#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

void moveProgressEmployee(Database& db, const QString& organ, const QString& from, const QString& to) {
    db.exec(u"UPDATE Pro_生产进度表 SET 员工编号 = ? WHERE 机构编号 = ? AND 员工编号 = ?"_s, {to, organ, from});
}

QStringList progressEmployeeNumbers(Database& db, const QString& organ, const QString& prefix) {
    Query q(db, u"SELECT DISTINCT 员工编号 FROM Pro_生产进度表 WHERE 机构编号 = ? AND 员工编号 LIKE ?"_s +
                    likeEscapeClause());
    q.bind(organ).bind(startsWithPattern(prefix)).exec();
    QStringList out;
    while (q.next()) out << q.text(0);
    return out;
}

} // namespace tarvik
