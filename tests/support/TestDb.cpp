/*
 * Gives each test its own database copied from a per-process template. SQLite copies one prepared
 * file, while PostgreSQL clones a template database whose name carries a fingerprint of the
 * schema. TestDb then opens the copy, keeps its settings file in the test's temporary folder and
 * builds an AppContext over the database, session, fixed clock, scripted prompts and settings,
 * acting as user 180001. The destructor tears down the context before the database and drops a
 * PostgreSQL copy.
 */
#include "support/TestDb.h"

#include "core/DatabaseSetup.h"
#include "PgServer.h"
#include "core/Passwords.h"
#include "core/Rights.h"
#include "core/Schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tarvik::test {

namespace {

const QString kTestPassword = u"802613"_s;

// A fingerprint of the declared schema, so that a template made by an older
// build is never reused.
QString schemaFingerprint() {
    // Hashes each module's name, the PostgreSQL CREATE statement of each of its tables and its
    // number of steps; changing any of these gives another 12-hex-character name, so pgTemplate
    // builds a new template.
    QCryptographicHash h(QCryptographicHash::Sha1);
    SqlDialect d(Backend::PostgreSQL);
    for (const SchemaModule& m : schemaCatalog().modules()) {
        h.addData(m.name.toUtf8());
        for (const TableDef& t : m.tables) h.addData(t.createSql(d).toUtf8());
        h.addData(QByteArray::number(qulonglong(m.steps.size())));
    }
    return QString::fromLatin1(h.result().toHex().left(12));
}

QString sqliteTemplate() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + u"/template.db"_s;
        ConnectionSettings c;
        c.backend = Backend::SQLite;
        c.sqliteFile = path;
        auto db = Database::open(c);
        prepareDatabase(*db, kTestPassword);
        // Truncating the write-ahead log puts all prepared data into template.db itself, so
        // copying that one file gives a complete database.
        db->exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
    return path;
}

QString pgTemplate() {
    static QString name;
    if (!name.isEmpty()) return name;
    const QString candidate = u"tarvik_tpl_"_s + schemaFingerprint();
    auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s));
    // The advisory lock serializes template building across test processes on one server; a second
    // process waits, then finds the template already there.
    admin->exec(u"SELECT pg_advisory_lock(4242)"_s);
    if (!admin->exists(u"SELECT 1 FROM pg_database WHERE datname = ?"_s, {candidate})) {
        // The template is built under a temporary name and renamed only when complete, so the
        // candidate name never refers to a half-prepared database; a leftover from an interrupted
        // build is dropped first.
        const QString building = candidate + u"_new"_s;
        admin->exec(u"DROP DATABASE IF EXISTS "_s + building);
        admin->exec(u"CREATE DATABASE "_s + building + u" ENCODING 'UTF8' TEMPLATE template0"_s);
        {
            auto db = Database::open(pgServerFromEnvironment(building));
            prepareDatabase(*db, kTestPassword);
        }
        admin->exec(u"ALTER DATABASE "_s + building + u" RENAME TO "_s + candidate);
    }
    admin->exec(u"SELECT pg_advisory_unlock(4242)"_s);
    name = candidate;
    return name;
}

} // namespace

Backend testBackend() {
    // Only the exact value postgresql selects PostgreSQL; unset or anything else means SQLite.
    return qEnvironmentVariable("TARVIK_TEST_BACKEND") == u"postgresql"_s ? Backend::PostgreSQL : Backend::SQLite;
}

bool testBackendAvailable() {
    // An unset or non-numeric port reads as 0, so PostgreSQL counts as available only with a
    // positive TARVIK_PG_PORT.
    return testBackend() == Backend::SQLite || qEnvironmentVariableIntValue("TARVIK_PG_PORT") > 0;
}

TestDb::TestDb() : m_clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0))) {
    static int counter = 0;
    ++counter;
    if (testBackend() == Backend::SQLite) {
        m_connection.backend = Backend::SQLite;
        m_connection.sqliteFile = m_dir.path() + u"/test.db"_s;
        QFile::copy(sqliteTemplate(), m_connection.sqliteFile);
    } else {
        const QString tpl = pgTemplate();
        // The process id and the instance counter keep names apart; for example, the third TestDb
        // in process 4711 uses tst_4711_3, and an existing database of that name is dropped first.
        m_pgDatabase = u"tst_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(counter);
        auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s));
        admin->exec(u"DROP DATABASE IF EXISTS "_s + m_pgDatabase);
        admin->exec(u"CREATE DATABASE "_s + m_pgDatabase + u" TEMPLATE "_s + tpl);
        m_connection = pgServerFromEnvironment(m_pgDatabase);
    }
    m_db = Database::open(m_connection);
    m_settings = Settings(m_dir.path() + u"/Database.bin"_s);
    m_ctx = std::make_unique<AppContext>(*m_db, m_session, m_clock, m_prompts, m_settings);
    actAs(u"180001"_s);
}

TestDb::~TestDb() {
    // The context was built over *m_db, so it is destroyed first, and the connection closes before
    // its database is dropped.
    m_ctx.reset();
    m_db.reset();
    if (!m_pgDatabase.isEmpty()) {
        try {
            auto admin = Database::open(pgServerFromEnvironment(u"postgres"_s));
            // FORCE drops the database even while other connections, such as those from
            // openAnother, are open; any failure here is ignored.
            admin->exec(u"DROP DATABASE IF EXISTS "_s + m_pgDatabase + u" WITH (FORCE)"_s);
        } catch (...) {
        }
    }
}

std::unique_ptr<Database> TestDb::openAnother() { return Database::open(m_connection); }

void TestDb::addUser(const QString& userNo, const QString& name, const QList<QPair<QString, QString>>& rights,
                     const QString& password) {
    db().exec(u"INSERT INTO Sys_用户信息表 (用户编号, 机构编号, 用户姓名, 用户密码, 生效标志) VALUES (?, ?, ?, ?, 1)"_s,
              {userNo, userNo.left(2), name, hashPassword(password)});
    for (const auto& [function, list] : rights) {
        // An asterisk grants all six rights; otherwise the value is a comma list, so "新建,打印" sets
        // 新建 and 打印 to 1 and the other four to 0.
        const QStringList granted = list == u"*"_s ? QStringList{u"新建"_s, u"修改"_s, u"删除"_s, u"打印"_s, u"导出"_s, u"全查"_s}
                                                  : list.split(QLatin1Char(','), Qt::SkipEmptyParts);
        auto has = [&](const QString& r) { return granted.contains(r) ? 1 : 0; };
        db().exec(u"INSERT INTO Sys_用户权限表 (用户编号, 功能名称, 新建, 修改, 删除, 打印, 导出, 全查) "
                  u"VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {userNo, function, has(u"新建"_s), has(u"修改"_s), has(u"删除"_s), has(u"打印"_s), has(u"导出"_s),
                   has(u"全查"_s)});
    }
}

void TestDb::actAs(const QString& userNo) {
    Query q(db(), u"SELECT 用户姓名 FROM Sys_用户信息表 WHERE 用户编号 = ?"_s);
    q.bind(userNo).exec();
    m_session.userNo = userNo;
    // A user number not in the table leaves the name empty; the organization code is still its
    // first two characters, e.g. 18 for 180001.
    m_session.userName = q.next() ? q.text(0) : QString();
    m_session.organCode = userNo.left(2);
    m_session.loginDate = m_clock.today();
}

} // namespace tarvik::test
