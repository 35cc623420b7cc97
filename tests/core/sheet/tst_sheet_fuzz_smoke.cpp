// Runs the fuzz entry point over mutated copies of valid workbooks, so that
// every build checks that damaged files are refused without a crash.

#include "core/sheet/SheetFixtures.h"
#include "core/sheet/SheetWriter.h"
#include "fuzz/fuzz_sheet_reader.cpp"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <random>

using namespace tarvik;
using namespace tarvik::test;

namespace {

void run(const QByteArray& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

QByteArray written() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("种子.xlsx"));
    SheetExport data;
    data.headings = {{1, 2, QStringLiteral("(物料信息表)")}};
    data.headerRow = 3;
    data.headers = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价"), QStringLiteral("日期")};
    data.rows = {{QStringLiteral("001"), QStringLiteral("镀铝膜"), 12.5, QDate(2024, 5, 1)},
                 {QStringLiteral("002"), QStringLiteral("CPP"), 3, QVariant()}};
    if (!writeSheet(path, data).isOk()) return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray handmade() {
    WorkbookParts p;
    p.sharedStrings = QStringLiteral("<si><t>客户</t></si><si><r><t>富</t></r><r><t>文本</t></r></si>");
    p.firstSheet = sheetXml(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>45000</v></c><c t=\"inlineStr\"><is><t>卷</t></is></c><c t=\"b\"><v>1</v></c></row>"));
    return buildWorkbook(p);
}

// Damaged copies of the legacy workbook, each aimed at one structure the
// .xls library walks: the file cut off, and broken fields in the compound
// document's header, allocation table and directory, and in the workbook
// stream's records (a length one too long, counts and indexes maxed out, a
// byte flipped; a header or footer one byte longer than it is crashes some
// versions of the library). Sectors are found by reading the file's own header.
QList<QPair<QString, QByteArray>> damagedLegacyWorkbooks(const QByteArray& seed) {
    QList<QPair<QString, QByteArray>> out;
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(seed.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(seed.constData() + at); };
    auto with = [&](const QString& what, qsizetype at, const QByteArray& bytes) {
        if (at < 0 || at + bytes.size() > seed.size()) return;
        out.append({what, QByteArray(seed).replace(at, bytes.size(), bytes)});
    };
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };

    const qsizetype sector = qsizetype(1) << u16(30);
    auto sectorAt = [&](quint32 n) { return qsizetype(n + 1) * sector; };

    for (qsizetype n = 0; n < seed.size(); n += 193) out.append({QStringLiteral("cut at %1").arg(n), seed.left(n)});
    for (qsizetype edge = sector; edge < seed.size(); edge += sector)
        for (qsizetype n : {edge - 1, edge + 1}) out.append({QStringLiteral("cut at %1").arg(n), seed.left(n)});

    const QList<quint32> wild = {0xFFFFFFFF, 0xFFFFFFFE, 0, 0x7FFFFFFF};
    for (qsizetype at = 24; at <= 76; at += 4)
        for (quint32 v : wild) with(QStringLiteral("header field %1 = %2").arg(at).arg(v), at, le32(v));

    const qsizetype fat = sectorAt(u32(76));
    const qsizetype sectors = seed.size() / sector - 1;
    for (quint32 n = 0; n < quint32(sectors); ++n)
        for (quint32 v : {0xFFFFFFFFu, 0xFFFFFFFEu, n, 0u, 0x7FFFFFF0u})
            with(QStringLiteral("allocation entry %1 = %2").arg(n).arg(v), fat + 4 * n, le32(v));

    const qsizetype directory = sectorAt(u32(48));
    for (int entry = 0; entry < 2; ++entry) {
        const qsizetype e = directory + 128 * entry;
        const QString name = QStringLiteral("directory entry %1 ").arg(entry);
        for (quint16 v : {quint16(0), quint16(0xFFFF)}) with(name + QStringLiteral("name length %1").arg(v), e + 64, le32(v).left(2));
        for (char v : {'\0', '\xFF'}) with(name + QStringLiteral("type %1").arg(int(uchar(v))), e + 66, QByteArray(1, v));
        for (qsizetype field : {68, 72, 76, 116, 120})
            for (quint32 v : {0u, 1u, 0xFFFFFFFEu, 0x7FFFFFFFu})
                with(name + QStringLiteral("field %1 = %2").arg(field).arg(v), e + field, le32(v));
    }

    // The workbook stream: directory entry 1, its sectors chained through
    // the allocation table.
    QList<qsizetype> stream;
    for (quint32 s = u32(directory + 128 + 116), guard = 0; s < quint32(sectors) && guard < quint32(sectors); ++guard) {
        for (qsizetype k = 0; k < sector; ++k) stream.append(sectorAt(s) + k);
        s = u32(fat + 4 * s);
    }
    auto streamU16 = [&](qsizetype p) { return quint16(uchar(seed[stream[p]]) | uchar(seed[stream[p + 1]]) << 8); };
    auto inStream = [&](const QString& what, const QList<QPair<qsizetype, char>>& bytes) {
        QByteArray b = seed;
        for (const auto& [p, v] : bytes) b[stream[p]] = v;
        out.append({what, b});
    };
    for (qsizetype p = 0; p + 4 <= stream.size();) {
        const quint16 type = streamU16(p);
        const quint16 length = streamU16(p + 2);
        if (type == 0 && length == 0) break;
        const QString record = QStringLiteral("record 0x%1 at %2: ").arg(type, 0, 16).arg(p);
        inStream(record + QStringLiteral("length one more"), {{p + 2, char((length + 1) & 0xFF)}, {p + 3, char((length + 1) >> 8)}});
        if (length >= 2 && p + 6 <= stream.size())
            inStream(record + QStringLiteral("first field 0xFFFF"), {{p + 4, '\xFF'}, {p + 5, '\xFF'}});
        if (length >= 1 && p + 4 + length / 2 < stream.size())
            inStream(record + QStringLiteral("middle byte flipped"), {{p + 4 + length / 2, char(~seed[stream[p + 4 + length / 2]])}});
        p += 4 + length;
    }
    return out;
}

} // namespace

class TestSheetFuzzSmoke : public QObject {
    Q_OBJECT
private slots:
    void mutatedWorkbooksNeverCrash_data() {
        QTest::addColumn<QByteArray>("seed");
        QTest::newRow("written xlsx") << written();
        QTest::newRow("hand-made xlsx") << handmade();
        QTest::newRow("legacy xls") << fixtureBytes(QStringLiteral("clients.xls"));
    }
    void mutatedWorkbooksNeverCrash() {
        QFETCH(QByteArray, seed);
        QVERIFY(!seed.isEmpty());
        run(seed);
        std::mt19937 rng(20240501);
        auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(rng)); };

        for (int i = 0; i < 120; ++i) { // bit flips
            QByteArray b = seed;
            for (int k = 1 + pick(8); k > 0; --k) b[pick(b.size())] = char(b[pick(b.size())] ^ (1 << pick(8)));
            run(b);
        }
        for (int i = 0; i < 40; ++i) run(seed.left(pick(seed.size()))); // truncations
        for (int i = 0; i < 40; ++i) { // inserted bytes
            QByteArray b = seed;
            QByteArray junk;
            for (int k = 1 + pick(64); k > 0; --k) junk += char(pick(256));
            b.insert(pick(b.size()), junk);
            run(b);
        }
        for (int i = 0; i < 40; ++i) { // overwritten runs of 0x00 or 0xFF (sizes, offsets, counts)
            QByteArray b = seed;
            const qsizetype at = pick(b.size());
            for (qsizetype k = at; k < std::min(b.size(), at + 1 + pick(4)); ++k) b[k] = (i % 2) ? '\xFF' : '\0';
            run(b);
        }

        // Zip entries replaced by garbage, by a cut-off copy, or by XML
        // that is well formed but says the wrong things.
        ZipArchive zip(seed);
        if (!zip.isOpen()) return;
        QList<QPair<QString, QByteArray>> parts;
        for (const QString& name : zip.entryNames()) {
            QByteArray data;
            QCOMPARE(zip.read(name, 1 << 24, &data), ZipArchive::ReadStatus::Ok);
            parts.append({name, data});
        }
        const QList<QByteArray> replacements = {
            QByteArray(), QByteArray("not xml"), QByteArray("<?xml version=\"1.0\"?><x/>"),
            QByteArray("<sst><si><t>甲</t></si><si><r><t>乙"),
            QByteArray("<worksheet><sheetData><row r=\"0\"><c r=\"A0\" t=\"s\"><v>-1</v></c>"
                       "<c r=\"ZZZZ1\"><v>1</v></c><c r=\"A99999999999\"><v>1</v></c><c s=\"-5\"><v>1e308</v></c></row>"
                       "</sheetData></worksheet>"),
            QByteArray("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><sst><si><t>&c;&c;&c;</t></si></sst>"),
        };
        for (qsizetype p = 0; p < parts.size(); ++p) {
            for (const QByteArray& r : replacements) {
                auto changed = parts;
                changed[p].second = r;
                run(ZipArchive::build(changed));
            }
            auto cut = parts;
            cut[p].second.truncate(cut[p].second.size() / 2);
            run(ZipArchive::build(cut));
            auto without = parts;
            without.removeAt(p);
            run(ZipArchive::build(without));
        }
    }

    // Each damaged copy is read by the .xls reading process: it comes back
    // as a table of the right shape or as a refusal naming the file, and
    // this process lives on whatever the library does with it.
    void damagedLegacyWorkbooksAreReadOrRefused() {
        const QByteArray seed = fixtureBytes(QStringLiteral("clients.xls"));
        QVERIFY(seed.startsWith("\xD0\xCF\x11\xE0"));
        const auto variants = damagedLegacyWorkbooks(seed);
        QVERIFY(variants.size() > 300);
        // Some copies claim sheets of a million rows; a small address space
        // has the library give up on them at once.
        SheetLimits limits;
        limits.xlsSeconds = 5;
        limits.xlsMemoryBytes = 128 * 1024 * 1024;
        int refused = 0;
        for (const auto& [what, bytes] : variants) {
            const auto read = readSheetData(bytes, QStringLiteral("客户.xls"), limits);
            if (read.isOk()) {
                const SheetTable& t = read.value();
                QVERIFY2(t.values.size() == t.rows.size(), qPrintable(what));
                for (qsizetype r = 0; r < t.rows.size(); ++r)
                    QVERIFY2(t.rows[r].size() == t.columnCount() && t.values[r].size() == t.columnCount(), qPrintable(what));
            } else {
                ++refused;
                QVERIFY2(read.message().contains(QStringLiteral("“客户.xls”")), qPrintable(what + u' ' + read.message()));
            }
        }
        QVERIFY(refused > 0);
    }
};

TARVIK_TEST_MAIN(TestSheetFuzzSmoke)
#include "tst_sheet_fuzz_smoke.moc"
