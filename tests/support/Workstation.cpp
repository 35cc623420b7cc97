/*
 * Lets a test run several copies of its own program as workstations on one database. The parent
 * turns its connection into command-line words with connectionArgs, and runStations starts the
 * copies at once and collects what they print. Each child reads the words back with
 * connectionFromArgs and builds a Workstation, a logged-in context on its own connection.
 * waitForOtherSessions lets the parent wait until the server sessions of killed children are gone
 * before it checks rows.
 */
#include "support/Workstation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvik::test {

// The order of words here must match the indices connectionFromArgs reads. The password never goes
// on the command line.
QStringList connectionArgs(const ConnectionSettings& c) {
    if (c.backend == Backend::SQLite) return {u"sqlite"_s, c.sqliteFile};
    return {u"postgresql"_s, c.host, QString::number(c.port), c.user, c.databaseName};
}

StationsRun runStations(int count, const QStringList& args, const ConnectionSettings& c) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 0; k < count; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // All processes are started before any is waited for, so the stations run concurrently.
        p->start(QCoreApplication::applicationFilePath(), args + connectionArgs(c));
        procs.push_back(std::move(p));
    }
    StationsRun run;
    for (int k = 0; k < count; ++k) {
        QProcess& p = *procs[k];
        // Waits go in start order. A station still running after 180 s is killed and given 10 s to
        // end.
        const bool started = p.waitForStarted(30000);
        const bool finished = started && p.waitForFinished(180000);
        if (started && !finished) p.kill(), p.waitForFinished(10000);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Only the first failing station is reported, and any stderr output counts as failure even
        // with exit code 0. For a station that never started, the process error string replaces
        // the empty stderr.
        if (run.error.isEmpty() && (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
                                    !err.trimmed().isEmpty()))
            run.error = u"workstation %1 exit %2: "_s.arg(k).arg(p.exitCode()) + (started ? err : p.errorString());
        // Lines starting with + or ! are collected without the sign, in station order; other
        // output is ignored.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QString said = QString::fromUtf8(line.trimmed());
            if (said.startsWith(u'+')) run.stored << said.mid(1);
            else if (said.startsWith(u'!')) run.refused << said.mid(1);
        }
    }
    return run;
}

std::optional<ConnectionSettings> connectionFromArgs(const QStringList& args, int from) {
    ConnectionSettings c;
    // args[from] selects the backend, and enough words must follow it: 2 in all for SQLite, 5 for
    // PostgreSQL.
    if (args.size() >= from + 2 && args[from] == u"sqlite"_s) {
        c.backend = Backend::SQLite;
        c.sqliteFile = args[from + 1];
        return c;
    }
    if (args.size() >= from + 5 && args[from] == u"postgresql"_s) {
        c.backend = Backend::PostgreSQL;
        c.host = args[from + 1];
        // A non-numeric port becomes 0 through toInt.
        c.port = args[from + 2].toInt();
        c.user = args[from + 3];
        c.databaseName = args[from + 4];
        c.password = qEnvironmentVariable("TARVIK_PG_PASSWORD");
        return c;
    }
    return std::nullopt;
}

bool waitForOtherSessions(Database& db) {
    if (db.backend() != Backend::PostgreSQL) return true;
    // Polls every 10 ms, counting client sessions of this database other than this connection's
    // own.
    QDeadlineTimer deadline(30000);
    while (db.scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                     u"AND backend_type = 'client backend' AND pid <> pg_backend_pid()"_s)
               .toInt() > 0) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

// m_db is opened first and m_ctx is built last from references to the other members; being
// declared last, m_ctx is also destroyed first. The clock stays at 10:00 of the given day.
Workstation::Workstation(const ConnectionSettings& c, const QDate& day)
    : m_db(Database::open(c)), m_clock(QDateTime(day, QTime(10, 0))) {
    m_session.userNo = u"180001"_s;
    m_session.userName = u"管理员"_s;
    m_session.organCode = u"18"_s;
    m_session.loginDate = day;
    m_ctx = std::make_unique<AppContext>(*m_db, m_session, m_clock, m_prompts, m_settings);
}

} // namespace tarvik::test
