#pragma once

// Production orders for a generated plant: every working day of the plant's
// years a few orders of its finished products for its clients, each with 12
// materials, 6 processes, its process data, material summary and picture
// rows. Orders older than two months are finished (stored and delivered in
// full); the recent ones are in every state: waiting, rejected, approved and
// open (some partly stored), scheduled, outsourced. Each product's stock in
// production (its first stock row's 在产库存) is Σ(订单数量 − 入库数量) of its
// orders, so that the books check stays clean. Deterministic for a seed.

#include "PlantGenerator.h"

#include "core/Database.h"

namespace tarvik {

struct GeneratedOrders {
    int orders = 0;
    int open = 0;          // not finished
    QString product;       // a product with orders ...
    QString client;        // ... and a client
};

// Writes the processes (Bas_工序信息表, when the plant has none) and the
// orders in transactions of their own; the plant (materials, clients,
// providers, stock rows) must be there.
GeneratedOrders generateOrders(Database& db, const PlantScale& scale, quint64 seed);

// The production tables generateOrders writes.
QStringList orderTables();

} // namespace tarvik
