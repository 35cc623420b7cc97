#pragma once

#include "core/Session.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tarvik {

class WriteBatch;

// How a posting finds the stock row of a material.
enum class StockLookup {
    OrganMaterial,          // organisation and material (most documents)
    OrganMaterialWarehouse, // organisation, material and the line's warehouse (semi-finished goods,
                            // stocktaking, opening stock)
};

// One document line as the ledger sees it.
struct StockMove {
    QString material;
    QString warehouse;     // the line's warehouse: the journal row carries it
    double quantity = 0;   // q; negative for a negative receipt
    double price = 0;      // unit price of a receipt, unit cost of an issue
    double amount = 0;     // value of a receipt line; for an issue, the value taken out when costByAmount
    QString typeCode;      // movement type
    QString documentNo;    // the receipt, issue or stocktaking number
    QDate documentDate;    // the date of the document
    StockLookup lookup = StockLookup::OrganMaterial;
};

// The stock row after a posting: the running balance the journal records.
struct StockBalance {
    bool rowExists = false;
    double quantity = 0; // 实有库存
    double value = 0;    // 库存成本
    double averageCost = 0;
};

// Extra effects of a purchase receipt on the stock row.
struct PurchaseReceiptEffect {
    double latestPrice = 0;   // 最新单价 = the line's unit price
    double offOrder = 0;      // 在途库存 falls by this, never below 0
};

// The stock ledger: the running counters per material (Lib_库存信息表) and the
// append-only journal (Lib_库存变动表). Every posting runs inside the caller's
// save transaction and changes a stock row only under a row lock, so that
// postings of several workstations never overwrite each other; the journal
// row records the balance after this posting.
class StockLedger {
public:
    explicit StockLedger(const AppContext& ctx) : m_ctx(ctx) {}

    // Receipt posting: quantity and value rise by q and a; the average cost
    // becomes value / quantity unless the quantity is zero (at 3 decimals).
    // A material without a stock row gets one in its master's warehouse (the
    // line's warehouse when `rowInLineWarehouse`).
    StockBalance postReceipt(const StockMove& move, const std::optional<PurchaseReceiptEffect>& purchase = {},
                             bool rowInLineWarehouse = false, int averageDecimals = -1);
    // Issue posting: quantity falls by q, value by p × q (or by `amount` when
    // costByAmount); the average cost is left alone. No stock row: none is
    // created and the journal records a zero balance. Deferred like receipts
    // (deferWrites).
    StockBalance postIssue(const StockMove& move, bool costByAmount = false);
    // Stocktaking difference d (signed) with its amount, journal type "盘点单",
    // on the row of (organisation, material, the move's warehouse). Deferred
    // like receipts (deferWrites), on the rows lockMaterials took.
    StockBalance postStocktaking(const StockMove& move);
    // Opening stock: the row (warehouse + material) is set, or created, with
    // the values given, and a journal row "期初设置" records them.
    struct Opening {
        QString material, warehouse;
        double quantity = 0, onOrder = 0, averageCost = 0, value = 0, minimum = 0, maximum = 0;
        // A row that exists keeps its stored 在途库存 (read under its lock),
        // and with keepLimits its 最低库存量 and 最高库存量; the values given
        // then serve only a new row.
        bool keepOnOrder = false;
        bool keepLimits = false;
    };
    StockBalance setOpeningStock(const Opening& opening);

    // Stock on order (purchase orders): rises by q, creating the row from the
    // material master when missing with 平均成本 = 最新单价 = price.
    void addOnOrder(const QString& material, double quantity, double price);
    // Falls by q, never below 0.
    void reduceOnOrder(const QString& material, double quantity);
    // Stock in production (production orders): 在产库存 of the organisation's
    // row of the product with the lowest 序号 changes by delta (signed), a
    // relative update; a missing row is created at zero from the material
    // master under the creation key first.
    void addInProduction(const QString& product, double delta);

    // Locks the stock rows of these materials (in the session's organisation)
    // in material order and keeps them for the postings of this save: the
    // document reads its rows with one statement, and two documents on the
    // same materials lock them in the same order, so workstations never
    // deadlock on each other. A material without a row has its creation key
    // locked, in the same order.
    void lockMaterials(const QStringList& materials);
    // The same, reading the materials' master records in the same statement:
    // returns the warehouse of each material the master holds (one that is
    // not there is left out and its stock rows are not locked).
    QHash<QString, QString> lockMaterialsOfMaster(const QStringList& materials);
    // PostgreSQL: the statement that locks (master: and reads the master of)
    // these materials, for a save that sends it with its BEGIN
    // (Database::beginWith); std::nullopt on SQLite. takeLocked then keeps
    // the rows it answered, as lockMaterials/lockMaterialsOfMaster would, and
    // returns the warehouses of the master (master only).
    std::optional<Database::Statement> lockingStatement(const QStringList& materials, bool master) const;
    QHash<QString, QString> takeLocked(const QStringList& materials, bool master, const QList<QVariantList>& rows);
    // From now on receipt postings keep their stock-row updates until
    // writeStockRows and their journal rows until writeJournal(number): a
    // save posts its lines, sends the updates together, and writes its
    // journal with its other writes once the number is drawn.
    void deferWrites() { m_deferWrites = true; }
    void writeStockRows(WriteBatch& batch);
    void writeJournal(const QString& documentNo, WriteBatch& batch);

    // The stock row a posting by `lookup` would change, as locked in this
    // save and changed by its postings so far (zeros and !rowExists when
    // there is none). Inside a save, after lockMaterials: the issue checks
    // compare with this, never with what a window showed.
    StockBalance lockedBalance(const QString& material, StockLookup lookup = StockLookup::OrganMaterial,
                               const QString& warehouse = {});

    // What a window shows on a line: quantity and average cost of
    // (organisation, material[, warehouse]); zeros when there is no row.
    StockBalance balance(const QString& material, const QString& warehouse = {}) const;

private:
    struct Row {
        qint64 id = 0;
        double quantity = 0, value = 0, averageCost = 0, onOrder = 0;
        QString warehouse;
    };
    std::optional<Row> lockRow(const StockMove& move);
    std::optional<Row> lockRowBy(StockLookup lookup, const QString& material, const QString& warehouse);
    Row createRow(const QString& material, const QString& warehouse, double quantity, double value, double averageCost,
                  double onOrder, double latestPrice, bool inLineWarehouse);
    void journal(const StockMove& move, double in, double inPrice, double out, double outPrice,
                 const QString& documentKind, const StockBalance& after);
    void lockStockRows(const QStringList& materials, QHash<QString, QString>* home);
    QList<QVariantList> selectLocked(const QStringList& sorted, bool master);
    // Keeps the rows answered for `sorted`; with lookAgain, reads once more
    // (keys held) the materials that had no row.
    void takeLockedRows(const QStringList& sorted, QHash<QString, QString>* home, const QList<QVariantList>& rows,
                        bool lookAgain);
    // Keeps the rows locked by lockMaterials in step with what was written.
    void remember(const QString& material, const Row& row);
    void forget(const QString& material) { m_locked.remove(material); }
    const QDateTime& dayStartOf(const QDate& day);

    const AppContext& m_ctx;
    QHash<QString, QList<Row>> m_locked; // material -> its rows by 序号, locked in this transaction
    bool m_deferWrites = false;
    QHash<qint64, double> m_pendingInProduction; // row -> 在产库存 delta not yet written
    // A stock row's state after the postings so far, not yet written.
    struct PendingRow {
        double quantity = 0, value = 0, averageCost = 0;
        std::optional<double> onOrder, latestPrice;
    };
    QHash<qint64, PendingRow> m_pendingRows;
    // The pending state of a row (kept in the order first posted), set to `after`.
    PendingRow& pendingRow(qint64 id, const StockBalance& after);
    QList<qint64> m_pendingOrder;
    QList<QVariantList> m_pendingJournal;
    QHash<QDate, QDateTime> m_dayStarts;
};

} // namespace tarvik
