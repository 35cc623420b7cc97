#pragma once

// The plan both writers follow: master data as the services' input records,
// and per day the documents as the services' input structures, with the
// numbers the services will draw for them.

#include "PlantGenerator.h"

#include "basic/Materials.h"
#include "basic/Organisation.h"
#include "basic/Partners.h"
#include "purchasing/PurchaseOrders.h"
#include "warehouse/GoodsReceipts.h"
#include "warehouse/StockLedger.h"

#include <QHash>
#include <QTime>
#include <map>
#include <random>

namespace tarvik::plant {

// Deterministic draws on every standard library: the engine's output is
// fixed by the standard, the mappings onto ranges are ours.
class Rng {
public:
    explicit Rng(quint64 seed) : m_engine(seed) {}
    quint64 next() { return m_engine(); }
    // lo..hi inclusive (hi >= lo); the modulo bias is negligible here.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    template <class T> const T& pick(const QList<T>& list) { return list.at(between(0, int(list.size()) - 1)); }

private:
    std::mt19937_64 m_engine;
};

// Material groups, by category code.
enum class Group { Film, Ink, Adhesive, Auxiliary, Cylinder, Resin, SemiFinished, Finished };

struct PlannedMaterial {
    MaterialRecord record; // number filled with the number the service draws
    Group group = Group::Film;
    double basePrice = 0;  // purchase (or processing) price around which lines vary
    int provider = -1;     // index of its usual provider; -1: not purchased
    bool opening = false;  // has an opening-stock row
};

struct MasterPlan {
    QList<WarehouseRecord> warehouses;   // numbers filled
    QList<DepartmentRecord> departments; // numbers filled
    QList<MaterialCategory> categories;
    QList<PlannedMaterial> materials;
    QList<PartnerRecord> clients;        // numbers filled
    QList<PartnerRecord> providers;      // numbers filled
    QList<StockLedger::Opening> openings;
    QList<QList<int>> providerMaterials; // per provider: indexes into materials
    QList<int> receivable;               // materials an "其他入库" may bring in
    QList<int> subcontracted;            // materials a "外协入库" brings back
    QStringList storekeepers, buyers;
};

MasterPlan planMasterData(const PlantScale& scale, Rng& rng);

// A document of a day: the structure handed to the service, the number the
// service draws for it and the clock time of its save.
struct PlannedOrder {
    QString number;
    QTime at;
    PurchaseOrder order;
};

struct PlannedReceipt {
    QString number;
    QTime at;
    GoodsReceipt receipt;
};

struct DayPlan {
    QDate day;
    QList<PlannedOrder> orders;     // saved first
    QList<PlannedReceipt> receipts; // then the receipts (purchase receipts only for earlier orders)
};

// Draws the documents day by day; only what is still pending (orders
// awaiting receipts) is kept between days.
class DayPlanner {
public:
    DayPlanner(const PlantScale& scale, const MasterPlan& master, Rng& rng);
    DayPlan plan(const QDate& day);

private:
    struct Pending {
        QString order;
        int provider = 0;
        QString settlement;
        QList<ReceiptLine> lines;
    };
    int dayCount(int perDay, const QDate& day);
    PlannedOrder makeOrder(const QDate& day, int sequence);
    GoodsReceipt purchaseReceipt(const QDate& day, const Pending& p);
    GoodsReceipt otherReceipt(const QDate& day, bool subcontract, int sequence);
    ReceiptLine lineFor(int material, double quantity, double price) const;
    double quantityFor(const PlannedMaterial& m);

    const PlantScale& m_scale;
    const MasterPlan& m_master;
    Rng& m_rng;
    std::map<QDate, QList<Pending>> m_pending;
};

QString noteNumber(const QString& prefix, const QDate& day, int sequence);

// Updates rows from values, 256 rows a statement: `head` + groups + `tail`,
// as in "UPDATE t SET a = v.column2 FROM (VALUES " + "(CAST(? AS BIGINT),
// CAST(? AS DOUBLE PRECISION))" + ") AS v WHERE t.序号 = v.column1". The
// statement's parts are fixed text of the caller.
void updateRows(Database& db, const QString& head, const QString& group, const QString& tail,
                const QList<QVariantList>& rows);
inline const QString kOrgan = QStringLiteral("18");
inline constexpr int kMaxPerDay = 999;

} // namespace tarvik::plant
