#pragma once

#include "core/Database.h"
#include "core/Result.h"

#include <QDateTime>

namespace tarvik {

// The organisation and administrator every new database starts with.
inline const QString kFirstOrganCode = QStringLiteral("18");
inline const QString kAdminUserNo = QStringLiteral("180001");
inline const QString kAdminName = QStringLiteral("管理员");

// Brings the schema up to date and, on an empty database, adds the first
// organisation with its switches row and the administrator holding every
// right; the administrator's password is `initialPassword`. Idempotent.
void prepareDatabase(Database& db, const QString& initialPassword);

// Gives a user every right on every function that can be granted.
void grantAllRights(Database& db, const QString& userNo);

// The heading values of printed and exported lists and the server clock,
// from the first organisation row.
struct OrganHeading {
    bool found = false;
    QString name, phone, fax, address, contact;
    QDateTime serverNow;
};
OrganHeading readOrganHeading(Database& db);

} // namespace tarvik
