#pragma once

#include "core/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <unordered_map>

class QSqlDatabase;

namespace tarvik {

// Sends a save's last statements and its COMMIT (or its BEGIN and first
// statements) to PostgreSQL in one go over libpq's pipeline mode, underneath the Qt driver's own connection, so that
// the server goes from one statement to the next without waiting for the
// workstation. Shapes it sees often are kept prepared on the server (at most
// 256 per connection; the rest go unnamed), and new shapes are parsed ahead
// of every statement, so that parsing never falls inside a lock that one of
// the statements takes.
class PgPipeline {
public:
    struct Outcome {
        QString answer;               // first column of the last statement's first row
        bool committed = false;       // the COMMIT went through
        bool lost = false;            // the connection dropped on the way
        bool transactionEnded = false; // no transaction is open any more (a failed COMMIT)
        QString error;                // the first error the server answered
        QString failedSql;            // the statement it answered it to
        int statementsRun = 0;        // statements the server answered (not the parses)
        QList<QList<QVariantList>> rows; // beginAndRun: every statement's rows (text values, NULL as null)
    };

    // std::nullopt when nothing was sent: the connection is not a libpq one,
    // it is not inside a transaction, or a value cannot travel this way.
    // Throws DbError when the statements and their values do not match.
    std::optional<Outcome> runAndCommit(const QSqlDatabase& connection, const QList<Database::Statement>& statements);
    // BEGIN and then `statements`, outside a transaction; the transaction
    // stays open. std::nullopt when nothing was sent (as above, or a
    // transaction is already open).
    std::optional<Outcome> beginAndRun(const QSqlDatabase& connection, const QList<Database::Statement>& statements);

private:
    enum class Framing { Commit, Begin };
    std::optional<Outcome> run(const QSqlDatabase& connection, const QList<Database::Statement>& statements,
                               Framing framing);

    std::unordered_map<QString, QByteArray> m_kept; // text with $n -> server statement name
    quint64 m_named = 0;
};

} // namespace tarvik
