#pragma once

#include <QString>
#include <functional>

namespace tarvik {

class FunctionWindow;

// The order windows as the lists open them (opened through the main window
// as children of `from`). `changed` is called with the order number after
// the opened window stored a change, so that the list can run its query
// again and move to the order. Each returns the window, or nullptr when it
// could not be opened.
using OrderChanged = std::function<void(const QString& number)>;

// Pro_EditProductNoteForm on a stored order.
FunctionWindow* openOrderForEdit(FunctionWindow& from, const QString& number, OrderChanged changed);
// Pro_CheckProductnoteForm (the review) on an order awaiting review; the
// review takes the caption of `from`.
FunctionWindow* openOrderReview(FunctionWindow& from, const QString& number, OrderChanged changed);
// Pro_ShowProductNoteForm with `caption` ("派工单打印" prints dispatch
// sheets and opens on the process page); the unit price shown or hidden.
FunctionWindow* openOrderDisplay(FunctionWindow& from, const QString& number, const QString& caption, bool showPrice);

} // namespace tarvik
