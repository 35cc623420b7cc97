#pragma once

#include "production/ProcessFieldList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tarvik {

class Database;
class WriteBatch;

// Which table a process data record lives in: a product's process sheet
// (Bas_产品工艺子表, keyed by 物料编号) or an order's copy of it
// (Pro_生产单工艺子表, keyed by 生产单号).
enum class ProcessCopy { Sheet, Order };

// The declared fields (ProcessFieldList.h), with lookups by key.
namespace process {
QList<const FieldDef*> fields(ProcessCopy copy); // the fields the table holds, in declared order
const FieldDef* field(const QString& key);       // nullptr for an unknown key
QString key(const FieldDef& f);
QString column(const FieldDef& f, ProcessCopy copy); // empty: the table has no column for it
} // namespace process

// A process data record: the value of each field by its key (the order
// copy's column name): the text as typed, or a flag.
class ProcessData {
public:
    // A new record: empty texts, flags off except the radio buttons chosen
    // by default.
    ProcessData();

    QString text(const QString& key) const;
    bool flag(const QString& key) const;
    void setText(const QString& key, const QString& value);
    void setFlag(const QString& key, bool on);
    // Text or flag, as the field is declared.
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    bool operator==(const ProcessData& o) const { return m_values == o.m_values; }

private:
    QHash<QString, QVariant> m_values;
};

// 合计净重 of an order: 每卷净重 × 生产卷数 as "##0.000"; empty while either
// is not a number.
QString totalNetWeight(const ProcessData& data);

// Reads and writes the record of one product's sheet or one order. Identifiers
// come only from the declared list.
class ProcessDataStore {
public:
    // `organCode` is written into a new sheet row (a sheet belongs to the
    // organisation that saved it).
    ProcessDataStore(Database& db, ProcessCopy copy, QString organCode = {})
        : m_db(db), m_copy(copy), m_organCode(std::move(organCode)) {}

    std::optional<ProcessData> load(const QString& owner) const;
    // Updates the owner's row in place, or inserts it; one transaction (a
    // savepoint inside the caller's). Texts longer than their column are
    // refused (TextTooLong) before anything is written.
    void save(const QString& owner, const ProcessData& data);
    // The same row written into a save's batch (the owner may stand for a
    // number drawn at the commit): an UPDATE when the caller knows the row
    // exists, else an INSERT. Texts longer than their column are refused
    // (TextTooLong) when added, before anything is sent.
    void saveInto(WriteBatch& batch, const QString& owner, const ProcessData& data, bool exists) const;

    QString table() const;
    QString ownerColumn() const;

private:
    // The columns and values of every field, in declared order.
    void columnsAndValues(const ProcessData& data, QStringList& columns, QVariantList& values) const;
    QString updateSql(const QStringList& columns) const;
    QStringList keyColumns(const QString& owner, QVariantList& values) const;
    QString insertSql(const QStringList& keyColumns, const QStringList& columns) const;

    Database& m_db;
    ProcessCopy m_copy;
    QString m_organCode;
};

} // namespace tarvik
