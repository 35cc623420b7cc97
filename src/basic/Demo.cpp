/*
 * Seeds the basic master data of a demo plant by calling each service in turn, and turns any
 * failed step into a thrown DbError through must(), so one bad row stops the seeding at that step.
 * Values returned by earlier calls feed later ones: warehouse numbers go into materials, proposed
 * numbers go into departments, clients and materials, and material numbers found by description go
 * into routings and BOMs. Dictionary entries, materials and processes therefore have to exist
 * before the routings and bills that name them. Most writes go through the services' own checks,
 * rights and notices; only the process names are inserted with raw SQL.
 */
#include "basic/Bom.h"
#include "basic/Dictionary.h"
#include "basic/Materials.h"
#include "basic/Organisation.h"
#include "basic/Partners.h"
#include "basic/Processes.h"
#include "core/DemoPlant.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Wraps a failing Result in a DbError whose text names the demo step, so a step called 仓库 with
// message M becomes 演示数据“仓库”：M; a successful result is ignored.
void must(const Result& r, const QString& what) {
    if (!r) throw DbError(u"演示数据“%1”：%2"_s.arg(what, r.message()));
}
// Same for a result that carries a value: the status is checked first, so value() is read only
// after a success, and the value is handed to the next step.
template <class T> T must(const ResultOf<T>& r, const QString& what) {
    must(r.status().isOk() ? Result::ok() : r.status(), what);
    return r.value();
}

// One film size: the kind, the thickness in μm and the width in mm, from which a film material's
// description and 规格 are built.
struct Film {
    const char* kind;
    int micron;
    int width;
};

} // namespace

// The basic part of the demo plant: a flexible-packaging works in Guangdong
// with its warehouses, departments, accounts, vocabulary, materials, clients
// and providers. Everything goes through the services, so the rows are those
// the windows would write.
void seedBasicDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    // Every dictionary row and description lookup below is scoped to this organisation code.
    const QString organ = ctx.organCode();

    OrganisationService organs(ctx);
    must(organs.modify({organ, u"佛山市顺德区恒泰软包装有限公司"_s, u"0757-22318866"_s, u"0757-22318867"_s,
                        u"陈国良"_s, u"广东省佛山市顺德区容桂街道华口工业区兴业路8号"_s}),
         u"机构"_s);

    WarehouseService warehouses(ctx);
    // create() returns the new warehouse's number, which is kept to place the materials below;
    // only the finished-goods store passes true.
    const QString rawStore = must(warehouses.create({{}, u"原材料仓"_s, u"薄膜、纸张等原材料"_s, false}), u"仓库"_s);
    const QString inkStore = must(warehouses.create({{}, u"油墨胶水仓"_s, u"油墨、胶粘剂、溶剂"_s, false}), u"仓库"_s);
    const QString finishedStore = must(warehouses.create({{}, u"成品仓"_s, u"制袋及分切成品"_s, true}), u"仓库"_s);
    const QString semiStore = must(warehouses.create({{}, u"半成品仓"_s, u"印刷、复合后待分切的半成品"_s, false}), u"仓库"_s);

    DepartmentService departments(ctx);
    const QList<QPair<QString, QString>> depts = {{u"生产部"_s, u"李志强"_s}, {u"业务部"_s, u"黄丽娟"_s},
                                                  {u"采购部"_s, u"张伟"_s},   {u"财务部"_s, u"何敏"_s},
                                                  {u"品质部"_s, u"梁振华"_s}};
    for (const auto& [name, head] : depts) {
        // A number is proposed for each department just before its create, so each proposal sees
        // the department stored before it.
        const QString no = must(departments.proposeNumber(organ), u"部门"_s);
        must(departments.create({no, name, head, organ}), u"部门"_s);
    }

    AccountService accounts(ctx);
    must(accounts.create({u"XJ001"_s, u"公司现金"_s, u"本公司"_s, u"现金账户"_s, 18500, true}), u"帐户"_s);
    must(accounts.create({u"44050168290100001234"_s, u"建行容桂支行基本户"_s, u"中国建设银行佛山容桂支行"_s,
                          u"银行账户"_s, 356800, false}),
         u"帐户"_s);

    DictionaryService dict(ctx);
    const QList<QPair<QString, QStringList>> vocabulary = {
        {u"计量单位设置"_s, {u"公斤"_s, u"米"_s, u"平方米"_s, u"个"_s, u"卷"_s, u"桶"_s, u"箱"_s, u"张"_s}},
        {u"材料信息设置"_s, {u"PE"_s, u"BOPP"_s, u"PET"_s, u"CPP"_s, u"VMPET"_s, u"NY"_s}},
        {u"颜色信息设置"_s, {u"白"_s, u"黄"_s, u"品红"_s, u"青"_s, u"黑"_s, u"专金"_s, u"专银"_s}},
        {u"电晕方式设置"_s, {u"单面电晕"_s, u"双面电晕"_s, u"不电晕"_s}},
        {u"胶粒配方设置"_s, {u"LDPE 7042 70%+LLDPE 30%"_s, u"HDPE 5000S 100%"_s, u"LDPE 2426H 100%"_s}},
        {u"生产机台设置"_s, {u"1号吹膜机"_s, u"2号吹膜机"_s, u"8色凹印机"_s, u"干式复合机"_s, u"分切机"_s,
                             u"制袋机A"_s}},
        {u"复合方式设置"_s, {u"干式复合"_s, u"无溶剂复合"_s, u"挤出复合"_s}},
        {u"制袋类型设置"_s, {u"三边封"_s, u"中封袋"_s, u"自立袋"_s, u"拉链袋"_s, u"背封袋"_s}},
        {u"包装要求设置"_s, {u"纸箱包装，每箱1000个"_s, u"缠绕膜托盘包装"_s, u"卷装，纸芯3寸"_s}},
        {u"款项摘要设置"_s, {u"货款"_s, u"预付款"_s, u"运费"_s, u"退款"_s}},
        {u"员工类别设置"_s, {u"管理人员"_s, u"计件工"_s, u"计时工"_s}},
        {u"员工班别设置"_s, {u"白班"_s, u"夜班"_s, u"印刷组"_s, u"制袋组"_s}},
        {u"学历信息设置"_s, {u"初中"_s, u"高中"_s, u"中专"_s, u"大专"_s, u"本科"_s}},
        {u"婚姻状况设置"_s, {u"未婚"_s, u"已婚"_s, u"离异"_s}},
        {u"民族信息设置"_s, {u"汉族"_s, u"壮族"_s, u"瑶族"_s, u"土家族"_s}},
    };
    // Each value goes through DictionaryService::create, which accepts only its menu categories
    // and needs the 新建 right for that category; a category here that isn't on its list makes
    // must() throw.
    for (const auto& [category, values] : vocabulary)
        for (const QString& v : values) must(dict.create(category, v), category);
    // Process names: read by the pickers, kept by no dictionary window.
    for (const QString& p : {u"吹膜"_s, u"印刷"_s, u"复合"_s, u"熟化"_s, u"分切"_s, u"制袋"_s})
        ctx.db().exec(u"INSERT INTO Bas_数据字典表 (项目, 名称, 机构编号) VALUES (?, ?, ?)"_s,
                      {u"生产工序设置"_s, p, organ});

    MaterialCategoryService categories(ctx);
    const QList<MaterialCategory> cats = {{u"101"_s, u"薄膜"_s},   {u"102"_s, u"油墨"_s}, {u"103"_s, u"胶粘剂"_s},
                                          {u"104"_s, u"辅料"_s},   {u"105"_s, u"版辊"_s}, {u"201"_s, u"半成品"_s},
                                          {u"301"_s, u"成品"_s}};
    for (const MaterialCategory& c : cats) must(categories.create(c), u"物料类别"_s);

    PartnerService clients(ctx, PartnerService::Kind::Client);
    const QStringList clientNames = {
        u"广州市华润食品有限公司"_s, u"东莞市美嘉日用品有限公司"_s, u"深圳市佳禾茶业有限公司"_s,
        u"中山市好味来食品厂"_s,     u"佛山市南海康乐调味品厂"_s, u"江门市新会陈皮制品有限公司"_s,
        u"珠海市海之味水产有限公司"_s, u"惠州市洁丽洗涤用品有限公司"_s, u"汕头市金园玩具有限公司"_s,
        u"肇庆市鼎湖山泉饮料有限公司"_s, u"广州市白云宠物食品有限公司"_s, u"深圳市宝安电子包材有限公司"_s,
        u"湛江市粤海饲料有限公司"_s, u"清远市连州米业有限公司"_s, u"潮州市潮安凤凰茶叶有限公司"_s,
        u"东莞市虎门服装辅料厂"_s, u"韶关市丹霞食品有限公司"_s, u"茂名市化州橘红制品厂"_s,
        u"梅州市客家腌制品有限公司"_s, u"阳江市阳东刀具有限公司"_s};
    const QStringList contacts = {u"王建华"_s, u"刘思敏"_s, u"陈晓东"_s, u"杨帆"_s, u"赵丽"_s};
    // Client fields are derived from the index. Contact i % 5 cycles the five names, so i = 7 gets
    // 陈晓东. The phone for i = 1 is 0757-2 followed by 2300137. The mobile pads 24500000 + 1013·i to
    // 8 digits. The address is 广东省 plus the name's first three characters, such as 广州市.
    for (int i = 0; i < clientNames.size(); ++i) {
        PartnerRecord c;
        c.number = must(clients.proposeNumber(), u"客户"_s);
        c.name = clientNames[i];
        c.set(u"联系人"_s, contacts[i % contacts.size()])
            .set(u"联系电话"_s, u"0757-2%1"_s.arg(2300100 + i * 37))
            .set(u"手机号码"_s, u"139%1"_s.arg(24500000 + i * 1013, 8, 10, QLatin1Char('0')))
            .set(u"联系地址"_s, u"广东省"_s + clientNames[i].left(3))
            .set(u"国籍"_s, u"中国"_s);
        must(clients.create(c), u"客户"_s);
    }

    PartnerService providers(ctx, PartnerService::Kind::Provider);
    const QStringList providerNames = {
        u"广州石化薄膜销售有限公司"_s, u"佛山市东方包装材料有限公司"_s, u"杭州富阳油墨化工有限公司"_s,
        u"上海高盛胶粘剂有限公司"_s,   u"东莞市永信纸管厂"_s,         u"汕头市东风制版有限公司"_s,
        u"江门市蓬江塑料助剂厂"_s,     u"中山市乙酸乙酯贸易行"_s,     u"广州市番禺纸箱厂"_s,
        u"深圳市南山PET薄膜有限公司"_s};
    // Providers get no number here. Their contacts start two names along (i = 0 gets 陈晓东), and 数期
    // is 月结30天 for i = 0, 3, 6 and 9 and 月结60天 for the rest.
    for (int i = 0; i < providerNames.size(); ++i) {
        PartnerRecord p;
        p.name = providerNames[i];
        p.set(u"联系人"_s, contacts[(i + 2) % contacts.size()])
            .set(u"联系电话"_s, u"020-8%1"_s.arg(6601200 + i * 51))
            .set(u"数期"_s, i % 3 == 0 ? u"月结30天"_s : u"月结60天"_s)
            .set(u"开户银行"_s, u"中国工商银行"_s);
        must(providers.create(p), u"供应商"_s);
    }

    MaterialService materials(ctx);
    // Creates one material under the next number proposed for its category. The minimum stock is
    // 200 for materials kept in 公斤 and 0 otherwise, and the type defaults to 材料纸; a failure throws
    // with the description as the step name.
    auto addMaterial = [&](const QString& category, const QString& desc, const QString& size, const QString& unit,
                           const QString& store, double salesPrice, const QString& type = u"材料纸"_s) {
        MaterialRecord m;
        m.category = category;
        m.number = must(materials.proposeNumber(category), desc);
        m.description = desc;
        m.size = size;
        m.stockUnit = unit;
        m.warehouse = store;
        m.salesPrice = salesPrice;
        m.minStock = unit == u"公斤"_s ? 200 : 0;
        m.type = type;
        must(materials.create(m), desc);
    };
    const Film films[] = {{"PE", 30, 600},   {"PE", 40, 800},   {"PE", 50, 1000},  {"PE", 60, 1200},
                          {"PE", 80, 1000},  {"BOPP", 18, 750}, {"BOPP", 20, 850}, {"BOPP", 25, 1000},
                          {"BOPP", 30, 1100}, {"PET", 12, 800},  {"PET", 12, 1050}, {"PET", 15, 1000},
                          {"VMPET", 12, 1000}, {"CPP", 20, 800},  {"CPP", 25, 1000}, {"CPP", 30, 1100},
                          {"CPP", 40, 1200}, {"NY", 15, 1000}};
    // Each film becomes a 101 material: {"BOPP", 20, 850} gives the description BOPP膜 20μm×850mm
    // and the 规格 20μm×850mm, and these exact descriptions are what numberOf looks up for the BOMs.
    for (const Film& f : films) {
        const QString kind = QString::fromLatin1(f.kind);
        addMaterial(u"101"_s, u"%1膜 %2μm×%3mm"_s.arg(kind).arg(f.micron).arg(f.width),
                    u"%1μm×%2mm"_s.arg(f.micron).arg(f.width), u"公斤"_s, rawStore, 0);
    }
    const QStringList inkColours = {u"白"_s, u"黄"_s, u"品红"_s, u"青"_s, u"黑"_s, u"专金"_s, u"专银"_s, u"光油"_s};
    for (const QString& c : inkColours)
        addMaterial(u"102"_s, u"凹印表印油墨 "_s + c, u"20公斤/桶"_s, u"公斤"_s, inkStore, 0);
    for (const QString& c : {u"白"_s, u"黑"_s, u"青"_s})
        addMaterial(u"102"_s, u"里印复合油墨 "_s + c, u"20公斤/桶"_s, u"公斤"_s, inkStore, 0);
    addMaterial(u"103"_s, u"聚氨酯胶粘剂 主剂"_s, u"20公斤/桶"_s, u"公斤"_s, inkStore, 0);
    addMaterial(u"103"_s, u"聚氨酯胶粘剂 固化剂"_s, u"4公斤/桶"_s, u"公斤"_s, inkStore, 0);
    addMaterial(u"103"_s, u"无溶剂胶粘剂"_s, u"200公斤/桶"_s, u"公斤"_s, inkStore, 0);
    addMaterial(u"103"_s, u"乙酸乙酯"_s, u"180公斤/桶"_s, u"公斤"_s, inkStore, 0);
    // The size is the text after the first space, e.g. 1000mm for 3寸纸芯 1000mm.
    for (const QString& core : {u"3寸纸芯 1000mm"_s, u"3寸纸芯 1200mm"_s, u"6寸纸芯 1000mm"_s})
        addMaterial(u"104"_s, core, core.section(u' ', 1), u"个"_s, rawStore, 0);
    addMaterial(u"104"_s, u"五层瓦楞纸箱"_s, u"500×400×350mm"_s, u"个"_s, rawStore, 0);
    addMaterial(u"104"_s, u"缠绕膜"_s, u"500mm×23μm"_s, u"卷"_s, rawStore, 0);
    addMaterial(u"104"_s, u"PE拉链条"_s, u"10mm"_s, u"米"_s, rawStore, 0);
    addMaterial(u"105"_s, u"电雕版辊 茶叶袋八色"_s, u"Φ150×1050mm"_s, u"个"_s, rawStore, 0, u"PS版"_s);
    addMaterial(u"201"_s, u"BOPP/CPP 印刷复合膜 茶叶"_s, u"1050mm"_s, u"公斤"_s, semiStore, 0);
    addMaterial(u"201"_s, u"PET/PE 印刷复合膜 调味品"_s, u"1000mm"_s, u"公斤"_s, semiStore, 0);
    const QStringList bags = {u"茶叶自立拉链袋 250g"_s, u"陈皮铝箔三边封袋 500g"_s, u"宠物粮背封袋 1.5kg"_s,
                              u"大米真空袋 5kg"_s,     u"调味品中封袋 400g"_s,   u"洗衣粉包装袋 1kg"_s,
                              u"饲料编织复合袋 25kg"_s};
    // Bag prices rise by 0.1 per line, from 0.35 for the first bag to 0.95 for the seventh.
    for (int i = 0; i < bags.size(); ++i)
        addMaterial(u"301"_s, bags[i], u"制袋"_s, u"个"_s, finishedStore, 0.35 + 0.1 * i, u"成品"_s);
    addMaterial(u"301"_s, u"PE收缩膜卷"_s, u"60μm×800mm"_s, u"公斤"_s, finishedStore, 14.5, u"成品"_s);

    // Processes with their piece rates, routings and three-level BOMs (bag →
    // laminated film → films, inks, adhesive) with the part roles.
    ProcessService processes(ctx);
    const QList<ProcessRecord> steps = {{u"01"_s, u"吹膜"_s, u"PE吹膜, 按公斤计件"_s, 0.08, {}},
                                        {u"02"_s, u"印刷"_s, u"凹版印刷, 按米计件"_s, 0.012, {}},
                                        {u"03"_s, u"复合"_s, u"干式复合, 按米计件"_s, 0.008, {}},
                                        {u"04"_s, u"熟化"_s, u"熟化室48小时"_s, 0, {}},
                                        {u"05"_s, u"分切"_s, u"分切收卷, 按卷计件"_s, 0.5, {}},
                                        {u"06"_s, u"制袋"_s, u"制袋, 按个计件"_s, 0.006, {}}};
    for (const ProcessRecord& p : steps) must(processes.create(p), u"工序"_s);
    // Finds a material's number by its exact description within the organisation, so the routing
    // and BOM lists below have to spell each description exactly as the material was created; an
    // empty result throws a DbError naming the description.
    auto numberOf = [&](const QString& description) {
        const QString no = ctx.db()
                               .scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料描述 = ?"_s,
                                       {organ, description})
                               .toString();
        if (no.isEmpty()) throw DbError(u"演示数据：没有物料“%1”"_s.arg(description));
        return no;
    };
    RoutingService routings(ctx);
    const QList<QPair<QString, QStringList>> routed = {
        {u"茶叶自立拉链袋 250g"_s, {u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"06"_s}},
        {u"调味品中封袋 400g"_s, {u"02"_s, u"03"_s, u"04"_s, u"06"_s}},
        {u"PE收缩膜卷"_s, {u"01"_s, u"05"_s}}};
    // The routing's steps follow the order of the listed codes, and each step is copied from the
    // matching process above; a code with no match is left out.
    for (const auto& [product, codes] : routed) {
        QList<RoutingStep> routing;
        for (const QString& code : codes)
            for (const ProcessRecord& p : steps)
                if (p.code == code) routing.append({p.code, p.name, p.content, p.rate, 1, {}});
        must(routings.create(numberOf(product), routing), product);
    }
    // Part holds UTF-16 literals so the BOM table can be a plain brace list; they become QStrings
    // when the lines are built.
    struct Part {
        const char16_t* description;
        double quantity, loss;
        const char16_t* role;
    };
    BomService boms(ctx);
    // Three levels: a bag uses a semi-finished laminated film, which uses films, inks and
    // adhesive. Exploding one 茶叶自立拉链袋 250g reaches BOPP膜 20μm×850mm with 0.0125 × 1.03 × 0.55 ×
    // 1.02 = 0.007222875, which is rounded to 0.007.
    const QList<QPair<QString, QList<Part>>> bomList = {
        {u"BOPP/CPP 印刷复合膜 茶叶"_s,
         {{u"BOPP膜 20μm×850mm", 0.55, 0.02, u"印刷膜"}, {u"CPP膜 25μm×1000mm", 0.45, 0.02, u"热封膜"},
          {u"里印复合油墨 白", 0.012, 0.05, u"油墨"}, {u"里印复合油墨 黑", 0.004, 0.05, u"油墨"},
          {u"聚氨酯胶粘剂 主剂", 0.04, 0, u"胶水"}, {u"聚氨酯胶粘剂 固化剂", 0.008, 0, u"固化剂"},
          {u"乙酸乙酯", 0.05, 0.1, u"溶剂"}}},
        {u"PET/PE 印刷复合膜 调味品"_s,
         {{u"PET膜 12μm×1050mm", 0.3, 0.02, u"印刷膜"}, {u"PE膜 50μm×1000mm", 0.7, 0.02, u"热封膜"},
          {u"里印复合油墨 白", 0.01, 0.05, u"油墨"}, {u"里印复合油墨 青", 0.005, 0.05, u"油墨"},
          {u"无溶剂胶粘剂", 0.025, 0, u"胶水"}}},
        {u"茶叶自立拉链袋 250g"_s,
         {{u"BOPP/CPP 印刷复合膜 茶叶", 0.0125, 0.03, u"袋身"}, {u"PE拉链条", 0.22, 0, u"拉链"},
          {u"五层瓦楞纸箱", 0.001, 0, u"纸箱"}}},
        {u"调味品中封袋 400g"_s,
         {{u"PET/PE 印刷复合膜 调味品", 0.008, 0.03, u"袋身"}, {u"五层瓦楞纸箱", 0.001, 0, u"纸箱"}}}};
    for (const auto& [parent, parts] : bomList) {
        QList<BomLine> lines;
        for (const Part& p : parts) {
            BomLine l;
            l.component = numberOf(QString::fromUtf16(p.description));
            l.quantity = p.quantity;
            l.lossRate = p.loss;
            l.partName = QString::fromUtf16(p.role);
            lines << l;
        }
        // Each parent is saved the way the 物料BOM修改 window saves it, which replaces its rows in one
        // transaction with a log line and refuses a loop.
        must(boms.save(BomService::editCaption(), numberOf(parent), lines), parent);
    }
    (void)demo.seed;
}

} // namespace tarvik
