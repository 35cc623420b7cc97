#pragma once

#include "core/Database.h"

#include <QList>
#include <QPair>
#include <QString>

namespace tarvik {

// The workstation settings file Database.bin, in INI form. Read as UTF-8, or
// as GBK when the bytes are not UTF-8; written as UTF-8, readable by its
// owner only. The password in it is never logged or shown.
class Settings {
public:
    Settings() = default;
    explicit Settings(QString path) : m_path(std::move(path)) {}

    // Where the program keeps Database.bin: next to the executable, or in the
    // user's configuration folder when that directory is not writable.
    static QString defaultPath();
    static QString executableDir();

    // Reads the file; a missing file leaves every value at its default.
    // Returns false when the file exists but cannot be read.
    bool load();
    bool save(QString* error = nullptr) const;
    const QString& path() const { return m_path; }

    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& section, const QString& key) const;

    // The six values the program has always read, with their defaults.
    QString imeName() const;
    QString picturePath() const;
    QString server() const;
    QString user() const;
    QString password() const;
    QString databaseName() const;

    // The backend and its connection.
    ConnectionSettings connection() const;
    void setConnection(const ConnectionSettings& c);

    // Values that used to be built into the program.
    QString initialPassword() const;
    QString helpUrl() const;
    QString helpDocument() const;
    QString backupFolder() const;
    QString attachmentFolder() const;

    // Parses INI text (used by load, and by tests).
    void parse(const QString& text);
    QString serialise() const;

private:
    struct Entry {
        QString section, key, value;
    };
    QString m_path;
    QList<Entry> m_entries;
};

} // namespace tarvik
