/*
 * Wraps one Qt SQL connection to SQLite or PostgreSQL and runs every statement with values bound
 * to '?' placeholders. A Query borrows the connection's kept prepared statement for its exact SQL
 * text. It prepares its own statement when that one is busy or 512 are already kept, and hands a
 * borrowed one back when destroyed. Driver failures pass through fail, which always throws DbError
 * and flags lost connections. Database tracks transaction depth in m_depth, using savepoints sp1,
 * sp2 and so on below the outermost level, and on PostgreSQL can hand whole batches to PgPipeline
 * once letGoOfKept has finished the idle kept statements.
 */
#include "core/Database.h"
#include "core/PgPipeline.h"
#include "core/WriteCheck.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>


namespace tarvik {

namespace {

// Atomic, so connections opened from different threads still get distinct default names;
// fetchAndAddRelaxed returns the old value, so the first unnamed connection is tarvik-0.
QAtomicInt g_connectionCounter;

// Prefers the server's own text, then Qt's combined text, then the driver's; the result is empty
// only when all three are blank.
QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    return t;
}

// A ConnectionError type always counts as lost; otherwise only these English fragments match, and
// any other wording is treated as lost only through the isOpen check in fail.
bool looksLikeLostConnection(const QSqlError& e) {
    if (e.type() == QSqlError::ConnectionError) return true;
    const QString t = e.text();
    return t.contains(QLatin1String("server closed the connection")) ||
           t.contains(QLatin1String("no connection to the server")) ||
           t.contains(QLatin1String("terminating connection")) ||
           t.contains(QLatin1String("connection to server"));
}

} // namespace

// Converts at bind time. A bool becomes 1 or 0. An invalid date or time becomes a null
// string-typed QVariant, so SQL NULL is bound. A valid QDate stays native on PostgreSQL but
// becomes ten characters yyyy-MM-dd on SQLite. A QDateTime becomes text on both backends.
QVariant boundValue(const QVariant& v, Backend backend) {
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        if (!v.toDate().isValid()) return QVariant(QMetaType(QMetaType::QString));
        return backend == Backend::SQLite ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : v;
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid()) return QVariant(QMetaType(QMetaType::QString));
        // Seconds precision: any milliseconds are dropped before binding.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v;
    }
}

namespace {

// Reads back what boundValue wrote. Native date types pass straight through. A ten-character text
// is taken as a date-only value at 00:00. Other text has its space turned into 'T' so that
// "yyyy-MM-dd HH:mm:ss" parses as ISO, first with milliseconds and then without. Null or blank
// input gives an invalid QDateTime.
QDateTime parseDateTime(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    // An unparsable ten-character text gives an invalid QDate, whose startOfDay is an invalid
    // QDateTime.
    if (s.size() == 10) return QDate::fromString(s, Qt::ISODate).startOfDay();
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

} // namespace

QString ConnectionSettings::describe() const {
    if (backend == Backend::SQLite) return QStringLiteral("SQLite: %1").arg(sqliteFile);
    // The first arg call fills %1 and %2, the next two fill %3 and %4; the password is never used.
    return QStringLiteral("PostgreSQL: %1@%2:%3/%4").arg(user, host).arg(port).arg(databaseName);
}

// Quote tracking: a ' or " opens quoted text, and only the same character closes it. Example: "a =
// ? AND b = '?'" calls render(0) once and keeps the quoted '?'. A doubled quote such as 'it''s ?'
// closes and reopens at once, so its '?' also stays literal.
QString replacePlaceholders(const QString& sql, const std::function<QString(int)>& render) {
    QString out;
    out.reserve(sql.size() + 64);
    QChar quote;
    int index = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            out += ch;
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
            out += ch;
        } else if (ch == u'?') {
            out += render(index++);
        } else {
            out += ch;
        }
    }
    return out;
}

// ---------------------------------------------------------------- Query

Query::Query(Database& db, const QString& sql) : m_db(db), m_sql(sql) {
    // Reuse depends only on identical SQL text; nullptr means the kept statement is busy or the
    // cache is full.
    m_query = db.acquirePrepared(sql);
    if (m_query) {
        m_cached = true;
        return;
    }
    // Forward-only, so the driver need not keep rows already read; next() is the only way through
    // the result.
    m_own = std::make_unique<QSqlQuery>(db.handle());
    m_own->setForwardOnly(true);
    if (!m_own->prepare(sql)) m_db.fail(*m_own, sql);
    m_query = m_own.get();
}

Query::~Query() {
    // Only a borrowed statement needs finishing and returning; a private one is destroyed with
    // m_own.
    if (!m_cached) return;
    // Resets the statement: on SQLite an unfinished one would keep its read snapshot.
    m_query->finish();
    // Marks it free so the next Query with the same text reuses it without preparing again.
    m_db.releasePrepared(m_sql);
}

Query& Query::bind(const QVariant& value) {
    m_values.append(boundValue(value, m_db.backend()));
    return *this;
}

Query& Query::bindAll(const QVariantList& values) {
    for (const QVariant& v : values) bind(v);
    return *this;
}

Query& Query::exec() {
    // Counted before running, so failed statements also add to statementCount. m_recordRead is
    // reset because a new result can have different columns. m_values is cleared only after
    // success, so the same Query can be bound and run again.
    checkTextWidths(m_sql, m_values); // an over-long text is refused before anything is sent
    // Index i matches the i-th '?' of the text, in bind order.
    for (int i = 0; i < m_values.size(); ++i) m_query->bindValue(i, m_values.at(i));
    m_db.countStatement();
    m_recordRead = false;
    if (!m_query->exec()) m_db.fail(*m_query, m_sql);
    m_values.clear();
    return *this;
}

bool Query::next() { return m_query->next(); }

// The record is fetched once per exec; indexOf gives -1 for an unknown name.
int Query::column(const QString& name) const {
    if (!m_recordRead) {
        m_record = m_query->record();
        m_recordRead = true;
    }
    return m_record.indexOf(name);
}

QVariant Query::value(const QString& name) const {
    const int i = column(name);
    // An unknown column name throws with the statement attached, rather than yielding an invalid
    // value as value(int) does for a bad index.
    if (i < 0) throw DbError(QStringLiteral("查询结果中没有列“%1”").arg(name), m_sql);
    return m_query->value(i);
}

QVariant Query::value(int index) const { return m_query->value(index); }
QVariantList Query::row() const {
    QVariantList values;
    // Reads the record directly rather than through the cached m_record.
    const int n = m_query->record().count();
    values.reserve(n);
    for (int i = 0; i < n; ++i) values << m_query->value(i);
    return values;
}
QString Query::text(const QString& column) const { return value(column).toString(); }
QString Query::text(int index) const { return value(index).toString(); }
double Query::num(const QString& column) const { return value(column).toDouble(); }
double Query::num(int index) const { return value(index).toDouble(); }
qint64 Query::integer(const QString& column) const { return value(column).toLongLong(); }
qint64 Query::integer(int index) const { return value(index).toLongLong(); }
// Any non-zero integer counts as true, so a stored 1 or the text "1" both read as set.
bool Query::flag(const QString& column) const { return value(column).toInt() != 0; }
// Goes through parseDateTime, so SQLite's stored text and PostgreSQL's native values give the same
// QDate.
QDate Query::date(const QString& column) const { return parseDateTime(value(column)).date(); }
QDateTime Query::dateTime(const QString& column) const { return parseDateTime(value(column)); }
QByteArray Query::blob(const QString& column) const { return value(column).toByteArray(); }
bool Query::isNull(const QString& column) const { return value(column).isNull(); }
int Query::rowsAffected() const { return m_query->numRowsAffected(); }

QSqlQuery* Database::acquirePrepared(const QString& sql) {
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end()) {
        // A statement still held by another live Query, for example one whose rows are being read
        // while the same text runs again, is never shared.
        if (it->second.inUse) return nullptr;
        it->second.inUse = true;
        return it->second.query.get();
    }
    if (m_prepared.size() >= 512) return nullptr; // enough kept; the rest prepare as they go
    auto q = std::make_unique<QSqlQuery>(handle());
    q->setForwardOnly(true);
    // fail throws before emplace, so text that does not prepare is never kept.
    if (!q->prepare(sql)) fail(*q, sql);
    QSqlQuery* raw = q.get();
    // Stored already in use, because the calling Query takes it at once.
    m_prepared.emplace(sql, Prepared{std::move(q), true});
    return raw;
}

void Database::releasePrepared(const QString& sql) {
    auto it = m_prepared.find(sql);
    if (it != m_prepared.end()) it->second.inUse = false;
}

// ---------------------------------------------------------------- Database

Database::Database(const ConnectionSettings& settings, const QString& connectionName)
    : m_settings(settings), m_dialect(settings.backend), m_connectionName(connectionName) {}

// The Database object is built first, so that after registration its destructor unregisters the
// connection if any later step throws. SQLite gets its folder created and a 30-second busy wait.
// PostgreSQL gets a 10-second connect timeout.
std::unique_ptr<Database> Database::open(const ConnectionSettings& settings, const QString& connectionName) {
    QString name = connectionName;
    if (name.isEmpty()) name = QStringLiteral("tarvik-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<Database> db(new Database(settings, name));

    const bool sqlite = settings.backend == Backend::SQLite;
    // h is declared after db, so during a throw it is destroyed before db's destructor calls
    // removeDatabase.
    QSqlDatabase h = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (!h.isValid()) {
        QSqlDatabase::removeDatabase(name);
        // Registration is already removed here; an empty name makes the destructor skip it.
        db->m_connectionName.clear();
        throw DbError(QStringLiteral("数据库驱动不可用：%1").arg(sqlite ? QStringLiteral("QSQLITE")
                                                                        : QStringLiteral("QPSQL")));
    }
    if (sqlite) {
        if (settings.sqliteFile.isEmpty()) throw DbError(QStringLiteral("没有指定数据库文件"));
        const QFileInfo fi(settings.sqliteFile);
        // Creates the folder so that SQLite can create the file on first open.
        QDir().mkpath(fi.absolutePath());
        h.setDatabaseName(settings.sqliteFile);
        h.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        h.setHostName(settings.host);
        h.setPort(settings.port);
        h.setUserName(settings.user);
        h.setPassword(settings.password);
        h.setDatabaseName(settings.databaseName);
        h.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!h.open()) {
        const QString text = errorText(h.lastError());
        // Flagged as connection lost, so callers handle a failed open like a dropped connection.
        throw DbError(QStringLiteral("无法连接数据库（%1）：%2").arg(settings.describe(), text), {}, true);
    }
    if (sqlite) {
        // WAL lets readers go on while one writer writes; NORMAL sync is the usual pairing with
        // it.
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        db->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        db->exec(QStringLiteral("PRAGMA busy_timeout=30000"));
    } else {
        db->exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    return db;
}

Database::~Database() {
    // Kept statements are destroyed first because they use the connection about to be closed.
    m_prepared.clear();
    if (m_connectionName.isEmpty()) return;
    {
        // The inner scope destroys this handle copy before removeDatabase, which needs no copies
        // left.
        QSqlDatabase h = QSqlDatabase::database(m_connectionName, false);
        if (h.isOpen()) {
            // Open work at any depth is discarded; one ROLLBACK also drops every savepoint.
            if (m_depth > 0) QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
            h.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Passing false looks the connection up without reopening it.
QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_connectionName, false); }

void Database::fail(const QSqlQuery& query, const QString& sql) const {
    const QSqlError e = query.lastError();
    // A closed handle counts as lost even when the error text does not say so.
    const bool lost = looksLikeLostConnection(e) || !handle().isOpen();
    QString msg = errorText(e);
    if (lost) msg = QStringLiteral("与数据库的连接已断开：%1").arg(msg);
    throw DbError(msg, sql, lost);
}

void Database::exec(const QString& sql, const QVariantList& values) {
    if (values.isEmpty()) {
        QSqlQuery q(handle());
        ++m_statements;
        if (!q.exec(sql)) fail(q, sql);
        return;
    }
    Query q(*this, sql);
    q.bindAll(values).exec();
}

// No row gives an invalid QVariant, while a NULL in the first column gives a null one.
QVariant Database::scalar(const QString& sql, const QVariantList& values) {
    Query q(*this, sql);
    q.bindAll(values).exec();
    if (!q.next()) return {};
    return q.value(0);
}

bool Database::exists(const QString& sql, const QVariantList& values) {
    Query q(*this, sql);
    q.bindAll(values).exec();
    return q.next();
}

qint64 Database::insertReturningId(const QString& sql, const QVariantList& values, const QString& keyColumn) {
    if (isPostgres()) {
        // RETURNING is appended to the text as given, so sql must end where a clause can follow.
        Query q(*this, sql + QStringLiteral(" RETURNING ") + keyColumn);
        q.bindAll(values).exec();
        if (!q.next()) throw DbError(QStringLiteral("插入后没有返回编号"), sql);
        return q.integer(0);
    }
    Query q(*this, sql);
    q.bindAll(values).exec();
    // SQLite reports the key through lastInsertId; keyColumn is not used on this path.
    return q.raw().lastInsertId().toLongLong();
}

bool Database::tableExists(const QString& table) {
    // Unquoted PostgreSQL names are stored in lowercase, hence the lowered name; SQLite compares
    // the name as given.
    if (isPostgres())
        return exists(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                                     "AND table_name = ?"),
                      {table.toLower()});
    return exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
}

QStringList Database::columnsOf(const QString& table) {
    QStringList out;
    // An unknown table gives an empty record and so an empty list.
    const QSqlRecord rec = handle().record(isPostgres() ? table.toLower() : table);
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i);
    return out;
}

// Savepoints are named by the depth before the increment. Example: three begin calls send the
// dialect's begin statement, then SAVEPOINT sp1, then SAVEPOINT sp2, leaving depth 3.
void Database::begin() {
    if (m_depth == 0) {
        exec(m_dialect.beginStatement());
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit() {
    if (m_depth <= 0) throw DbError(QStringLiteral("没有打开的事务"));
    if (m_depth == 1) {
        exec(QStringLiteral("COMMIT"));
    } else {
        // At depth 3 this releases sp2, the name that begin gave at depth 2; if exec throws,
        // m_depth is left unchanged.
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
    }
    --m_depth;
}

// Never throws: the depth is lowered first and statement errors are ignored, so it can run in
// catch blocks and during unwinding. Example: at depth 2 the transaction rolls back to sp1 and
// then releases sp1.
void Database::rollback() {
    if (m_depth <= 0) return;
    --m_depth;
    QSqlQuery q(handle());
    ++m_statements;
    if (m_depth == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
        // ROLLBACK TO keeps the savepoint, so it is released to match the lowered depth.
        q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
    }
}

std::optional<QString> Database::runAndCommit(const QList<Statement>& statements) {
    // Each condition leads to nullopt, so the caller falls back to the ordinary path; letGoOfKept
    // runs last and finishes kept statements only when the other checks pass.
    if (!isPostgres() || m_depth != 1 || statements.isEmpty() || !letGoOfKept()) return std::nullopt;
    // Created on first use and kept, together with what it holds on the server, for later batches.
    if (!m_pipeline) m_pipeline = std::make_unique<PgPipeline>();
    const std::optional<PgPipeline::Outcome> out = m_pipeline->runAndCommit(handle(), statements);
    if (!out) return std::nullopt;
    m_statements += out->statementsRun;
    if (out->committed && out->error.isEmpty()) {
        m_depth = 0;
        return out->answer;
    }
    // A failed COMMIT ends the transaction; a failed statement leaves it
    // open and aborted for the caller's rollback.
    if (out->transactionEnded) m_depth = 0;
    // Not committed yet with no error text gives a generic message.
    QString error = out->error.isEmpty() ? QStringLiteral("提交没有完成") : out->error;
    if (out->lost) error = QStringLiteral("与数据库的连接已断开：%1").arg(error);
    throw DbError(error, out->failedSql, out->lost);
}

bool Database::letGoOfKept() {
    // A statement still being read keeps the connection; kept statements
    // are let go before the pipeline takes it.
    for (auto& [sql, p] : m_prepared) {
        // Inactive statements hold nothing; an active one not in use has only an unread result,
        // which finish discards.
        if (!p.query->isActive()) continue;
        // A Query still reading keeps the connection busy, so the pipeline is not used.
        if (p.inUse) return false;
        p.query->finish();
    }
    return true;
}

QList<QList<QVariantList>> Database::beginWith(const QList<Statement>& statements) {
    if (isPostgres() && m_depth == 0 && !statements.isEmpty() && letGoOfKept()) {
        if (!m_pipeline) m_pipeline = std::make_unique<PgPipeline>();
        std::optional<PgPipeline::Outcome> out = m_pipeline->beginAndRun(handle(), statements);
        if (out) {
            m_statements += out->statementsRun;
            // A failure that leaves the transaction open sets depth 1, so that rollback below
            // sends ROLLBACK; if the transaction has already ended, depth 0 makes rollback a
            // no-op.
            m_depth = out->transactionEnded ? 0 : 1;
            if (out->error.isEmpty() && !out->lost) return std::move(out->rows);
            rollback();
            QString error = out->error.isEmpty() ? QStringLiteral("事务没有开始") : out->error;
            if (out->lost) error = QStringLiteral("与数据库的连接已断开：%1").arg(error);
            throw DbError(error, out->failedSql, out->lost);
        }
    }
    // Inside a transaction, begin adds a savepoint, so a failure below undoes only this batch's
    // level.
    begin();
    QList<QList<QVariantList>> answers;
    // Any exception, including checkTextWidths refusing a value, rolls back the level begun above
    // before it is passed on.
    try {
        for (const Statement& st : statements) {
            Query q(*this, st.sql);
            q.bindAll(st.values).exec();
            QList<QVariantList> rows;
            while (q.next()) rows << q.row();
            answers << rows;
        }
    } catch (...) {
        rollback();
        throw;
    }
    return answers;
}

void Database::lockKey(const QString& key) {
    // An empty statement from the dialect means no lock is taken and no transaction is required.
    const QString sql = m_dialect.lockKeyStatement();
    if (sql.isEmpty()) return;
    // The lock lasts until the transaction ends, so it needs one open.
    if (m_depth == 0) throw DbError(QStringLiteral("锁只能在事务中使用"), sql);
    Query q(*this, sql);
    q.bind(key).exec();
}

QDateTime Database::serverNow() {
    if (!isPostgres()) return QDateTime::currentDateTime();
    // LOCALTIMESTAMP(0) is the server's local time in whole seconds, read through parseDateTime
    // whether it arrives as text or as a date-time.
    return parseDateTime(scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)")));
}

} // namespace tarvik
