#include "forms/FunctionWindow.h"

namespace tarvik {

void FunctionWindow::closeWindow() {
    if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
    else close();
}

} // namespace tarvik
