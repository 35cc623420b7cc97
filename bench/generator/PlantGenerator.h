#pragma once

// The plant data generator: fills a freshly prepared database (after
// prepareDatabase) with a flexible-packaging plant — master data, opening
// stock and years of purchase orders and goods receipts — deterministic for
// a seed.
//
//   PlantScale scale = PlantScale::large();
//   GeneratedPlant plant = generatePlant(db, scale, 42, GenerateMode::Bulk,
//                                        [](int percent) { return true; });
//
// Two writers follow the same day-by-day plan:
// - ViaServices saves every record and document through the real services
//   (the administrator's session, a fixed clock set to the document's day);
// - Bulk writes the same rows with prepared multi-row INSERT statements,
//   keeping stock balances, stock on order and order progress in memory with
//   the services' formulas. Both give the same rows apart from surrogate ids.
// Document numbers are those the services draw: per day, never beyond 999.
// The purchase-order approval switch must be off (as in a new database).

#include "core/Database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvik {

struct PlantScale {
    int materials = 200;
    int clients = 50;
    int providers = 20;
    int warehouses = 6;   // the first four are the plant's raw, ink, finished and semi-finished stores
    int departments = 8;
    int years = 1;        // documents run for this many years up to lastDay ...
    int days = 0;         // ... or for this many days when above 0
    QDate lastDay = QDate(2026, 12, 12);
    // Documents of an ordinary working day (Sundays see a third of it).
    int ordersPerDay = 4;          // purchase orders; each is received in one or two receipts
    int maxOrderLines = 8;
    int otherReceiptsPerDay = 2;   // "其他入库"
    int subcontractPerDay = 1;     // "外协入库"
    int maxReceiptLines = 5;       // of the two kinds above

    QDate firstDay() const;        // the first day with documents
    QDate setupDay() const { return firstDay().addDays(-1); } // master data and opening stock

    static PlantScale tiny();  // a few days, a dozen materials: for tests
    static PlantScale small(); // one year, 200 materials
    static PlantScale large(); // five years, ~10,000 materials, > 1,000,000 stock journal rows
};

enum class GenerateMode { Bulk, ViaServices };

struct GeneratedPlant {
    QStringList materials;      // purchasable materials (raw materials with a stock row)
    QString warehouse;          // the raw-material store
    QString provider;           // the first provider's code ...
    QString providerName;       // ... and name
    QString receiptTypeCode;    // "105" (其他入库)
    QDate firstDay, lastDay;
    int purchaseOrders = 0;
    int receipts = 0;
    bool cancelled = false;     // the progress callback returned false
    QString bomProduct;         // the product with the large BOM (BomPlan.h) ...
    int bomTreeLines = 0;       // ... and the lines of its explosion
    QList<QPair<QString, qint64>> rowCounts; // per generated table (counted in the database)
};

// The tables the generator writes, in the order they are filled.
QStringList plantTables();

// Fills `db` (freshly prepared, nothing else in it). `progress` is called
// with 0..100 as days are written; returning false stops at the end of the
// day (what was written stays consistent: stock rows and open orders are
// completed). Throws DbError on database errors and when a service refuses a
// planned document.
GeneratedPlant generatePlant(Database& db, const PlantScale& scale, quint64 seed, GenerateMode mode,
                             const std::function<bool(int percent)>& progress = {});

} // namespace tarvik
