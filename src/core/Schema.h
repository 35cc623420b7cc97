#pragma once

#include "core/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tarvik {

// The schema is declared once, here, in a small vocabulary that the dialect
// turns into each backend's DDL. Table and column names are the system's own.
enum class ColumnType { Id, BigId, Text, Number, Integer, Real, Flag, Date, DateTime, Blob };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0;         // text columns: maximum length in characters (0: unbounded)
    bool notNull = false;
    QString defaultSql;    // literal default, e.g. "0"
};

struct IndexDef {
    QStringList columns;
    bool unique = false;
};

class TableDef {
public:
    explicit TableDef(QString name) : m_name(std::move(name)) {}

    TableDef& id(const QString& name);                 // integer key assigned by the database
    TableDef& bigId(const QString& name);
    TableDef& text(const QString& name, int width = 0, bool notNull = false);
    TableDef& number(const QString& name, int width);  // document number: binary order, unique
    TableDef& integer(const QString& name);            // 0 by default
    TableDef& real(const QString& name);               // quantities, prices, amounts: 0 by default
    TableDef& flag(const QString& name, bool defaultValue = false);
    TableDef& date(const QString& name);
    TableDef& dateTime(const QString& name);
    TableDef& blob(const QString& name);
    TableDef& unique(const QStringList& columns);
    TableDef& index(const QStringList& columns);

    const QString& name() const { return m_name; }
    const std::vector<ColumnDef>& columns() const { return m_columns; }
    const std::vector<IndexDef>& indexes() const { return m_indexes; }
    const ColumnDef* column(const QString& name) const;

    QString createSql(const SqlDialect& dialect) const;
    QString columnSql(const ColumnDef& c, const SqlDialect& dialect) const;
    QStringList indexSql(const SqlDialect& dialect) const;

private:
    TableDef& add(ColumnDef c);
    QString m_name;
    std::vector<ColumnDef> m_columns;
    std::vector<IndexDef> m_indexes;
};

class Migrator;

// One upgrade step of one module: applied once, in version order, inside the
// upgrade transaction.
struct SchemaStep {
    int version = 0;
    std::function<void(Migrator&)> apply;
};

struct SchemaModule {
    QString name;
    std::vector<TableDef> tables;
    std::vector<SchemaStep> steps;
};

// The declared shape of the whole database: every module's tables and
// upgrade steps. Built once from the modules' registration functions.
class SchemaCatalog {
public:
    SchemaModule& module(const QString& name);
    // Declares a table of a module; step 1 of a module usually creates them all.
    TableDef& table(const QString& module, const QString& table);
    void step(const QString& module, int version, std::function<void(Migrator&)> apply);

    const std::vector<SchemaModule>& modules() const { return m_modules; }
    const TableDef* findTable(const QString& table) const;
    // Declared maximum length of a text column; 0 when unbounded or unknown.
    int columnWidth(const QString& table, const QString& column) const;

private:
    std::vector<SchemaModule> m_modules;
};

// The program's schema: every module registered in SchemaModules.cpp.
const SchemaCatalog& schemaCatalog();

// What an upgrade step may do.
class Migrator {
public:
    Migrator(Database& db, const SchemaCatalog& catalog, const SchemaModule& module)
        : m_db(db), m_catalog(catalog), m_module(module) {}

    Database& db() { return m_db; }
    // Creates every table the module declares that does not exist yet.
    void createDeclaredTables();
    void createTable(const QString& table);
    // Adds a declared column to an existing table unless it is there already.
    void addColumn(const QString& table, const QString& column);
    void exec(const QString& sql, const QVariantList& values = {}) { m_db.exec(sql, values); }

private:
    Database& m_db;
    const SchemaCatalog& m_catalog;
    const SchemaModule& m_module;
};

// Brings a database to the declared schema: all pending steps of all modules
// in one transaction. Returns the number of steps applied.
int upgradeSchema(Database& db, const SchemaCatalog& catalog = schemaCatalog());

// True when the database holds this system's version table.
bool isTarvikDatabase(Database& db);

} // namespace tarvik
