#pragma once

#include <QString>

namespace tarvik {

enum class Backend { SQLite, PostgreSQL };

// The few places where SQLite and PostgreSQL differ. Everything else in the
// schema and the statements is written once.
class SqlDialect {
public:
    explicit SqlDialect(Backend backend) : m_backend(backend) {}

    Backend backend() const { return m_backend; }
    bool isPostgres() const { return m_backend == Backend::PostgreSQL; }

    // Column types.
    QString identityColumn() const;   // integer key assigned by the database
    QString bigIdentityColumn() const;
    QString doubleType() const;
    QString dateType() const;
    QString dateTimeType() const;
    QString blobType() const;
    QString textType(int width) const; // width 0: unbounded text
    // A text column holding document numbers compares byte by byte on both backends.
    QString numberTextType(int width) const;

    // Appended to a SELECT that reads a row the transaction is about to change.
    QString forUpdate() const;
    // Statement that serialises writers of one key (table + organisation) until
    // the end of the transaction; empty where the transaction already does.
    QString lockKeyStatement() const;
    // Statement that begins a write transaction.
    QString beginStatement() const;
    // Binary-order comparison of a text expression, for "highest number" reads.
    QString binaryOrder(const QString& expr) const;

private:
    Backend m_backend;
};

} // namespace tarvik
