/*
 * Keeps the program's INI-style settings file in memory as an ordered list of section, key and
 * value entries. load reads and decodes the file and parse fills the list; value, contains and
 * setValue match sections and keys ignoring case; save writes the list back through serialise. The
 * typed getters supply a default when a key is missing, and connection and setConnection map the
 * Backend, Server, User and Password sections to ConnectionSettings.
 */
#include "core/Settings.h"

#include "core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tarvik {

QString Settings::executableDir() {
    // Without a QCoreApplication, the current directory is used instead.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString Settings::defaultPath() {
    const QString dir = executableDir();
    const QFileInfo di(dir);
    // The program's folder is used when it is writable or already holds the file. Otherwise the
    // per-user config folder is created and used, falling back to ~/.config/TarvikERP when Qt
    // gives none.
    if (di.isWritable() || QFileInfo::exists(dir + u"/Database.bin"_s)) return dir + u"/Database.bin"_s;
    QString cfg = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (cfg.isEmpty()) cfg = QDir::homePath() + u"/.config/TarvikERP"_s;
    QDir().mkpath(cfg);
    return cfg + u"/Database.bin"_s;
}

bool Settings::load() {
    m_entries.clear();
    QFile f(m_path);
    // A missing file is not an error: load succeeds with no entries, so every getter returns its
    // default. Only an existing file that cannot be opened fails.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    parse(decodeLocalText(f.readAll()));
    return true;
}

void Settings::parse(const QString& text) {
    m_entries.clear();
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Trimming also drops a trailing carriage return. Blank lines and lines starting with ; or #
    // are skipped, and keys before any header go to the empty section. A line with no = or a
    // leading = is ignored, and a repeated key, in any case, keeps the last value.
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        setValue(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

// Sections are written in order of first appearance, each with its entries in list order and a
// blank line after. Entries of the empty section get a [] header, which parse reads back as the
// empty section. Comments from the file are not kept.
QString Settings::serialise() const {
    QStringList sections;
    for (const Entry& e : m_entries)
        if (!sections.contains(e.section)) sections << e.section;
    QString out;
    for (const QString& s : sections) {
        out += u"["_s + s + u"]\n"_s;
        for (const Entry& e : m_entries)
            if (e.section == s) out += e.key + u"="_s + e.value + u"\n"_s;
        out += u"\n"_s;
    }
    return out;
}

bool Settings::save(QString* error) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place. Owner-only permissions are set on the temporary file and
    // again on the result.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.write(serialise().toUtf8());
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString Settings::value(const QString& section, const QString& key, const QString& defaultValue) const {
    for (const Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return defaultValue;
}

bool Settings::contains(const QString& section, const QString& key) const {
    for (const Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Updates the first entry that matches ignoring case, keeping that entry's stored letter case;
// otherwise appends a new entry.
void Settings::setValue(const QString& section, const QString& key, const QString& value) {
    for (Entry& e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    m_entries.append({section, key, value});
}

QString Settings::imeName() const { return value(u"DefaultIME"_s, u"IMEName"_s, u"极品五笔输入法5.0"_s); }
QString Settings::picturePath() const { return value(u"Image"_s, u"PathName"_s, u"View"_s); }
QString Settings::server() const { return value(u"Server"_s, u"Server"_s, u"(local)"_s); }
QString Settings::user() const { return value(u"User"_s, u"User"_s, u"sa"_s); }
QString Settings::password() const { return value(u"Password"_s, u"PWD"_s); }
QString Settings::databaseName() const { return value(u"DBName"_s, u"DBName"_s); }

ConnectionSettings Settings::connection() const {
    ConnectionSettings c;
    // postgresql, postgres and pg, in any case, choose PostgreSQL; any other Type, or none,
    // chooses SQLite.
    const QString type = value(u"Backend"_s, u"Type"_s, u"sqlite"_s).trimmed().toLower();
    if (type == u"postgresql"_s || type == u"postgres"_s || type == u"pg"_s) {
        c.backend = Backend::PostgreSQL;
        QString host = server().trimmed();
        // An empty server, (local) or . all become localhost.
        if (host.isEmpty() || host == u"(local)"_s || host == u"."_s) host = u"localhost"_s;
        c.host = host;
        // A non-numeric port converts to 0.
        c.port = value(u"Backend"_s, u"Port"_s, u"5432"_s).toInt();
        c.user = user();
        c.password = password();
        c.databaseName = databaseName();
    } else {
        c.backend = Backend::SQLite;
        QString file = value(u"Backend"_s, u"File"_s, u"Data/tarvik.db"_s);
        // A relative path is taken from the program's folder, so Data/tarvik.db becomes
        // <dir>/Data/tarvik.db, and cleanPath then normalises separators and dot segments.
        if (QFileInfo(file).isRelative()) file = executableDir() + QLatin1Char('/') + file;
        c.sqliteFile = QDir::cleanPath(file);
    }
    return c;
}

// Writes only the keys of the chosen backend; the other backend's keys keep their current values.
void Settings::setConnection(const ConnectionSettings& c) {
    if (c.backend == Backend::SQLite) {
        setValue(u"Backend"_s, u"Type"_s, u"sqlite"_s);
        setValue(u"Backend"_s, u"File"_s, c.sqliteFile);
        return;
    }
    setValue(u"Backend"_s, u"Type"_s, u"postgresql"_s);
    setValue(u"Backend"_s, u"Port"_s, QString::number(c.port));
    setValue(u"Server"_s, u"Server"_s, c.host);
    setValue(u"User"_s, u"User"_s, c.user);
    setValue(u"Password"_s, u"PWD"_s, c.password);
}

QString Settings::initialPassword() const { return value(u"Security"_s, u"InitialPassword"_s, u"802613"_s); }
QString Settings::helpUrl() const { return value(u"Help"_s, u"Url"_s, u"https://tarvikerp.example/help"_s); }
QString Settings::helpDocument() const {
    return value(u"Help"_s, u"Document"_s, executableDir() + u"/Help/Help110.DOC"_s);
}
QString Settings::backupFolder() const { return value(u"Backup"_s, u"Folder"_s, executableDir() + u"/Backup"_s); }
QString Settings::attachmentFolder() const {
    return value(u"Files"_s, u"TempFolder"_s, QDir::tempPath() + u"/TarvikERP-files"_s);
}

} // namespace tarvik
