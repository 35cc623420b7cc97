#pragma once

#include "warehouse/StockLedger.h"

#include <QList>
#include <QString>

namespace tarvik {

// Which picker a button or double-click on "签收单位：" opens.
enum class IssueParty {
    None,
    Department,
    Customer,
    Supplier,
};

// What each issue type does, by the name the type list shows
// (Bas_移动类型表, codes beginning with "2"). The entry window and the issue
// service read this one table.
struct IssueType {
    QString name;            // 类型名称
    QString source;          // the source documents (registered by their module); empty: none
    QString sourcePicker;    // window offering the sources
    QString noSourceMessage; // shown when no module offers the source yet
    bool linesByHand = false;          // double-clicking the grid opens the material picker
    bool byHandWithoutSource = false;  // with no source registered: lines by hand, 对应单号 typed
    IssueParty partyButton = IssueParty::None;      // the "签收单位：" button
    IssueParty partyDoubleClick = IssueParty::None; // double-clicking "签收单位："
    bool looksUpCustomer = false; // leaving "签收单位：" looks the customer up by name ("即结" when unknown)
    bool closesSource = true;     // the save needs and closes a source document
    StockLookup lookup = StockLookup::OrganMaterial; // the stock row each line is checked against and posts to
};

const QList<IssueType>& issueTypeTable();
// nullptr for a name the table does not hold.
const IssueType* issueType(const QString& name);

} // namespace tarvik
