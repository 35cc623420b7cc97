#pragma once

#include "forms/DataGrid.h"
#include "forms/DataWindow.h"
#include "forms/FunctionWindow.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QTest>

namespace tarvik {
void registerBasicWindows(WindowRegistry&);
void registerFormsWindows(WindowRegistry&);
} // namespace tarvik

namespace tarvik::test {

// Opens the basic windows and pickers for one another, as the main window does.
class BasicHost : public WindowHost {
public:
    explicit BasicHost(AppContext& ctx) : m_ctx(ctx) {
        registerFormsWindows(m_registry);
        registerBasicWindows(m_registry);
    }
    ~BasicHost() override {
        for (const QPointer<FunctionWindow>& w : std::as_const(m_open)) delete w.data();
    }
    FunctionWindow* openWindow(const QString& kind, const QString& caption) override {
        QPointer<FunctionWindow>& w = m_open[kind];
        if (!w) {
            w = m_registry.create(kind, m_ctx);
            if (!w) return nullptr;
            w->setHost(this);
        }
        w->setWindowTitle(caption);
        w->applyMenuPreset(caption);
        w->show();
        return w;
    }
    // A window as its menu item opens it.
    template <class W = FunctionWindow> W* open(const QString& kind, const QString& caption = {}) {
        FunctionWindow* w = m_registry.create(kind, m_ctx);
        w->setHost(this);
        m_open[kind + QStringLiteral("#menu")] = w;
        if (!caption.isEmpty()) {
            w->setWindowTitle(caption);
            w->applyMenuPreset(caption);
        }
        w->show();
        QApplication::setActiveWindow(w);
        [&] { QVERIFY(QTest::qWaitForWindowActive(w)); }();
        return qobject_cast<W*>(w);
    }
    PickerWindow* picker(const QString& kind) const { return qobject_cast<PickerWindow*>(m_open.value(kind).data()); }
    // Other modules add their windows to the host's.
    WindowRegistry& registry() { return m_registry; }

private:
    AppContext& m_ctx;
    WindowRegistry m_registry;
    QHash<QString, QPointer<FunctionWindow>> m_open;
};

// A window that only calls pickers: one lookup edit that receives the choice.
class Caller : public DataWindow {
public:
    explicit Caller(AppContext& ctx, const QString& caption) : DataWindow(ctx) {
        setWindowTitle(caption);
        edit = new LookupEdit(this);
        body()->addWidget(edit);
    }
    LookupEdit* edit;
};

inline int count(Database& db, const QString& sql, const QVariantList& values = {}) {
    return db.scalar(sql, values).toInt();
}

inline int saidCount(const ScriptedPrompts& p, ScriptedPrompts::Kind kind) {
    int n = 0;
    for (const auto& s : p.said) n += s.kind == kind;
    return n;
}

// Types into an input and leaves it the way the user does: Enter moves on.
inline void typeAndLeave(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void click(DataWindow* w, const QString& button) { QTest::mouseClick(w->button(button), Qt::LeftButton); }

// Searches the open picker (by description or bar code) and clicks 选择.
inline void choose(BasicHost& host, const QString& kind, const QString& text) {
    PickerWindow* p = host.picker(kind);
    QVERIFY(p);
    p->searchBox()->clear();
    QTest::keyClicks(p->searchBox(), text);
    QTest::keyClick(p->searchBox(), Qt::Key_Return);
    QTest::mouseClick(p->chooseButton(), Qt::LeftButton);
}

inline QStringList column(const DataGrid* grid, const QString& name) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->value(r, name).toString();
    return out;
}

} // namespace tarvik::test
