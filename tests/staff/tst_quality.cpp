#include "core/Settings.h"
#include "plant/DemoPlant.h"
#include "core/Database.h"
#include "staff/Quality.h"
#include "support/TestDb.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

QualityRecord record(const QString& client, const QString& product, const QDate& date) {
    QualityRecord r;
    r.date = date;
    r.client = client;
    r.product = product;
    r.orderNo = u"18PN20261201001"_s;
    r.quantity = 250;
    r.source = u"客户电话"_s;
    r.description = u"热封强度不足"_s;
    return r;
}

// Five records: A a complaint of 甲 (product with a quote and %), B a closed
// process adjustment, C a production problem, D incoming material from a
// provider, E complaint and adjustment, F a complaint of a month ago.
QHash<QString, qint64> seed(TestDb& t) {
    QualityService s(t.ctx());
    const QDate day(2026, 12, 10);
    QList<QPair<QString, QualityRecord>> rows;
    QualityRecord a = record(u"甲"_s, u"BOPP'膜 50%"_s, day);
    a.complaint = true;
    QualityRecord b = record(u"乙"_s, u"CPP膜"_s, day);
    b.adjustment = b.closed = true;
    QualityRecord c = record(u"丙"_s, u"PE袋"_s, day);
    c.production = true;
    QualityRecord d = record(u"甲"_s, u"油墨"_s, day);
    d.incoming = true;
    d.provider = u"丁供应商"_s;
    QualityRecord e = record(u"甲%"_s, u"BOPP膜 500"_s, day.addDays(1));
    e.complaint = e.adjustment = true;
    QualityRecord f = record(u"甲"_s, u"BOPP膜"_s, day.addMonths(-1));
    f.complaint = true;
    rows = {{u"A"_s, a}, {u"B"_s, b}, {u"C"_s, c}, {u"D"_s, d}, {u"E"_s, e}, {u"F"_s, f}};
    QHash<QString, qint64> keys;
    for (const auto& [name, r] : rows) {
        const ResultOf<qint64> k = s.create(r);
        if (!k) qFatal("%s", qPrintable(k.message()));
        keys.insert(name, k.value());
    }
    return keys;
}

QStringList names(const DataSet& rows, const QHash<QString, qint64>& keys) {
    QStringList out;
    for (int r = 0; r < rows.rows.size(); ++r) out << keys.key(rows.value(r, 0).toLongLong());
    return out;
}

QString lastLog(Database& db) {
    return db.scalar(u"SELECT 操作内容 FROM Sys_操作流水表 ORDER BY 序号 DESC"_s).toString();
}

} // namespace

class TestQuality : public QObject {
    Q_OBJECT
private slots:
    // Every field is kept as typed; the party follows 来料质量 (the other one
    // is stored empty); the attachment keeps only the last component of its
    // name; a change leaves the attachment unless a new one is given.
    void saveLoadAndChange() {
        TestDb t;
        QualityService s(t.ctx());
        QualityRecord r = record(u"O'Brien\"; DROP TABLE x; --"_s, u"BOPP膜"_s, QDate(2026, 12, 13));
        r.provider = u"不保存的供应商"_s;
        r.quantity = 12.3456;
        r.measures = u"调整热封温度\n第二行"_s;
        r.complaint = true;
        r.fileName = u"C:\\报告\\..\\检测报告.doc"_s;
        r.attachment = QByteArray("DOC\0bytes", 9);
        const ResultOf<qint64> key = s.create(r);
        QVERIFY2(key, qPrintable(key.message()));
        QCOMPARE(lastLog(t.db()), u"质量信息, 客户名称: O'Brien\"; DROP TABLE x; --"_s);

        std::optional<QualityRecord> got = s.load(key.value());
        QVERIFY(got);
        QCOMPARE(got->client, r.client);
        QCOMPARE(got->provider, QString());
        QCOMPARE(got->date, r.date);
        QCOMPARE(got->quantity, 12.346);
        QCOMPARE(got->measures, r.measures);
        QCOMPARE(got->fileName, u"检测报告.doc"_s);
        QVERIFY(got->complaint && !got->adjustment && !got->closed);
        QCOMPARE(t.db().scalar(u"SELECT 订单数量 FROM CRM_质量跟踪表"_s).toString(), u"12.346"_s);

        // Incoming material now: the provider is kept, the customer emptied;
        // the attachment stays as stored.
        got->incoming = true;
        got->provider = u"丁供应商"_s;
        got->closed = true;
        QVERIFY(s.modify(*got));
        QCOMPARE(lastLog(t.db()), u"修改质量信息, 客户名称: "_s);
        std::optional<QualityRecord> again = s.load(key.value());
        QCOMPARE(again->client, QString());
        QCOMPARE(again->provider, u"丁供应商"_s);
        QVERIFY(again->closed);
        QCOMPARE(again->fileName, u"检测报告.doc"_s);
        QCOMPARE(t.db().scalar(u"SELECT 相关文件 FROM CRM_质量跟踪表"_s).toByteArray(), *r.attachment);

        // An attachment cleared in the edit window goes with its name.
        again->attachment = QByteArray();
        QVERIFY(s.modify(*again));
        QCOMPARE(s.load(key.value())->fileName, QString());
        QVERIFY(t.db().scalar(u"SELECT 相关文件 FROM CRM_质量跟踪表"_s).isNull());
    }

    // The query's conditions: kinds (one or two ticked: any of them; none or
    // all three: every kind), incoming material on or off, completion, the
    // dates, and the condition text (物料名称 anywhere, other columns whole),
    // with quotes and % found literally.
    void query_data() {
        QTest::addColumn<QString>("kinds");   // letters: c complaint, a adjustment, p production
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<int>("completion");  // QualityFilter::Completion
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const int all = int(QualityFilter::Completion::All);
        QTest::newRow("no kind") << u""_s << false << all << QString() << QString() << QStringList{"A", "B", "C", "E"};
        QTest::newRow("complaint") << u"c"_s << false << all << QString() << QString() << QStringList{"A", "E"};
        QTest::newRow("two kinds") << u"ca"_s << false << all << QString() << QString() << QStringList{"A", "B", "E"};
        QTest::newRow("three kinds") << u"cap"_s << false << all << QString() << QString()
                                     << QStringList{"A", "B", "C", "E"};
        QTest::newRow("incoming") << u""_s << true << all << QString() << QString() << QStringList{"D"};
        QTest::newRow("closed") << u""_s << false << int(QualityFilter::Completion::Closed) << QString() << QString()
                                << QStringList{"B"};
        QTest::newRow("open") << u""_s << false << int(QualityFilter::Completion::Open) << QString() << QString()
                              << QStringList{"A", "C", "E"};
        QTest::newRow("product anywhere, % literal") << u""_s << false << all << u"物料名称"_s << u"50%"_s
                                                     << QStringList{"A"};
        QTest::newRow("product with a quote") << u""_s << false << all << u"物料名称"_s << u"P'膜"_s
                                              << QStringList{"A"};
        QTest::newRow("client whole") << u""_s << false << all << u"客户名称"_s << u"甲"_s << QStringList{"A"};
        QTest::newRow("client with %") << u""_s << false << all << u"客户名称"_s << u"甲%"_s << QStringList{"E"};
        QTest::newRow("provider") << u""_s << true << all << u"供应商名称"_s << u"丁供应商"_s << QStringList{"D"};
    }
    void query() {
        QFETCH(QString, kinds);
        QFETCH(bool, incoming);
        QFETCH(int, completion);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDb t;
        const QHash<QString, qint64> keys = seed(t);
        QualityFilter f;
        f.from = QDate(2026, 12, 1);
        f.to = QDate(2026, 12, 13);
        f.complaint = kinds.contains(u'c');
        f.adjustment = kinds.contains(u'a');
        f.production = kinds.contains(u'p');
        f.incoming = incoming;
        f.completion = QualityFilter::Completion(completion);
        f.column = column;
        f.text = text;
        const DataSet rows = QualityService(t.ctx()).find(f);
        QCOMPARE(names(rows, keys), expected);
        QCOMPARE(rows.columns.first(), u"序号"_s);
        QCOMPARE(rows.value(0, rows.columnIndex(u"日期"_s)).toDate().isValid(), true);
    }

    // A record without its description is refused. Deleting: a closed record is refused, also one closed on another
    // workstation after it was listed; a record deleted meanwhile can be
    // neither saved over nor deleted. Refusals write nothing.
    void refusals() {
        TestDb t;
        const QHash<QString, qint64> keys = seed(t);
        QualityService s(t.ctx());
        const QString function = QualityService::findFunction();
        const auto rowsAndLog = [&] {
            return t.db().scalar(u"SELECT COUNT(*) FROM CRM_质量跟踪表"_s).toString() + u"|"_s + lastLog(t.db());
        };
        const QString before = rowsAndLog();
        QualityRecord empty = record(u"甲"_s, u"BOPP膜"_s, QDate(2026, 12, 13));
        empty.description = u"  "_s;
        QCOMPARE(s.create(empty).message(), u"请输入描述分析!"_s);
        QCOMPARE(rowsAndLog(), before);

        Result r = s.remove(keys[u"B"_s], function);
        QCOMPARE(r.message(), u"该质量信息已完成, 不能删除该质量信息!"_s);
        t.db().exec(u"UPDATE CRM_质量跟踪表 SET 完成标志 = 1 WHERE 序号 = ?"_s, {keys[u"A"_s]});
        QCOMPARE(s.remove(keys[u"A"_s], function).message(), u"该质量信息已完成, 不能删除该质量信息!"_s);
        // A closed record may still be changed.
        std::optional<QualityRecord> b = s.load(keys[u"B"_s]);
        b->result = u"已解决"_s;
        QVERIFY(s.modify(*b));

        std::optional<QualityRecord> c = s.load(keys[u"C"_s]);
        t.db().exec(u"DELETE FROM CRM_质量跟踪表 WHERE 序号 = ?"_s, {keys[u"C"_s]});
        const QString gone = rowsAndLog();
        c->result = u"改过"_s;
        QVERIFY(!s.modify(*c));
        QVERIFY(!s.remove(keys[u"C"_s], function));
        QCOMPARE(rowsAndLog(), gone);
        QVERIFY(before != gone);

        QVERIFY(s.remove(keys[u"E"_s], function));
        QVERIFY(!s.load(keys[u"E"_s]));
        QCOMPARE(lastLog(t.db()), u"删除质量信息, 序号: "_s + QString::number(keys[u"E"_s]));
    }

    // The attachment is written into the attachment folder under the last
    // component of its stored name, however that name was written, and
    // opened; a record without one opens nothing.
    void openAttachment_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << u"检测报告.doc"_s << u"检测报告.doc"_s;
        QTest::newRow("windows path") << u"C:\\TempFile\\图纸.dwg"_s << u"图纸.dwg"_s;
        QTest::newRow("climbing out") << u"../../evil.pdf"_s << u"evil.pdf"_s;
    }
    void openAttachment() {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        TestDb t;
        const QHash<QString, qint64> keys = seed(t);
        t.db().exec(u"UPDATE CRM_质量跟踪表 SET 文件编号 = ?, 相关文件 = ? WHERE 序号 = ?"_s,
                    {stored, QByteArray("%PDF-1.4"), keys[u"A"_s]});
        const QString folder = t.tempDir() + u"/TempFile"_s;
        t.settings().setValue(u"Files"_s, u"TempFolder"_s, folder);
        QualityService s(t.ctx());
        const ResultOf<QString> path = s.openAttachment(keys[u"A"_s]);
        QVERIFY2(path, qPrintable(path.message()));
        QCOMPARE(path.value(), QDir(folder).filePath(written));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        QFile f(path.value());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4"));
        QCOMPARE(t.prompts().opened, QStringList{path.value()});

        const ResultOf<QString> none = s.openAttachment(keys[u"B"_s]);
        QVERIFY(!none);
        QCOMPARE(none.message(), QString());
        QCOMPARE(t.prompts().opened.size(), 1);
    }

    // The demo plant holds open and closed cases of every kind, customers'
    // and providers' on the plant's own names, one with a report to open.
    void demoRecords() {
        TestDb t;
        DemoContext demo{t.ctx()};
        seedDemoPlant(demo);
        Database& db = t.db();
        const auto any = [&](const QString& where) {
            return db.exists(u"SELECT 1 FROM CRM_质量跟踪表 WHERE "_s + where);
        };
        for (const QString& kind : {u"质量投诉"_s, u"工艺调整"_s, u"生产问题"_s, u"来料质量"_s})
            QVERIFY2(any(kind + u" = 1"_s), qPrintable(kind));
        QVERIFY(any(u"完成标志 = 1"_s) && any(u"完成标志 = 0"_s));
        QVERIFY(any(u"来料质量 = 1 AND 供应商名称 IN (SELECT 供应商名称 FROM Bas_供应商信息表)"_s));
        QVERIFY(any(u"来料质量 = 0 AND 客户名称 IN (SELECT 客户名称 FROM Bas_客户信息表)"_s));
        QVERIFY(!any(u"来料质量 = 0 AND 客户名称 = ''"_s));
        QVERIFY(any(u"文件编号 <> '' AND 相关文件 IS NOT NULL"_s));
    }
};

TARVIK_TEST_MAIN(TestQuality)
#include "tst_quality.moc"
