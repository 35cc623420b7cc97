/*
 * Tests the program's start-up. It checks how Settings loads defaults and files in several
 * encodings, and how Startup::connect creates a new database. It also covers the repair path taken
 * when the configured database is damaged. Each test builds a Scene holding a temporary directory,
 * the settings file inside it, scripted prompts and a connection-dialog callback. The test sets
 * that callback's answer and reads back how often it ran, so each case can drive start() and then
 * inspect the prompts, the saved settings and the files left behind.
 */
#include "core/DatabaseSetup.h"
#include "core/Text.h"
#include "plant/DemoPlant.h"
#include "shell/Startup.h"
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A failed QVERIFY here marks the test failed but returns only from this helper, so the caller
// carries on and its later checks see the missing or short file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test makes its own Scene, so every file it writes lives in a fresh temporary directory that
// is removed with it.
struct Scene {
    QTemporaryDir dir;
    // This relies on member order: dir is declared above settings, so dir.path() is valid when
    // this initializer runs.
    Settings settings{dir.path() + u"/Database.bin"_s};
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(23, 59))};
    // An empty optional plays a cancelled dialog, as the repair-cancelled test shows. dialogShown
    // counts how many times the dialog was asked for.
    std::optional<ConnectionSettings> dialogAnswer;
    int dialogShown = 0;

    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    void useSqlite(const QString& name) {
        settings.setValue(u"Backend"_s, u"Type"_s, u"sqlite"_s);
        settings.setValue(u"Backend"_s, u"File"_s, file(name));
    }
    // The configured database is a damaged file; the repair dialog answers
    // with that same file.
    void breakDatabase() {
        useSqlite(u"broken.db"_s);
        writeFile(file(u"broken.db"_s), QByteArray(4096, 'x'));
        ConnectionSettings chosen;
        chosen.sqliteFile = file(u"broken.db"_s);
        dialogAnswer = chosen;
    }
    // Each call builds a new Startup over the same settings, so a second start sees whatever the
    // first one saved. The callback ignores the settings it is offered and always returns
    // dialogAnswer.
    std::unique_ptr<Database> start(bool demo = false) {
        Startup s(settings, prompts, clock, [this](const ConnectionSettings&) {
            ++dialogShown;
            return dialogAnswer;
        });
        s.setDemoForNewDatabase(demo);
        return s.connect();
    }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void missingSettingsFileGivesTheDefaults() {
        Scene s;
        QVERIFY(s.settings.load());
        QCOMPARE(s.settings.server(), u"(local)"_s);
        QCOMPARE(s.settings.user(), u"sa"_s);
        QCOMPARE(s.settings.password(), QString());
        QCOMPARE(s.settings.databaseName(), QString());
        QCOMPARE(s.settings.imeName(), u"极品五笔输入法5.0"_s);
        QCOMPARE(s.settings.picturePath(), u"View"_s);
        QCOMPARE(s.settings.initialPassword(), u"802613"_s);
        QCOMPARE(s.settings.connection().backend, Backend::SQLite);
    }

    // The same text is written as plain UTF-8, as GBK and as UTF-8 with a byte-order mark, and
    // every form must yield identical values.
    void settingsWrittenElsewhereAreReadAsUtf8OrGbk() {
        Scene s;
        const QString text = u"[DefaultIME]\nIMEName=微软拼音\n[Image]\nPathName=风景\n[Backend]\nType=postgresql\nPort=6543\n"
                             u"[Server]\nServer=数据服务器\n[User]\nUser=erp\n[Password]\nPWD=秘密\n[DBName]\nDBName=tarvik\n"_s;
        for (const QByteArray& bytes : {text.toUtf8(), toGbk(text), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
            writeFile(s.settings.path(), bytes);
            QVERIFY(s.settings.load());
            QCOMPARE(s.settings.imeName(), u"微软拼音"_s);
            QCOMPARE(s.settings.picturePath(), u"风景"_s);
            const ConnectionSettings c = s.settings.connection();
            QCOMPARE(c.backend, Backend::PostgreSQL);
            QCOMPARE(c.host, u"数据服务器"_s);
            QCOMPARE(c.port, 6543);
            QCOMPARE(c.user, u"erp"_s);
            QCOMPARE(c.password, u"秘密"_s);
            QCOMPARE(c.databaseName, u"tarvik"_s);
            // The readable description of a connection must never carry the password.
            QVERIFY(!c.describe().contains(u"秘密"_s));
        }
    }

    void savedSettingsAreReadableByTheOwnerOnly() {
        Scene s;
        s.settings.setValue(u"Password"_s, u"PWD"_s, u"x"_s);
        QVERIFY(s.settings.save());
        // The result masks the group and other read bits, and an empty permission set means
        // neither is granted.
        QCOMPARE(QFile::permissions(s.settings.path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void newDatabaseIsCreatedWithTheAdministrator() {
        Scene s;
        s.useSqlite(u"Data/new.db"_s);
        auto db = s.start();
        QVERIFY(db);
        QCOMPARE(db->scalar(u"SELECT 用户姓名 FROM Sys_用户信息表 WHERE 用户编号 = '180001'"_s).toString(), u"管理员"_s);
        QVERIFY(db->scalar(u"SELECT COUNT(*) FROM Bas_移动类型表"_s).toInt() >= 16);
        db.reset();
        // a second start finds everything in place and adds nothing
        auto again = s.start();
        QVERIFY(again);
        QCOMPARE(again->scalar(u"SELECT COUNT(*) FROM Sys_用户信息表"_s).toInt(), 1);
        QVERIFY(s.prompts.said.isEmpty());
    }

    void repairCancelledLeavesTheSettingsAsTheyWere() {
        Scene s;
        s.useSqlite(u"broken.db"_s);
        writeFile(s.file(u"broken.db"_s), QByteArray(4096, 'x'));
        QVERIFY(s.settings.save());
        // The raw bytes of the settings file are captured so the comparison below can prove a
        // cancelled repair rewrote nothing.
        const QByteArray before = [&] { QFile f(s.settings.path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY(!s.start());
        QCOMPARE(s.dialogShown, 1);
        QVERIFY(s.prompts.said.first().text.startsWith(u"数据库连接出错,请输入你的的服务器名称和密码!"_s));
        QCOMPARE(s.prompts.said.size(), 1);
        QFile f(s.settings.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void repairWithoutAFileWritesTheNewConnectionOnly() {
        Scene s;
        s.useSqlite(u"broken.db"_s);
        writeFile(s.file(u"broken.db"_s), QByteArray(4096, 'x'));
        ConnectionSettings chosen;
        chosen.sqliteFile = s.file(u"other.db"_s);
        s.dialogAnswer = chosen;
        // The dialog names a file that does not exist, so start fails after saving the new
        // connection. No database file is created for it.
        QVERIFY(!s.start());
        QCOMPARE(s.prompts.texts().last(), u"请选择导入新空白数据库文件或备份数据库文件!"_s);
        Settings reread(s.settings.path());
        QVERIFY(reread.load());
        QCOMPARE(reread.connection().sqliteFile, chosen.sqliteFile);
        QVERIFY(!QFile::exists(chosen.sqliteFile));
    }

    void repairRestoresABackupThatTheNextStartOpens() {
        Scene s;
        const QString backup = s.file(u"Data.BAK"_s);
        // The backup is a real database built by the same initializer, with a marker row added so
        // the restore can be recognised.
        QVERIFY(initDatabaseFile(backup, false, u"802613"_s).isOk());
        {
            ConnectionSettings c;
            c.sqliteFile = backup;
            auto db = Database::open(c);
            db->exec(u"INSERT INTO Sys_备忘录表 (主题, 机构编号) VALUES ('恢复标记', '18')"_s);
            // The checkpoint moves the inserted row out of SQLite's write-ahead log into the .BAK
            // file itself.
            db->exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        }
        s.breakDatabase();
        // The scripted file prompt hands back this path when the repair asks for a backup.
        s.prompts.fileAnswers << backup;
        // The restoring start returns no database and asks for a restart. Only the next start
        // opens the restored file.
        QVERIFY(!s.start());
        QCOMPARE(s.prompts.last(), u"新数据库连接完成,请重新运行程序!"_s);
        auto db = s.start();
        QVERIFY(db);
        QCOMPARE(db->scalar(u"SELECT 主题 FROM Sys_备忘录表"_s).toString(), u"恢复标记"_s);
    }

    void aFileOfAnotherKindIsNotRestored() {
        Scene s;
        const QString notOurs = s.file(u"other.BAK"_s);
        {
            ConnectionSettings c;
            c.sqliteFile = notOurs;
            // This file is a valid SQLite database but lacks the program's tables, so the restore
            // must reject it.
            Database::open(c)->exec(u"CREATE TABLE t (x INTEGER)"_s);
        }
        s.breakDatabase();
        s.prompts.fileAnswers << notOurs;
        QVERIFY(!s.start());
        QVERIFY(s.prompts.last().startsWith(u"所选文件不是本系统的数据库备份"_s));
        QFile f(s.file(u"broken.db"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The rejected restore must leave the damaged file byte for byte as it was.
        QCOMPARE(f.readAll(), QByteArray(4096, 'x'));
    }

    void initDbRefusesToOverwrite() {
        Scene s;
        writeFile(s.file(u"exists.db"_s), "x");
        // initDatabaseFile must refuse a path that already exists, even one holding a single byte.
        QVERIFY(!initDatabaseFile(s.file(u"exists.db"_s), false, u"802613"_s).isOk());
    }
};

TARVIK_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
