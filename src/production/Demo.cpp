#include "core/DbError.h"
#include "core/DemoPlant.h"
#include "production/SheetEntry.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// A small picture of a bag: its colour, with a window and a seal band; empty
// when no JPEG writer is at hand.
QByteArray bagPicture(const QColor& colour) {
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 20; y < 300; ++y)
        for (int x = 30; x < 210; ++x) {
            const bool seal = y < 40;
            const bool window = x > 80 && x < 160 && y > 140 && y < 240;
            image.setPixelColor(x, y, seal ? colour.darker(150) : window ? QColor(230, 230, 230) : colour);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 80)) return {};
    return bytes;
}

struct DemoSheet {
    const char16_t* bag;
    const char16_t *material, *materialSize, *lamination, *bagType;
    QColor colour;
    QStringList colours;
};

} // namespace

// The production part of the demo plant: a process sheet with a picture for
// each of the first bags, each bag tied to a client of its own.
void seedProductionDemo(DemoContext& demo) {
    AppContext& ctx = demo.ctx;
    Database& db = ctx.db();
    QStringList clients;
    {
        Query q(db, u"SELECT 客户编号 FROM Bas_客户信息表 WHERE 机构编号 = ? ORDER BY 客户编号"_s);
        q.bind(ctx.organCode()).exec();
        while (q.next()) clients << q.text(0);
    }
    const QList<DemoSheet> sheets = {
        {u"茶叶自立拉链袋 250g", u"BOPP/CPP", u"0.045*1050", u"干式复合", u"自立拉链袋", QColor(46, 125, 50),
         {u"白"_s, u"黄"_s, u"品红"_s, u"青"_s, u"黑"_s, u"专金"_s}},
        {u"陈皮铝箔三边封袋 500g", u"PET/VMPET/PE", u"0.09*1000", u"干式复合", u"三边封", QColor(230, 120, 20),
         {u"白"_s, u"品红"_s, u"黄"_s, u"黑"_s}},
        {u"宠物粮背封袋 1.5kg", u"BOPP/PE", u"0.1*900", u"无溶剂复合", u"背封", QColor(30, 90, 170),
         {u"白"_s, u"青"_s, u"黄"_s, u"黑"_s, u"光油"_s}},
        {u"调味品中封袋 400g", u"PET/PE", u"0.08*1000", u"无溶剂复合", u"中封", QColor(190, 30, 40),
         {u"白"_s, u"青"_s, u"品红"_s, u"黑"_s}},
    };
    SheetEntryService service(ctx);
    for (int i = 0; i < sheets.size(); ++i) {
        const DemoSheet& s = sheets[i];
        const QString bag = QString::fromUtf16(s.bag);
        const QString number =
            db.scalar(u"SELECT 物料编号 FROM Bas_物料信息表 WHERE 机构编号 = ? AND 物料描述 = ?"_s, {ctx.organCode(), bag})
                .toString();
        std::optional<SheetDocument> d = number.isEmpty() ? std::nullopt : service.load(number);
        if (!d) throw DbError(u"演示数据：没有物料“%1”"_s.arg(bag));
        if (!clients.isEmpty()) d->client = clients.at(i % clients.size());
        ProcessData& p = d->sheet.process;
        p.setText(u"材质"_s, QString::fromUtf16(s.material));
        p.setText(u"用料规格"_s, QString::fromUtf16(s.materialSize));
        p.setText(u"电晕处理方式"_s, u"单面电晕"_s);
        p.setText(u"复合方式"_s, QString::fromUtf16(s.lamination));
        p.setText(u"制袋类型"_s, QString::fromUtf16(s.bagType));
        p.setText(u"版号"_s, u"BG-%1"_s.arg(101 + i));
        p.setText(u"版棍位置"_s, u"版辊架 A-%1"_s.arg(i + 1));
        p.setText(u"色数"_s, QString::number(s.colours.size()));
        for (int c = 0; c < s.colours.size(); ++c) p.setText(u"版棍颜色%1"_s.arg(c), s.colours[c]);
        p.setText(u"熟化时间"_s, u"48"_s);
        p.setText(u"上封"_s, u"10"_s);
        p.setText(u"边封"_s, u"8"_s);
        for (const QString& flag : {u"印刷"_s, u"复合"_s, u"制袋"_s, u"里印"_s}) p.setFlag(flag, true);
        d->sheet.engineer = u"陈工"_s;
        d->sheet.approver = u"王建华"_s;
        d->remark = u"食品级油墨，溶剂残留≤5mg/m²"_s;
        if (const QByteArray picture = bagPicture(s.colour); !picture.isEmpty()) d->picture = picture;
        const ResultOf<QString> saved = service.save(SheetEntryService::editCaption(), *d);
        if (!saved) throw DbError(u"演示数据“%1”：%2"_s.arg(bag, saved.message()));
    }
    (void)demo.seed;
}

} // namespace tarvik
