// The receivable and payable queries and reminders: the ageing cut-off day
// is listed and the day after it is not; completion and party narrow the
// query; other organisations' items never show.

#include "finance/OpenItemQueries.h"
#include "finance/OpenItems.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// Receivables and payables dated 10-29 and 10-30 (open), 10-01 (complete),
// and one of organisation 19; party KH001/GYS001 except the 10-30 items.
void seed(TestDb& t) {
    // Items dated 10-29, 10-30 and 10-01 each get a receivable and a payable. With today at
    // 2026-12-13, the 10-29 items are 45 days old and the 10-30 items 44.
    Database& db = t.db();
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '宏达食品', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('GYS001', '华东塑胶', '18')"_s);
    const QList<std::tuple<QDate, QString, QString>> items{
        {QDate(2026, 10, 29), u"1029"_s, u"1"_s},
        {QDate(2026, 10, 30), u"1030"_s, u"2"_s},
        {QDate(2026, 10, 1), u"1001"_s, u"1"_s}};
    for (const auto& [day, doc, party] : items) {
        ReceivableItem r;
        // Party "1" gives KH001 or GYS001, and "2" gives KH002 or GYS002, which have no master
        // row.
        r.clientNo = u"KH00"_s + party;
        r.refNo = u"18SG2026"_s + doc + u"001"_s;
        // The 10-30 receivable is a −45.50 return of kind 退货单 and still counts as an open item.
        r.amount = doc == u"1030"_s ? -45.50 : 100.00; // a return is listed like any item
        r.date = day;
        r.documentKind = r.amount < 0 ? u"退货单"_s : u"送货单"_s;
        addReceivable(t.ctx(), r);
        PayableItem p;
        p.providerNo = u"GYS00"_s + party;
        p.receiptNo = u"18IL2026"_s + doc + u"001"_s;
        p.date = day;
        p.amount = 200.00;
        addPayable(t.ctx(), p);
    }
    // Marks the 10-01 items as fully settled and complete, so only a query with completion All or
    // Complete lists them.
    db.exec(u"UPDATE Cas_应收款信息表 SET 完成标志 = 1, 已收金额 = 单据金额 WHERE 对应单号 LIKE '%1001%'"_s);
    db.exec(u"UPDATE Cas_应付款信息表 SET 完成标志 = 1, 已付金额 = 单据金额 WHERE 入库单号 LIKE '%1001%'"_s);
    // An open item of organisation 19 for KH001 dated 10-01; no row expects to see it.
    db.exec(u"INSERT INTO Cas_应收款信息表 (机构编号, 客户编号, 对应单号, 单据金额, 已收金额, 日期, 完成标志) "
            u"VALUES ('19', 'KH001', '19SG20261001001', 5, 0, ?, 0)"_s,
            {QDateTime(QDate(2026, 10, 1), QTime(0, 0))});
}

// The documents listed, as their date parts ("1029", …), in 序号 order.
QStringList listed(const DataSet& rows, LedgerSide side) {
    const int c = rows.columnIndex(side == LedgerSide::Receivables ? u"对应单号"_s : u"入库单号"_s);
    QStringList out;
    // mid(8, 4) takes the month and day: 18SG20261029001 gives 1029.
    for (int i = 0; i < rows.rows.size(); ++i) out << rows.value(i, c).toString().mid(8, 4);
    return out;
}

} // namespace

class TestOpenItemQueries : public QObject {
    Q_OBJECT
private slots:
    void lists_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("ageing"); // −1: the query
        QTest::addColumn<int>("completion");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QStringList>("expected");
        for (const LedgerSide side : {LedgerSide::Receivables, LedgerSide::Payables}) {
            const char* s = side == LedgerSide::Receivables ? "receivables" : "payables";
            const QString party = side == LedgerSide::Receivables ? u"KH001"_s : u"GYS001"_s;
            // 10-29 lies exactly 45 days before 2026-12-13 and is listed at ageing 45; 10-30, at
            // 44 days, is not.
            QTest::addRow("%s: ageing 45 lists 10-29, not 10-30", s)
                << int(side) << 45 << 0 << QString() << QStringList{u"1029"_s};
            QTest::addRow("%s: ageing 44 lists both", s)
                << int(side) << 44 << 0 << QString() << QStringList{u"1029"_s, u"1030"_s};
            // Ageing 0 lists only the open items; the complete 10-01 ones stay out.
            QTest::addRow("%s: ageing 0 lists every open item", s)
                << int(side) << 0 << 0 << QString() << QStringList{u"1029"_s, u"1030"_s};
            // Of the open items, only 10-29 belongs to the party, since the 10-30 items are party
            // 2.
            QTest::addRow("%s: the reminder with a party", s)
                << int(side) << 0 << 0 << party << QStringList{u"1029"_s};
            QTest::addRow("%s: query, all", s) << int(side) << -1 << int(Completion::All) << QString()
                                               << QStringList{u"1029"_s, u"1030"_s, u"1001"_s};
            QTest::addRow("%s: query, open", s)
                << int(side) << -1 << int(Completion::Open) << QString() << QStringList{u"1029"_s, u"1030"_s};
            QTest::addRow("%s: query, complete", s)
                << int(side) << -1 << int(Completion::Complete) << QString() << QStringList{u"1001"_s};
            // The party query with All adds the same party's complete 10-01 item.
            QTest::addRow("%s: query, a party", s)
                << int(side) << -1 << int(Completion::All) << party << QStringList{u"1029"_s, u"1001"_s};
        }
    }
    void lists() {
        QFETCH(int, side);
        QFETCH(int, ageing);
        QFETCH(int, completion);
        QFETCH(QString, party);
        QFETCH(QStringList, expected);
        TestDb t; // today 2026-12-13
        seed(t);
        const LedgerSide s = LedgerSide(side);
        OpenItemFilter f;
        // The query looks 90 days back, to 2026-09-14, which covers 10-01 and the organisation-19
        // item's date; the reminders look 180 days back.
        f.from = t.ctx().today().addDays(ageing < 0 ? -90 : -180);
        f.to = t.ctx().today();
        f.partyNo = party;
        f.completion = Completion(completion);
        // A negative ageing runs the query; any other value runs the reminder with that ageing.
        const DataSet rows = ageing < 0 ? findOpenItems(t.ctx(), s, f) : overdueOpenItems(t.ctx(), s, f, ageing);
        QCOMPARE(listed(rows, s), expected);
        if (rows.isEmpty()) return;
        // The first row is always 1029 or 1001, both of party 1, so its name column holds the
        // party-1 name from the master table.
        const QString name = s == LedgerSide::Receivables ? u"客户名称"_s : u"供应商名称"_s;
        const QString first = rows.value(0, rows.columnIndex(name)).toString();
        QCOMPARE(first, s == LedgerSide::Receivables ? u"宏达食品"_s : u"华东塑胶"_s);
    }
};

TARVIK_TEST_MAIN(TestOpenItemQueries)
#include "tst_open_item_queries.moc"
