#include "production/ui/OrderOpeners.h"

namespace tarvik {

FunctionWindow* openOrderForEdit(FunctionWindow&, const QString&, OrderChanged) { return nullptr; }
FunctionWindow* openOrderReview(FunctionWindow&, const QString&, OrderChanged) { return nullptr; }
FunctionWindow* openOrderDisplay(FunctionWindow&, const QString&, const QString&, bool) { return nullptr; }

} // namespace tarvik
