/*
 * Seeds the quality register with six demo events built on the current organisation's first
 * clients, providers and materials. A letter string per case sets the kind flags and the closed
 * flag. Incoming-material cases take a provider instead of a client, and each record is stored
 * through QualityService::create. The first failed create is thrown as a DbError, which stops the
 * remaining cases.
 */
#include "core/Database.h"
#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "staff/Quality.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Binds the organisation code as the only parameter and collects the first column of every row,
// keeping the query's order.
QStringList firstNames(Database& db, const QString& sql, const QString& organ) {
    QStringList out;
    Query q(db, sql);
    q.bind(organ).exec();
    while (q.next()) out << q.text(0);
    return out;
}

} // namespace

// Quality records of every kind, on the demo plant's clients, providers and
// materials: open and closed, one with an attached test report.
void seedQualityDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    const QString organ = ctx.organCode();
    const QStringList clients = firstNames(
        db, u"SELECT 客户名称 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号 LIMIT 3"_s, organ);
    const QStringList providers = firstNames(
        db, u"SELECT 供应商名称 FROM Bas_供应商信息表 WHERE 机构编号 = ? ORDER BY 供应商编号 LIMIT 2"_s, organ);
    const QStringList materials = firstNames(
        db, u"SELECT 物料描述 FROM Bas_物料信息表 WHERE 机构编号 = ? ORDER BY 物料编号 LIMIT 4"_s, organ);
    // Cycles through a list by case index, so with three clients the fourth case uses the first
    // client again. An empty list yields an empty name instead of indexing out of range.
    const auto pick = [](const QStringList& list, int i) { return list.isEmpty() ? QString() : list[i % list.size()]; };

    struct Case {
        int daysAgo;
        const char* kinds; // c complaint, a adjustment, p production, i incoming, x closed
        const char* description;
        const char* measures;
        const char* result;
        double quantity;
    };
    const QList<Case> cases = {
        {20, "c", "客户反映印刷套色偏移约0.5mm, 部分袋子图案不清。", "调整印刷机张力, 首件由质检确认后再批量生产。", "", 30000},
        {16, "ax", "复合膜剥离强度偏低, 熟化时间不足。", "熟化温度改为50℃, 时间延长至48小时。", "剥离强度恢复到2.5N/15mm以上。", 0},
        {12, "p", "制袋热封边有虚封, 约2%袋子漏气。", "更换热封刀并校正温控仪。", "", 12000},
        {9, "i", "来料油墨粘度偏高, 与检测报告不符。", "退回供应商, 要求提供新批次检测报告。", "", 200},
        {5, "cpx", "客户投诉分切端面不齐, 分切刀磨损所致。", "更换分切刀, 每班检查刀口。", "客户确认后续批次合格。", 8000},
        {2, "ix", "来料BOPP膜厚度不均, 超出公差。", "要求供应商加强出厂检验。", "换货后检验合格。", 1500},
    };
    QualityService service(ctx);
    int i = 0;
    for (const Case& c : cases) {
        const QString kinds = QString::fromLatin1(c.kinds);
        QualityRecord r;
        r.date = ctx.today().addDays(-c.daysAgo);
        r.incoming = kinds.contains(u'i');
        // The index i counts all cases, not only incoming ones. With two providers, the incoming
        // cases at i = 3 and i = 5 both pick provider 3 % 2 = 5 % 2 = 1, the second one.
        if (r.incoming) r.provider = pick(providers, i);
        else r.client = pick(clients, i);
        r.product = pick(materials, i);
        r.complaint = kinds.contains(u'c');
        r.adjustment = kinds.contains(u'a');
        r.production = kinds.contains(u'p');
        r.closed = kinds.contains(u'x');
        r.quantity = c.quantity;
        // Incoming takes precedence over complaint, so a case flagged with both would get the
        // incoming-inspection source.
        r.source = r.incoming ? u"来料检验"_s : (r.complaint ? u"客户电话"_s : u"车间巡检"_s);
        r.description = QString::fromUtf8(c.description);
        r.measures = QString::fromUtf8(c.measures);
        r.result = QString::fromUtf8(c.result);
        // Only the first case carries an attachment, and it sets both the name and the bytes that
        // create receives.
        if (i == 0) {
            r.fileName = u"套色检测报告.txt"_s;
            r.attachment = u"套色检测报告\n偏移: 0.5mm\n结论: 不合格\n"_s.toUtf8();
        }
        // The service's refusal message becomes the DbError text, so one refused record aborts the
        // whole seeding.
        if (const ResultOf<qint64> k = service.create(r); !k) throw DbError(k.message());
        ++i;
    }
}

} // namespace tarvik
