/*
 * Keeps the organisation's stock rows (Lib_库存信息表) and the movement journal (Lib_库存变动表) in step. A
 * save first locks the rows of all its materials in sorted material order and caches them in
 * m_locked, by lockMaterials or by sending lockingStatement itself and passing the answer to
 * takeLocked. Postings then find their row in that cache (or lock it from the database), compute
 * the new quantity, value and average cost, and either write at once or, with m_deferWrites, keep
 * one pending update per row and the journal rows. writeStockRows and writeJournal later put those
 * into a WriteBatch. A missing row is created only while the key "stock:<organ>:<material>" is
 * held, so that two workstations never both insert it.
 */
#include "warehouse/StockLedger.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Dates.h"
#include "core/Rounding.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Average cost after a posting: value / quantity, unless the quantity is zero
// at 3 decimals (float noise such as 0.1 + 0.2 - 0.3 counts as zero).
double averageAfter(double quantity, double value, double previous, int decimals) {
    // A negative decimals means no rounding: value 10 over quantity 3 gives 3.333333 at 6
    // decimals, or the unrounded quotient at -1.
    if (isZeroQty(quantity)) return previous;
    const double avg = value / quantity;
    return decimals >= 0 ? roundTo(avg, decimals) : avg;
}

} // namespace

namespace {
// Readers take these columns by position: 0 序号, 1 quantity, 2 value, 3 average cost, 4 on order, 5
// warehouse, 6 material.
const QString kRowColumns = u"SELECT 序号, 实有库存, 库存成本, 平均成本, 在途库存, 仓库编号, 物料编号 FROM Lib_库存信息表 "_s;
}

// Without the master join, a requested material that has no row stays cached as an empty list once
// the second look also finds none.
void StockLedger::lockMaterials(const QStringList& materials) { lockStockRows(materials, nullptr); }

// Maps each material to its master warehouse (column 7); a material absent from the master is left
// out of the map and dropped from the lock cache.
QHash<QString, QString> StockLedger::lockMaterialsOfMaster(const QStringList& materials) {
    QHash<QString, QString> home;
    lockStockRows(materials, &home);
    return home;
}

namespace {

// Sorting gives every save the same lock order, and removing duplicates locks each material once.
QStringList sortedKeys(QStringList materials) {
    materials.sort();
    materials.removeDuplicates();
    return materials;
}

// The stock rows of the organisation's materials, locked in material order;
// with the master, joined to the master records (the material's warehouse in
// column 7), so that one round trip checks and locks. `keyList` stands where
// the materials go. On PostgreSQL the statement first takes the creation key
// of every material, in material order (common table `c`): whoever locks
// stock rows holds their keys first, so a save that finds a row missing (and
// takes its key) and one that finds it there never lock in opposite order.
QString lockingSql(const SqlDialect& dialect, bool master, const QString& keyList) {
    // The condition on c is always true, because a count is never negative, but it ties the row
    // select to c so the creation keys are taken first; rows are then locked by material and 序号.
    const QString rows = kRowColumns + u"WHERE 机构编号 = ?"_s +
                         (dialect.isPostgres() ? u" AND (SELECT n FROM c) >= 0"_s : QString()) +
                         u" AND 物料编号 IN ("_s + keyList + u") ORDER BY 物料编号, 序号"_s + dialect.forUpdate();
    if (!master) return rows;
    // The left join from the master gives a material that has no stock row one row with a null 序号,
    // which counts as "no row"; a material the master lacks gives no row at all.
    return u"s AS ("_s + rows +
           u") SELECT s.序号, s.实有库存, s.库存成本, s.平均成本, s.在途库存, s.仓库编号, m.物料编号, m.仓库编号 "
           u"FROM Bas_物料信息表 m LEFT JOIN s ON s.物料编号 = m.物料编号 WHERE m.物料编号 IN ("_s +
           keyList + u") ORDER BY m.物料编号, s.序号"_s;
}

} // namespace

std::optional<Database::Statement> StockLedger::lockingStatement(const QStringList& materials, bool master) const {
    const Database& db = m_ctx.db();
    // Other databases get std::nullopt, and selectLocked falls back to selectByKeys.
    if (!db.isPostgres()) return std::nullopt;
    // The materials travel as one array value, so that any number of them is
    // one statement of one text.
    static const QString keys =
        u"WITH k AS (SELECT DISTINCT m FROM unnest(CAST(? AS TEXT[])) AS u(m)), "
        u"c AS (SELECT COUNT(pg_advisory_xact_lock(hashtext('stock:' || CAST(? AS TEXT) || ':' || m))) AS n "
        u"FROM (SELECT m FROM k ORDER BY m) AS o)"_s;
    // The key list is the distinct materials of k, so the rows are selected for exactly the keys
    // that were taken.
    const QString body = lockingSql(db.dialect(), master, u"SELECT m FROM k"_s);
    // The bound values follow the placeholders: the array, the organisation for the key text, then
    // the organisation for 机构编号. The ", " continues the WITH into the master form's "s AS (". A
    // key text such as 'stock:01:A' matches the text postReceipt passes to lockKey.
    return Database::Statement{keys + (master ? u", "_s : u" "_s) + body,
                               {pgTextArray(sortedKeys(materials)), m_ctx.organCode(), m_ctx.organCode()}};
}

QHash<QString, QString> StockLedger::takeLocked(const QStringList& materials, bool master,
                                                const QList<QVariantList>& rows) {
    QHash<QString, QString> home;
    // Used when a save sent lockingStatement itself; the rows are taken as if selectLocked had
    // answered, second look included.
    takeLockedRows(sortedKeys(materials), master ? &home : nullptr, rows, true);
    return home;
}

void StockLedger::takeLockedRows(const QStringList& sorted, QHash<QString, QString>* home,
                                 const QList<QVariantList>& rows, bool lookAgain) {
    // Every requested material gets an entry first, so an empty list means "locked, no row", and
    // lockRowBy answers that without a query.
    for (const QString& m : sorted) m_locked.insert(m, {});
    for (const QVariantList& r : rows) {
        const QString material = r.at(6).toString();
        if (home) home->insert(material, r.at(7).toString());
        // A null 序号 is a master-joined material without a stock row; it stays an empty list.
        if (!r.at(0).isNull())
            m_locked[material].append(Row{r.at(0).toLongLong(), r.at(1).toDouble(), r.at(2).toDouble(),
                                          r.at(3).toDouble(), r.at(4).toDouble(), r.at(5).toString()});
    }
    // A material without a row: a second look, with its creation key held
    // (another workstation may have created the row before the key was ours).
    // A material the master does not hold is not locked at all.
    QStringList missing;
    for (const QString& m : sorted) {
        // A material missing from the master's answer is uncached, so a later posting looks it up
        // and locks it alone.
        if (home && !home->contains(m))
            m_locked.remove(m);
        else if (m_locked.value(m).isEmpty())
            missing << m;
    }
    // SQLite: the write transaction holds the whole database.
    if (!lookAgain || missing.isEmpty() || !m_ctx.db().isPostgres()) return;
    // The second look runs without the master and takes the missing materials' keys again, which
    // this transaction already holds; any row found now was created by another workstation before
    // the key was taken.
    takeLockedRows(missing, nullptr, selectLocked(missing, false), false);
}

QList<QVariantList> StockLedger::selectLocked(const QStringList& sorted, bool master) {
    Database& db = m_ctx.db();
    QList<QVariantList> rows;
    if (const std::optional<Database::Statement> st = lockingStatement(sorted, master)) {
        Query q(db, st->sql);
        q.bindAll(st->values).exec();
        while (q.next()) rows << q.row();
    } else {
        // On SQLite lockingSql fills "{keys}" through selectByKeys; the master form starts with "s
        // AS (", hence the added WITH.
        selectByKeys(db, (master ? u"WITH "_s : QString()) + lockingSql(db.dialect(), master, u"{keys}"_s),
                     {m_ctx.organCode()}, sorted, [&rows](Query& q) { rows << q.row(); });
    }
    return rows;
}

void StockLedger::lockStockRows(const QStringList& materials, QHash<QString, QString>* home) {
    const QStringList sorted = sortedKeys(materials);
    takeLockedRows(sorted, home, selectLocked(sorted, home != nullptr), true);
}

// Only materials already in the cache are kept up to date; a row is replaced by 序号, or appended
// when it is new, as from createRow.
void StockLedger::remember(const QString& material, const Row& row) {
    auto it = m_locked.find(material);
    if (it == m_locked.end()) return;
    for (Row& r : *it)
        if (r.id == row.id) {
            r = row;
            return;
        }
    it->append(row);
}

std::optional<StockLedger::Row> StockLedger::lockRowBy(StockLookup lookup, const QString& material,
                                                       const QString& warehouse) {
    // A cached material never goes to the database: OrganMaterial takes the first cached row, the
    // lowest 序号; a warehouse lookup needs an exact warehouse match, else std::nullopt.
    auto it = m_locked.constFind(material);
    if (it != m_locked.constEnd()) {
        for (const Row& r : *it)
            if (lookup == StockLookup::OrganMaterial || r.warehouse == warehouse) return r;
        return std::nullopt;
    }
    Database& db = m_ctx.db();
    QString where;
    QVariantList values;
    switch (lookup) {
    case StockLookup::OrganMaterial:
        where = u"机构编号 = ? AND 物料编号 = ?"_s;
        values = {m_ctx.organCode(), material};
        break;
    case StockLookup::OrganMaterialWarehouse:
        where = u"机构编号 = ? AND 物料编号 = ? AND 仓库编号 = ?"_s;
        values = {m_ctx.organCode(), material, warehouse};
        break;
    }
    // Where several rows match, the first one (by 序号) is the one posted.
    Query q(db, kRowColumns + u"WHERE "_s + where + u" ORDER BY 序号 LIMIT 1"_s + db.dialect().forUpdate());
    q.bindAll(values).exec();
    if (!q.next()) return std::nullopt;
    return Row{q.integer(0), q.num(1), q.num(2), q.num(3), q.num(4), q.text(5)};
}

std::optional<StockLedger::Row> StockLedger::lockRow(const StockMove& move) {
    return lockRowBy(move.lookup, move.material, move.warehouse);
}

StockLedger::Row StockLedger::createRow(const QString& material, const QString& warehouse, double quantity,
                                        double value, double averageCost, double onOrder, double latestPrice,
                                        bool inLineWarehouse) {
    Database& db = m_ctx.db();
    // The master supplies the row's limits and, unless the line's warehouse is kept, its
    // warehouse; without a master record the row gets the line's warehouse and limits of 0.
    Query master(db, u"SELECT 仓库编号, 最低存量, 最高存量 FROM Bas_物料信息表 WHERE 物料编号 = ?"_s);
    master.bind(material).exec();
    QString rowWarehouse = warehouse;
    double minimum = 0, maximum = 0;
    if (master.next()) {
        // With inLineWarehouse false, a line for warehouse B of a material whose master names A
        // creates its row in A.
        if (!inLineWarehouse) rowWarehouse = master.text(0);
        minimum = master.num(1);
        maximum = master.num(2);
    }
    // The row starts with nothing in production or outsourced; 最新单价 takes latestPrice.
    Row row{0, quantity, value, averageCost, onOrder, rowWarehouse};
    row.id = db.insertReturningId(
        u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 在产库存, 委外库存, 平均成本, "
        u"库存成本, 最新单价, 最低库存量, 最高库存量) VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)"_s,
        {m_ctx.organCode(), rowWarehouse, material, quantity, onOrder, averageCost, value, latestPrice, minimum, maximum},
        u"序号"_s);
    // The new row joins the cache only when the save had locked its material.
    remember(material, row);
    return row;
}

namespace {
const QString kJournalHead = u"INSERT INTO Lib_库存变动表 (机构编号, 单据日期, 创建日期, 物料编号, 仓库编号, 入库数量, 入库单价, "
                             u"出库数量, 出库单价, 类型编号, 对应单号, 单据类型, 当时库存, 库存金额, 创建人) VALUES "_s;
const QString kJournalGroup = u"(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
// writeJournal overwrites this element with the document's drawn number.
constexpr int kJournalNumber = 10; // position of 对应单号 in a journal row
} // namespace

void StockLedger::journal(const StockMove& move, double in, double inPrice, double out, double outPrice,
                          const QString& documentKind, const StockBalance& after) {
    // The document date falls back to today; the creation date is also a day start, so it holds no
    // time of day.
    QVariantList row{m_ctx.organCode(),
                     dayStartOf(move.documentDate.isValid() ? move.documentDate : m_ctx.today()),
                     dayStartOf(m_ctx.today()),
                     move.material,
                     move.warehouse,
                     in,
                     inPrice,
                     out,
                     outPrice,
                     move.typeCode,
                     move.documentNo,
                     documentKind,
                     after.quantity,
                     after.value,
                     m_ctx.operatorName()};
    // Deferred rows wait for writeJournal, which replaces move.documentNo with the drawn number.
    if (m_deferWrites) {
        m_pendingJournal.append(row);
        return;
    }
    m_ctx.db().exec(kJournalHead + kJournalGroup, row);
}

// A document's lines share their days; building a local date-time costs a
// time-zone lookup, so each day is built once per ledger.
const QDateTime& StockLedger::dayStartOf(const QDate& day) {
    // The cache is keyed by day, so a line building two dates from the same day does a single
    // time-zone lookup.
    auto it = m_dayStarts.find(day);
    if (it == m_dayStarts.end()) it = m_dayStarts.insert(day, dayStart(day));
    return *it;
}

// The first posting of a row records its 序号, so rows are written in first-posting order. Later
// postings only overwrite the balance: lines of +5 and +3 on a row of 10 leave one pending 18.
StockLedger::PendingRow& StockLedger::pendingRow(qint64 id, const StockBalance& after) {
    auto it = m_pendingRows.find(id);
    if (it == m_pendingRows.end()) {
        it = m_pendingRows.insert(id, {});
        m_pendingOrder.append(id);
    }
    it->quantity = after.quantity;
    it->value = after.value;
    it->averageCost = after.averageCost;
    return *it;
}

void StockLedger::writeStockRows(WriteBatch& batch) {
    // One update per row: on PostgreSQL the batch's writes reach the server
    // as one statement, in which a row must not be updated twice.
    QHash<qint64, double> inProduction = std::exchange(m_pendingInProduction, {});
    // Both pending collections are emptied as they are read, so a second call writes nothing
    // twice.
    for (const qint64 id : std::exchange(m_pendingOrder, {})) {
        const PendingRow& p = m_pendingRows.value(id);
        QString sql = u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ?, 平均成本 = ?"_s;
        QVariantList values{p.quantity, p.value, p.averageCost};
        // Only a purchase receipt sets latestPrice; 在途库存 is written with it, as 0 when no on-order
        // value was kept.
        if (p.latestPrice) {
            sql += u", 最新单价 = ?, 在途库存 = ?"_s;
            values << *p.latestPrice << p.onOrder.value_or(0);
        }
        // A production delta for a row already being updated is folded into that same statement;
        // the deltas left over get updates of their own below.
        if (const auto d = inProduction.constFind(id); d != inProduction.cend()) {
            sql += u", 在产库存 = 在产库存 + ?"_s;
            values << *d;
            inProduction.erase(d);
        }
        batch.add(sql + u" WHERE 序号 = ?"_s, values << id);
    }
    m_pendingRows.clear();
    for (auto it = inProduction.cbegin(); it != inProduction.cend(); ++it)
        batch.add(u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 + ? WHERE 序号 = ?"_s, {it.value(), it.key()});
}

void StockLedger::writeJournal(const QString& documentNo, WriteBatch& batch) {
    // Every pending journal row gets the same document number before the batch takes them.
    for (QVariantList& row : m_pendingJournal) row[kJournalNumber] = documentNo;
    batch.addRows(kJournalHead, kJournalGroup, m_pendingJournal);
    m_pendingJournal.clear();
}

StockBalance StockLedger::postReceipt(const StockMove& move, const std::optional<PurchaseReceiptEffect>& purchase,
                                      bool rowInLineWarehouse, int averageDecimals) {
    Database& db = m_ctx.db();
    // A row missing for a material the save did not lock is looked up again with its creation key
    // held; a material the save locked already had its key taken.
    std::optional<Row> row = lockRow(move);
    if (!row && !m_locked.contains(move.material)) {
        // Two workstations must not both create the row of one material
        // (lockMaterials took the key already).
        db.lockKey(u"stock:"_s + m_ctx.organCode() + u":"_s + move.material);
        row = lockRow(move);
    }
    StockBalance after;
    after.rowExists = true;
    if (row) {
        // Row 10 units worth 50, receipt 5 worth 30: 15 units, 80, average 80/15 = 5.333333 at 6
        // decimals.
        after.quantity = row->quantity + move.quantity;
        after.value = row->value + move.amount;
        after.averageCost = averageAfter(after.quantity, after.value, row->averageCost, averageDecimals);
        Row updated = *row;
        updated.quantity = after.quantity;
        updated.value = after.value;
        updated.averageCost = after.averageCost;
        // On order falls by what the receipt takes off, never below 0.
        if (purchase) updated.onOrder = std::max(0.0, row->onOrder - purchase->offOrder);
        if (m_deferWrites) {
            // One update per row at the end: the state after every line.
            PendingRow& p = pendingRow(row->id, after);
            if (purchase) {
                p.onOrder = updated.onOrder;
                p.latestPrice = purchase->latestPrice;
            }
        } else if (purchase) {
            db.exec(u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ?, 平均成本 = ?, 最新单价 = ?, 在途库存 = ? "
                    u"WHERE 序号 = ?"_s,
                    {after.quantity, after.value, after.averageCost, purchase->latestPrice, updated.onOrder, row->id});
        } else {
            db.exec(u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ?, 平均成本 = ? WHERE 序号 = ?"_s,
                    {after.quantity, after.value, after.averageCost, row->id});
        }
        // The cache keeps the new balance, so a second line of the same material builds on this
        // one.
        remember(move.material, updated);
    } else {
        after.quantity = move.quantity;
        after.value = move.amount;
        // A new row's average is the move's price, rounded like any other average, not amount over
        // quantity.
        after.averageCost = averageDecimals >= 0 ? roundTo(move.price, averageDecimals) : move.price;
        createRow(move.material, move.warehouse, after.quantity, after.value, after.averageCost, 0, 0, rowInLineWarehouse);
    }
    // Every receipt is journalled with the balance after it.
    journal(move, move.quantity, move.price, 0, 0, u"入库单"_s, after);
    return after;
}

// An issue never creates a row: without one, nothing is written to stock, rowExists stays as the
// default balance has it, and the journal still records the issue.
StockBalance StockLedger::postIssue(const StockMove& move, bool costByAmount) {
    Database& db = m_ctx.db();
    const std::optional<Row> row = lockRow(move);
    StockBalance after;
    if (row) {
        after.rowExists = true;
        after.quantity = row->quantity - move.quantity;
        // Four units at price 2.5 lower the value by 10 unless costByAmount takes move.amount; the
        // average cost does not change.
        after.value = row->value - (costByAmount ? move.amount : move.price * move.quantity);
        after.averageCost = row->averageCost;
        if (m_deferWrites) {
            pendingRow(row->id, after);
        } else {
            db.exec(u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ? WHERE 序号 = ?"_s,
                    {after.quantity, after.value, row->id});
        }
        Row updated = *row;
        updated.quantity = after.quantity;
        updated.value = after.value;
        remember(move.material, updated);
    }
    journal(move, 0, 0, move.quantity, move.price, u"出库单"_s, after);
    return after;
}

StockBalance StockLedger::postStocktaking(const StockMove& move) {
    StockMove m = move;
    // A stocktaking line always matches its own warehouse, whatever lookup the move carried.
    m.lookup = StockLookup::OrganMaterialWarehouse;
    // Inside a save (deferWrites) the posting works on the rows the save
    // locked and keeps its update for writeStockRows, like receipts;
    // otherwise it locks the row itself and writes at once.
    if (!m_deferWrites) forget(m.material);
    Database& db = m_ctx.db();
    const std::optional<Row> row = lockRow(m);
    StockBalance after;
    if (row) {
        after.rowExists = true;
        after.quantity = row->quantity + m.quantity;
        after.value = row->value + m.amount;
        // The average of a stocktaking is left unrounded.
        after.averageCost = averageAfter(after.quantity, after.value, row->averageCost, -1);
        if (m_deferWrites) {
            pendingRow(row->id, after);
            Row updated = *row;
            updated.quantity = after.quantity;
            updated.value = after.value;
            updated.averageCost = after.averageCost;
            remember(m.material, updated);
        } else {
            db.exec(u"UPDATE Lib_库存信息表 SET 实有库存 = ?, 库存成本 = ?, 平均成本 = ? WHERE 序号 = ?"_s,
                    {after.quantity, after.value, after.averageCost, row->id});
        }
    }
    journal(m, m.quantity, m.price, 0, 0, u"盘点单"_s, after);
    return after;
}

// Sets absolute values rather than adding them. The row is matched by warehouse and inserted,
// under its creation key, when missing. The journal row has type 999, zero quantities and the new
// balance.
StockBalance StockLedger::setOpeningStock(const Opening& o) {
    forget(o.material);
    Database& db = m_ctx.db();
    std::optional<Row> row = lockRowBy(StockLookup::OrganMaterialWarehouse, o.material, o.warehouse);
    if (!row) {
        db.lockKey(u"stock:"_s + m_ctx.organCode() + u":"_s + o.material);
        row = lockRowBy(StockLookup::OrganMaterialWarehouse, o.material, o.warehouse);
    }
    if (row) {
        QString sets = u"实有库存 = ?, 平均成本 = ?, 库存成本 = ?"_s;
        QVariantList values{o.quantity, o.averageCost, o.value};
        // keepOnOrder and keepLimits leave those columns of an existing row as they are; an
        // inserted row takes them from o in every case.
        if (!o.keepOnOrder) {
            sets += u", 在途库存 = ?"_s;
            values << o.onOrder;
        }
        if (!o.keepLimits) {
            sets += u", 最低库存量 = ?, 最高库存量 = ?"_s;
            values << o.minimum << o.maximum;
        }
        values << row->id;
        db.exec(u"UPDATE Lib_库存信息表 SET "_s + sets + u" WHERE 序号 = ?"_s, values);
    } else {
        db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 在途库存, 在产库存, 委外库存, 平均成本, "
                u"库存成本, 最新单价, 最低库存量, 最高库存量) VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, 0, ?, ?)"_s,
                {m_ctx.organCode(), o.warehouse, o.material, o.quantity, o.onOrder, o.averageCost, o.value, o.minimum,
                 o.maximum});
    }
    StockBalance after{true, o.quantity, o.value, o.averageCost};
    StockMove m;
    m.material = o.material;
    m.warehouse = o.warehouse;
    m.typeCode = u"999"_s;
    m.documentDate = m_ctx.today();
    journal(m, 0, 0, 0, 0, u"期初设置"_s, after);
    return after;
}

// The relative update goes to the lowest 序号 row of the material. Only when there is none is the
// key taken and the update tried again; a row still missing is then created in the master's
// warehouse, with the quantity on order and price as its average and latest price.
void StockLedger::addOnOrder(const QString& material, double quantity, double price) {
    forget(material);
    Database& db = m_ctx.db();
    // Relative update: no read-modify-write, so concurrent orders add up.
    Query q(db, u"UPDATE Lib_库存信息表 SET 在途库存 = 在途库存 + ? WHERE 序号 = (SELECT MIN(序号) FROM Lib_库存信息表 "
                u"WHERE 机构编号 = ? AND 物料编号 = ?)"_s);
    q.bindAll({quantity, m_ctx.organCode(), material}).exec();
    if (q.rowsAffected() > 0) return;
    db.lockKey(u"stock:"_s + m_ctx.organCode() + u":"_s + material);
    Query again(db, u"UPDATE Lib_库存信息表 SET 在途库存 = 在途库存 + ? WHERE 序号 = (SELECT MIN(序号) FROM "
                    u"Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ?)"_s);
    again.bindAll({quantity, m_ctx.organCode(), material}).exec();
    if (again.rowsAffected() > 0) return;
    createRow(material, QString(), 0, 0, price, quantity, price, false);
}

void StockLedger::addInProduction(const QString& product, double delta) {
    if (delta == 0) return;
    // Inside a save that locked the product's rows: the relative update goes
    // with the save's last writes.
    if (m_deferWrites)
        if (auto it = m_locked.constFind(product); it != m_locked.cend() && !it->isEmpty()) {
            // The delta goes to the first cached row, the same lowest-序号 row the direct update
            // picks.
            m_pendingInProduction[it->first().id] += delta;
            return;
        }
    Database& db = m_ctx.db();
    static const QString sql = u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 + ? WHERE 序号 = (SELECT MIN(序号) FROM "
                               u"Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ?)"_s;
    const QVariantList values{delta, m_ctx.organCode(), product};
    Query q(db, sql);
    q.bindAll(values).exec();
    if (q.rowsAffected() > 0) return;
    db.lockKey(u"stock:"_s + m_ctx.organCode() + u":"_s + product);
    Query again(db, sql);
    again.bindAll(values).exec();
    if (again.rowsAffected() > 0) return;
    forget(product);
    // The row is created with zeros and the delta is then added to it by 序号.
    const Row row = createRow(product, QString(), 0, 0, 0, 0, 0, false);
    db.exec(u"UPDATE Lib_库存信息表 SET 在产库存 = 在产库存 + ? WHERE 序号 = ?"_s, {delta, row.id});
}

void StockLedger::reduceOnOrder(const QString& material, double quantity) {
    // A read-then-write on the locked row: no row means no change, and on order never goes below
    // 0.
    if (quantity == 0) return;
    auto row = lockRowBy(StockLookup::OrganMaterial, material, {});
    if (!row) return;
    row->onOrder = std::max(0.0, row->onOrder - quantity);
    m_ctx.db().exec(u"UPDATE Lib_库存信息表 SET 在途库存 = ? WHERE 序号 = ?"_s, {row->onOrder, row->id});
    remember(material, *row);
}

// Goes through the cache or takes a row lock; without a row the balance is default-constructed.
StockBalance StockLedger::lockedBalance(const QString& material, StockLookup lookup, const QString& warehouse) {
    const std::optional<Row> row = lockRowBy(lookup, material, warehouse);
    if (!row) return {};
    return StockBalance{true, row->quantity, row->value, row->averageCost};
}

// Reads without a lock; an empty warehouse takes the material's first row in any warehouse.
StockBalance StockLedger::balance(const QString& material, const QString& warehouse) const {
    Query q(m_ctx.db(), warehouse.isEmpty()
                            ? u"SELECT 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ? "
                              u"ORDER BY 序号 LIMIT 1"_s
                            : u"SELECT 实有库存, 库存成本, 平均成本 FROM Lib_库存信息表 WHERE 机构编号 = ? AND 物料编号 = ? "
                              u"AND 仓库编号 = ? ORDER BY 序号 LIMIT 1"_s);
    q.bind(m_ctx.organCode()).bind(material);
    if (!warehouse.isEmpty()) q.bind(warehouse);
    q.exec();
    if (!q.next()) return {};
    return StockBalance{true, q.num(0), q.num(1), q.num(2)};
}

} // namespace tarvik
