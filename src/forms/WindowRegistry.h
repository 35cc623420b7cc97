#pragma once

#include "core/Session.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tarvik {

class FunctionWindow;

// From window kind (e.g. "Bas_InitClientForm") to the code that creates it.
// Each domain registers its windows in its ui/Windows.cpp.
class WindowRegistry {
public:
    using Factory = std::function<FunctionWindow*(AppContext& ctx)>;

    void add(const QString& kind, Factory factory) { m_factories.insert(kind, std::move(factory)); }
    bool has(const QString& kind) const { return m_factories.contains(kind); }
    // Every kind registered, in name order.
    QStringList kinds() const {
        QStringList out = m_factories.keys();
        out.sort();
        return out;
    }
    FunctionWindow* create(const QString& kind, AppContext& ctx) const {
        const auto it = m_factories.constFind(kind);
        return it == m_factories.constEnd() ? nullptr : (*it)(ctx);
    }

private:
    QHash<QString, Factory> m_factories;
};

// Every window the program has, registered by the domains.
void registerAllWindows(WindowRegistry& registry);

} // namespace tarvik
