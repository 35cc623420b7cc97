#pragma once

// The money of a generated plant: after the stock documents and deliveries,
// the plant's cash and bank accounts are opened, and most receivable items
// (of the deliveries, sales issues and returns) and payable items (of the
// goods receipts) are settled by receipts and payments some weeks after their
// day, grouped per party and day:
//
//   - about 85 in 100 items are settled in full, 5 in part, 10 stay open;
//     items whose day of payment lies beyond the plant's last day stay open
//     too, so the reminders find recent open items;
//   - a customer's return item is settled together with the customer's
//     latest delivery paid after it.
//
// Both writers give the same rows: ViaServices saves receipts and payments
// through MoneyDocumentService (the administrator's session, the clock at
// the document's day), Bulk writes the same rows with multi-row statements,
// keeping balances and settled amounts in memory with the services' rules.

#include "PlantGenerator.h"
#include "PlantPlan.h"

namespace tarvik::plant {

struct GeneratedMoney {
    int receivables = 0; // the receivable items found
    int receipts = 0;
    int payments = 0;
};

// The tables the money plan writes (Cas_应付款信息表 is the stock plan's, and
// settled here).
QStringList moneyTables();

// Writes the plant's money from its first day to `lastDay`. The payables of
// the goods receipts and the receivables of the deliveries (DeliveryPlan.h)
// must be written already.
GeneratedMoney generateMoney(Database& db, const PlantScale& scale, const MasterPlan& master, const QDate& lastDay,
                             quint64 seed, GenerateMode mode);

} // namespace tarvik::plant
