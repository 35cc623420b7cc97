#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tarvik {

// A client or a provider: its number and name, and the other text columns
// of its table by column name (联系人, 联系电话, …).
struct PartnerRecord {
    QString number;
    QString name;
    QMap<QString, QString> values;
    double discount = 0; // 折扣率 of a client: listed, never written here

    QString value(const QString& column) const { return values.value(column); }
    PartnerRecord& set(const QString& column, const QString& v) {
        values.insert(column, v);
        return *this;
    }
};

// What an import did: each skipped row was reported by its own message.
struct PartnerImport {
    int imported = 0;
    int skipped = 0;
    QString lastImportedNumber; // the window selects it in the list
    QString lastNameRead;
};

// The clients and the providers of an organisation: the two windows, their
// pickers and the import from a spreadsheet. Both tables have the same
// shape; the kind chooses the table, the texts and the numbering.
class PartnerService {
public:
    enum class Kind { Client, Provider };
    PartnerService(AppContext& ctx, Kind kind) : m_ctx(ctx), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString caption() const;      // 客户信息管理 / 供应商管理
    QString table() const;        // Bas_客户信息表 / Bas_供应商信息表
    QString numberColumn() const; // 客户编号 / 供应商编号
    QString nameColumn() const;   // 客户名称 / 供应商名称
    // The input columns in table order (number and name first).
    QStringList inputColumns() const;
    // The list grid's columns, in order.
    QStringList listColumns() const;
    // Columns offered by the search drop-down; the second is preselected.
    QStringList searchColumns() const;
    // The spreadsheet layout: the column of each sheet column, from column 1.
    QStringList sheetColumns() const;

    // Rows of the organisation by number; with a search column from
    // searchColumns() and a text, those whose column contains the text.
    // An unknown column is refused.
    ResultOf<QList<PartnerRecord>> list(const QString& searchColumn = {}, const QString& text = {}) const;
    // Picker: rows whose name or number contains text (name only when
    // nameOnly), by number.
    QList<PartnerRecord> pick(const QString& text = {}, bool nameOnly = false) const;
    std::optional<PartnerRecord> find(const QString& number) const;

    // The number a new row would get. Clients: the count of the
    // organisation's clients + 1 written over the end of "200000" behind the
    // organisation code, moved on past numbers in use; providers: the
    // organisation code + the highest 4-digit sequence + 1.
    ResultOf<QString> proposeNumber() const;
    Result checkNumber(const QString& number) const; // clients: the number is typed
    Result checkName(const QString& name, const QString& exceptNumber = {}) const;

    // Returns the number stored: the typed one for a client, one drawn inside
    // the save for a provider.
    ResultOf<QString> create(const PartnerRecord& r);
    Result modify(const PartnerRecord& r);
    Result remove(const QString& number);

    // The import, in the window's order: canImport() (the rights gate with
    // "修改"), then the window asks importQuestion() with the caption
    // "警告信息" and the file, then importFile(). Each row is saved in its own
    // transaction; colliding and incomplete rows are reported one message
    // each and skipped; the final message follows.
    Result canImport() const;
    static QString importQuestion();
    static QString importCaption(); // the question's caption
    QString fileDialogTitle() const;
    ResultOf<PartnerImport> importFile(const QString& path);
    // The same for a table already read: rows 1 and 2 are headings.
    ResultOf<PartnerImport> importRows(const QList<QStringList>& rows);

private:
    bool isClient() const { return m_kind == Kind::Client; }
    QList<PartnerRecord> read(const QString& where, const QVariantList& values) const;
    void insert(const PartnerRecord& r);
    AppContext& m_ctx;
    Kind m_kind;
};

} // namespace tarvik
