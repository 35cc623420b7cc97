/*
 * Opens the three order windows for the lists. Each opener asks the host of `from` to open a
 * window of a fixed kind, casts it to the expected order window class and hands it the order
 * number. When the window exists but cannot load the order, it is closed again and nullptr is
 * returned. A caller therefore gets either a window showing the order or nothing.
 */
#include "production/ui/OrderOpeners.h"

#include "production/ui/OrderWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The window of `kind` opened through the main window under `caption`.
template <class W> W* openAs(FunctionWindow& from, const QString& kind, const QString& caption) {
    // No host, or a window of another class, both give nullptr.
    return from.host() ? qobject_cast<W*>(from.host()->openWindow(kind, caption)) : nullptr;
}

// A window that could not show its order closes again.
FunctionWindow* shownOrClosed(FunctionWindow* w, bool shown) {
    // nullptr stays nullptr, and a window that showed its order is returned unchanged.
    if (!w || shown) return w;
    w->closeWindow();
    return nullptr;
}

} // namespace

FunctionWindow* openOrderForEdit(FunctionWindow& from, const QString& number, OrderChanged changed) {
    auto* w = openAs<OrderEntryWindow>(from, u"Pro_EditProductNoteForm"_s, from.functionName());
    // `w &&` keeps editOrder from being called on nullptr; shownOrClosed then returns nullptr in
    // either failing case.
    return shownOrClosed(w, w && w->editOrder(number, std::move(changed)));
}

FunctionWindow* openOrderReview(FunctionWindow& from, const QString& number, OrderChanged changed) {
    auto* w = openAs<OrderReviewWindow>(from, u"Pro_CheckProductnoteForm"_s, from.functionName());
    return shownOrClosed(w, w && w->reviewOrder(number, std::move(changed)));
}

FunctionWindow* openOrderDisplay(FunctionWindow& from, const QString& number, const QString& caption, bool showPrice) {
    auto* w = openAs<OrderDisplayWindow>(from, u"Pro_ShowProductNoteForm"_s, caption);
    return shownOrClosed(w, w && w->displayOrder(number, showPrice));
}

} // namespace tarvik
