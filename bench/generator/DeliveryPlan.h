#pragma once

// Deliveries for a generated plant, after its orders: the finished orders
// delivered in full in one or two notes some days after their day, part of
// the stored quantity of some open orders, now and then a note without an
// order; each note with its issue note "202" posted at the product's average
// cost, its journal rows, one receivable per line when on credit, and the
// orders' 已送数量/送货状态. Besides them a counter-sales note every few days
// with its "销售出库" issue (the last days' notes stay open), and a customer's
// return of a few notes (a negative receivable, no stock change).
//
// The rows are written as the services write them, alike in both modes. The
// issues continue each product's journal from its stock row as the stock
// plan left it (so their journal rows follow the plan's in 序号 while dated
// over the plant's years); a product short of stock is first received from
// the bag workshop ("其他入库", settled at once). Deterministic for a seed.

#include "PlantGenerator.h"

#include "core/Database.h"

namespace tarvik {

struct GeneratedDeliveries {
    int notes = 0;
    int issues = 0;      // the notes' and the sales notes'
    int returns = 0;
    int salesNotes = 0;
    int receivables = 0;
};

// The tables generateDeliveries writes (besides the stock rows, journal,
// receipts, orders and log it adds to).
QStringList deliveryTables();

// Writes the deliveries from the plant's first day to `lastDay`; the orders
// (OrderPlan.h) and the stock rows must be there.
GeneratedDeliveries generateDeliveries(Database& db, const PlantScale& scale, const QDate& lastDay, quint64 seed);

} // namespace tarvik
