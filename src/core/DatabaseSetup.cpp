/*
 * Brings a database to a usable state: upgradeSchema first, then a single transaction that adds
 * the first organisation, its control row and the administrator. Each insert is guarded by an
 * existence check, so running it again adds nothing. A key lock serialises workstations that
 * prepare the same empty database at once.
 */
#include "core/DatabaseSetup.h"

#include "core/FunctionCatalog.h"
#include "core/Passwords.h"
#include "core/Schema.h"
#include "core/Transaction.h"

using namespace Qt::StringLiterals;

namespace tarvik {

void grantAllRights(Database& db, const QString& userNo) {
    for (const QString& f : grantableFunctions()) {
        // Rights the user already holds are left as they are; only missing function rows are
        // added, with all six flags set.
        if (db.exists(u"SELECT 1 FROM Sys_用户权限表 WHERE 用户编号 = ? AND 功能名称 = ?"_s, {userNo, f})) continue;
        db.exec(u"INSERT INTO Sys_用户权限表 (用户编号, 功能名称, 新建, 修改, 删除, 打印, 导出, 全查) "
                u"VALUES (?, ?, 1, 1, 1, 1, 1, 1)"_s,
                {userNo, f});
    }
}

void prepareDatabase(Database& db, const QString& initialPassword) {
    upgradeSchema(db);
    Transaction tx(db);
    // Taken before the checks, so that two workstations cannot both see empty tables and both
    // insert.
    db.lockKey(u"first-organisation"_s);
    if (!db.exists(u"SELECT 1 FROM Bas_机构信息表"_s)) {
        db.exec(u"INSERT INTO Bas_机构信息表 (机构编号, 机构名称, 联系电话, 传真号码, 联系人, 联系地址) "
                u"VALUES (?, ?, '', '', '', '')"_s,
                {kFirstOrganCode, u"总公司"_s});
    }
    if (!db.exists(u"SELECT 1 FROM Sys_业务流程控制表 WHERE 机构编号 = ?"_s, {kFirstOrganCode}))
        db.exec(u"INSERT INTO Sys_业务流程控制表 (机构编号) VALUES (?)"_s, {kFirstOrganCode});
    // The administrator is added only while no user exists at all; the password is stored as
    // hashPassword's result.
    if (!db.exists(u"SELECT 1 FROM Sys_用户信息表"_s)) {
        db.exec(u"INSERT INTO Sys_用户信息表 (用户编号, 机构编号, 用户姓名, 用户密码, 生效标志) VALUES (?, ?, ?, ?, 1)"_s,
                {kAdminUserNo, kFirstOrganCode, kAdminName, hashPassword(initialPassword)});
        grantAllRights(db, kAdminUserNo);
    }
    tx.commit();
}

OrganHeading readOrganHeading(Database& db) {
    OrganHeading h;
    // The lowest organisation code wins; with no rows, found stays false and the texts stay empty.
    Query q(db, u"SELECT 机构名称, 联系电话, 传真号码, 联系地址, 联系人 FROM Bas_机构信息表 ORDER BY 机构编号 LIMIT 1"_s);
    q.exec();
    if (q.next()) {
        h.found = true;
        h.name = q.text(0);
        h.phone = q.text(1);
        h.fax = q.text(2);
        h.address = q.text(3);
        h.contact = q.text(4);
    }
    // Filled whether or not an organisation row was found.
    h.serverNow = db.serverNow();
    return h;
}

} // namespace tarvik
