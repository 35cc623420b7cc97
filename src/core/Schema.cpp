/*
 * Declares tables in a small vocabulary and turns them into DDL through the database's dialect. It
 * then brings a database up to that declaration. Builder calls on TableDef collect columns and
 * indexes. SchemaCatalog groups tables and numbered upgrade steps by module. upgradeSchema hands
 * each step a Migrator bound to one module, runs the pending steps, and records each module's
 * reached version in the version table, all within one transaction.
 */
#include "core/Schema.h"

#include "core/Transaction.h"

namespace tarvik {

static const QString kVersionTable = QStringLiteral("Sys_架构版本表");

TableDef& TableDef::add(ColumnDef c) {
    m_columns.push_back(std::move(c));
    return *this;
}

TableDef& TableDef::id(const QString& name) { return add({name, ColumnType::Id}); }
TableDef& TableDef::bigId(const QString& name) { return add({name, ColumnType::BigId}); }
TableDef& TableDef::text(const QString& name, int width, bool notNull) {
    return add({name, ColumnType::Text, width, notNull});
}
// Every document-number column also gets its own unique index.
TableDef& TableDef::number(const QString& name, int width) {
    add({name, ColumnType::Number, width, true});
    return unique({name});
}
TableDef& TableDef::integer(const QString& name) {
    return add({name, ColumnType::Integer, 0, true, QStringLiteral("0")});
}
TableDef& TableDef::real(const QString& name) { return add({name, ColumnType::Real, 0, true, QStringLiteral("0")}); }
TableDef& TableDef::flag(const QString& name, bool defaultValue) {
    return add({name, ColumnType::Flag, 0, true, defaultValue ? QStringLiteral("1") : QStringLiteral("0")});
}
TableDef& TableDef::date(const QString& name) { return add({name, ColumnType::Date}); }
TableDef& TableDef::dateTime(const QString& name) { return add({name, ColumnType::DateTime}); }
TableDef& TableDef::blob(const QString& name) { return add({name, ColumnType::Blob}); }
TableDef& TableDef::unique(const QStringList& columns) {
    m_indexes.push_back({columns, true});
    return *this;
}
TableDef& TableDef::index(const QStringList& columns) {
    m_indexes.push_back({columns, false});
    return *this;
}

const ColumnDef* TableDef::column(const QString& name) const {
    for (const ColumnDef& c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Key columns return early with the dialect's identity definition, so they never get NOT NULL or a
// default. Other columns get the dialect's type, then NOT NULL and DEFAULT when set; for example,
// flag("x", true) yields x SMALLINT NOT NULL DEFAULT 1.
QString TableDef::columnSql(const ColumnDef& c, const SqlDialect& d) const {
    QString type;
    switch (c.type) {
    case ColumnType::Id: return c.name + QLatin1Char(' ') + d.identityColumn();
    case ColumnType::BigId: return c.name + QLatin1Char(' ') + d.bigIdentityColumn();
    case ColumnType::Text: type = d.textType(c.width); break;
    case ColumnType::Number: type = d.numberTextType(c.width); break;
    case ColumnType::Integer: type = QStringLiteral("INTEGER"); break;
    case ColumnType::Real: type = d.doubleType(); break;
    case ColumnType::Flag: type = QStringLiteral("SMALLINT"); break;
    case ColumnType::Date: type = d.dateType(); break;
    case ColumnType::DateTime: type = d.dateTimeType(); break;
    case ColumnType::Blob: type = d.blobType(); break;
    }
    QString s = c.name + QLatin1Char(' ') + type;
    if (c.notNull) s += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty()) s += QStringLiteral(" DEFAULT ") + c.defaultSql;
    return s;
}

QString TableDef::createSql(const SqlDialect& d) const {
    QStringList cols;
    for (const ColumnDef& c : m_columns) cols << columnSql(c, d);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(m_name, cols.join(QStringLiteral(", ")));
}

// Index names come from the table name and the 1-based position in declaration order, so the
// second index of table T is ix_T_2. Inserting an index ahead of others renames those after it. IF
// NOT EXISTS lets these statements run again on every createTable.
QStringList TableDef::indexSql(const SqlDialect&) const {
    QStringList out;
    int n = 0;
    for (const IndexDef& ix : m_indexes) {
        ++n;
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                        QStringLiteral("ix_%1_%2").arg(m_name).arg(n), m_name, ix.columns.join(QStringLiteral(", ")));
    }
    return out;
}

// ---------------------------------------------------------------- catalog

SchemaModule& SchemaCatalog::module(const QString& name) {
    // Finds or creates a module by exact, case-sensitive name. New modules are appended, so module
    // order follows the first mention of each name.
    for (SchemaModule& m : m_modules)
        if (m.name == name) return m;
    m_modules.push_back(SchemaModule{name, {}, {}});
    return m_modules.back();
}

TableDef& SchemaCatalog::table(const QString& moduleName, const QString& table) {
    SchemaModule& m = module(moduleName);
    // Always appends: declaring the same table twice keeps both entries, and findTable returns the
    // first.
    m.tables.emplace_back(table);
    return m.tables.back();
}

void SchemaCatalog::step(const QString& moduleName, int version, std::function<void(Migrator&)> apply) {
    module(moduleName).steps.push_back(SchemaStep{version, std::move(apply)});
}

// Searches every module ignoring case, so a table is found whichever module declared it.
const TableDef* SchemaCatalog::findTable(const QString& table) const {
    for (const SchemaModule& m : m_modules)
        for (const TableDef& t : m.tables)
            if (t.name().compare(table, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

int SchemaCatalog::columnWidth(const QString& table, const QString& column) const {
    const TableDef* t = findTable(table);
    if (!t) return 0;
    const ColumnDef* c = t->column(column);
    if (!c || (c->type != ColumnType::Text && c->type != ColumnType::Number)) return 0;
    return c->width;
}

// ---------------------------------------------------------------- migrator

void Migrator::createTable(const QString& table) {
    const TableDef* t = m_catalog.findTable(table);
    // Only declared tables can be created. An unknown name throws DbError, which propagates out of
    // upgradeSchema before its commit.
    if (!t) throw DbError(QStringLiteral("未声明的表：%1").arg(table));
    if (!m_db.tableExists(t->name())) m_db.exec(t->createSql(m_db.dialect()));
    // Indexes run even when the table already existed, so an index declared later is added on the
    // next createTable.
    for (const QString& sql : t->indexSql(m_db.dialect())) m_db.exec(sql);
}

void Migrator::createDeclaredTables() {
    for (const TableDef& t : m_module.tables) createTable(t.name());
}

void Migrator::addColumn(const QString& table, const QString& column) {
    const TableDef* t = m_catalog.findTable(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    if (!c) throw DbError(QStringLiteral("未声明的列：%1.%2").arg(table, column));
    // A column already present in any letter case makes this a no-op, so running the step twice
    // adds the column once.
    for (const QString& existing : m_db.columnsOf(table))
        if (existing.compare(column, Qt::CaseInsensitive) == 0) return;
    m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t->name(), t->columnSql(*c, m_db.dialect())));
}

bool isTarvikDatabase(Database& db) { return db.tableExists(kVersionTable); }

int upgradeSchema(Database& db, const SchemaCatalog& catalog) {
    // All work below, version rows included, happens inside this transaction and is kept only by
    // the commit at the end.
    Transaction tx(db);
    // Serialise two workstations that start on a new database at once.
    db.lockKey(QStringLiteral("schema-upgrade"));
    if (!db.tableExists(kVersionTable))
        db.exec(QStringLiteral("CREATE TABLE %1 (模块 VARCHAR(40) NOT NULL PRIMARY KEY, 版本 INTEGER NOT NULL)")
                    .arg(kVersionTable));
    int applied = 0;
    // Modules are handled in catalog order. A module without a version row starts at 0 and gets a
    // row inserted, even when it has no steps.
    for (const SchemaModule& m : catalog.modules()) {
        int current = 0;
        const QVariant v = db.scalar(QStringLiteral("SELECT 版本 FROM %1 WHERE 模块 = ?").arg(kVersionTable), {m.name});
        const bool known = v.isValid();
        if (known) current = v.toInt();
        int reached = current;
        Migrator migrator(db, catalog, m);
        // Steps run in declaration order, skipping those at or below the stored version, and
        // reached keeps the highest version applied. For example, with stored version 2 and steps
        // 1, 2, 3, only step 3 runs and 3 is stored.
        for (const SchemaStep& s : m.steps) {
            if (s.version <= current) continue;
            s.apply(migrator);
            reached = std::max(reached, s.version);
            ++applied;
        }
        if (!known)
            db.exec(QStringLiteral("INSERT INTO %1 (模块, 版本) VALUES (?, ?)").arg(kVersionTable), {m.name, reached});
        else if (reached != current)
            db.exec(QStringLiteral("UPDATE %1 SET 版本 = ? WHERE 模块 = ?").arg(kVersionTable), {reached, m.name});
    }
    tx.commit();
    // The count spans all modules, so 0 means the database was already current.
    return applied;
}

} // namespace tarvik
