/*
 * Wraps minizip's unzip and zip APIs around a byte buffer held in memory. memoryFunctions fills a
 * zlib_filefunc64_def whose callbacks read, write and seek one Stream, and memOpen hands that
 * Stream back as the stream handle. The constructor opens a single reader over the given bytes.
 * entryNames and read both move that reader's current-entry cursor, so calls on one object must
 * not overlap. build runs the writer over a local Stream and returns its bytes once the archive is
 * closed.
 */
#include "core/sheet/ZipArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>
#include <limits>

namespace tarvik {

// minizip reads and writes through these callbacks, so archives never touch
// the disk.
struct ZipArchive::Stream {
    // The archive bytes: reads copy out of this buffer and writes grow it.
    QByteArray data;
    // Offset of the next read or write; memSeek only accepts targets from 0 to data.size().
    qint64 pos = 0;
    bool failed = false;
};

namespace {

using Stream = ZipArchive::Stream;

// Returns the opaque pointer, which is the Stream, as the stream handle, so every later callback
// receives that Stream; the path and mode are ignored.
voidpf ZCALLBACK memOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    const qint64 left = s->data.size() - s->pos;
    // Clamps the request to the bytes left. With 100 bytes, pos 90 and size 64, n is 10. At the
    // end n is 0, which minizip reads as end of data.
    const qint64 n = qBound<qint64>(0, qint64(size), left);
    if (n > 0) std::memcpy(buf, s->data.constData() + s->pos, size_t(n));
    s->pos += n;
    return uLong(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    const qint64 end = s->pos + qint64(size);
    // A write past the end first grows the buffer to the write's end. For example, pos 10 and size
    // 5 on 12 bytes resizes the buffer to 15.
    if (end > s->data.size()) s->data.resize(end);
    std::memcpy(s->data.data() + s->pos, buf, size);
    s->pos = end;
    return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<Stream*>(stream)->pos); }

// Returns 0 on success and -1 for an unknown origin or a target outside 0..size; seeking exactly
// to size is allowed.
long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<Stream*>(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->data.size(); break;
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    default: return -1;
    }
    // Rejects very large offsets before the addition, so base plus offset stays within qint64.
    if (offset > ZPOS64_T(std::numeric_limits<qint64>::max() / 2)) return -1;
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > s->data.size()) return -1;
    s->pos = target;
    return 0;
}

// Frees nothing, because the Stream belongs to the ZipArchive or to build's stack frame.
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->failed ? 1 : 0; }

// opaque becomes memOpen's return value, which binds these callbacks to this one Stream.
zlib_filefunc64_def memoryFunctions(Stream* s) {
    zlib_filefunc64_def f;
    f.zopen64_file = memOpen;
    f.zread_file = memRead;
    f.zwrite_file = memWrite;
    f.ztell64_file = memTell;
    f.zseek64_file = memSeek;
    f.zclose_file = memClose;
    f.zerror_file = memError;
    f.opaque = s;
    return f;
}

// Strips every leading slash, so "/a/b.xml" and "//a/b.xml" both look up "a/b.xml".
QString normalised(const QString& name) {
    QString n = name;
    while (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
    return n;
}

} // namespace

ZipArchive::ZipArchive(QByteArray bytes) : m_bytes(std::move(bytes)) {
    m_stream = new Stream{m_bytes, 0, false};
    zlib_filefunc64_def f = memoryFunctions(m_stream);
    // The path string only reaches memOpen, which ignores it. m_handle stays null when the bytes
    // are not a readable zip, and isOpen reports exactly that.
    m_handle = unzOpen2_64("memory", &f);
}

ZipArchive::~ZipArchive() {
    // unzClose still calls memClose through the stream, so the Stream is deleted only afterwards.
    if (m_handle) unzClose(static_cast<unzFile>(m_handle));
    delete m_stream;
}

QStringList ZipArchive::entryNames() const {
    QStringList names;
    if (!m_handle) return names;
    auto uf = static_cast<unzFile>(m_handle);
    char name[1024];
    // Walks the central directory from the first entry. The loop ends when unzGoToNextFile reports
    // the end, or early on a failed info read; in that case the names gathered so far are
    // returned.
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        names << QString::fromUtf8(name);
    }
    return names;
}

// Returns Corrupt when the archive is not open or an entry fails to open or inflate, Missing when
// no entry matches, and TooLarge past maxBytes. out is left empty unless the result is Ok.
ZipArchive::ReadStatus ZipArchive::read(const QString& name, qint64 maxBytes, QByteArray* out) const {
    out->clear();
    if (!m_handle) return ReadStatus::Corrupt;
    auto uf = static_cast<unzFile>(m_handle);
    const QByteArray wanted = normalised(name).toUtf8();
    // 2: compare without regard to case, as part names are.
    if (unzLocateFile(uf, wanted.constData(), 2) != UNZ_OK) return ReadStatus::Missing;
    if (unzOpenCurrentFile(uf) != UNZ_OK) return ReadStatus::Corrupt;
    ReadStatus status = ReadStatus::Ok;
    char buf[64 * 1024];
    for (;;) {
        const int n = unzReadCurrentFile(uf, buf, sizeof buf);
        if (n < 0) { status = ReadStatus::Corrupt; break; }
        if (n == 0) break;
        // Checks before appending, so an entry of exactly maxBytes passes. For example, with
        // maxBytes 100000 the second 64 KiB chunk gives 131072 > 100000 and stops the read.
        if (out->size() + n > maxBytes) { status = ReadStatus::TooLarge; break; }
        out->append(buf, n);
    }
    // Reports a checksum mismatch once the whole entry was read.
    const int closed = unzCloseCurrentFile(uf);
    // The close result counts only when reading otherwise succeeded; after TooLarge or Corrupt the
    // status already stands.
    if (status == ReadStatus::Ok && closed != UNZ_OK) status = ReadStatus::Corrupt;
    // Drops the partial data, so callers never see a truncated entry.
    if (status != ReadStatus::Ok) out->clear();
    return status;
}

QByteArray ZipArchive::build(const QList<QPair<QString, QByteArray>>& entries) {
    Stream s;
    zlib_filefunc64_def f = memoryFunctions(&s);
    zipFile zf = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &f);
    if (!zf) return {};
    // Entries go in list order. The zeroed zip_fileinfo gives each entry zero date and attribute
    // fields.
    for (const auto& [name, data] : entries) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        const QByteArray n = name.toUtf8();
        if (zipOpenNewFileInZip(zf, n.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK
            || zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) != ZIP_OK
            || zipCloseFileInZip(zf) != ZIP_OK) {
            // On any failure the writer is still closed, and the partial bytes in s are discarded.
            zipClose(zf, nullptr);
            return {};
        }
    }
    // zipClose writes the central directory, so s.data is a complete archive only after it
    // succeeds.
    if (zipClose(zf, nullptr) != ZIP_OK) return {};
    return s.data;
}

} // namespace tarvik
