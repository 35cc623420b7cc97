/*
 * Runs a batch of statements over libpq's pipeline mode on the connection the Qt PostgreSQL driver
 * already holds. run first converts every ? to $n and every value to text, then sends an optional
 * BEGIN, the parses of new shapes, each statement and an optional COMMIT, followed by one sync
 * point, and reads the answers back in the order sent. m_kept and m_named live as long as the
 * object, so a shape parsed once runs by name afterwards. The end of run leaves pipeline mode,
 * draining what remains when the connection was lost.
 */
#include "core/PgPipeline.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <vector>

namespace tarvik {

namespace {

// A bound value in PostgreSQL's text form, as the Qt driver writes it into
// a statement but without the quoting; std::nullopt for NULL (the driver
// writes null strings and invalid dates as NULL too).
std::optional<QByteArray> parameterText(const QVariant& value) {
    const QVariant v = boundValue(value, Backend::PostgreSQL);
    if (v.isNull()) return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isNull()) return std::nullopt;
        return s.toUtf8();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest form that reads back to the same double, without locale grouping: 0.1 travels
        // as "0.1".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QByteArray::number(v.toULongLong());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isNull()) return std::nullopt;
        // PostgreSQL's hex input for bytea: the bytes 0x01 0xAB travel as \x01ab.
        return QByteArrayLiteral("\\x") + b.toHex();
    }
    default:
        return v.toString().toUtf8();
    }
}

PGconn* postgresConnection(const QSqlDatabase& h) {
    if (!h.isOpen() || !h.driver()) return nullptr;
    const QVariant v = h.driver()->handle();
    // The driver hands out its connection as a PGconn* (named pg_conn* by the type system).
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so it is read out of the variant's storage.
    return *static_cast<PGconn* const*>(v.constData());
}

} // namespace

std::optional<PgPipeline::Outcome> PgPipeline::runAndCommit(const QSqlDatabase& connection,
                                                            const QList<Database::Statement>& statements) {
    return run(connection, statements, Framing::Commit);
}

std::optional<PgPipeline::Outcome> PgPipeline::beginAndRun(const QSqlDatabase& connection,
                                                           const QList<Database::Statement>& statements) {
    return run(connection, statements, Framing::Begin);
}

std::optional<PgPipeline::Outcome> PgPipeline::run(const QSqlDatabase& connection,
                                                   const QList<Database::Statement>& statements, Framing framing) {
    if (statements.isEmpty()) return std::nullopt;
    PGconn* c = postgresConnection(connection);
    if (!c) return std::nullopt;
    // What the driver left of the last answer is collected first.
    while (PQtransactionStatus(c) == PQTRANS_ACTIVE && PQisBusy(c) == 0) {
        PGresult* r = PQgetResult(c);
        if (!r) break;
        PQclear(r);
    }
    const PGTransactionStatusType expected = framing == Framing::Commit ? PQTRANS_INTRANS : PQTRANS_IDLE;
    // Commit framing needs an open transaction, Begin framing none; a connection already in
    // pipeline mode is not used either.
    if (PQtransactionStatus(c) != expected || PQpipelineStatus(c) != PQ_PIPELINE_OFF) return std::nullopt;

    // Everything is converted before the first byte is sent.
    constexpr int kMaxParameters = 65535;
    // Kept per connection: a few dozen shapes of save; the rest go unnamed.
    constexpr size_t kMaxKept = 256;
    struct Bound {
        QString text;       // with $n placeholders
        QByteArray name;    // the server-side statement; empty: unnamed
        bool prepare = false;
        std::vector<std::optional<QByteArray>> values;
    };
    std::vector<Bound> bound;
    bound.reserve(statements.size());
    for (const Database::Statement& st : statements) {
        Bound b;
        int count = 0;
        // Each ? is numbered in turn: a statement with three ? marks becomes $1, $2, $3, and count
        // ends as 3.
        b.text = replacePlaceholders(st.sql, [&count](int i) {
            count = i + 1;
            return u'$' + QString::number(i + 1);
        });
        // A mismatch throws before anything is sent.
        if (count != st.values.size()) throw DbError(QStringLiteral("语句的占位符与值的个数不符"), st.sql);
        // Above libpq's parameter limit nothing is sent.
        if (count > kMaxParameters) return std::nullopt;
        for (const QVariant& v : st.values) b.values.push_back(parameterText(v));
        // A kept shape runs by its name; a new one gets a fresh name and a parse while fewer than
        // 256 are kept, else it runs unnamed. Names enter m_kept only from a successful parse's
        // answer, so two statements of one batch with the same new shape each get their own name
        // and parse.
        const auto kept = m_kept.find(b.text);
        if (kept != m_kept.end()) {
            b.name = kept->second;
        } else if (m_kept.size() < kMaxKept) {
            b.name = "tarvik_s" + QByteArray::number(++m_named);
            b.prepare = true;
        }
        bound.push_back(std::move(b));
    }

    if (PQenterPipelineMode(c) != 1) return std::nullopt;
    enum class Step { Begin, Prepare, Run, Commit };
    std::vector<std::pair<Step, size_t>> sent;
    bool sending = true;
    if (framing == Framing::Begin) {
        // sending turns false at the first call libpq refuses; the loops below stop there, and
        // only the steps recorded in sent have their answers read.
        sending = PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (sending) sent.emplace_back(Step::Begin, 0);
    }
    // New shapes are parsed ahead of every statement: parsing a large write
    // on a fresh connection takes milliseconds, which should not fall inside
    // a lock that a statement of the batch takes.
    for (size_t i = 0; i < bound.size() && sending; ++i) {
        const Bound& b = bound[i];
        if (!b.prepare) continue;
        sending = PQsendPrepare(c, b.name.constData(), b.text.toUtf8().constData(), 0, nullptr) == 1;
        if (sending) sent.emplace_back(Step::Prepare, i);
    }
    for (size_t i = 0; i < bound.size() && sending; ++i) {
        const Bound& b = bound[i];
        std::vector<const char*> values;
        values.reserve(b.values.size());
        // A std::nullopt value becomes a null pointer, which libpq sends as SQL NULL; with no
        // formats given, every value goes as text.
        for (const std::optional<QByteArray>& v : b.values) values.push_back(v ? v->constData() : nullptr);
        const int n = int(values.size());
        sending = b.name.isEmpty() ? PQsendQueryParams(c, b.text.toUtf8().constData(), n, nullptr, values.data(),
                                                       nullptr, nullptr, 0) == 1
                                   : PQsendQueryPrepared(c, b.name.constData(), n, values.data(), nullptr, nullptr, 0) == 1;
        if (sending) sent.emplace_back(Step::Run, i);
    }
    if (sending && framing == Framing::Commit) {
        sending = PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        if (sending) sent.emplace_back(Step::Commit, 0);
    }
    QString error = sending ? QString() : QString::fromUtf8(PQerrorMessage(c)).trimmed();
    QString failedSql;
    // After an error the server skips the remaining steps up to this sync point, and those skipped
    // steps still answer, with aborted results.
    const bool synced = PQpipelineSync(c) == 1;

    // The answers, one group per step, then the sync point.
    Outcome out;
    if (framing == Framing::Begin) out.rows.resize(statements.size());
    QString answer;
    bool committed = false;
    bool lost = !synced;
    // Each step's results end with a null from PQgetResult; a step with no result at all means the
    // connection failed, and reading stops there.
    for (const auto& [step, i] : sent) {
        bool any = false;
        while (PGresult* r = PQgetResult(c)) {
            any = true;
            const ExecStatusType status = PQresultStatus(r);
            // Only the first error is kept, together with the statement it answered; later errors
            // and aborted results are only cleared.
            if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
                if (error.isEmpty()) {
                    error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                    failedSql = step == Step::Commit  ? QStringLiteral("COMMIT")
                                : step == Step::Begin ? QStringLiteral("BEGIN")
                                                      : statements.at(qsizetype(i)).sql;
                }
            } else if (step == Step::Run && framing == Framing::Begin && status == PGRES_TUPLES_OK) {
                // In Begin framing every statement's rows are kept as text, with NULL as an
                // invalid QVariant; out.rows has one slot per statement.
                QList<QVariantList>& rows = out.rows[qsizetype(i)];
                const int n = PQntuples(r), columns = PQnfields(r);
                rows.reserve(n);
                for (int row = 0; row < n; ++row) {
                    QVariantList values;
                    values.reserve(columns);
                    for (int col = 0; col < columns; ++col)
                        values << (PQgetisnull(r, row, col) ? QVariant()
                                                             : QVariant(QString::fromUtf8(PQgetvalue(r, row, col))));
                    rows << values;
                }
            } else if (step == Step::Prepare && status == PGRES_COMMAND_OK) {
                m_kept.emplace(bound[i].text, bound[i].name);
            } else if (step == Step::Run && i + 1 == bound.size() && status == PGRES_TUPLES_OK && PQntuples(r) > 0 &&
                       !PQgetisnull(r, 0, 0)) {
                answer = QString::fromUtf8(PQgetvalue(r, 0, 0));
            } else if (step == Step::Commit && status == PGRES_COMMAND_OK) {
                // PostgreSQL answers COMMIT in a failed transaction with the tag ROLLBACK, so this
                // is true only for a real commit.
                committed = qstrcmp(PQcmdStatus(r), "COMMIT") == 0;
            }
            PQclear(r);
        }
        if (!any) {
            lost = true;
            break;
        }
        // Parses are not counted: two new shapes plus COMMIT, all answered, give statementsRun 3.
        if (step != Step::Prepare) ++out.statementsRun;
    }
    if (!lost) {
        PGresult* r = PQgetResult(c);
        // After all steps the next result must be the sync marker; anything else counts as lost.
        lost = !r || PQresultStatus(r) != PGRES_PIPELINE_SYNC;
        if (r) PQclear(r);
    }
    lost = lost || PQstatus(c) != CONNECTION_OK;
    if (lost) {
        // What libpq still holds of a dropped connection, so that it leaves
        // pipeline mode (the driver's own calls refuse to run in it).
        for (int i = 0; i < 2 * int(sent.size()) + 2 && PQpipelineStatus(c) != PQ_PIPELINE_OFF; ++i) {
            if (PGresult* r = PQgetResult(c)) PQclear(r);
            PQexitPipelineMode(c);
        }
    } else {
        PQexitPipelineMode(c);
    }

    out.answer = answer;
    out.committed = committed;
    out.lost = lost;
    // Idle after the sync means no transaction is left open, as after a COMMIT, whether or not it
    // committed.
    out.transactionEnded = !lost && PQtransactionStatus(c) == PQTRANS_IDLE;
    out.error = error;
    out.failedSql = failedSql;
    return out;
}

} // namespace tarvik
