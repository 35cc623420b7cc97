/*
 * Makes full database backups and clears the log for both backends. prepareBackup checks the right
 * and copies the connection, folder and date into a BackupRequest; BackupJob::run then picks, by
 * kind, a SQLite copy made with VACUUM INTO, a pg_dump child process, or a VACUUM followed by a
 * WAL checkpoint. A full backup first claims its final name as an empty owner-only file and writes
 * into a ".part" file beside it. It renames the part over the claim only after the copy succeeded
 * and no cancel was seen; on any failure or cancel it removes both files. m_cancel is checked
 * between stages, and step reports progress.
 */
#include "admin/Backup.h"

#include "core/Rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kCancelled = u"备份已取消，没有留下备份文件。"_s;

QString backendName(Backend b) { return b == Backend::PostgreSQL ? u"PostgreSQL"_s : u"SQLite"_s; }

// Claims the file name so that two backups of the same moment never share it.
bool claim(const QString& path) {
    // NewOnly makes the open fail when the file already exists. Of two jobs that computed the same
    // name, only the first gets it; the second fails with "cannot create" and does not try another
    // name.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Replaces the claimed (empty) file by the finished copy.
bool publish(const QString& part, const QString& file) {
    // The empty claim has to go first because QFile::rename does not overwrite an existing target.
    QFile::remove(file);
    if (!QFile::rename(part, file)) return false;
    // Set again because the renamed part carries whatever permissions VACUUM INTO or pg_dump gave
    // it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QString backupFileName(const QString& folder, Backend backend, const QDate& date) {
    const QString base = folder + u"/TarvikERP-"_s + date.toString(u"yyyyMMdd"_s);
    const QString ext = backend == Backend::PostgreSQL ? u".dump"_s : u".db"_s;
    QString name = base + ext;
    // A leftover ".part" also blocks a name. If "TarvikERP-<day>.db" exists, the loop tries "-2",
    // then "-3", and so on.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + u".part"_s); ++n)
        name = base + u"-%1"_s.arg(n) + ext;
    return name;
}

ResultOf<BackupRequest> prepareBackup(const AppContext& ctx, BackupKind kind) {
    if (Result r = requireRight(ctx, backup::kFunction); !r) return r;
    const ConnectionSettings& c = ctx.db().settings();
    // The refusal comes before anything else, so no folder or file is touched.
    if (kind == BackupKind::Differential)
        return Result::fail(u"%1 数据库没有差异备份，没有写入任何文件。请使用“完全备份”。"_s.arg(backendName(c.backend)));
    BackupRequest req;
    req.kind = kind;
    req.connection = c;
    // cleanPath puts the folder in one form before mkpath and backupFileName build on it.
    req.folder = QDir::cleanPath(ctx.settings().backupFolder());
    req.date = ctx.today();
    return req;
}

ResultOf<QString> BackupJob::run() {
    // A cancel that arrives before the start returns without touching the disk.
    if (m_cancel) return Result::fail(kCancelled);
    try {
        switch (m_request.kind) {
        case BackupKind::Full:
            return m_request.connection.backend == Backend::PostgreSQL ? fullPostgres() : fullSqlite();
        case BackupKind::ClearLog:
            return clearLog();
        case BackupKind::Differential:
            // Falls through to the same refusal as prepareBackup, which is reached when a request
            // was built without it.
            break;
        }
        return Result::fail(u"%1 数据库没有差异备份，没有写入任何文件。请使用“完全备份”。"_s.arg(
            backendName(m_request.connection.backend)));
    } catch (const DbError& e) {
        return Result::fail(e.message());
    }
}

ResultOf<QString> BackupJob::fullSqlite() {
    if (!QDir().mkpath(m_request.folder))
        return Result::fail(u"无法创建备份文件夹：%1"_s.arg(m_request.folder));
    const QString file = backupFileName(m_request.folder, Backend::SQLite, m_request.date);
    if (!claim(file)) return Result::fail(u"无法创建备份文件：%1"_s.arg(file));
    const QString part = file + u".part"_s;
    QFile::remove(part);
    step(u"正在备份数据库到 %1"_s.arg(QDir::toNativeSeparators(file)));
    try {
        // Opens a connection of its own from the copied settings instead of using the caller's.
        auto db = Database::open(m_request.connection);
        // A read transaction of its own: the copy is consistent while other
        // workstations go on writing.
        db->exec(u"VACUUM INTO ?"_s, {part});
    } catch (const DbError& e) {
        QFile::remove(part);
        QFile::remove(file);
        return Result::fail(u"数据库备份失败：%1"_s.arg(e.message()));
    }
    // Cancel is checked only after VACUUM INTO returns, because the copy itself runs
    // uninterrupted.
    if (m_cancel) {
        QFile::remove(part);
        QFile::remove(file);
        return Result::fail(kCancelled);
    }
    // publish may already have removed the claim, so only the part is left to delete.
    if (!publish(part, file)) {
        QFile::remove(part);
        return Result::fail(u"无法写入备份文件：%1"_s.arg(file));
    }
    m_file = file;
    step(u"备份完成"_s);
    return u"数据库完全备份完毕！文件保存于：%1"_s.arg(QDir::toNativeSeparators(file));
}

ResultOf<QString> BackupJob::fullPostgres() {
    const ConnectionSettings& c = m_request.connection;
    // pg_dump is looked up on PATH; if it is missing, the job fails before any file is claimed.
    const QString exe = QStandardPaths::findExecutable(u"pg_dump"_s);
    if (exe.isEmpty()) return Result::fail(u"找不到程序 pg_dump，请先安装 PostgreSQL 客户端工具。"_s);
    if (!QDir().mkpath(m_request.folder))
        return Result::fail(u"无法创建备份文件夹：%1"_s.arg(m_request.folder));
    const QString file = backupFileName(m_request.folder, Backend::PostgreSQL, m_request.date);
    if (!claim(file)) return Result::fail(u"无法创建备份文件：%1"_s.arg(file));
    const QString part = file + u".part"_s;
    QFile::remove(part);
    auto discard = [&] {
        QFile::remove(part);
        QFile::remove(file);
    };

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGPASSWORD"_s, c.password); // to the child only, never on its command line
    p.setProcessEnvironment(env);
    // -w makes pg_dump fail instead of prompting for a password, -Fc selects the custom format,
    // and -f writes into the part file.
    p.start(exe, {u"-h"_s, c.host, u"-p"_s, QString::number(c.port), u"-U"_s, c.user, u"-w"_s, u"-Fc"_s, u"-f"_s, part,
                  u"-d"_s, c.databaseName});
    if (!p.waitForStarted(10000)) {
        discard();
        return Result::fail(u"无法启动 pg_dump：%1"_s.arg(p.errorString()));
    }
    step(u"正在导出数据库 %1 到 %2"_s.arg(c.databaseName, QDir::toNativeSeparators(file)));
    // Polls every 200 ms, checking for a cancel and reporting the part's size so far. The loop
    // ends when the process finishes or is found stopped.
    while (!p.waitForFinished(200)) {
        if (p.state() == QProcess::NotRunning) break;
        if (m_cancel) {
            p.kill();
            // Waits up to 5 s so the killed child lets go of the part before it is removed.
            p.waitForFinished(5000);
            discard();
            return Result::fail(kCancelled);
        }
        step(u"已写入 %1 KB"_s.arg(QFileInfo(part).size() / 1024));
    }
    // Standard error is read only after the process exits. It becomes the failure text, with the
    // exit code used when it is empty.
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        discard();
        return Result::fail(u"pg_dump 执行失败：%1"_s.arg(err.isEmpty() ? u"退出码 %1"_s.arg(p.exitCode()) : err));
    }
    // A cancel that arrives after a successful dump still discards the finished file.
    if (m_cancel) {
        discard();
        return Result::fail(kCancelled);
    }
    QFile check(part);
    // Custom-format archives begin with "PGDMP", so an empty or foreign file fails this check.
    if (!check.open(QIODevice::ReadOnly) || check.read(5) != "PGDMP") {
        discard();
        return Result::fail(u"pg_dump 没有写出有效的备份文件：%1"_s.arg(file));
    }
    check.close();
    if (!publish(part, file)) {
        discard();
        return Result::fail(u"无法写入备份文件：%1"_s.arg(file));
    }
    m_file = file;
    step(u"备份完成"_s);
    return u"数据库完全备份完毕！文件保存于：%1"_s.arg(QDir::toNativeSeparators(file));
}

ResultOf<QString> BackupJob::clearLog() {
    // This path has no cancel checks and writes no file.
    auto db = Database::open(m_request.connection);
    step(u"正在整理数据库"_s);
    db->exec(u"VACUUM"_s);
    if (!db->isPostgres()) {
        // Folds the write-ahead log into the database file and empties it.
        Query q(*db, u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        q.exec();
        // The checkpoint's first column is the busy flag; a nonzero value means another connection
        // kept the log from being fully checkpointed and truncated.
        if (q.next() && q.integer(0) != 0)
            return Result::fail(u"数据库正被其他用户使用，数据日志没有完全清除，请稍后再试。"_s);
    }
    return u"数据日志文件收缩完毕！现在数据库的数据日志已经减少！！"_s;
}

ResultOf<QString> runBackup(const AppContext& ctx, BackupKind kind, const BackupJob::Progress& progress) {
    // A refusal from prepareBackup is returned as its status, and then no job is created.
    auto req = prepareBackup(ctx, kind);
    if (!req) return req.status();
    BackupJob job(req.value());
    job.setProgress(progress);
    return job.run();
}

} // namespace tarvik
