#pragma once

#include "admin/Rights.h"

#include <QTreeWidget>

namespace tarvik {

// The function catalogue as a tree: modules, their groups and functions in
// 功能编号 order. Each item carries its 功能编号.
class FunctionTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit FunctionTreeWidget(QWidget* parent = nullptr);

    void setFunctions(const FunctionTree& functions);
    const FunctionTree& functions() const { return m_functions; }

    // The 功能编号 of the current item, or empty.
    QString currentCode() const;
    // Makes the item of a function (by name) or group current; false when absent.
    bool selectName(const QString& name);

private:
    FunctionTree m_functions;
};

} // namespace tarvik
