/*
 * Checks that text longer than its database column is refused at each layer that writes it:
 * service saves, the mapping of SQL placeholders to bounded columns, batched writes, and a
 * dictionary window. The data-driven test takes each SaveCase by name and gives it a fresh TestDb.
 * It runs the case's optional prepare step, then calls save with a text of exactly the column
 * width and with one character more, built by textOf. It counts table rows and log lines before
 * and after the save to prove a refused save writes nothing. The statement test renders each
 * TextSlot through slotText and compares the result with an expected list.
 */
#include "admin/Users.h"
#include "basic/Dictionary.h"
#include "basic/Materials.h"
#include "basic/Organisation.h"
#include "basic/Partners.h"
#include "basic/ui/DictionaryWindow.h"
#include "core/BatchSql.h"
#include "core/FieldCheck.h"
#include "core/WriteCheck.h"
#include "purchasing/PurchaseOrders.h"
#include "support/TestMain.h"
#include "warehouse/GoodsReceipts.h"

#include <QLineEdit>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

// A save of one service with `text` in one column, on a database that
// prepare() made ready.
struct SaveCase {
    // Used both to look up the width with fieldWidth and to count rows before and after the save.
    QString table;
    // Sets the text length through its width, is compared with the refusal's field(), and is the
    // WHERE column that finds the stored row.
    QString column;
    // Passed to tooLongMessage to build the expected refusal; in every case here it equals the
    // column.
    QString caption; // as the failure names the field
    // May be empty. A QVERIFY inside it returns only from the lambda, so the caller must check
    // currentTestFailed after running it.
    std::function<void(TestDb&)> prepare;
    // Some cases call status() to turn a ResultOf into the Result this signature returns.
    std::function<Result(TestDb&, const QString&)> save;
};

// Seeds warehouse 1801, category 101, material M1 with stock, and provider P01, all under
// organisation 18. The material, goods receipt and purchase order saves refer to these rows.
void seedWarehouseAndMaterial(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料类别表 (类别编号, 类别名称, 机构编号) VALUES ('101', '薄膜', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 单位, 仓库编号, 类别编号, 机构编号) "
            u"VALUES ('M1', 'BOPP印刷膜', '公斤', '1801', '101', '18')"_s);
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本) "
            u"VALUES ('18', '1801', 'M1', 10, 100, 10)"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 联系人, 机构编号) VALUES ('P01', '华东', '王五', '18')"_s);
}

// Gives one line of M1 from provider P01, so seedWarehouseAndMaterial must run first; the remark
// carries the text under test.
PurchaseOrder purchaseOrder(const QString& remark) {
    PurchaseOrder o;
    o.date = QDate(2026, 12, 13);
    o.provider = u"P01"_s;
    o.remark = remark;
    PurchaseLine l;
    l.material = u"M1"_s;
    l.unit = u"公斤"_s;
    l.quantity = 2;
    l.price = 3;
    o.lines = {l};
    return o;
}

// Holds only the number and name; callers chain set() to fill other columns.
PartnerRecord partner(const QString& number, const QString& name) {
    PartnerRecord r;
    r.number = number;
    r.name = name;
    return r;
}

// Every master-data save and the document saves, each with one text column
// that the central check guards (or the service's own check, with the same
// message).
const QHash<QString, SaveCase>& saveCases() {
    // Static, so the table is built once; the tests read it only through keys taken from this same
    // hash.
    static const QHash<QString, SaveCase> cases = {
        {u"organisation"_s,
         {u"Bas_机构信息表"_s, u"机构名称"_s, u"机构名称"_s, {},
          [](TestDb& t, const QString& s) { return OrganisationService(t.ctx()).create({u"19"_s, s}); }}},
        {u"organisation modified"_s,
         {u"Bas_机构信息表"_s, u"联系地址"_s, u"联系地址"_s, {},
          [](TestDb& t, const QString& s) {
              // The text goes in the last field, which this case checks as 联系地址.
              return OrganisationService(t.ctx()).modify({u"18"_s, u"总厂"_s, {}, {}, {}, s});
          }}},
        {u"warehouse"_s,
         {u"Bas_仓库信息表"_s, u"仓库名称"_s, u"仓库名称"_s, {},
          [](TestDb& t, const QString& s) {
              WarehouseRecord r;
              r.name = s;
              return WarehouseService(t.ctx()).create(r).status();
          }}},
        {u"department"_s,
         {u"Bas_部门信息表"_s, u"部门主管"_s, u"部门主管"_s, {},
          [](TestDb& t, const QString& s) {
              return DepartmentService(t.ctx()).create({u"1801"_s, u"制袋车间"_s, s, {}});
          }}},
        {u"bank account"_s,
         {u"Bas_帐户信息表"_s, u"开户银行"_s, u"开户银行"_s, {},
          [](TestDb& t, const QString& s) {
              AccountRecord r;
              r.number = u"1001"_s;
              r.name = u"基本户"_s;
              r.bank = s;
              r.type = u"银行账户"_s;
              return AccountService(t.ctx()).create(r);
          }}},
        {u"dictionary"_s,
         {u"Bas_数据字典表"_s, u"名称"_s, u"名称"_s, {},
          [](TestDb& t, const QString& s) { return DictionaryService(t.ctx()).create(u"颜色信息设置"_s, s).status(); }}},
        {u"dictionary modified"_s,
         {u"Bas_数据字典表"_s, u"名称"_s, u"名称"_s,
          [](TestDb& t) { QVERIFY(DictionaryService(t.ctx()).create(u"颜色信息设置"_s, u"黑"_s)); },
          [](TestDb& t, const QString& s) {
              DictionaryService d(t.ctx());
              // The dictionary table starts empty here and prepare adds one entry, so the first
              // listed id is that entry.
              return d.modify(u"颜色信息设置"_s, d.list(u"颜色信息设置"_s).value(0).id, s);
          }}},
        {u"material category"_s,
         {u"Bas_物料类别表"_s, u"类别名称"_s, u"类别名称"_s, {},
          [](TestDb& t, const QString& s) { return MaterialCategoryService(t.ctx()).create({u"102"_s, s}); }}},
        {u"material"_s,
         {u"Bas_物料信息表"_s, u"规格"_s, u"规格"_s, [](TestDb& t) { seedWarehouseAndMaterial(t.db()); },
          [](TestDb& t, const QString& s) {
              MaterialService m(t.ctx());
              MaterialRecord r;
              // Proposes a number in category 101, which prepare seeded; value() assumes the
              // proposal succeeds.
              r.number = m.proposeNumber(u"101"_s).value();
              r.description = u"PE热封膜"_s;
              r.size = s;
              r.stockUnit = u"公斤"_s;
              r.warehouse = u"1801"_s;
              r.category = u"101"_s;
              return m.create(r).status();
          }}},
        {u"client"_s,
         {u"Bas_客户信息表"_s, u"客户名称"_s, u"客户名称"_s, {},
          [](TestDb& t, const QString& s) {
              return PartnerService(t.ctx(), PartnerService::Kind::Client).create(partner(u"18200001"_s, s)).status();
          }}},
        {u"client modified"_s,
         {u"Bas_客户信息表"_s, u"备注"_s, u"备注"_s,
          [](TestDb& t) {
              // Creates the client that the save then modifies with the same name and contact,
              // changing only 备注.
              QVERIFY(PartnerService(t.ctx(), PartnerService::Kind::Client)
                          .create(partner(u"18200001"_s, u"苏州食品"_s).set(u"联系人"_s, u"赵六"_s)));
          },
          [](TestDb& t, const QString& s) {
              return PartnerService(t.ctx(), PartnerService::Kind::Client)
                  .modify(partner(u"18200001"_s, u"苏州食品"_s).set(u"联系人"_s, u"赵六"_s).set(u"备注"_s, s));
          }}},
        {u"provider"_s,
         {u"Bas_供应商信息表"_s, u"联系人"_s, u"联系人"_s, {},
          [](TestDb& t, const QString& s) {
              return PartnerService(t.ctx(), PartnerService::Kind::Provider)
                  .create(partner({}, u"华东塑胶"_s).set(u"联系人"_s, s))
                  .status();
          }}},
        {u"user"_s,
         {u"Sys_用户信息表"_s, u"用户姓名"_s, u"用户姓名"_s, {},
          [](TestDb& t, const QString& s) {
              UserDraft d;
              d.userNo = u"180002"_s;
              d.name = s;
              d.initialPassword = u"802613"_s;
              d.rights.append(u"入库单录入"_s);
              return saveNewUser(t.ctx(), d);
          }}},
        {u"goods receipt"_s,
         {u"Lib_入库单主表"_s, u"仓管员"_s, u"仓管员"_s, [](TestDb& t) { seedWarehouseAndMaterial(t.db()); },
          [](TestDb& t, const QString& s) {
              // Uses one line of the seeded material M1; the storekeeper field carries the text.
              GoodsReceipt r;
              r.date = QDate(2026, 12, 13);
              r.typeCode = u"105"_s;
              r.refNo = u"手工"_s;
              r.partyName = u"街头供货人"_s;
              r.payment = u"即结"_s;
              r.storekeeper = s;
              ReceiptLine l;
              l.material = u"M1"_s;
              l.unit = u"公斤"_s;
              l.quantity = 1;
              l.price = 2;
              r.lines = {l};
              return GoodsReceiptService(t.ctx()).save(r).status();
          }}},
        {u"purchase order"_s,
         {u"Pur_采购单主表"_s, u"备注"_s, u"备注"_s, [](TestDb& t) { seedWarehouseAndMaterial(t.db()); },
          [](TestDb& t, const QString& s) { return PurchaseOrderService(t.ctx()).create(purchaseOrder(s)).status(); }}},
        {u"purchase order modified"_s,
         {u"Pur_采购单主表"_s, u"备注"_s, u"备注"_s,
          [](TestDb& t) {
              seedWarehouseAndMaterial(t.db());
              QVERIFY(PurchaseOrderService(t.ctx()).create(purchaseOrder(u"急"_s)));
          },
          [](TestDb& t, const QString& s) {
              PurchaseOrderService p(t.ctx());
              // Prepare created exactly one order, so the single scalar is its number; the loaded
              // result is dereferenced without a check.
              const QString no = t.db().scalar(u"SELECT 采购单号 FROM Pur_采购单主表"_s).toString();
              PurchaseOrder o = *p.load(no);
              o.remark = s;
              return p.modify(o);
          }}},
    };
    return cases;
}

// `length` characters: ASCII, or Chinese ending in one character outside the
// Basic Multilingual Plane (two UTF-16 units, counted once as the database
// and the editors count it).
QString textOf(const QString& kind, int length) {
    // With length 51 this gives 51 characters and 51 UTF-16 units.
    if (kind == u"ascii"_s) return QString(length, u'a');
    // Needs length ≥ 1. With width 50 it yields 49 copies of 膜 plus 𠮷: 50 characters but 51 UTF-16
    // units, so a check counting units would wrongly refuse the at-width save.
    return QString(length - 1, u'膜') + u"𠮷"_s;
}

// The scalar is converted with toInt, so a null result counts as 0.
int count(Database& db, const QString& sql, const QVariantList& values = {}) { return db.scalar(sql, values).toInt(); }

// Renders a slot as "index table.column/width", for example "1 Bas_数据字典表.名称/50", the form
// statementAnalysis expects.
QString slotText(const TextSlot& s) {
    return QString::number(s.parameter) + u" "_s + s.table + u"."_s + s.column + u"/"_s + QString::number(s.width);
}

} // namespace

// Holds four test slots: per-service saves, statement analysis, batched writes and the window
// path.
class TestTextWidths : public QObject {
    Q_OBJECT
private slots:
    // Each save with a text of exactly its column's width (stored) and one
    // character more (refused with the message naming the field, nothing
    // written, the log included).
    void everySaveRefusesTextLongerThanItsColumn_data() {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("over");
        // QHash iteration order is unspecified, so the names are sorted to keep row order stable.
        QStringList names = saveCases().keys();
        names.sort();
        // Each case yields four rows: ASCII or Chinese text, at width or one over.
        for (const QString& name : names)
            for (const QString& kind : {u"ascii"_s, u"chinese"_s})
                for (int over : {0, 1})
                    QTest::addRow("%s, %s, %s", qPrintable(name), qPrintable(kind), over ? "one over" : "at width")
                        << name << kind << over;
    }
    void everySaveRefusesTextLongerThanItsColumn() {
        QFETCH(QString, save);
        QFETCH(QString, kind);
        QFETCH(int, over);
        const SaveCase& c = saveCases().value(save);
        // A width of 0 would make the length test meaningless, so a positive width is required.
        const int width = fieldWidth(c.table, c.column);
        QVERIFY(width > 0);
        TestDb t;
        if (c.prepare) c.prepare(t);
        // Stops here if a QVERIFY inside prepare failed, because that failure only left the
        // lambda.
        if (QTest::currentTestFailed()) return;
        const QString text = textOf(kind, width + over);
        const QString rowsSql = u"SELECT COUNT(*) FROM "_s + c.table;
        const QString logSql = u"SELECT COUNT(*) FROM Sys_操作流水表"_s;
        // Counted after prepare, so seeded rows and their log lines form the baseline.
        const int rows = count(t.db(), rowsSql);
        const int logLines = count(t.db(), logSql);
        const Result r = refuseTooLong([&] { return c.save(t, text); });
        // Counts rows holding exactly this text: 1 when stored at width, 0 when refused.
        const int stored = count(t.db(), rowsSql + u" WHERE "_s + c.column + u" = ?"_s, {text});
        if (!over) {
            QVERIFY2(r.isOk(), qPrintable(r.message()));
            QCOMPARE(stored, 1);
            return;
        }
        // The expected message comes from the caption and the width, for example caption 名称 with
        // width 50.
        QCOMPARE(r.message(), tooLongMessage(c.caption, width));
        QCOMPARE(r.field(), c.column);
        QCOMPARE(stored, 0);
        QCOMPARE(count(t.db(), rowsSql), rows);
        QCOMPARE(count(t.db(), logSql), logLines);
        // A refused save must not leave an open transaction behind.
        QVERIFY(!t.db().inTransaction());
    }

    // What the analysis maps: the placeholders that stand alone for a
    // bounded text column, by placeholder index.
    void statementAnalysis_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // Every column here is bounded, so each placeholder maps by its position 0, 1, 2.
        QTest::newRow("insert") << u"INSERT INTO Bas_数据字典表 (机构编号, 名称, 项目) VALUES (?, ?, ?)"_s
                                << QStringList{u"0 Bas_数据字典表.机构编号/2"_s, u"1 Bas_数据字典表.名称/50"_s,
                                               u"2 Bas_数据字典表.项目/50"_s};
        // The literal 1 takes no index, and the two SQL-text columns have no width, so only
        // placeholder 0 is listed.
        QTest::newRow("literals and unbounded columns")
            << u"INSERT INTO Sys_打印格式表 (报表名称, 生效标志, 主SQL语句, 子SQL语句) VALUES (?, 1, ?, ?)"_s
            << QStringList{u"0 Sys_打印格式表.报表名称/50"_s};
        // Indexes run on across both row tuples; the '18' literals take none.
        QTest::newRow("several rows") << u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES (?, ?, '18'), (?, ?, '18')"_s
                                      << QStringList{u"0 Bas_数据字典表.项目/50"_s, u"1 Bas_数据字典表.名称/50"_s,
                                                     u"2 Bas_数据字典表.项目/50"_s, u"3 Bas_数据字典表.名称/50"_s};
        // Quotes are removed from names in the output. upper(?) does not stand alone, so
        // placeholder 1 is missing.
        QTest::newRow("quoted names, lower case, returning")
            << u"insert into \"Bas_数据字典表\" (\"名称\", 项目) values (?, upper(?)) returning 序号"_s
            << QStringList{u"0 Bas_数据字典表.名称/50"_s};
        // The placeholders in WHERE (2 and 3) are not listed.
        QTest::newRow("update") << u"UPDATE Bas_部门信息表 SET 部门名称 = ?, 部门主管 = ? WHERE 部门编号 = ? AND 机构编号 = ?"_s
                                << QStringList{u"0 Bas_部门信息表.部门名称/50"_s, u"1 Bas_部门信息表.部门主管/12"_s};
        // The '?' inside the quoted literal is not a placeholder. 0 is in 折扣率 + ? and 1 is inside
        // CASE, so only 2, which sets 联系人 alone, maps.
        QTest::newRow("update after expressions")
            << u"UPDATE Bas_客户信息表 SET 折扣率 = 折扣率 + ?, 国籍 = CASE WHEN 备注 = '?, ''x''' THEN ? ELSE 国籍 END, "
               u"联系人 = ? WHERE 客户编号 = ?"_s
            << QStringList{u"2 Bas_客户信息表.联系人/24"_s};
        // This row and those below it expect no slots: a read, an insert from select, counts that
        // differ, a write inside WITH, and an undeclared table.
        QTest::newRow("select") << u"SELECT 名称 FROM Bas_数据字典表 WHERE 名称 = ?"_s << QStringList{};
        QTest::newRow("insert from select") << u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) SELECT ?, ?, ?"_s
                                            << QStringList{};
        QTest::newRow("values do not match the columns")
            << u"INSERT INTO Bas_数据字典表 (项目, 名称) VALUES (?, ?, ?)"_s << QStringList{};
        QTest::newRow("joined writes") << u"WITH w0 AS (INSERT INTO Bas_数据字典表 (名称) VALUES (?)) SELECT 1"_s
                                       << QStringList{};
        QTest::newRow("undeclared table") << u"INSERT INTO tst_scratch (名称) VALUES (?)"_s << QStringList{};
    }
    void statementAnalysis() {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QStringList found;
        for (const TextSlot& s : textSlots(sql)) found << slotText(s);
        QCOMPARE(found, expected);
    }

    // Writes batched for one round trip are checked as they are added, before
    // anything is sent; the mark of a number not drawn yet counts as the
    // number (15 characters), in its own column and inside a text.
    void batchedWritesAreCheckedWhenAdded() {
        TestDb t;
        Transaction tx(t.db());
        WriteBatch batch(t.db());
        // The mark stands in the batch for a number drawn at commit; for length checks it counts
        // as 15 characters.
        const QString mark = batch.drawNumber(*noteKind(u"IL"_s), u"18"_s, QDate(2026, 12, 13));
        const QString insert = u"INSERT INTO Lib_入库单主表 (入库单号, 机构编号, 备注) VALUES (?, ?, ?)"_s;
        // The remark is 1 (见) + 15 (mark) + 184 (注) = 200 characters.
        const QString remark = u"见"_s + mark + QString(200 - 16, u'注'); // 200 characters with the number
        // Accepted: 备注 in the main table takes these 200 characters.
        batch.add(insert, {mark, u"18"_s, remark});
        try {
            // Same remark in the detail table, whose 备注 allows 36 according to the expected
            // message.
            batch.add(u"INSERT INTO Lib_入库单子表 (入库单号, 物料编号, 备注) VALUES (?, ?, ?)"_s,
                      {mark, u"M1"_s, remark});
            QFAIL("a remark of 200 characters went into a column of 36");
        } catch (const TextTooLong& e) {
            QCOMPARE(e.column(), u"备注"_s);
            QCOMPARE(e.table(), u"Lib_入库单子表"_s);
            QCOMPARE(e.message(), u"“备注”最多只能输入36个字，请修改！"_s);
        }
        // 201 characters are refused in the main table, which shows its limit is 200.
        QVERIFY_THROWS_EXCEPTION(TextTooLong, batch.add(insert, {mark, u"18"_s, remark + u"注"_s}));
        // The refused adds were never queued, so only the first insert is committed.
        const ResultOf<QString> no = batch.commitNumbered(tx);
        QVERIFY(no);
        // The stored remark holds the drawn number in place of the mark.
        QCOMPARE(t.db().scalar(u"SELECT 备注 FROM Lib_入库单主表 WHERE 入库单号 = ?"_s, {no.value()}).toString(),
                 QString(remark).replace(mark, no.value()));
    }

    // A text no editor limited reaches the save: the window shows the
    // failure as its editor names the field, focuses it and stays in new mode.
    void windowShowsTheRefusalAndFocusesTheField() {
        TestDb t;
        DictionaryWindow w(t.ctx());
        w.setWindowTitle(u"颜色信息设置"_s);
        // Applies the 颜色信息设置 preset before the window is shown and the test clicks 新建.
        w.applyMenuPreset(u"颜色信息设置"_s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.button(u"新建"_s), Qt::LeftButton);
        auto* name = qobject_cast<QLineEdit*>(w.field(u"名称"_s));
        // 51 characters, one over the 50 allowed for 名称.
        name->setText(QString(51, u'红')); // as pasted back from another program: no validator ran
        // Cleared so only prompts from the save are counted.
        t.prompts().clear();
        QTest::mouseClick(w.button(u"保存"_s), Qt::LeftButton);
        QCOMPARE(t.prompts().said.size(), 1);
        QCOMPARE(t.prompts().said.first().kind, ScriptedPrompts::Kind::Message);
        // The message uses the editor's caption 项目名称, not the column name 名称.
        QCOMPARE(t.prompts().last(), u"“项目名称”最多只能输入50个字，请修改！"_s);
        QCOMPARE(w.focusWidget(), name);
        QCOMPARE(w.mode(), MasterDataWindow::Mode::New);
        // The refused save left the dictionary table empty.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Bas_数据字典表"_s), 0);
    }
};

// Expands to the test program's entry point for this class.
TARVIK_TEST_MAIN(TestTextWidths)
#include "tst_text_widths.moc"
