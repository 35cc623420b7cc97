/*
 * Restores a backup file over the configured database, after checking that the file belongs to
 * this system. restoreDatabase checks that the file exists and picks a path by backend. For
 * SQLite, the file must be an SQLite database holding Sys_架构版本表, and it is copied beside the live
 * file and renamed over it. For PostgreSQL, the file must carry the PGDMP signature and list that
 * table; the target database is created when missing, and pg_restore replaces its contents.
 * runTool runs the client programs and turns their exit into a Result.
 */
#include "core/Restore.h"

#include "core/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace tarvik {

// Checks the 16-byte SQLite header first, so empty or non-SQLite files are refused without opening
// a connection; only then does it look for the version table through a read-only connection.
bool isTarvikDatabaseFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.read(16) != QByteArray("SQLite format 3\0", 16)) return false;
    f.close();
    // A fresh UUID name keeps this probe from replacing or sharing any other named connection.
    const QString name = u"tarvik-check-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The handle lives in this inner block so it is destroyed before removeDatabase runs, as
        // Qt expects when a connection is removed.
        QSqlDatabase h = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        h.setDatabaseName(path);
        h.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (h.open()) {
            QSqlQuery q(h);
            ok = q.exec(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Sys_架构版本表'"_s) && q.next();
            q.finish();
            h.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

namespace {

Result restoreSqlite(const ConnectionSettings& target, const QString& backupFile) {
    if (!isTarvikDatabaseFile(backupFile))
        return Result::fail(u"所选文件不是本系统的数据库备份：%1"_s.arg(backupFile));
    const QString dest = target.sqliteFile;
    // Copying to a side file first leaves the existing database untouched if the copy fails.
    const QString tmp = dest + u".restoring"_s;
    QFile::remove(tmp);
    if (!QFile::copy(backupFile, tmp)) return Result::fail(u"无法写入数据库文件：%1"_s.arg(tmp));
    // The old database's write-ahead and shared-memory files are removed so SQLite does not apply
    // them to the restored file.
    QFile::remove(dest + u"-wal"_s);
    QFile::remove(dest + u"-shm"_s);
    // QFile::rename does not overwrite an existing file, so the destination is removed first.
    QFile::remove(dest);
    if (!QFile::rename(tmp, dest)) return Result::fail(u"无法替换数据库文件：%1"_s.arg(dest));
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Result::ok();
}

// Finds the tool on PATH and waits for it to finish with no time limit. A crash or non-zero exit
// fails with the tool's trimmed stderr, or with the exit code when stderr is empty. When output is
// given, it receives stdout.
Result runTool(const QString& tool, const QStringList& args, const ConnectionSettings& c, QString* output = nullptr) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return Result::fail(u"找不到程序 %1，请先安装 PostgreSQL 客户端工具。"_s.arg(tool));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGPASSWORD"_s, c.password); // passed to the child only, never on its command line
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!p.waitForStarted(10000)) return Result::fail(u"无法启动 %1"_s.arg(tool));
    p.waitForFinished(-1);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return Result::fail(u"%1 执行失败：%2"_s.arg(tool, err.isEmpty() ? u"退出码 %1"_s.arg(p.exitCode()) : err));
    return Result::ok();
}

QStringList connectionArgs(const ConnectionSettings& c) {
    return {u"-h"_s, c.host, u"-p"_s, QString::number(c.port), u"-U"_s, c.user};
}

Result restorePostgres(const ConnectionSettings& target, const QString& backupFile,
                       const std::function<void(const QString&)>& progress) {
    QFile f(backupFile);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != "PGDMP")
        return Result::fail(u"所选文件不是本系统的数据库备份：%1"_s.arg(backupFile));
    f.close();
    QString listing;
    // pg_restore -l lists the dump's contents without touching any database. PostgreSQL stores
    // unquoted names in lower case, hence the case-insensitive search.
    if (Result r = runTool(u"pg_restore"_s, {u"-l"_s, backupFile}, target, &listing); !r) return r;
    if (!listing.contains(u"sys_架构版本表"_s, Qt::CaseInsensitive))
        return Result::fail(u"所选文件不是本系统的数据库备份：%1"_s.arg(backupFile));

    try {
        // The target may not exist yet, so the check and the CREATE go through the postgres
        // maintenance database.
        ConnectionSettings maintenance = target;
        maintenance.databaseName = u"postgres"_s;
        auto admin = Database::open(maintenance);
        if (!admin->exists(u"SELECT 1 FROM pg_database WHERE datname = ?"_s, {target.databaseName})) {
            if (progress) progress(u"正在创建数据库 %1"_s.arg(target.databaseName));
            // The name is quoted as an identifier; it cannot be bound.
            QString quoted = target.databaseName;
            // Embedded double quotes are doubled, so a name a"b is written as "a""b".
            quoted.replace(u"\""_s, u"\"\""_s);
            // template0 is used because a new database can take an encoding different from its
            // template's only when copied from template0.
            admin->exec(u"CREATE DATABASE \""_s + quoted + u"\" ENCODING 'UTF8' TEMPLATE template0"_s);
        }
    } catch (const DbError& e) {
        return Result::fail(e.message());
    }
    if (progress) progress(u"正在恢复数据库 %1"_s.arg(target.databaseName));
    QStringList args = connectionArgs(target);
    // --clean with --if-exists drops existing objects before recreating them without failing on
    // absent ones. --no-owner leaves ownership to the connecting user. --single-transaction rolls
    // the whole restore back on any error.
    args << u"--clean"_s << u"--if-exists"_s << u"--no-owner"_s << u"--single-transaction"_s << u"-d"_s
         << target.databaseName << backupFile;
    return runTool(u"pg_restore"_s, args, target);
}

} // namespace

Result restoreDatabase(const ConnectionSettings& target, const QString& backupFile,
                       const std::function<void(const QString&)>& progress) {
    if (!QFileInfo::exists(backupFile)) return Result::fail(u"备份文件不存在：%1"_s.arg(backupFile));
    // Any backend other than SQLite is restored as PostgreSQL.
    if (target.backend == Backend::SQLite) return restoreSqlite(target, backupFile);
    return restorePostgres(target, backupFile, progress);
}

} // namespace tarvik
