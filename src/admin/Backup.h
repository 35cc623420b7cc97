#pragma once

#include "core/Database.h"
#include "core/Result.h"
#include "core/Session.h"

#include <QDate>
#include <atomic>
#include <functional>

namespace tarvik {

// Database backup ("数据库备份"). SQLite: a consistent copy of the open
// database file made while others keep working (VACUUM INTO). PostgreSQL:
// a custom-format dump of the connected database (pg_dump -Fc). Either file
// is what the connection repair restores at start-up.
namespace backup {
inline const QString kFunction = QStringLiteral("数据库备份");
} // namespace backup

enum class BackupKind { Full, Differential, ClearLog };

// Everything a backup needs, copied out of the application context so that
// the job can run on a worker thread.
struct BackupRequest {
    BackupKind kind = BackupKind::Full;
    ConnectionSettings connection;
    QString folder;
    QDate date;
};

// Checks the function right and the choice. A differential backup is refused
// with a message saying this backend has none; nothing is written.
ResultOf<BackupRequest> prepareBackup(const AppContext& ctx, BackupKind kind);

// The name of the backup file for a date: "<folder>/TarvikERP-yyyyMMdd.db"
// (".dump" on PostgreSQL); an existing file is never overwritten, a second
// backup of the day gets "-2", "-3", ….
QString backupFileName(const QString& folder, Backend backend, const QDate& date);

// One backup or log clean-up. run() opens its own connection, so it may run
// on any thread (one job per thread); progress is called on that thread;
// cancel() may be called from any thread. Cancelling stops a dump at once and
// a file copy when it returns; a cancelled or failed backup leaves no file.
class BackupJob {
public:
    using Progress = std::function<void(const QString& step)>;

    explicit BackupJob(BackupRequest request) : m_request(std::move(request)) {}

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

    // The success message to show, or the backend's error text.
    ResultOf<QString> run();
    // The file written by a successful full backup.
    const QString& file() const { return m_file; }

private:
    ResultOf<QString> fullSqlite();
    ResultOf<QString> fullPostgres();
    ResultOf<QString> clearLog();
    void step(const QString& text) const {
        if (m_progress) m_progress(text);
    }

    BackupRequest m_request;
    Progress m_progress;
    std::atomic<bool> m_cancel{false};
    QString m_file;
};

// Prepares and runs a backup on the calling thread.
ResultOf<QString> runBackup(const AppContext& ctx, BackupKind kind, const BackupJob::Progress& progress = {});

} // namespace tarvik
