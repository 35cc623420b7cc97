#pragma once

#include "core/Database.h"

namespace tarvik {

// The PostgreSQL server the tests, benchmarks and the generator run against:
// TARVIK_PG_HOST (127.0.0.1), TARVIK_PG_PORT (5432), TARVIK_PG_USER
// (postgres) and TARVIK_PG_PASSWORD, with the given database.
inline ConnectionSettings pgServerFromEnvironment(const QString& database) {
    ConnectionSettings c;
    c.backend = Backend::PostgreSQL;
    c.host = qEnvironmentVariable("TARVIK_PG_HOST", QStringLiteral("127.0.0.1"));
    c.port = qEnvironmentVariableIntValue("TARVIK_PG_PORT");
    if (c.port <= 0) c.port = 5432;
    c.user = qEnvironmentVariable("TARVIK_PG_USER", QStringLiteral("postgres"));
    c.password = qEnvironmentVariable("TARVIK_PG_PASSWORD");
    c.databaseName = database;
    return c;
}

} // namespace tarvik
