// Runs the fuzz entry point over mutated copies of valid workbooks, so that
// every build checks that damaged files are refused without a crash.

#include "core/sheet/SheetFixtures.h"
#include "core/sheet/SheetWriter.h"
#include "fuzz/fuzz_sheet_reader.cpp"
#include "support/TestMain.h"

#include <QTemporaryDir>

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
};

TARVIK_TEST_MAIN(TestSheetFuzzSmoke)
#include "tst_sheet_fuzz_smoke.moc"
