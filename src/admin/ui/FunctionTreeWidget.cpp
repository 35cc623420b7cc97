/*
 * Fills a one-column tree from a FunctionTree by walking child codes down from the root code, and
 * stores each node's 功能编号 in Qt::UserRole on its item. currentCode reads that code back from the
 * current item. selectName searches the shown names at every level.
 */
#include "admin/ui/FunctionTreeWidget.h"

#include <functional>

namespace tarvik {

FunctionTreeWidget::FunctionTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
}

void FunctionTreeWidget::setFunctions(const FunctionTree& functions) {
    m_functions = functions;
    clear();
    // A std::function is used so the lambda can call itself. A null parent item means the new item
    // goes at the top level of the widget.
    const std::function<void(QTreeWidgetItem*, const QString&)> addChildren = [&](QTreeWidgetItem* parent,
                                                                                 const QString& code) {
        for (const QString& child : m_functions.childCodes(code)) {
            const FunctionNode* n = m_functions.find(child);
            // A child code that find() cannot resolve is skipped together with its whole subtree,
            // because the recursion below never runs for it.
            if (!n) continue;
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
            item->setText(0, n->name);
            item->setData(0, Qt::UserRole, n->code);
            addChildren(item, n->code);
        }
    };
    addChildren(nullptr, QString());
    expandToDepth(0);
}

QString FunctionTreeWidget::currentCode() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

bool FunctionTreeWidget::selectName(const QString& name) {
    // When several items share the name, the first one in the returned list becomes current.
    const QList<QTreeWidgetItem*> found = findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) return false;
    setCurrentItem(found.first());
    return true;
}

} // namespace tarvik
