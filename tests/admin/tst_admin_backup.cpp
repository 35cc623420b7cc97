/*
 * Tests the administration functions for backup, restore, clearing the log and querying the
 * operation log, each against a fresh TestDb. The backup test runs a BackupJob on a worker thread
 * and checks the dated file name. It then checks that a second backup on the same day gets a "-2"
 * suffix and does not replace the first file. Finally it restores the first file into a separate
 * target and compares rows. The log tests seed Sys_操作流水表 around the test clock's today, then check
 * which entries a filter returns and in what order.
 */
#include "admin/Backup.h"
#include "admin/WorkflowQuery.h"
#include "core/Restore.h"
#include "core/Workflow.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Only the subject varies: the date, the 完成标志 of 0, organisation '18' and the creator are fixed,
// so the subject is what identifies a memo in the later checks.
void addMemo(Database& db, const QString& subject) {
    db.exec(u"INSERT INTO Sys_备忘录表 (主题, 内容, 日期, 完成标志, 机构编号, 创建人) VALUES (?, ?, ?, 0, '18', '管理员')"_s,
            {subject, u"内容"_s, QDateTime(QDate(2026, 12, 13), QTime(9, 0))});
}

// Sorting by subject makes the result independent of row order, so a restored database can be
// compared with a fixed list.
QStringList memoSubjects(Database& db) {
    QStringList out;
    Query q(db, u"SELECT 主题 FROM Sys_备忘录表 ORDER BY 主题"_s);
    q.exec();
    while (q.next()) out << q.text(0);
    return out;
}

// The defaults put each row under 管理员 in organisation 18, so a row for another organisation or
// operator must pass them explicitly.
void logAt(TestDb& t, const QDateTime& at, const QString& text, const QString& operatorName = u"管理员"_s,
           const QString& organ = u"18"_s) {
    t.db().exec(u"INSERT INTO Sys_操作流水表 (发生时间, 操作内容, 机构编号, 操作员) VALUES (?, ?, ?, ?)"_s,
                {at, text, organ, operatorName});
}

// A database name of its own on the test server, dropped when the test ends.
struct ScratchPgDatabase {
    ConnectionSettings settings;
    // The name carries the process id so that test runs sharing one server use different
    // databases. The constructor drops any database left under that name before the test uses it.
    explicit ScratchPgDatabase(const ConnectionSettings& base) : settings(base) {
        settings.databaseName = u"tst_restore_%1"_s.arg(QCoreApplication::applicationPid());
        drop();
    }
    ~ScratchPgDatabase() { drop(); }
    // The drop connects to the postgres database because a database cannot be dropped over its own
    // connection. WITH (FORCE) also ends sessions still attached to it, such as the one the
    // restore opened.
    void drop() {
        ConnectionSettings admin = settings;
        admin.databaseName = u"postgres"_s;
        Database::open(admin)->exec(u"DROP DATABASE IF EXISTS "_s + settings.databaseName + u" WITH (FORCE)"_s);
    }
};

} // namespace

class TestAdminBackup : public QObject {
    Q_OBJECT
private slots:
    void backupRestoresWithTheSameRows() {
        TestDb t;
        // On PostgreSQL the backup and restore need both tools on the PATH, so the test skips
        // without them; SQLite needs neither.
        if (t.db().isPostgres() && (QStandardPaths::findExecutable(u"pg_dump"_s).isEmpty() ||
                                    QStandardPaths::findExecutable(u"pg_restore"_s).isEmpty()))
            QSKIP("pg_dump / pg_restore are not installed");
        const QString folder = t.tempDir() + u"/备份 文件夹"_s;
        t.settings().setValue(u"Backup"_s, u"Folder"_s, folder);
        addMemo(t.db(), u"备份前"_s);

        // The job runs on a worker thread with a connection of its own.
        auto request = prepareBackup(t.ctx(), BackupKind::Full);
        QVERIFY2(request.isOk(), qPrintable(request.message()));
        BackupJob job(request.value());
        QStringList steps;
        job.setProgress([&steps](const QString& s) { steps << s; });
        // The worker thread fills this value, and it is read only after wait() returns, so the two
        // threads never touch it at the same time.
        std::optional<ResultOf<QString>> outcome;
        QThread* worker = QThread::create([&] { outcome.emplace(job.run()); });
        worker->start();
        worker->wait();
        delete worker;
        QVERIFY2(outcome->isOk(), qPrintable(outcome->message()));
        QVERIFY(!steps.isEmpty());
        const QString ext = t.db().isPostgres() ? u".dump"_s : u".db"_s;
        // The expected name is the folder, then TarvikERP-20261213, then .dump on PostgreSQL or
        // .db on SQLite.
        QCOMPARE(job.file(), folder + u"/TarvikERP-20261213"_s + ext);
        // The success message names the file with native separators, which differ from the stored
        // path on Windows.
        QVERIFY(outcome->value().contains(QDir::toNativeSeparators(job.file())));

        // This memo is added after the first backup, so it must not show up when that first file
        // is restored.
        addMemo(t.db(), u"备份后"_s);
        // A second backup of the day keeps the first file.
        const auto second = runBackup(t.ctx(), BackupKind::Full);
        QVERIFY2(second.isOk(), qPrintable(second.message()));
        QVERIFY(second.value().contains(u"TarvikERP-20261213-2"_s + ext));
        // Exactly two files means the second backup did not overwrite the first.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

        // The restore never targets the live test database: PostgreSQL gets a scratch database
        // that is dropped when the test ends, and SQLite gets a new file in the temp folder.
        std::optional<ScratchPgDatabase> scratch;
        ConnectionSettings target = t.connection();
        if (t.db().isPostgres()) {
            scratch.emplace(t.connection());
            target = scratch->settings;
        } else {
            target.sqliteFile = t.tempDir() + u"/restored.db"_s;
        }
        const Result restored = restoreDatabase(target, job.file());
        QVERIFY2(restored.isOk(), qPrintable(restored.message()));
        {
            auto db = Database::open(target);
            // Only 备份前 may appear, which proves the restore read the first file rather than the
            // second file or the live database.
            QCOMPARE(memoSubjects(*db), QStringList{u"备份前"_s});
            QCOMPARE(db->scalar(u"SELECT 用户姓名 FROM Sys_用户信息表 WHERE 用户编号 = '180001'"_s).toString(),
                     u"管理员"_s);
        }
    }

    // A differential backup is refused with a message, and the backup folder is not even created.
    void differentialIsRefusedAndWritesNothing() {
        TestDb t;
        const QString folder = t.tempDir() + u"/backups"_s;
        t.settings().setValue(u"Backup"_s, u"Folder"_s, folder);
        const auto r = runBackup(t.ctx(), BackupKind::Differential);
        QVERIFY(!r.isOk());
        QVERIFY(r.message().contains(u"没有差异备份"_s));
        QVERIFY(!QDir(folder).exists());
    }

    // Failure is forced per backend: PostgreSQL gets a database name that does not exist, and
    // SQLite gets a folder under /proc. The job must report an error, leave file() empty and leave
    // no file in the configured folder.
    void failureIsReportedNotSuccess() {
        TestDb t;
        t.settings().setValue(u"Backup"_s, u"Folder"_s, t.tempDir() + u"/backups"_s);
        BackupRequest req = prepareBackup(t.ctx(), BackupKind::Full).value();
        if (t.db().isPostgres()) req.connection.databaseName = u"tst_no_such_database"_s;
        else req.folder = u"/proc/no-such-place"_s;
        BackupJob job(req);
        const auto r = job.run();
        QVERIFY(!r.isOk());
        QVERIFY(!r.message().isEmpty());
        QVERIFY(job.file().isEmpty());
        QVERIFY(QDir(t.tempDir() + u"/backups"_s).isEmpty());
    }

    // ClearLog returns its fixed message and must leave the data rows untouched.
    void clearingTheLog() {
        TestDb t;
        addMemo(t.db(), u"日志"_s);
        const auto r = runBackup(t.ctx(), BackupKind::ClearLog);
        QVERIFY2(r.isOk(), qPrintable(r.message()));
        QCOMPARE(r.value(), u"数据日志文件收缩完毕！现在数据库的数据日志已经减少！！"_s);
        QCOMPARE(memoSubjects(t.db()), QStringList{u"日志"_s});
    }

    // Each row sets the operator and content boxes. Six-days-back, tomorrow midnight and the
    // organisation 19 row never appear, even though the organisation 19 row contains every content
    // term.
    void logQuery_data() {
        QTest::addColumn<QString>("operatorText");
        QTest::addColumn<QString>("contentText");
        QTest::addColumn<QStringList>("expected"); // contents, newest first
        QTest::newRow("empty boxes: five days back to today")
            << u""_s << u""_s
            << QStringList{u"1000 件"_s, u"今天最后一刻"_s, u"100% 完成"_s, u"客户 O'Brien"_s, u"物料 AxB"_s,
                           u"物料 A_B"_s, u"五天前"_s};
        // A quote in the search text matches literally and does not break the query.
        QTest::newRow("quote") << u""_s << u"O'B"_s << QStringList{u"客户 O'Brien"_s};
        // % is matched as a character, not a wildcard: "0%" finds only "100% 完成".
        QTest::newRow("percent is literal") << u""_s << u"0%"_s << QStringList{u"100% 完成"_s};
        // _ is matched as a character, not a single-letter wildcard: "A_B" must not find "物料 AxB".
        QTest::newRow("underscore is literal") << u""_s << u"A_B"_s << QStringList{u"物料 A_B"_s};
        // Part of an operator's name is enough, and the organisation 19 row of 仓管王 is still
        // excluded.
        QTest::newRow("operator by name") << u"仓管"_s << u""_s << QStringList{u"物料 A_B"_s};
    }
    void logQuery() {
        QFETCH(QString, operatorText);
        QFETCH(QString, contentText);
        QFETCH(QStringList, expected);
        TestDb t;
        // Removing every existing log row leaves only the rows written below, so the expected
        // lists are exact.
        t.db().exec(u"DELETE FROM Sys_操作流水表"_s);
        const QDate today = t.clock().today();
        // These rows mark the range edges. Day −6 at 23:59:59 is outside and day −5 at 00:00 is
        // inside. Today at 23:59:59 is inside and tomorrow at 00:00 is outside.
        logAt(t, QDateTime(today.addDays(-6), QTime(23, 59, 59)), u"六天前"_s);
        logAt(t, QDateTime(today.addDays(-5), QTime(0, 0)), u"五天前"_s);
        logAt(t, QDateTime(today.addDays(-2), QTime(8, 0)), u"物料 A_B"_s, u"仓管王"_s);
        logAt(t, QDateTime(today.addDays(-2), QTime(9, 0)), u"物料 AxB"_s);
        logAt(t, QDateTime(today.addDays(-1), QTime(7, 0)), u"其他机构 O'Brien 0% A_B"_s, u"仓管王"_s, u"19"_s);
        logAt(t, QDateTime(today.addDays(-1), QTime(8, 0)), u"客户 O'Brien"_s);
        logAt(t, QDateTime(today, QTime(8, 0)), u"100% 完成"_s);
        logAt(t, QDateTime(today, QTime(23, 59, 59)), u"今天最后一刻"_s);
        logAt(t, QDateTime(today.addDays(1), QTime(0, 0)), u"明天零点"_s);
        // This row is written last but timed 07:00 today, and it still comes first in the expected
        // list, so "newest first" follows the order rows were written, not 发生时间.
        logAt(t, QDateTime(today, QTime(7, 0)), u"1000 件"_s);

        // Starting from the default filter keeps its date range, so only the operator and content
        // boxes vary between rows.
        WorkflowFilter f = defaultWorkflowFilter(t.ctx());
        f.operatorName = operatorText;
        f.content = contentText;
        QStringList got;
        for (const WorkflowLine& l : findWorkflow(t.ctx(), f)) got << l.content;
        QCOMPARE(got, expected);
    }

    // Even with an invalid from date, the entry written just now is found. Its stored time must
    // equal the test clock's now exactly.
    void logQueryEmptyFromIsFiveDaysBack() {
        TestDb t;
        addWorkflow(t.ctx(), u"现在"_s);
        WorkflowFilter f;
        f.from = QDate();
        f.to = t.clock().today();
        QCOMPARE(findWorkflow(t.ctx(), f).value(0).content, u"现在"_s);
        QCOMPARE(findWorkflow(t.ctx(), f).value(0).time, t.clock().now());
    }
};

TARVIK_TEST_MAIN(TestAdminBackup)
#include "tst_admin_backup.moc"
