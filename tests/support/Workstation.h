#pragma once

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>

// A workstation that a test starts as a child process of itself: the
// connection travels on the command line, the child logs in as the
// administrator of organisation "18" on a connection of its own.
namespace tarvik::test {

// "sqlite <file>" or "postgresql <host> <port> <user> <database>"; the
// PostgreSQL password comes from TARVIK_PG_PASSWORD.
QStringList connectionArgs(const ConnectionSettings& c);
// Reads what connectionArgs wrote, from args[from]; nullopt when malformed.
std::optional<ConnectionSettings> connectionFromArgs(const QStringList& args, int from);

// What workstations started by runStations said: "+x" lines (stored) and
// "!x" lines (refused); `error` tells the first that did not end cleanly
// with nothing on stderr (empty when all did).
struct StationsRun {
    QStringList stored, refused;
    QString error;
};
// Starts `count` copies of this test program with `args` followed by the
// connection's, all at once, and waits for every one.
StationsRun runStations(int count, const QStringList& args, const ConnectionSettings& c);

// The server session of a killed workstation may still be running what it
// received before the kill: a combined save reaches the server whole, commit
// included, and commits without its sender. True once every other session of
// the database has gone (at once on SQLite); false after 30 s.
bool waitForOtherSessions(Database& db);

// The administrator of "18" on its own connection, with a fixed clock.
class Workstation {
public:
    Workstation(const ConnectionSettings& c, const QDate& day);
    AppContext& ctx() { return *m_ctx; }
    Database& db() { return *m_db; }

private:
    std::unique_ptr<Database> m_db;
    FixedClock m_clock;
    Session m_session;
    SilentPrompts m_prompts;
    Settings m_settings;
    std::unique_ptr<AppContext> m_ctx;
};

} // namespace tarvik::test
