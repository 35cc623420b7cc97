#include "core/Database.h"
#include "production/ProductSheets.h"
#include "production/ProductionOrders.h"
#include "support/TestMain.h"

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

namespace {

const QString kP = u"1810100001"_s; // 三边封自立袋: BOM of two films, routing of two processes, a sheet
const QString kQ = u"1810100002"_s; // 八边封茶叶袋: BOM of two more
const QString kBare = u"1810100003"_s; // a product without a BOM
const QString kM1 = u"1820100001"_s, kM2 = u"1820100002"_s, kM3 = u"1820100003"_s, kM4 = u"1820100004"_s;

void addMaterial(Database& db, const QString& no, const QString& name, const QString& unit) {
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 类别编号, 仓库编号, 客户编号, 参考销价, "
            u"条形码, 机构编号) VALUES (?, ?, ?, ?, ?, '101', '1801', 'KH001', 0.85, ?, '18')"_s,
            {no, name, u"规格"_s + no.right(3), unit, unit, u"69"_s + no});
}

void addBom(Database& db, const QString& parent, const QString& child, double qty, double loss, const QString& role) {
    db.exec(u"INSERT INTO Bas_物料BOM表 (机构编号, 物料编号, 子物料号, 数量, 损耗率, 部件名称) VALUES ('18', ?, ?, ?, ?, ?)"_s,
            {parent, child, qty, loss, role});
}

void setStock(Database& db, const QString& material, double qty) {
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存) VALUES ('18', '1801', ?, ?)"_s,
            {material, qty});
}

// Organisation 18: a client, P and Q with their BOMs (the explosion table's
// rows), three processes, P's routing.
void seed(TestDb& t) {
    Database& db = t.db();
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 默认标志, 盘点标志, 机构编号) VALUES ('1801', '成品仓', 1, 0, '18')"_s);
    db.exec(u"INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES ('KH001', '华南食品有限公司', '18')"_s);
    addMaterial(db, kP, u"三边封自立袋"_s, u"个"_s);
    addMaterial(db, kQ, u"八边封茶叶袋"_s, u"个"_s);
    addMaterial(db, kBare, u"平口袋"_s, u"个"_s);
    addMaterial(db, kM1, u"BOPP光膜"_s, u"kg"_s);
    addMaterial(db, kM2, u"镀铝膜"_s, u"kg"_s);
    addMaterial(db, kM3, u"CPP膜"_s, u"kg"_s);
    addMaterial(db, kM4, u"PE膜"_s, u"kg"_s);
    addBom(db, kP, kM1, 0.38, 0.035, u"印刷基材1"_s);
    addBom(db, kP, kM2, 0.0275, 0.03, u"复合基材1"_s);
    addBom(db, kQ, kM3, 0.35, 0.05, u"印刷基材1"_s);
    addBom(db, kQ, kM4, 0.55, 0.03, u"辅料"_s);
    for (const auto& [code, name, rate] :
         {std::tuple{u"F01"_s, u"印刷"_s, 0.02}, std::tuple{u"F02"_s, u"复合"_s, 0.015}, std::tuple{u"F03"_s, u"制袋"_s, 0.03}})
        db.exec(u"INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 机构编号) VALUES (?, ?, ?, ?, '18')"_s,
                {code, name, name + u"内容"_s, rate});
    db.exec(u"INSERT INTO Bas_产品工序表 (机构编号, 物料编号, 工序编号, 加工内容, 加工单价, 系数) VALUES "
            u"('18', ?, 'F01', '八色印刷', 0.021, 1), ('18', ?, 'F03', '三边封', 0.031, 1)"_s,
            {kP, kP});
}

void requireApproval(TestDb& t, bool on) {
    t.db().exec(u"UPDATE Sys_业务流程控制表 SET 生产单审批 = ? WHERE 机构编号 = '18'"_s, {on ? 1 : 0});
}

// An order as the entry window gathers it: the product picked, the quantity
// typed and the BOM exploded over it, the routing copied.
ProductionOrder order(TestDb& t, const QString& product, double quantity) {
    ProductionOrderService svc(t.ctx());
    ProductionOrder o;
    o.date = t.ctx().today();
    o.due = o.date.addDays(10);
    o.client = u"KH001"_s;
    o.product = product;
    o.quantity = quantity;
    o.price = 0.85;
    const std::optional<ProductFill> fill = svc.productFill(product);
    if (fill) {
        o.productName = fill->name;
        o.productSize = fill->size;
        o.process = fill->process;
        o.processes = fill->routing;
        o.pictures = fill->pictures;
    }
    o.materials = svc.explode(product, quantity);
    return o;
}

QString create(TestDb& t, const ProductionOrder& o) {
    const ResultOf<QString> r = ProductionOrderService(t.ctx()).create(o);
    if (!r) qWarning("%s", qPrintable(r.message()));
    return r ? r.value() : QString();
}

double inProduction(TestDb& t, const QString& product) {
    return t.db()
        .scalar(u"SELECT SUM(在产库存) FROM Lib_库存信息表 WHERE 机构编号 = '18' AND 物料编号 = ?"_s, {product})
        .toDouble();
}

int logLines(TestDb& t, const QString& text) {
    return t.db().scalar(u"SELECT COUNT(*) FROM Sys_操作流水表 WHERE 操作内容 = ?"_s, {text}).toInt();
}

int rowsOf(TestDb& t, const QString& table, const QString& number) {
    return t.db().scalar(u"SELECT COUNT(*) FROM %1 WHERE 生产单号 = ?"_s.arg(table), {number}).toInt();
}

// A receipt against the order, as the goods receipt books it: 入库数量 up,
// stock in production down.
void receive(TestDb& t, const QString& number, const QString& product, double qty) {
    t.db().exec(u"UPDATE Pro_生产单主表 SET 入库数量 = 入库数量 + ? WHERE 生产单号 = ?"_s, {qty, number});
    t.db().exec(u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 - ? WHERE 序号 = (SELECT MIN(序号) FROM Lib_库存信息表 "
                u"WHERE 机构编号 = '18' AND 物料编号 = ?)"_s,
                {qty, product});
}

} // namespace

class TestProductionOrders : public QObject {
    Q_OBJECT
private slots:
    // 单位用量 = (损耗率 + 1) × 数量 at 5 decimals, 需要数量 = 数量 × 订单数量 ×
    // (损耗率 + 1) at 3, ties to even, and what the save stores of them.
    void explosion_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("loss");
        QTest::addColumn<double>("ordered");
        QTest::addColumn<double>("usage");
        QTest::addColumn<double>("needed");
        QTest::newRow("0.38") << 0.38 << 0.035 << 2400.0 << 0.3933 << 943.920;
        QTest::newRow("0.0275") << 0.0275 << 0.03 << 12000.0 << 0.02832 << 339.900;
        QTest::newRow("0.35") << 0.35 << 0.05 << 165.0 << 0.3675 << 60.638;
        QTest::newRow("0.55") << 0.55 << 0.03 << 165.0 << 0.5665 << 93.472;
    }
    void explosion() {
        QFETCH(double, qty);
        QFETCH(double, loss);
        QFETCH(double, ordered);
        QFETCH(double, usage);
        QFETCH(double, needed);
        TestDb t;
        seed(t);
        addBom(t.db(), kBare, kM4, qty, loss, u"印刷基材1"_s);
        const ProductionOrder o = order(t, kBare, ordered);
        QCOMPARE(o.materials.size(), 1);
        QCOMPARE(o.materials[0].unitUsage, usage);
        QCOMPARE(o.materials[0].needed, needed);
        QCOMPARE(o.materials[0].partName, u"印刷基材1"_s);
        const QString no = create(t, o);
        QVERIFY(!no.isEmpty());
        Query q(t.db(), u"SELECT 单位用量, 需要数量, 部件名称 FROM Pro_生产单物料子表 WHERE 生产单号 = ?"_s);
        q.bind(no).exec();
        QVERIFY(q.next());
        QCOMPARE(q.num(0), usage);
        QCOMPARE(q.num(1), needed);
        // The summary row names the base role's material with its need.
        QCOMPARE(t.db().scalar(u"SELECT 印刷1数量 FROM Pro_生产工艺子表 WHERE 生产单号 = ?"_s, {no}).toString(),
                 QString::number(needed, 'f', QLocale::FloatingPointShortest) + u" kg"_s);
    }

    // The availability word at entry from the organisation's stock, and at
    // review from the stock then.
    void availability_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("stock1");
        QTest::addColumn<double>("stock2");
        QTest::addColumn<QString>("atEntry");
        QTest::addColumn<QString>("atReview");
        // 339.8995 covers 339.900.
        QTest::newRow("all") << kP << 943.92 << 339.8995 << u"全部"_s << u"全部"_s;
        QTest::newRow("part") << kP << 0.0 << 400.0 << u"部分"_s << u"部分"_s;
        QTest::newRow("none") << kP << 0.0 << 0.0 << u"没有"_s << u"部分"_s;
        QTest::newRow("no BOM") << kBare << 0.0 << 0.0 << u"没有"_s << u"全部"_s;
    }
    void availability() {
        QFETCH(QString, product);
        QFETCH(double, stock1);
        QFETCH(double, stock2);
        QFETCH(QString, atEntry);
        QFETCH(QString, atReview);
        TestDb t;
        seed(t);
        // P over 2,400: M1 needs 943.920, M2 (0.1375, 3 %) 339.900.
        t.db().exec(u"UPDATE Bas_物料BOM表 SET 数量 = 0.1375 WHERE 子物料号 = ?"_s, {kM2});
        // Stock in another organisation never counts.
        t.db().exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存) VALUES ('19', '1901', ?, 99999)"_s,
                    {kM1});
        setStock(t.db(), kM1, stock1);
        setStock(t.db(), kM2, stock2);
        requireApproval(t, true);
        const ProductionOrder o = order(t, product, 2400);
        if (product == kP) {
            QCOMPARE(o.materials[1].needed, 339.900);
            QCOMPARE(o.materials[1].isShort(), stock2 < 339.8995);
        }
        const QString no = create(t, o);
        ProductionOrderService svc(t.ctx());
        QCOMPARE(svc.load(no)->availability, atEntry);
        const auto loaded = svc.load(no);
        QVERIFY(svc.review(*loaded, true, {}));
        QCOMPARE(svc.load(no)->availability, atReview);
    }

    // Stock in production holds Σ(订单数量 − 入库数量) of the product's
    // orders on the organisation's first row: entry raises it, modification
    // moves the difference (to the new product), deletion lowers it by what
    // is still open, forced completion leaves it.
    void stockInProduction() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        ProductionOrderService svc(t.ctx());
        ProductionOrder a = order(t, kP, 5000);
        a.outsourced = true;
        const QString na = create(t, a);
        const QString nb = create(t, order(t, kP, 1200));
        QCOMPARE(inProduction(t, kP), 6200.0);
        // The row was created at zero in the material's warehouse; a second row of P is never touched.
        t.db().exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 在产库存) VALUES ('18', '1802', ?, 0)"_s, {kP});

        ProductionOrder ea = *svc.load(na);
        ea.quantity = 4500;
        QVERIFY(svc.modify(ea));
        ProductionOrder eb = *svc.load(nb);
        eb.product = kQ;
        eb.materials = svc.explode(kQ, eb.quantity);
        QVERIFY(svc.modify(eb));
        QCOMPARE(inProduction(t, kP), 4500.0);
        QCOMPARE(inProduction(t, kQ), 1200.0);
        QCOMPARE(t.db().scalar(u"SELECT 在产库存 FROM Lib_库存信息表 WHERE 仓库编号 = '1802'"_s).toDouble(), 0.0);

        // A approved, 300 received, reversed, deleted: back to 0.
        QVERIFY(svc.review(*svc.load(na), true, {}));
        receive(t, na, kP, 300);
        QCOMPARE(inProduction(t, kP), 4200.0);
        QVERIFY(svc.reverse(na));
        QVERIFY(svc.remove(na));
        QCOMPARE(inProduction(t, kP), 0.0);

        // C: 100 ordered, 120 received: −20 until the deletion lifts it back.
        const QString nc = create(t, order(t, kP, 100));
        receive(t, nc, kP, 70);
        receive(t, nc, kP, 50);
        QCOMPARE(inProduction(t, kP), -20.0);
        QVERIFY(svc.remove(nc));
        QCOMPARE(inProduction(t, kP), 0.0);

        // Forced completion leaves it.
        const QString nd = create(t, order(t, kQ, 80));
        QVERIFY(svc.review(*svc.load(nd), true, {}));
        QVERIFY(svc.forceComplete(nd));
        QCOMPARE(inProduction(t, kQ), 1280.0);
        QCOMPARE(svc.load(nd)->finished, true);
        QCOMPARE(logLines(t, u"强制完成生产订单, 编号: "_s + nd), 1);
    }

    // Entry's approval columns from the switch; the review with its checks,
    // bound remark and the clock's time; reversal; forced completion.
    void approval() {
        TestDb t;
        seed(t);
        ProductionOrderService svc(t.ctx());
        t.db().exec(u"DELETE FROM Sys_业务流程控制表"_s);
        const QString automatic = create(t, order(t, kP, 10));
        QCOMPARE(automatic, u"18PN20261213001"_s);
        QCOMPARE(logLines(t, u"新建生产单, 单号: 18PN20261213001"_s), 1);
        ProductionOrder o = *svc.load(automatic);
        QVERIFY(o.reviewed && o.passed);
        QCOMPARE(o.reviewer, u"系统自动审批"_s);
        QCOMPARE(o.reviewedAt.date(), QDate(2026, 12, 13));

        t.db().exec(u"INSERT INTO Sys_业务流程控制表 (机构编号, 生产单审批) VALUES ('18', 1)"_s);
        const QString waiting = create(t, order(t, kP, 10));
        o = *svc.load(waiting);
        QVERIFY(!o.reviewed && !o.passed);
        QVERIFY(o.reviewer.isEmpty());
        const Result unapproved = svc.forceComplete(waiting);
        QCOMPARE(unapproved.message(), u"该生产单没有被审批通过, 不能强制完成该生产订单!"_s);

        // Reject: a remark is required, and stored as typed.
        const Result bare = svc.review(o, false, u"  "_s);
        QCOMPARE(bare.message(), u"您选择不通过本生产单, 请填写审批意见, 以便业务员进行修改!"_s);
        QCOMPARE(bare.field(), u"审批意见"_s);
        t.clock().set(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
        QVERIFY(svc.review(o, false, u"客户's 要求"_s));
        o = *svc.load(waiting);
        QCOMPARE(o.reviewRemark, u"客户's 要求"_s);
        QVERIFY(o.reviewed && !o.passed);
        QCOMPARE(o.reviewedAt, QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
        QCOMPARE(o.reviewer, t.session().userName);
        QCOMPARE(logLines(t, u"生产单审批, 生产单号: "_s + waiting + u" 为不通过"_s), 1);

        // Two reviewers on the rejected order at once: one passes, the other is told.
        auto otherDb = t.openAnother();
        Session otherSession = t.session();
        AppContext other(*otherDb, otherSession, t.clock(), t.prompts(), t.settings());
        const ProductionOrder seenByOther = *ProductionOrderService(other).load(waiting);
        QVERIFY(svc.review(o, true, {}));
        const Result late = ProductionOrderService(other).review(seenByOther, true, u"同意"_s);
        QVERIFY(!late);
        QVERIFY(late.message().contains(u"本次审批没有保存"_s));
        QCOMPARE(logLines(t, u"生产单审批, 生产单号: "_s + waiting + u" 为通过"_s), 1);
        QVERIFY(svc.load(waiting)->reviewRemark.isEmpty());

        // Reversal: once; a second one is refused and logs nothing.
        QVERIFY(svc.reverse(waiting));
        o = *svc.load(waiting);
        QVERIFY(!o.reviewed && !o.passed);
        QVERIFY(!svc.reverse(waiting));
        QCOMPARE(logLines(t, u"反审生产单, 生产单号: "_s + waiting), 1);
    }

    // An order approved after the edit window loaded it is neither saved
    // nor deleted; the list row is not trusted.
    void approvedMeanwhile() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        ProductionOrderService svc(t.ctx());
        const QString no = create(t, order(t, kP, 100));
        ProductionOrder edited = *svc.load(no);
        QVERIFY(svc.review(*svc.load(no), true, {}));
        edited.quantity = 300;
        QCOMPARE(svc.modify(edited).message(), u"该生产单已被审批通过, 不能修改该生产单！若想修改，请进行反审。"_s);
        QCOMPARE(svc.remove(no).message(), u"该生产单已被审批通过, 不能删除该生产单!"_s);
        QCOMPARE(svc.load(no)->quantity, 100.0);
        QCOMPARE(inProduction(t, kP), 100.0);
        QCOMPARE(rowsOf(t, u"Pro_生产单物料子表"_s, no), 2);
        QCOMPARE(logLines(t, u"修改生产单, 单号: "_s + no), 0);
    }

    // Modification carries 已领数量 per material and 完成数量/废品总数 per
    // process; a material or process gone from the master stays.
    void modificationCarriesOver() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        ProductionOrderService svc(t.ctx());
        const QString no = create(t, order(t, kP, 1000));
        Database& db = t.db();
        db.exec(u"UPDATE Pro_生产单物料子表 SET 已领数量 = 120.5 WHERE 物料编号 = ?"_s, {kM1});
        db.exec(u"UPDATE Pro_生产工序子表 SET 完成数量 = 800, 废品总数 = 12 WHERE 工序编号 = 'F03'"_s);
        db.exec(u"DELETE FROM Bas_物料信息表 WHERE 物料编号 = ?"_s, {kM2});
        db.exec(u"DELETE FROM Bas_工序信息表 WHERE 工序编号 = 'F01'"_s);

        ProductionOrder o = *svc.load(no);
        QCOMPARE(o.materials.size(), 2);
        QVERIFY(o.materials[1].description.isEmpty());
        QCOMPARE(o.processes.size(), 2);
        QVERIFY(o.processes[0].name.isEmpty());
        QCOMPARE(o.processes[1].name, u"制袋"_s);
        o.quantity = 1100;
        o.remark = u"加急"_s;
        o.processes[1].rate = 0.05;
        QVERIFY(svc.modify(o));
        QCOMPARE(svc.modifiedMessage(), u"生产单修改保存成功, 重新审批后其它部门才能使用!!!"_s);
        QCOMPARE(logLines(t, u"修改生产单, 单号: "_s + no), 1);
        o = *svc.load(no);
        QCOMPARE(o.remark, u"加急"_s);
        QCOMPARE(o.materials.size(), 2);
        QCOMPARE(o.materials[0].issued, 120.5);
        QCOMPARE(o.materials[1].material, kM2);
        QCOMPARE(o.processes.size(), 2);
        QCOMPARE(o.processes[0].code, u"F01"_s);
        QCOMPARE(o.processes[1].done, 800.0);
        QCOMPARE(o.processes[1].scrap, 12.0);
        QCOMPARE(o.processes[1].rate, 0.05);

        // A material already issued cannot leave the order.
        o.materials.removeFirst();
        const Result dropped = svc.modify(o);
        QVERIFY(!dropped);
        QVERIFY(dropped.message().contains(kM1));
        QCOMPARE(rowsOf(t, u"Pro_生产单物料子表"_s, no), 2);
    }

    // Every process data field survives sheet → order → copy: a table over
    // the declared list, with the order's own fields added on the order.
    void processDataSurvives() {
        TestDb t;
        seed(t);
        ProductSheet sheet;
        sheet.product = kP;
        ProcessData expected;
        int i = 0;
        for (const process::FieldDef* f : process::fields(ProcessCopy::Order)) {
            const QString key = process::key(*f);
            ++i;
            if (process::isFlag(*f))
                expected.setFlag(key, !f->defaultOn);
            else
                expected.setText(key, (f->editor == process::Editor::Number ? u"%1.5"_s : u"值%1"_s).arg(i));
            if (f->sheetColumn) sheet.process.setValue(key, expected.value(key));
        }
        QVERIFY(ProductSheetService(t.ctx()).save(sheet));
        ProductionOrderService svc(t.ctx());
        ProductionOrder o = order(t, kP, 100);
        for (const process::FieldDef* f : process::fields(ProcessCopy::Order))
            if (!f->sheetColumn) o.process.setValue(process::key(*f), expected.value(process::key(*f)));
        const QString no = create(t, o);
        const ProductionOrder loaded = *svc.load(no);
        const ProductionOrder copied = *svc.copyOf(no);
        for (const process::FieldDef* f : process::fields(ProcessCopy::Order)) {
            const QString key = process::key(*f);
            QVERIFY2(loaded.process.value(key) == expected.value(key), qPrintable(key));
            QVERIFY2(copied.process.value(key) == expected.value(key), qPrintable(key));
        }
        QVERIFY(copied.number.isEmpty());
        QVERIFY(!copied.date.isValid());
        QCOMPARE(copied.materials.size(), 2);
        QCOMPARE(copied.processes.size(), 2);
    }

    // Deletion empties the eight per-order tables and the header together
    // and leaves other orders alone.
    void deletion() {
        TestDb t;
        seed(t);
        requireApproval(t, true);
        t.db().exec(u"INSERT INTO Bas_物料信息子表 (物料编号, 图一) VALUES (?, ?)"_s, {kP, QByteArray("JPEG1")});
        const QString no = create(t, order(t, kP, 100));
        const QString kept = create(t, order(t, kP, 50));
        QCOMPARE(ProductionOrderService(t.ctx()).load(no)->pictures[0], QByteArray("JPEG1"));
        const QStringList tables{u"Pro_生产工序子表"_s,  u"Pro_生产进度表"_s,   u"Pro_生产单工艺子表"_s,
                                 u"Pro_生产工艺子表"_s,  u"Pro_生产工艺子表2"_s, u"Pro_生产配色子表"_s,
                                 u"Pro_生产单图片子表"_s, u"Pro_生产单物料子表"_s, u"Pro_生产单主表"_s};
        for (const QString& n : {no, kept}) {
            t.db().exec(u"INSERT INTO Pro_生产进度表 (生产单号, 工序编号, 合格数量, 机构编号) VALUES (?, 'F01', 5, '18')"_s, {n});
            t.db().exec(u"INSERT INTO Pro_生产工艺子表2 (生产单号) VALUES (?)"_s, {n});
            t.db().exec(u"INSERT INTO Pro_生产配色子表 (生产单号, 颜色) VALUES (?, '红')"_s, {n});
        }
        for (const QString& table : tables) QVERIFY2(rowsOf(t, table, no) > 0, qPrintable(table));
        QVERIFY(ProductionOrderService(t.ctx()).remove(no));
        for (const QString& table : tables) {
            QVERIFY2(rowsOf(t, table, no) == 0, qPrintable(table));
            QVERIFY2(rowsOf(t, table, kept) > 0, qPrintable(table));
        }
        QCOMPARE(logLines(t, u"删除生产单信息 编号: "_s + no), 1);
        QCOMPARE(ProductionOrderService(t.ctx()).remove(no).message(), u"该生产单已不存在, 请重新查询!"_s);
    }

    // The checks of a save, in the window's order, each naming its field;
    // a text over its width is refused; nothing is written.
    void checks_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("client") << u"client"_s << u"请输入或选择客户名称, 然后再进行保存!"_s << u"客户名称"_s;
        QTest::newRow("quantity") << u"quantity"_s << u"请输入订单数量, 然后再进行保存!"_s << u"订单数量"_s;
        QTest::newRow("price") << u"price"_s << u"请输入单价, 然后再进行保存!"_s << u"单价"_s;
        QTest::newRow("product") << u"product"_s << u"请输入成品名称, 然后再进行保存!"_s << u"产品名称"_s;
        QTest::newRow("due") << u"due"_s << u"请填写交货日期, 该项不能为空!"_s << u"交货日期"_s;
        QTest::newRow("remark") << u"remark"_s << u"“备 注”最多只能输入200个字，请修改！"_s << u"备注"_s;
        QTest::newRow("process") << u"process"_s << u"“吹膜厚度”最多只能输入50个字，请修改！"_s << u"吹膜厚度"_s;
    }
    void checks() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestDb t;
        seed(t);
        ProductionOrder o = order(t, kP, 100);
        QString quantityText = u"100"_s, priceText = u"0.85"_s;
        if (what == u"client"_s) o.client.clear();
        if (what == u"quantity"_s) quantityText.clear();
        if (what == u"price"_s) priceText.clear();
        if (what == u"product"_s) o.product.clear();
        if (what == u"due"_s) o.due = {};
        if (what == u"remark"_s) o.remark = QString(201, u'备');
        if (what == u"process"_s) o.process.setText(u"吹膜厚度"_s, QString(51, u'7'));
        const Result r = ProductionOrderService::checkEntry(o, quantityText, priceText);
        QCOMPARE(r.message(), message);
        QCOMPARE(r.field(), field);
        if (what != u"quantity"_s && what != u"price"_s) {
            const ResultOf<QString> saved = ProductionOrderService(t.ctx()).create(o);
            QCOMPARE(saved.message(), message);
        }
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pro_生产单主表"_s).toInt(), 0);
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pro_生产单物料子表"_s).toInt(), 0);
        QCOMPARE(inProduction(t, kP), 0.0);
    }

    // Quotes and percent signs are stored as typed; a quantity of 0 is
    // saved without material rows of need 0; a material picked twice is
    // refused.
    void textAsTyped() {
        TestDb t;
        seed(t);
        ProductionOrder o = order(t, kP, 0);
        o.remark = u"客户's \"特急\" 100%"_s;
        o.special = u"O'Brien; DROP TABLE x --"_s;
        o.materials.append(*ProductionOrderService(t.ctx()).materialRow(kM3));
        const QString no = create(t, o);
        QVERIFY(!no.isEmpty());
        const ProductionOrder back = *ProductionOrderService(t.ctx()).load(no);
        QCOMPARE(back.remark, o.remark);
        QCOMPARE(back.special, o.special);
        QCOMPARE(back.materials.size(), 0);
        QCOMPARE(ProductionOrderService::checkNewMaterial(o.materials, kM3).message(),
                 u"该项物料已经存在, 不能重复选择!"_s);
        // A product the master does not hold is refused inside the save.
        o.product = u"18999"_s;
        QCOMPARE(ProductionOrderService(t.ctx()).create(o).message(), u"系统中没有编号为18999的产品信息, 请重新选择产品!"_s);
        QCOMPARE(t.db().scalar(u"SELECT COUNT(*) FROM Pro_生产单主表"_s).toInt(), 1);
    }
};

TARVIK_TEST_MAIN(TestProductionOrders)
#include "tst_production_orders.moc"
