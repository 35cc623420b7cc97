#pragma once

#include "core/Database.h"
#include "core/Result.h"

#include <functional>

namespace tarvik {

// Restores a backup over the configured database. SQLite: the backup is a
// database file of this system, copied over the database file. PostgreSQL:
// a dump made by our backup (pg_dump -Fc), restored into the configured
// database with pg_restore, creating it when it does not exist.
Result restoreDatabase(const ConnectionSettings& target, const QString& backupFile,
                       const std::function<void(const QString&)>& progress = {});

// True when the file is an SQLite database holding this system's tables.
bool isTarvikDatabaseFile(const QString& path);

} // namespace tarvik
