/*
 * Looks up the declared process fields, holds one record's values keyed by the order-copy column
 * name, and reads and writes that record in either the product sheet table or the order copy
 * table. ProcessData takes a value only for a known key and only of that field's kind, so a record
 * always holds exactly the declared keys, each with text or a bool. ProcessDataStore builds its
 * SQL from table(), ownerColumn() and process::column, picking sheet or order columns by m_copy.
 * load fills a ProcessData; save writes directly inside a transaction, while saveInto queues the
 * same statement in a caller's WriteBatch.
 */
#include "production/ProcessData.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Transaction.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace process {

QString key(const FieldDef& f) { return QString::fromUtf16(f.column); }

QString column(const FieldDef& f, ProcessCopy copy) {
    // For the sheet, a field whose sheetColumn is null yields an empty string. fields() leaves
    // such fields out, so the SQL builders never see that empty string.
    const char16_t* c = copy == ProcessCopy::Order ? f.column : f.sheetColumn;
    return c ? QString::fromUtf16(c) : QString();
}

QList<const FieldDef*> fields(ProcessCopy copy) {
    QList<const FieldDef*> out;
    for (const FieldDef& f : kFields)
        if (copy == ProcessCopy::Order || f.sheetColumn) out << &f;
    return out;
}

const FieldDef* field(const QString& k) {
    // Built once, on the first call, from kFields.
    static const QHash<QString, const FieldDef*> byKey = [] {
        QHash<QString, const FieldDef*> h;
        for (const FieldDef& f : kFields) h.insert(key(f), &f);
        return h;
    }();
    return byKey.value(k);
}

} // namespace process

ProcessData::ProcessData() {
    for (const process::FieldDef& f : process::kFields)
        m_values.insert(process::key(f), process::isFlag(f) ? QVariant(f.defaultOn) : QVariant(QString()));
}

QString ProcessData::text(const QString& key) const { return m_values.value(key).toString(); }
bool ProcessData::flag(const QString& key) const { return m_values.value(key).toBool(); }

void ProcessData::setText(const QString& key, const QString& value) {
    // A text set on a flag key or on an unknown key is dropped without an error, and setFlag drops
    // the reverse case the same way.
    if (const process::FieldDef* f = process::field(key); f && !process::isFlag(*f)) m_values[key] = value;
}

void ProcessData::setFlag(const QString& key, bool on) {
    if (const process::FieldDef* f = process::field(key); f && process::isFlag(*f)) m_values[key] = on;
}

QVariant ProcessData::value(const QString& key) const { return m_values.value(key); }

void ProcessData::setValue(const QString& key, const QVariant& value) {
    const process::FieldDef* f = process::field(key);
    if (!f) return;
    if (process::isFlag(*f))
        setFlag(key, value.toBool());
    else
        setText(key, value.isNull() ? QString() : value.toString());
}

QString totalNetWeight(const ProcessData& data) {
    bool okWeight = false, okRolls = false;
    // Example: "12.5" and " 4 " give "50.000", because both are trimmed. An empty or non-numeric
    // entry in either field gives an empty result.
    const double weight = data.text(u"每卷净重"_s).trimmed().toDouble(&okWeight);
    const double rolls = data.text(u"生产卷数"_s).trimmed().toDouble(&okRolls);
    if (!okWeight || !okRolls) return {};
    return QString::number(weight * rolls, 'f', 3);
}

// The table, the owner column and the field columns below come from these
// two fixed choices and the declared field list, never from a caller's text;
// every value is bound.
QString ProcessDataStore::table() const {
    return m_copy == ProcessCopy::Order ? u"Pro_生产单工艺子表"_s : u"Bas_产品工艺子表"_s;
}

QString ProcessDataStore::ownerColumn() const {
    return m_copy == ProcessCopy::Order ? u"生产单号"_s : u"物料编号"_s;
}

std::optional<ProcessData> ProcessDataStore::load(const QString& owner) const {
    const QList<const process::FieldDef*> fields = process::fields(m_copy);
    QStringList columns;
    for (const process::FieldDef* f : fields) columns << process::column(*f, m_copy);
    // Columns follow fields() order, so result column i belongs to fields[i] in the loop below.
    Query q(m_db, u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(columns.join(u", "_s), table(), ownerColumn()));
    q.bind(owner).exec();
    // No row for the owner gives nullopt; only the first row is read.
    if (!q.next()) return std::nullopt;
    ProcessData data;
    for (int i = 0; i < fields.size(); ++i) {
        const QString k = process::key(*fields[i]);
        if (process::isFlag(*fields[i]))
            data.setFlag(k, q.integer(i) != 0);
        else
            data.setText(k, q.isNull(columns[i]) ? QString() : q.text(i));
    }
    return data;
}

void ProcessDataStore::columnsAndValues(const ProcessData& data, QStringList& columns, QVariantList& values) const {
    for (const process::FieldDef* f : process::fields(m_copy)) {
        columns << process::column(*f, m_copy);
        const QString k = process::key(*f);
        // Flags are written as 1 or 0 and texts as typed. The values stay in column order, which
        // updateSql and insertSql rely on for their placeholders.
        values << (process::isFlag(*f) ? QVariant(data.flag(k) ? 1 : 0) : QVariant(data.text(k)));
    }
}

QString ProcessDataStore::updateSql(const QStringList& columns) const {
    QStringList sets;
    for (const QString& c : columns) sets << c + u" = ?"_s;
    // The owner is bound last, so callers append it after the field values.
    return u"UPDATE %1 SET %2 WHERE %3 = ?"_s.arg(table(), sets.join(u", "_s), ownerColumn());
}

// The key of a new row: its owner, and for a sheet the organisation.
QStringList ProcessDataStore::keyColumns(const QString& owner, QVariantList& values) const {
    // Example for a sheet: values become {owner, m_organCode} for columns 物料编号 and 机构编号. An order
    // row gets only its 生产单号.
    values = {owner};
    if (m_copy != ProcessCopy::Sheet) return {ownerColumn()};
    values << m_organCode;
    return {ownerColumn(), u"机构编号"_s};
}

QString ProcessDataStore::insertSql(const QStringList& keyColumns, const QStringList& columns) const {
    // One placeholder per key and field column. The key values go first, matching the column list.
    const QStringList marks(keyColumns.size() + columns.size(), u"?"_s);
    return u"INSERT INTO %1 (%2, %3) VALUES (%4)"_s.arg(table(), keyColumns.join(u", "_s), columns.join(u", "_s),
                                                        marks.join(u", "_s));
}

void ProcessDataStore::save(const QString& owner, const ProcessData& data) {
    QStringList columns;
    QVariantList values;
    columnsAndValues(data, columns, values);
    Transaction t(m_db);
    // Organisation and product of a sheet row are the sheet service's; a row
    // is found by its owner alone, which the unique key guards.
    if (m_db.exists(u"SELECT 1 FROM %1 WHERE %2 = ?"_s.arg(table(), ownerColumn()), {owner})) {
        // The owner follows the field values for the WHERE placeholder.
        m_db.exec(updateSql(columns), values + QVariantList{owner});
    } else {
        QVariantList keyValues;
        const QString sql = insertSql(keyColumns(owner, keyValues), columns);
        // The key values are put before the field values, matching the columns of insertSql.
        m_db.exec(sql, keyValues + values);
    }
    t.commit();
}

void ProcessDataStore::saveInto(WriteBatch& batch, const QString& owner, const ProcessData& data, bool exists) const {
    QStringList columns;
    QVariantList values;
    columnsAndValues(data, columns, values);
    // No lookup runs here; the caller's exists decides the statement. When exists is true but no
    // row is there, the UPDATE matches nothing.
    if (exists) {
        batch.add(updateSql(columns), values + QVariantList{owner});
        return;
    }
    QVariantList keyValues;
    const QString sql = insertSql(keyColumns(owner, keyValues), columns);
    batch.add(sql, keyValues + values);
}

} // namespace tarvik
