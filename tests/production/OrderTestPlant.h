#pragma once

// A small plant for production-order tests: a client, an outside processor,
// a warehouse and two products, P and Q, neither with a stock row yet.

#include "core/Database.h"
#include "production/ProductionOrders.h"

#include <QDate>
#include <QString>

namespace tarvik::test {

inline const QString kOrderClient = QStringLiteral("C01");
inline const QString kProcessor = QStringLiteral("P01");
inline const QString kProcessorName = QStringLiteral("华东彩印加工厂");

inline void seedOrderPlant(Database& db, const QString& organ = QStringLiteral("18")) {
    db.exec(QStringLiteral("INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES (?, '成品仓', ?)"),
            {organ + QStringLiteral("01"), organ});
    db.exec(QStringLiteral("INSERT INTO Bas_客户信息表 (客户编号, 客户名称, 机构编号) VALUES (?, '东方食品有限公司', ?)"),
            {kOrderClient, organ});
    db.exec(QStringLiteral("INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES (?, ?, ?)"),
            {kProcessor, kProcessorName, organ});
    for (const auto& [no, name] : QList<QPair<QString, QString>>{{QStringLiteral("P"), QStringLiteral("茶叶自立袋")},
                                                                 {QStringLiteral("Q"), QStringLiteral("陈皮三边封袋")}})
        db.exec(QStringLiteral("INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 仓库编号, 条形码, 参考销价, 机构编号) "
                               "VALUES (?, ?, '180*260', '个', ?, ?, 0.38, ?)"),
                {no, name, organ + QStringLiteral("01"), QStringLiteral("69") + no, organ});
}

// Orders of the organisation wait for approval (on) or are approved by the system.
inline void setOrderApproval(Database& db, bool on, const QString& organ = QStringLiteral("18")) {
    db.exec(QStringLiteral("UPDATE Sys_业务流程控制表 SET 生产单审批 = ? WHERE 机构编号 = ?"), {on ? 1 : 0, organ});
}

// An order of `quantity` of a product for the client; outsourced to the processor.
inline ProductionOrder plantOrder(const QString& product, double quantity, bool outsourced, const QDate& today) {
    ProductionOrder o;
    o.date = today;
    o.due = today.addDays(10);
    o.client = kOrderClient;
    o.clientOrderNo = QStringLiteral("DF-2026-118");
    o.product = product;
    o.quantity = quantity;
    o.price = 0.38;
    o.outsourced = outsourced;
    if (outsourced) {
        o.processor = kProcessor;
        o.processorName = kProcessorName;
        o.outsourcePrice = 0.0425;
    }
    return o;
}

// 在产库存 of the organisation's first stock row of a product (0 without one).
inline double inProduction(Database& db, const QString& product, const QString& organ = QStringLiteral("18")) {
    return db
        .scalar(QStringLiteral("SELECT 在产库存 FROM Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ? ORDER BY 序号"),
                {organ, product})
        .toDouble();
}

} // namespace tarvik::test
