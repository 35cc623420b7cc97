#pragma once

#include "forms/FunctionWindow.h"
#include "forms/WindowRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QPointer>
#include <initializer_list>

// What window tests need of the main window: windows of the registered
// kinds opened for one another, and Chinese typed as an input method commits it.
namespace tarvik::test {

// Creates each kind once (a kind nobody registered gives nullptr, as in the
// main window), gives it the caption and shows it.
class WindowTestHost : public WindowHost {
public:
    using Registrar = void (*)(WindowRegistry&);
    WindowTestHost(AppContext& ctx, std::initializer_list<Registrar> registrars) : m_ctx(ctx) {
        for (Registrar r : registrars) r(m_registry);
    }
    ~WindowTestHost() override {
        for (const QPointer<FunctionWindow>& w : std::as_const(m_open)) delete w.data();
    }
    FunctionWindow* openWindow(const QString& kind, const QString& caption) override {
        if (!m_registry.has(kind)) return nullptr;
        QPointer<FunctionWindow>& w = m_open[kind];
        if (!w) {
            w = m_registry.create(kind, m_ctx);
            w->setHost(this);
        }
        w->setWindowTitle(caption);
        w->show();
        return w;
    }
    template <class W> W* window(const QString& kind) { return qobject_cast<W*>(m_open.value(kind).data()); }

private:
    AppContext& m_ctx;
    WindowRegistry m_registry;
    QHash<QString, QPointer<FunctionWindow>> m_open;
};

inline void typeChinese(QWidget* edit, const QString& text) {
    edit->setFocus();
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(edit, &e);
}

} // namespace tarvik::test
