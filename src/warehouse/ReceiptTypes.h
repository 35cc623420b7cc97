#pragma once

#include "warehouse/StockLedger.h"

#include <QList>
#include <QString>

namespace tarvik {

// Whom "交库单位：" names, and which picker its button opens.
enum class ReceiptParty {
    Source,     // the source document fills it (the button opens nothing)
    Department, // the department picker (a provider may still be chosen by double-click)
};

// What each receipt type does, by the name the type list shows
// (Bas_移动类型表, codes beginning with "1"). The entry window and the
// receipt service read this one table.
struct ReceiptType {
    QString name;             // 类型名称
    QString source;           // the source documents (registered by their module); empty: none
    QString sourcePicker;     // window offering the sources
    QString noSourceMessage;  // shown when no module offers the source
    bool linesByHand = false; // lines come from the material picker
    // With no source registered, lines are chosen by hand and the number is free text.
    bool byHandWithoutSource = false;
    ReceiptParty party = ReceiptParty::Source;
    bool looksUpProvider = false; // leaving "交库单位：" looks the provider up by name
    bool payable = false;         // "待付" owes the party a payable
    bool settledAtOnce = false;   // leaving the type sets "即结"
    bool negative = false;        // goods go out: quantities are negative
    bool feeTotal = false;        // the total is the processing fees, not the amounts
    bool showsOrdered = false;    // the grid shows 采购数量
    StockLookup lookup = StockLookup::OrganMaterial; // the stock row the posting uses
    bool rowInLineWarehouse = false; // a new stock row goes to the line's warehouse
    int averageDecimals = -1;        // the average cost after a posting is rounded to these (-1: not rounded)
};

const QList<ReceiptType>& receiptTypeTable();
// nullptr for a name the table does not hold.
const ReceiptType* receiptType(const QString& name);

} // namespace tarvik
