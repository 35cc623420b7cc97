#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tarvik {

// One item of the main window's function menu. The caption is the function's
// name for rights, favourites and the operation log; the window is the kind
// of child window it opens (empty: the item has no window of its own).
struct FunctionItem {
    QString code;       // 功能编号, hierarchical
    QString caption;    // 功能名称
    QString parentCode; // 父功能号 (a module row names itself)
    QString window;     // window kind, e.g. "Bas_InitClientForm"
    bool gated = true;  // passes the rights gate before opening
    bool isGroup = false;
};

// The whole function menu in order: module rows, sub-menu rows and items.
const std::vector<FunctionItem>& functionCatalog();
const FunctionItem* findFunction(const QString& caption);
// Captions of the items that can be granted (not groups), in menu order.
QStringList grantableFunctions();

} // namespace tarvik
