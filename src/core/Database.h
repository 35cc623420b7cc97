#pragma once

#include "core/DbError.h"
#include "core/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tarvik {

// Where the database lives. SQLite is the embedded default; PostgreSQL serves
// several workstations sharing one database.
struct ConnectionSettings {
    Backend backend = Backend::SQLite;
    QString sqliteFile;
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user;
    QString password;
    QString databaseName;

    QString describe() const; // for messages; never contains the password
};

class Database;
class PgPipeline;

// A value in the form it is bound in: dates and times travel in one fixed
// text form on both backends, so that SQLite compares them as text in
// calendar order and PostgreSQL reads them as dates whatever the
// workstation's locale is; flags become 0/1.
QVariant boundValue(const QVariant& value, Backend backend);

// Returns `sql` with each '?' placeholder (outside quoted text and quoted
// names) replaced by render(i), i counting the placeholders from 0.
QString replacePlaceholders(const QString& sql, const std::function<QString(int)>& render);

// A prepared statement with bound values. Every statement of the system goes
// through this class: values are bound, never pasted into the text.
class Query {
public:
    Query(Database& db, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Positional values, in the order of the '?' placeholders.
    Query& bind(const QVariant& value);
    Query& bindAll(const QVariantList& values);
    Query& bindFlag(bool value) { return bind(value ? 1 : 0); }

    // Runs the statement; throws DbError on failure. Returns *this for chaining.
    Query& exec();
    bool next();
    bool first() { return next(); }

    QVariant value(const QString& column) const;
    QVariant value(int index) const;
    // Every column of the current row, in order.
    QVariantList row() const;
    QString text(const QString& column) const;
    QString text(int index) const;
    double num(const QString& column) const;
    double num(int index) const;
    qint64 integer(const QString& column) const;
    qint64 integer(int index) const;
    bool flag(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    QByteArray blob(const QString& column) const;
    bool isNull(const QString& column) const;

    int rowsAffected() const;
    QSqlQuery& raw() { return *m_query; }
    const QString& sql() const { return m_sql; }

private:
    int column(const QString& name) const;

    Database& m_db;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_own; // a statement of this object alone
    QSqlQuery* m_query = nullptr;     // the statement used: m_own or one kept by the connection
    bool m_cached = false;
    mutable QSqlRecord m_record;      // column names of the current result
    mutable bool m_recordRead = false;
    QVariantList m_values;
};

// One connection to the database, with its dialect. A workstation process
// holds one; tests and benchmarks open several to act as several workstations.
class Database {
public:
    // Opens the connection; throws DbError when it cannot.
    static std::unique_ptr<Database> open(const ConnectionSettings& settings, const QString& connectionName = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }
    Backend backend() const { return m_dialect.backend(); }
    const SqlDialect& dialect() const { return m_dialect; }
    bool isPostgres() const { return m_dialect.isPostgres(); }
    QSqlDatabase handle() const;
    QString connectionName() const { return m_connectionName; }

    // Runs one statement with values; throws DbError.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    bool exists(const QString& sql, const QVariantList& values = {});
    // Inserts and returns the key the database assigned to keyColumn.
    qint64 insertReturningId(const QString& sql, const QVariantList& values, const QString& keyColumn);

    bool tableExists(const QString& table);
    QStringList columnsOf(const QString& table);

    // Transactions (see Transaction for the guard). Nested calls use savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    bool inTransaction() const { return m_depth > 0; }

    // Serialises writers of one key (for example a document-number column of
    // one organisation) until the end of the current transaction.
    void lockKey(const QString& key);

    // PostgreSQL, outermost transaction only: runs `statements` ('?'
    // placeholders, values bound in order) and then COMMIT, all sent in one
    // go, so that the server goes from one statement to the next without
    // waiting for this workstation: a lock the first statement takes is held
    // only while the server works. Returns the first column of the last
    // statement's first row (empty when it returns none). std::nullopt when
    // nothing was sent (SQLite, a nested transaction, a kept statement still
    // being read): the caller then goes the usual way. The caller holds no
    // Query still being read. Throws DbError when a statement fails; the
    // transaction is then still open and must be rolled back (a failed COMMIT
    // has already ended it).
    struct Statement {
        QString sql;
        QVariantList values;
    };
    std::optional<QString> runAndCommit(const QList<Statement>& statements);
    // Begins a transaction and runs `statements` in it, answering each
    // statement's rows (column values in order). On PostgreSQL, outside a
    // transaction, BEGIN and the statements go to the server in one round
    // trip and values come back as text (NULL as a null QVariant); elsewhere
    // begin() and one statement after the other. On failure the transaction
    // is rolled back and DbError thrown. The caller ends the transaction
    // (Transaction(db, Transaction::begun) adopts it).
    QList<QList<QVariantList>> beginWith(const QList<Statement>& statements);
    // Every statement sent, for the benchmarks' statements-per-save figure.
    quint64 statementCount() const { return m_statements; }
    void countStatement() { ++m_statements; }

    // Converts a thrown driver error into our exception.
    [[noreturn]] void fail(const QSqlQuery& query, const QString& sql) const;

    // The server's clock (the workstation's for SQLite).
    QDateTime serverNow();

private:
    Database(const ConnectionSettings& settings, const QString& connectionName);

    // Prepared statements kept per connection and reused by SQL text, so that
    // a save prepares each statement once; a statement still in use by
    // another Query is not shared (that Query prepares its own).
    friend class Query;
    QSqlQuery* acquirePrepared(const QString& sql);
    // Finishes the kept statements before the pipeline takes the connection;
    // false when one is still being read.
    bool letGoOfKept();
    void releasePrepared(const QString& sql);
    struct Prepared {
        std::unique_ptr<QSqlQuery> query;
        bool inUse = false;
    };
    std::unordered_map<QString, Prepared> m_prepared;
    // The libpq pipeline of runAndCommit, with the statements it keeps on the server.
    std::unique_ptr<PgPipeline> m_pipeline;

    ConnectionSettings m_settings;
    SqlDialect m_dialect;
    QString m_connectionName;
    int m_depth = 0;
    quint64 m_statements = 0;
};

} // namespace tarvik
