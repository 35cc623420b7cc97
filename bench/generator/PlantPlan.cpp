/*
 * Plans the plant without touching the database: scale presets, master data (people, warehouses,
 * departments, categories, providers, clients, materials and opening stock) and, per date, the
 * purchase orders and goods receipts of that day. planMasterData runs first, and DayPlanner reads
 * its MasterPlan. Both draw from the same Rng, so the order of calls and of draws fixes the output
 * for a seed. DayPlanner carries receipts still to arrive across calls to plan, keyed by arrival
 * date, so days have to be planned in ascending order or their queued receipts are never taken
 * out. noteNumber and updateRows are shared helpers for document numbers and chunked multi-row
 * statements.
 */
#include "PlantPlan.h"

#include "core/Rounding.h"

#include <QSet>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvik {

// With days above 0 the span is exactly `days` dates ending on lastDay: 14 days before 2026-12-12
// starts on 2026-11-29. Otherwise it reaches back `years` and adds one day, so years=1 covers
// 2025-12-13 to 2026-12-12 inclusive.
QDate PlantScale::firstDay() const {
    if (days > 0) return lastDay.addDays(1 - days);
    return lastDay.addYears(-years).addDays(1);
}

// Four warehouses is the smallest count planMasterData accepts, so here only the plant's four
// named stores exist, and resin and auxiliary materials fall back to the raw store.
PlantScale PlantScale::tiny() {
    PlantScale s;
    s.materials = 16;
    s.clients = 3;
    s.providers = 3;
    s.warehouses = 4;
    s.departments = 3;
    s.days = 14;
    s.ordersPerDay = 3;
    s.maxOrderLines = 4;
    s.otherReceiptsPerDay = 2;
    s.subcontractPerDay = 1;
    s.maxReceiptLines = 3;
    return s;
}

PlantScale PlantScale::small() { return PlantScale(); }

// Twelve warehouses exceed the six named stores, so six numbered raw stores are added, and film
// and cylinder materials may be spread over them.
PlantScale PlantScale::large() {
    PlantScale s;
    s.materials = 10000;
    s.clients = 2000;
    s.providers = 500;
    s.warehouses = 12;
    s.departments = 20;
    s.years = 5;
    s.ordersPerDay = 52;
    s.maxOrderLines = 12;
    s.otherReceiptsPerDay = 45;
    s.subcontractPerDay = 15;
    s.maxReceiptLines = 8;
    return s;
}

namespace plant {

// Organisation code, prefix, the day as yyyyMMdd and a zero-padded sequence: "PO", 2026-12-12 and
// 7 give kOrgan + "PO20261212007". The width of 3 is only a minimum, so 1000 would print four
// digits; plan() keeps daily counts within kMaxPerDay.
QString noteNumber(const QString& prefix, const QDate& day, int sequence) {
    return kOrgan + prefix + day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(sequence, 3, 10, QLatin1Char('0'));
}

// One statement per chunk of up to 256 rows: head, then `group` repeated once per row and joined
// by ", ", then tail. The values of the chunk's rows are flattened in row order, so each row must
// carry exactly as many values as `group` has placeholders. 600 rows run as 256, 256 and 88, and
// an empty list runs nothing.
void updateRows(Database& db, const QString& head, const QString& group, const QString& tail,
                const QList<QVariantList>& rows) {
    constexpr int kChunk = 256;
    for (qsizetype from = 0; from < rows.size(); from += kChunk) {
        const qsizetype n = std::min<qsizetype>(kChunk, rows.size() - from);
        QVariantList values;
        for (qsizetype i = 0; i < n; ++i) values += rows.at(from + i);
        db.exec(head + QStringList(n, group).join(u", "_s) + tail, values);
    }
}

namespace {

const QStringList kSurnames = {u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"黄"_s, u"赵"_s, u"吴"_s, u"周"_s,
                               u"徐"_s, u"孙"_s, u"马"_s, u"朱"_s, u"胡"_s, u"郭"_s, u"何"_s, u"林"_s, u"罗"_s, u"梁"_s};
const QStringList kGiven = {u"建华"_s, u"思敏"_s, u"晓东"_s, u"帆"_s,   u"丽"_s,   u"志强"_s, u"丽娟"_s, u"伟"_s,
                            u"敏"_s,   u"振华"_s, u"国良"_s, u"海燕"_s, u"俊"_s,   u"秀英"_s, u"文斌"_s, u"嘉欣"_s,
                            u"永红"_s, u"少峰"_s, u"桂芳"_s, u"子豪"_s};
const QStringList kCities = {u"广州市"_s, u"佛山市"_s, u"东莞市"_s, u"深圳市"_s, u"中山市"_s, u"江门市"_s, u"珠海市"_s,
                             u"惠州市"_s, u"汕头市"_s, u"肇庆市"_s, u"清远市"_s, u"潮州市"_s, u"湛江市"_s, u"茂名市"_s,
                             u"韶关市"_s, u"梅州市"_s, u"阳江市"_s, u"揭阳市"_s, u"杭州市"_s, u"上海"_s,   u"厦门市"_s,
                             u"泉州市"_s, u"长沙市"_s, u"南宁市"_s, u"福州市"_s, u"温州市"_s, u"宁波市"_s, u"苏州市"_s};
const QStringList kClientTrades = {u"食品"_s, u"茶业"_s, u"调味品"_s, u"日用品"_s, u"洗涤用品"_s, u"宠物食品"_s,
                                   u"饲料"_s, u"米业"_s, u"水产"_s,   u"饮料"_s,   u"糖果"_s,     u"烘焙食品"_s,
                                   u"化妆品"_s, u"医药包装"_s, u"电子包材"_s, u"服装辅料"_s, u"农产品"_s, u"干果"_s};
const QStringList kBrands = {u"华润"_s, u"美嘉"_s, u"佳禾"_s, u"好味来"_s, u"康乐"_s, u"海之味"_s, u"洁丽"_s, u"金园"_s,
                             u"鼎湖"_s, u"丹霞"_s, u"客家"_s, u"粤海"_s, u"恒泰"_s, u"金穗"_s, u"盛丰"_s, u"宏达"_s,
                             u"新光"_s, u"永盛"_s, u"百味"_s, u"嘉华"_s, u"顺昌"_s, u"利源"_s, u"汇丰"_s, u"晨光"_s};
const QStringList kProviderTrades = {u"薄膜"_s, u"包装材料"_s, u"油墨化工"_s, u"胶粘剂"_s, u"纸管"_s, u"制版"_s,
                                     u"塑料助剂"_s, u"溶剂贸易"_s, u"纸箱"_s, u"塑胶原料"_s, u"石化贸易"_s, u"新材料"_s};
const QStringList kSuffixes = {u"有限公司"_s, u"有限责任公司"_s, u"厂"_s, u"贸易行"_s, u"实业有限公司"_s, u"股份有限公司"_s};

// Any surname with any given name, so repeats are possible; callers that need distinct names go
// through uniqueName.
QString personName(Rng& rng) { return rng.pick(kSurnames) + rng.pick(kGiven); }

// A name not yet in `used`: drawn a few times, then told apart by a branch.
QString uniqueName(QSet<QString>& used, Rng& rng, const std::function<QString()>& draw, const QString& branch) {
    // Up to eight fresh draws. If all collide, the loop below keeps drawing and appends `branch`
    // with n = 2, 3, … until the name is unused, e.g. a name plus "第2分公司". Every extra draw
    // advances the Rng, so a collision shifts all later values.
    QString name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = draw();
        if (!used.contains(name)) break;
    }
    for (int n = 2; used.contains(name); ++n) name = draw() + branch.arg(n);
    (void)rng;
    used.insert(name);
    return name;
}

// A material category: code, name, group and its share of the material total. The shares in
// kCategories add up to 1.00.
struct Category {
    const char16_t* code;
    const char16_t* name;
    Group group;
    double share;
};

// The order matters: the first entry (film) absorbs the rounding remainder of the counts, and
// materials are numbered within each category.
const Category kCategories[] = {
    {u"101", u"薄膜", Group::Film, 0.33},       {u"102", u"油墨", Group::Ink, 0.14},
    {u"103", u"胶粘剂", Group::Adhesive, 0.05}, {u"104", u"辅料", Group::Auxiliary, 0.10},
    {u"105", u"版辊", Group::Cylinder, 0.05},   {u"106", u"树脂粒料", Group::Resin, 0.08},
    {u"201", u"半成品", Group::SemiFinished, 0.08}, {u"301", u"成品", Group::Finished, 0.17},
};

// Every group except semi-finished and finished goods is bought from providers. withOpening also
// leaves out cylinders, so they can be ordered but start with no stock.
bool purchased(Group g) { return g != Group::SemiFinished && g != Group::Finished; }
bool withOpening(Group g) { return purchased(g) && g != Group::Cylinder; }

} // namespace

// Draws people, warehouses, departments, providers, clients, materials and opening quantities in
// that fixed order from one Rng. The material indices it records in subcontracted, receivable and
// providerMaterials are positions in m.materials.
MasterPlan planMasterData(const PlantScale& scale, Rng& rng) {
    MasterPlan m;
    for (int i = 0; i < 6; ++i) m.storekeepers << personName(rng);
    for (int i = 0; i < 5; ++i) m.buyers << personName(rng);

    // Warehouses: the plant's four stores, then further raw-material stores.
    const QList<QPair<QString, QString>> stores = {{u"原材料仓"_s, u"薄膜、纸张等原材料"_s},
                                                   {u"油墨胶水仓"_s, u"油墨、胶粘剂、溶剂"_s},
                                                   {u"成品仓"_s, u"制袋及分切成品"_s},
                                                   {u"半成品仓"_s, u"印刷、复合后待分切的半成品"_s},
                                                   {u"树脂粒料仓"_s, u"吹膜用树脂粒料、色母"_s},
                                                   {u"辅料仓"_s, u"纸芯、纸箱、缠绕膜等辅料"_s}};
    // At least four, because storeOf reads entries 0 to 3 unconditionally; at most 99, which keeps
    // the two-digit warehouse numbers "01" to "99".
    const int warehouseCount = std::clamp(scale.warehouses, 4, 99);
    for (int i = 0; i < warehouseCount; ++i) {
        WarehouseRecord w;
        w.number = kOrgan + u"%1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
        if (i < stores.size()) {
            w.name = stores[i].first;
            w.purpose = stores[i].second;
        } else {
            // Extra stores are numbered from 2: the seventh warehouse (i = 6) becomes "原料2号仓".
            w.name = u"原料%1号仓"_s.arg(i - stores.size() + 2);
            w.purpose = u"原材料周转"_s;
        }
        // Only the third store (成品仓) is flagged as holding finished goods.
        w.finishedGoods = i == 2;
        m.warehouses << w;
    }
    // Fixed stores per group; resin and auxiliary go to the fifth and sixth stores when they
    // exist, otherwise to the raw store. Film and cylinders go to the raw store, or with chance
    // 0.4 to a random extra store, but only when more than six exist. That extra draw means the
    // warehouse count changes every later value.
    auto storeOf = [&](Group g) -> QString {
        const QString raw = m.warehouses[0].number;
        switch (g) {
        case Group::Ink:
        case Group::Adhesive: return m.warehouses[1].number;
        case Group::Finished: return m.warehouses[2].number;
        case Group::SemiFinished: return m.warehouses[3].number;
        case Group::Resin: return m.warehouses.size() > 4 ? m.warehouses[4].number : raw;
        case Group::Auxiliary: return m.warehouses.size() > 5 ? m.warehouses[5].number : raw;
        default:
            if (m.warehouses.size() > 6 && rng.chance(0.4)) return m.warehouses[rng.between(6, m.warehouses.size() - 1)].number;
            return raw;
        }
    };

    const QStringList deptNames = {u"生产部"_s, u"业务部"_s, u"采购部"_s, u"财务部"_s, u"品质部"_s, u"仓储部"_s,
                                   u"吹膜车间"_s, u"印刷车间"_s, u"复合车间"_s, u"分切车间"_s, u"制袋车间"_s, u"行政部"_s};
    // Names past the twelve listed ones become "生产N组": the thirteenth department (i = 12) is
    // "生产1组".
    for (int i = 0; i < std::clamp(scale.departments, 1, 99); ++i) {
        DepartmentRecord d;
        d.number = kOrgan + u"%1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
        d.name = i < deptNames.size() ? deptNames[i] : u"生产%1组"_s.arg(i - deptNames.size() + 1);
        d.head = personName(rng);
        m.departments << d;
    }

    for (const Category& c : kCategories)
        m.categories << MaterialCategory{QString::fromUtf16(c.code), QString::fromUtf16(c.name)};

    // Providers: numbers as the service draws them (organisation + 4 digits).
    QSet<QString> usedNames;
    // At least one provider, since orders and receipts pick from the list. The limit of 9999 keeps
    // numbers to four digits: the first is kOrgan + "0001".
    for (int i = 0; i < std::clamp(scale.providers, 1, 9999); ++i) {
        PartnerRecord p;
        p.number = kOrgan + u"%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'));
        p.name = uniqueName(usedNames, rng, [&] {
            return rng.pick(kCities) + rng.pick(kBrands) + rng.pick(kProviderTrades) + rng.pick(kSuffixes);
        }, u"第%1分公司"_s);
        p.set(u"联系人"_s, personName(rng))
            .set(u"联系电话"_s, u"020-8%1"_s.arg(rng.between(1000000, 9999999)))
            .set(u"数期"_s, rng.chance(0.4) ? u"月结30天"_s : u"月结60天"_s)
            .set(u"开户银行"_s, rng.chance(0.5) ? u"中国工商银行"_s : u"中国建设银行"_s);
        m.providers << p;
    }
    // Clients: numbers as the client window proposes them.
    usedNames.clear();
    // Clients may be zero. Numbers are "2" plus five digits, so the first is kOrgan + "200001".
    // The city is drawn once and reused in the address, and only brand, trade and suffix are
    // redrawn on a name clash.
    for (int i = 0; i < std::clamp(scale.clients, 0, 99999); ++i) {
        PartnerRecord c;
        c.number = kOrgan + u"2%1"_s.arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString city = rng.pick(kCities);
        c.name = uniqueName(usedNames, rng, [&] {
            return city + rng.pick(kBrands) + rng.pick(kClientTrades) + rng.pick(kSuffixes);
        }, u"（%1）"_s);
        c.set(u"联系人"_s, personName(rng))
            .set(u"联系电话"_s, u"0757-2%1"_s.arg(rng.between(1000000, 9999999)))
            .set(u"手机号码"_s, u"13%1"_s.arg(rng.between(100000000, 999999999)))
            .set(u"联系地址"_s, u"广东省"_s + city)
            .set(u"国籍"_s, u"中国"_s);
        m.clients << c;
    }

    // Materials, category by category, numbered as the service numbers them.
    const int total = std::max(scale.materials, int(std::size(kCategories)));
    QList<int> counts;
    int assigned = 0;
    for (const Category& c : kCategories) {
        const int n = std::max(1, int(std::floor(total * c.share)));
        counts << n;
        assigned += n;
    }
    counts[0] += total - assigned;
    QSet<QString> descriptions;
    const QStringList filmKinds = {u"PE"_s, u"BOPP"_s, u"PET"_s, u"CPP"_s, u"VMPET"_s, u"NY"_s, u"VMCPP"_s, u"MOPP"_s};
    const QStringList inkSeries = {u"凹印表印油墨"_s, u"里印复合油墨"_s, u"醇溶油墨"_s, u"水性油墨"_s, u"耐蒸煮油墨"_s};
    const QStringList colours = {u"白"_s, u"黄"_s, u"品红"_s, u"青"_s, u"黑"_s, u"专金"_s, u"专银"_s, u"光油"_s, u"专红"_s,
                                 u"专绿"_s, u"专蓝"_s, u"橙"_s, u"紫"_s};
    const QStringList glues = {u"聚氨酯胶粘剂 主剂"_s, u"聚氨酯胶粘剂 固化剂"_s, u"无溶剂胶粘剂"_s, u"耐蒸煮胶粘剂"_s,
                               u"乙酸乙酯"_s, u"丁酮"_s, u"异丙醇"_s};
    const QStringList resins = {u"LDPE 2426H"_s, u"LLDPE 7042"_s, u"HDPE 5000S"_s, u"mLLDPE 1018"_s, u"EVA 7470M"_s,
                                u"PP F280"_s, u"白色母粒"_s, u"黑色母粒"_s, u"开口母粒"_s, u"爽滑母粒"_s};
    const QStringList bagKinds = {u"自立拉链袋"_s, u"三边封袋"_s, u"背封袋"_s, u"中封袋"_s, u"真空袋"_s, u"八边封袋"_s};
    const QStringList goods = {u"茶叶"_s, u"陈皮"_s, u"宠物粮"_s, u"大米"_s, u"调味品"_s, u"洗衣粉"_s, u"饲料"_s,
                               u"咖啡"_s, u"坚果"_s, u"糖果"_s, u"冻品"_s, u"面粉"_s};
    for (int ci = 0; ci < int(std::size(kCategories)); ++ci) {
        const Category& c = kCategories[ci];
        const QString code = QString::fromUtf16(c.code);
        for (int k = 0; k < counts[ci]; ++k) {
            PlannedMaterial pm;
            pm.group = c.group;
            MaterialRecord& r = pm.record;
            r.category = code;
            // Numbered per category with five digits: the first film is kOrgan + "10100001".
            r.number = kOrgan + code + u"%1"_s.arg(k + 1, 5, 10, QLatin1Char('0'));
            QString desc, size, unit = u"公斤"_s;
            switch (c.group) {
            case Group::Film: {
                const QString kind = rng.pick(filmKinds);
                const int micron = rng.pick(QList<int>{12, 15, 18, 20, 25, 30, 35, 40, 50, 60, 70, 80});
                const int width = 500 + 10 * rng.between(0, 110);
                size = u"%1μm×%2mm"_s.arg(micron).arg(width);
                desc = u"%1膜 "_s.arg(kind) + size;
                pm.basePrice = rng.range(9, 28);
                break;
            }
            case Group::Ink: {
                const QString colour = rng.chance(0.7) ? rng.pick(colours) : u"潘通%1C"_s.arg(rng.between(100, 7700));
                desc = rng.pick(inkSeries) + u" "_s + colour;
                size = u"20公斤/桶"_s;
                pm.basePrice = rng.range(25, 60);
                break;
            }
            case Group::Adhesive:
                desc = rng.pick(glues) + u" %1型"_s.arg(rng.between(100, 999));
                size = rng.chance(0.5) ? u"20公斤/桶"_s : u"180公斤/桶"_s;
                pm.basePrice = rng.range(12, 40);
                break;
            case Group::Auxiliary: {
                const int what = rng.between(0, 3);
                if (what == 0) {
                    size = u"%1寸 %2mm"_s.arg(rng.chance(0.7) ? 3 : 6).arg(500 + 10 * rng.between(0, 110));
                    desc = u"纸芯 "_s + size;
                    unit = u"个"_s;
                    pm.basePrice = rng.range(1.5, 6);
                } else if (what == 1) {
                    size = u"%1×%2×%3mm"_s.arg(rng.between(30, 70) * 10).arg(rng.between(25, 50) * 10).arg(rng.between(20, 45) * 10);
                    desc = u"五层瓦楞纸箱 "_s + size;
                    unit = u"个"_s;
                    pm.basePrice = rng.range(2.5, 9);
                } else if (what == 2) {
                    size = u"%1mm×%2μm"_s.arg(rng.between(4, 6) * 100).arg(rng.between(17, 30));
                    desc = u"缠绕膜 "_s + size;
                    unit = u"卷"_s;
                    pm.basePrice = rng.range(25, 60);
                } else {
                    size = u"%1mm"_s.arg(rng.between(6, 16));
                    desc = u"PE拉链条 "_s + size;
                    unit = u"米"_s;
                    pm.basePrice = rng.range(0.08, 0.4);
                }
                break;
            }
            case Group::Cylinder:
                size = u"Φ%1×%2mm"_s.arg(rng.between(110, 200)).arg(600 + 50 * rng.between(0, 12));
                desc = u"电雕版辊 "_s + rng.pick(goods) + rng.pick(bagKinds) + u" "_s + size;
                unit = u"个"_s;
                pm.basePrice = rng.range(300, 900);
                r.type = u"PS版"_s;
                break;
            case Group::Resin:
                desc = rng.pick(resins);
                size = u"25公斤/包"_s;
                pm.basePrice = rng.range(8, 15);
                break;
            case Group::SemiFinished:
                desc = rng.pick(filmKinds) + u"/"_s + rng.pick(filmKinds) + u" 印刷复合膜 "_s + rng.pick(goods);
                size = u"%1mm"_s.arg(600 + 10 * rng.between(0, 80));
                pm.basePrice = rng.range(2, 6); // processing price
                break;
            case Group::Finished: {
                const int grams = rng.pick(QList<int>{100, 150, 250, 400, 500, 1000, 1500, 2500, 5000});
                desc = rng.pick(goods) + rng.pick(bagKinds) + u" %1g"_s.arg(grams);
                size = u"制袋"_s;
                unit = u"个"_s;
                pm.basePrice = rng.range(0.02, 0.3); // processing price
                r.salesPrice = roundMoney(rng.range(0.1, 2.5));
                r.type = u"成品"_s;
                break;
            }
            }
            // Descriptions stay unique per organisation, as the material window insists.
            if (descriptions.contains(desc)) {
                int n = 2;
                while (descriptions.contains(desc + u" %1款"_s.arg(n))) ++n;
                desc += u" %1款"_s.arg(n);
            }
            descriptions.insert(desc);
            r.description = desc;
            r.size = size;
            r.stockUnit = unit;
            r.purchaseUnit = unit; // what the service fills in for an empty one
            r.salesUnit = unit;
            r.warehouse = storeOf(c.group);
            // Only materials kept in kilograms get a minimum stock (200); counted units get 0.
            r.minStock = unit == u"公斤"_s ? 200 : 0;
            // "69" followed by the material number from its third character onward.
            r.barcode = u"69"_s + r.number.mid(2);
            // A base price that rounds to zero or below is raised to 0.01, so planned prices, line
            // amounts and opening values never start from a zero price.
            pm.basePrice = roundMoney(pm.basePrice) > 0 ? roundMoney(pm.basePrice) : 0.01;
            pm.opening = withOpening(c.group);
            // Taken before the append, so it is the material's position in m.materials.
            const int index = int(m.materials.size());
            // Only purchased groups draw a provider; the grouping below collects a material only
            // when its provider is zero or more.
            if (purchased(c.group)) pm.provider = rng.between(0, int(m.providers.size()) - 1);
            if (c.group == Group::SemiFinished || c.group == Group::Finished) m.subcontracted << index;
            if (c.group != Group::Cylinder) m.receivable << index;
            m.materials << pm;
        }
    }
    // providerMaterials[p] lists the indices of the materials provider p supplies. A provider can
    // end up with none, and makeOrder steps past such providers.
    m.providerMaterials.resize(m.providers.size());
    for (int i = 0; i < m.materials.size(); ++i)
        if (m.materials[i].provider >= 0) m.providerMaterials[m.materials[i].provider] << i;

    for (const PlannedMaterial& pm : m.materials) {
        if (!pm.opening) continue;
        StockLedger::Opening o;
        o.material = pm.record.number;
        o.warehouse = pm.record.warehouse;
        // Kilogram stock is drawn in tenths, e.g. 12345 / 10 = 1234.5 kg; other units get whole
        // counts. These draws come after all materials, so adding a material shifts them too.
        o.quantity = pm.record.stockUnit == u"公斤"_s ? roundQty(rng.between(2000, 50000) / 10.0) : rng.between(10, 2000);
        o.averageCost = pm.basePrice;
        o.value = roundMoney(o.quantity * o.averageCost);
        o.minimum = pm.record.minStock;
        o.maximum = pm.record.maxStock;
        m.openings << o;
    }
    return m;
}

// ------------------------------------------------------------------ days

DayPlanner::DayPlanner(const PlantScale& scale, const MasterPlan& master, Rng& rng)
    : m_scale(scale), m_master(master), m_rng(rng) {}

// Sundays (dayOfWeek 7) get a third of the count, and every day is scaled by a random 0.6–1.4.
// unit() is added before truncating, so fractions do not always round down: 4 orders × 1.1 + 0.7 =
// 5.1 gives 5. The result is clamped to 0…kMaxPerDay.
int DayPlanner::dayCount(int perDay, const QDate& day) {
    if (perDay <= 0) return 0;
    const double factor = day.dayOfWeek() == 7 ? 1.0 / 3 : 1.0;
    return std::clamp(int(perDay * factor * m_rng.range(0.6, 1.4) + m_rng.unit()), 0, kMaxPerDay);
}

// Kilogram groups are drawn in tenths, ink and adhesive in multiples of 20 to match their 20 kg
// buckets, and finished bags in thousands. Auxiliary materials fall through to the unit-based draw
// below: hundreds of metres for zip strip, whole counts otherwise.
double DayPlanner::quantityFor(const PlannedMaterial& m) {
    switch (m.group) {
    case Group::Film:
    case Group::Resin: return roundQty(m_rng.between(500, 30000) / 10.0);
    case Group::Ink:
    case Group::Adhesive: return 20.0 * m_rng.between(1, 40);
    case Group::Cylinder: return m_rng.between(1, 10);
    case Group::SemiFinished: return roundQty(m_rng.between(1000, 20000) / 10.0);
    case Group::Finished: return 1000.0 * m_rng.between(5, 200);
    case Group::Auxiliary: break;
    }
    return m.record.stockUnit == u"米"_s ? 100.0 * m_rng.between(10, 200) : m_rng.between(50, 3000);
}

// Receipt lines copy the material's own warehouse, number, description, size and purchase unit,
// and carry its barcode as the remark; only quantity and price come from the caller.
ReceiptLine DayPlanner::lineFor(int material, double quantity, double price) const {
    const MaterialRecord& r = m_master.materials[material].record;
    ReceiptLine l;
    l.warehouse = r.warehouse;
    l.material = r.number;
    l.name = r.description;
    l.size = r.size;
    l.unit = r.purchaseUnit;
    l.quantity = quantity;
    l.price = price;
    l.remark = r.barcode;
    return l;
}

// Picks a provider and moves round cyclically to the next one that supplies materials. It then
// picks between 1 and min(maxOrderLines, offer size) distinct materials by redrawing duplicates;
// the offer holds distinct indices, so enough of them always exist.
PlannedOrder DayPlanner::makeOrder(const QDate& day, int sequence) {
    int provider = m_rng.between(0, int(m_master.providers.size()) - 1);
    while (m_master.providerMaterials[provider].isEmpty()) provider = (provider + 1) % m_master.providers.size();
    const QList<int>& offer = m_master.providerMaterials[provider];
    const int lines = m_rng.between(1, std::min<int>(m_scale.maxOrderLines, offer.size()));
    QList<int> chosen;
    while (chosen.size() < lines) {
        const int i = m_rng.pick(offer);
        if (!chosen.contains(i)) chosen << i;
    }
    PlannedOrder po;
    po.number = noteNumber(u"PO"_s, day, sequence);
    // Orders of a day are stamped 20 seconds apart from 08:00: sequence 4 is 08:01:00.
    po.at = QTime(8, 0).addSecs(20 * (sequence - 1));
    PurchaseOrder& o = po.order;
    o.date = day;
    // The promised arrival date is not used for the receipts, whose dates are drawn separately
    // below.
    o.arrivalDate = day.addDays(m_rng.between(3, 10));
    o.provider = m_master.providers[provider].number;
    const int invoice = m_rng.between(0, 2);
    o.invoiceType = invoice == 0 ? u"增值税专用发票"_s : invoice == 1 ? u"增值税普通发票"_s : QString();
    o.settlement = m_rng.chance(0.85) ? u"待付"_s : u"即结"_s;
    o.buyer = m_rng.pick(m_master.buyers);
    if (m_rng.chance(0.05)) o.remark = u"急单，请优先安排送货"_s;
    for (int i : chosen) {
        const PlannedMaterial& m = m_master.materials[i];
        PurchaseLine l;
        l.material = m.record.number;
        l.description = m.record.description;
        l.size = m.record.size;
        l.unit = m.record.purchaseUnit;
        l.quantity = quantityFor(m);
        // The price varies within ±8% of the base, rounded and kept at 0.01 or more. The amount
        // uses the service's own formula, so both writers store the same value.
        l.price = roundMoney(m.basePrice * m_rng.range(0.92, 1.08));
        if (l.price <= 0) l.price = 0.01;
        l.amount = PurchaseOrderService::lineAmount(l.quantity, l.price);
        o.lines << l;
    }
    // About one order in ten carries a deposit of 30% of its total.
    if (m_rng.chance(0.1)) o.deposit = roundMoney(o.total() * 0.3);

    // The receipts: all at once, or part first and the rest some days later.
    Pending first{po.number, provider, o.settlement, {}}, second = first;
    const bool split = m_rng.chance(0.3);
    for (int k = 0; k < o.lines.size(); ++k) {
        const PurchaseLine& l = o.lines[k];
        double now = l.quantity;
        // In a split order each line has a 0.7 chance of a partial first delivery of 30–80%: 1000
        // × 0.45 gives 450 now and 550 later. If rounding leaves either part at zero, the whole
        // line arrives at once.
        if (split && m_rng.chance(0.7)) {
            now = roundQty(l.quantity * m_rng.range(0.3, 0.8));
            if (isZeroQty(now) || isZeroQty(l.quantity - now)) now = l.quantity;
        }
        first.lines << lineFor(chosen[k], now, l.price);
        if (!qtyEqual(now, l.quantity)) second.lines << lineFor(chosen[k], roundQty(l.quantity - now), l.price);
    }
    // The first receipt comes 2–9 days after the order and the rest 1–7 days after that. Receipts
    // falling after lastDay are never queued, so orders near the end stay partly or wholly open.
    const QDate firstArrival = day.addDays(m_rng.between(2, 9));
    const QDate secondArrival = firstArrival.addDays(m_rng.between(1, 7));
    if (firstArrival <= m_scale.lastDay) m_pending[firstArrival] << first;
    if (!second.lines.isEmpty() && secondArrival <= m_scale.lastDay) m_pending[secondArrival] << second;
    return po;
}

// The receipt (type 101) takes the queued order number, provider and settlement, and lines
// prepared when the order was planned. An inspector is added three times in ten and may be the
// storekeeper himself.
GoodsReceipt DayPlanner::purchaseReceipt(const QDate& day, const Pending& p) {
    GoodsReceipt r;
    r.date = day;
    r.refNo = p.order;
    r.typeCode = u"101"_s;
    r.partyName = m_master.providers[p.provider].name;
    r.partyCode = m_master.providers[p.provider].number;
    r.payment = p.settlement;
    r.storekeeper = m_rng.pick(m_master.storekeepers);
    if (m_rng.chance(0.3)) r.inspector = m_rng.pick(m_master.storekeepers);
    r.lines = p.lines;
    return r;
}

// Subcontract receipts (type 107) always come from a provider, draw semi-finished or finished
// goods, and get a "WX" reference built from the date and the sequence. Other receipts (type 105)
// come from a provider one time in four, otherwise from a department paying at once, and may draw
// any material except cylinders.
GoodsReceipt DayPlanner::otherReceipt(const QDate& day, bool subcontract, int sequence) {
    GoodsReceipt r;
    r.date = day;
    r.storekeeper = m_rng.pick(m_master.storekeepers);
    const QList<int>& pool = subcontract ? m_master.subcontracted : m_master.receivable;
    const bool fromProvider = subcontract || m_rng.chance(0.25);
    if (fromProvider) {
        const PartnerRecord& p = m_rng.pick(m_master.providers);
        r.partyName = p.name;
        r.partyCode = p.number;
        r.payment = m_rng.chance(subcontract ? 0.8 : 0.5) ? u"待付"_s : u"即结"_s;
    } else {
        const DepartmentRecord& d = m_rng.pick(m_master.departments);
        r.partyName = d.name;
        r.partyCode = d.number;
        r.payment = u"即结"_s;
    }
    if (subcontract) {
        r.typeCode = u"107"_s;
        r.refNo = u"WX"_s + day.toString(u"yyyyMMdd"_s) + u"%1"_s.arg(sequence, 3, 10, QLatin1Char('0'));
    } else {
        r.typeCode = u"105"_s;
        r.refNo = u"手工"_s;
        const int why = m_rng.between(0, 3);
        r.remark = why == 0 ? u"车间退回余料"_s : why == 1 ? u"客户来料"_s : why == 2 ? u"样品入库"_s : QString();
    }
    const int lines = m_rng.between(1, std::min<int>(m_scale.maxReceiptLines, pool.size()));
    QList<int> chosen;
    while (chosen.size() < lines) {
        const int i = m_rng.pick(pool);
        if (!chosen.contains(i)) chosen << i;
    }
    for (int i : chosen) {
        const PlannedMaterial& m = m_master.materials[i];
        double q = quantityFor(m);
        // Other receipts take a quarter of the usual quantity, e.g. 1000 becomes 250, unless the
        // quarter rounds to zero, in which case the full quantity stays.
        if (!subcontract) q = roundQty(q / 4) > 0 ? roundQty(q / 4) : q;
        r.lines << lineFor(i, q, roundMoney(m.basePrice * m_rng.range(0.9, 1.1)));
    }
    return r;
}

// The draw order is fixed: the day's orders first, which queue future receipts; then today's
// arrivals; then the counts of other and subcontract receipts. Receipts are numbered "IL" with one
// sequence across all three kinds, in that order, 15 seconds apart from 13:00.
DayPlan DayPlanner::plan(const QDate& day) {
    DayPlan d;
    d.day = day;
    const int orders = dayCount(m_scale.ordersPerDay, day);
    for (int i = 0; i < orders; ++i) d.orders << makeOrder(day, i + 1);

    QList<Pending> arriving;
    // Today's queued arrivals are taken out of the map, so each queued receipt is planned once.
    if (auto it = m_pending.find(day); it != m_pending.end()) {
        arriving = std::move(it->second);
        m_pending.erase(it);
    }
    const int others = dayCount(m_scale.otherReceiptsPerDay, day);
    const int subcontracts = dayCount(m_scale.subcontractPerDay, day);
    // Never beyond 999 numbers a day: what does not fit arrives the next day.
    const int room = kMaxPerDay - others - subcontracts;
    while (arriving.size() > room) m_pending[day.addDays(1)].prepend(arriving.takeLast());

    // Purchase orders use their own "PO" sequence, so only receipts count against the daily limit.
    // Any surplus arrivals moved above go to the front of the next day's queue in their original
    // order: with room for 3 and 5 arriving, receipts 4 and 5 lead the next day.
    QList<GoodsReceipt> receipts;
    for (const Pending& p : arriving) receipts.append(purchaseReceipt(day, p));
    for (int i = 0; i < others; ++i) receipts.append(otherReceipt(day, false, i + 1));
    for (int i = 0; i < subcontracts; ++i) receipts.append(otherReceipt(day, true, i + 1));
    for (int i = 0; i < receipts.size(); ++i) {
        PlannedReceipt pr;
        pr.number = noteNumber(u"IL"_s, day, i + 1);
        pr.at = QTime(13, 0).addSecs(15 * i);
        pr.receipt = receipts[i];
        d.receipts << pr;
    }
    return d;
}

} // namespace plant
} // namespace tarvik
