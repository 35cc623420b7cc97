#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tarvik {

// A zip archive held in memory. Reads entries with a size cap so that a
// packed bomb cannot exhaust memory, and builds small archives (tests and
// hand-made workbooks).
class ZipArchive {
public:
    enum class ReadStatus { Ok, Missing, Corrupt, TooLarge };

    explicit ZipArchive(QByteArray bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the bytes are no readable zip archive.
    bool isOpen() const { return m_handle != nullptr; }
    QStringList entryNames() const;
    // Reads one entry (name compared without regard to case, a leading "/"
    // ignored). Stops with TooLarge as soon as more than maxBytes inflate.
    ReadStatus read(const QString& name, qint64 maxBytes, QByteArray* out) const;

    // A deflated archive of the given entries, in order.
    static QByteArray build(const QList<QPair<QString, QByteArray>>& entries);

    struct Stream; // the memory stream minizip reads through

private:
    QByteArray m_bytes;
    Stream* m_stream = nullptr;
    void* m_handle = nullptr;
};

} // namespace tarvik
