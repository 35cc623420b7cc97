#pragma once

// Orders with processes for progress tests: two approved orders of product P
// (printing F01 and bag making F03) and one awaiting approval.

#include "production/OrderTestPlant.h"
#include "production/ProductionOrders.h"
#include "production/Progress.h"

#include <QStringList>

namespace tarvik::test {

struct ProgressPlant {
    QString first, second; // approved, 3000 and 1200 pieces
    QString waiting;       // not yet approved, 500 pieces
};

inline ProgressPlant seedProgressPlant(Database& db, const AppContext& ctx) {
    seedOrderPlant(db);
    for (const auto& [code, name] :
         QList<QPair<QString, QString>>{{QStringLiteral("F01"), QStringLiteral("印刷")},
                                        {QStringLiteral("F02"), QStringLiteral("复合")},
                                        {QStringLiteral("F03"), QStringLiteral("制袋")}})
        db.exec(
            QStringLiteral("INSERT INTO Bas_工序信息表 (工序编号, 工序名称, 工序内容, 工序单价, 机构编号) "
                           "VALUES (?, ?, ?, 0.08, '18')"),
            {code, name, name + QStringLiteral("内容")});
    ProductionOrderService s(ctx);
    const auto make = [&](double quantity) {
        ProductionOrder o = plantOrder(QStringLiteral("P"), quantity, false, ctx.today());
        for (const QString& code : {QStringLiteral("F01"), QStringLiteral("F03")}) {
            OrderProcess p;
            p.code = code;
            p.content = code + QStringLiteral("内容");
            p.rate = 0.08;
            p.output = quantity;
            o.processes << p;
        }
        const ResultOf<QString> n = s.create(o);
        return n ? n.value() : QString();
    };
    ProgressPlant p;
    setOrderApproval(db, false);
    p.first = make(3000);
    p.second = make(1200);
    setOrderApproval(db, true);
    p.waiting = make(500);
    return p;
}

// A row as the entry grid gathers it: the order typed, worker 李明 and the
// process (F01 印刷 or F03 制袋) picked, `good` pieces in 8 hours.
inline ProgressEntry workedEntry(const AppContext& ctx, const QString& order, const QString& process,
                                 double good) {
    ProgressEntry e = ProgressService(ctx).rowForOrder(order).value();
    e.processCode = process;
    e.processName = process == QStringLiteral("F01") ? QStringLiteral("印刷") : QStringLiteral("制袋");
    e.worker = QStringLiteral("0203000001");
    e.workerName = QStringLiteral("李明");
    e.good = good;
    e.hours = 8;
    return e;
}

// 完成数量 and 废品总数 of an order's process.
inline QPair<double, double> processTotals(Database& db, const QString& order, const QString& process) {
    Query q(db, QStringLiteral(
                    "SELECT 完成数量, 废品总数 FROM Pro_生产工序子表 WHERE 生产单号 = ? AND 工序编号 = ?"));
    q.bind(order).bind(process).exec();
    return q.next() ? QPair<double, double>{q.num(0), q.num(1)} : QPair<double, double>{-1, -1};
}

} // namespace tarvik::test
