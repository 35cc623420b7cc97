#pragma once

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "support/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <memory>

// A test program that includes this header uses the database fixture; the
// build registers it once per backend (SQLite, and PostgreSQL when the test
// script started a server).
#define TARVIK_DB_TEST 1

namespace tarvik::test {

// The backend this test run uses: TARVIK_TEST_BACKEND=sqlite|postgresql.
Backend testBackend();
// False when the run asks for PostgreSQL and no server was given.
bool testBackendAvailable();

// A fresh database with the schema, its seed rows, the first organisation
// ("18") and the administrator ("180001", password "802613") logged in;
// clock fixed at 2026-12-13 10:00, prompts scripted.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    Database& db() { return *m_db; }
    AppContext& ctx() { return *m_ctx; }
    ScriptedPrompts& prompts() { return m_prompts; }
    FixedClock& clock() { return m_clock; }
    Session& session() { return m_session; }
    Settings& settings() { return m_settings; }

    // Connection settings of this database, to open further connections
    // (other workstations) from this process or a child process.
    const ConnectionSettings& connection() const { return m_connection; }
    std::unique_ptr<Database> openAnother();
    QString tempDir() const { return m_dir.path(); }

    // Adds a user of an organisation with the given rights, e.g.
    // addUser("190001", "张三", {{"入库单录入", "新建,打印"}}); rights "*" is all six.
    void addUser(const QString& userNo, const QString& name, const QList<QPair<QString, QString>>& rights = {},
                 const QString& password = QStringLiteral("802613"));
    // Publishes a user in the session without the login check.
    void actAs(const QString& userNo);

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_connection;
    QString m_pgDatabase;
    std::unique_ptr<Database> m_db;
    Session m_session;
    FixedClock m_clock;
    ScriptedPrompts m_prompts;
    Settings m_settings;
    std::unique_ptr<AppContext> m_ctx;
};

} // namespace tarvik::test
