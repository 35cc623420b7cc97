#pragma once

#include <QStringList>

namespace tarvik {

class Database;

// Verifies the books of a database and lists every violation found:
// - each stock row (organisation, material, warehouse) agrees with its
//   journal: replaying the journal rows posted to it (from its last
//   opening-stock row) gives every running balance and ends at the row's
//   quantity and value;
// - every document number is unique;
// - no document header is without lines, no line without its header, and
//   every stock document line (receipts, issues, stocktaking notes) has its
//   journal row;
// - the settled amount of every receivable and payable equals the sum of
//   its settlement lines (where those lines exist);
// - each cash and bank account's journal replays by 序号 to its 账户余额
//   (maintenance rows set the balance, the others move it);
// - no bill of materials holds its own parent at any depth;
// - stock in production: the first stock row (lowest 序号) of each
//   organisation and product holds Σ(订单数量 − 入库数量) of the product's
//   production orders, its other rows 0;
// - each production order has its row of process data, of material summary
//   and of pictures, and no such row is without its order.
// Tables that a database does not hold yet are skipped.
struct LedgerReport {
    QStringList violations;
    int stockRowsChecked = 0;
    int documentsChecked = 0;
    bool ok() const { return violations.isEmpty(); }
};

LedgerReport checkLedger(Database& db);

} // namespace tarvik
