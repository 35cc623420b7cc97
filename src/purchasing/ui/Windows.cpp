#include "purchasing/ui/PurchaseOrderWindows.h"
#include "purchasing/ui/PurchaseReturnWindows.h"
#include "forms/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

template <class W, class... Args> WindowRegistry::Factory make(Args... args) {
    return [=](AppContext& ctx) -> FunctionWindow* { return new W(ctx, args...); };
}

} // namespace

// The purchasing module's windows, by kind.
void registerPurchasingWindows(WindowRegistry& registry) {
    using O = PurchaseOrderWindow;
    using L = PurchaseOrderListWindow;
    registry.add(u"Pur_EnterPurchasNoteForm"_s, make<O>(O::Mode::Entry));
    registry.add(u"Pur_EditPurchasNoteForm"_s, make<O>(O::Mode::Edit));
    registry.add(u"Pur_ShowPurchasNoteForm"_s, make<O>(O::Mode::Show));
    registry.add(u"Pur_ListPurchasNoteEditForm"_s, make<L>(L::Mode::Edit));
    registry.add(u"Pur_FindPurchasNoteForm"_s, make<L>(L::Mode::Find));
    registry.add(u"Pur_ListPurchasNoteCheckForm"_s, make<L>(L::Mode::Approval));
    registry.add(u"Pur_CheckPurchasNoteForm"_s, make<PurchaseApprovalWindow>());

    // Purchase returns: entry, approval, query and display, and the orders a return is taken from.
    using R = PurchaseReturnWindow;
    using RL = PurchaseReturnListWindow;
    registry.add(u"Pur_EnterPurchasExitNoteForm"_s, make<R>(R::Mode::Entry));
    registry.add(u"Pur_ShowPurchasExitNoteForm"_s, make<R>(R::Mode::Show));
    registry.add(u"Pur_ListPurchasExitNoteForm"_s, make<RL>(RL::Mode::Approval));
    registry.add(u"Pur_FindPurchasExitNoteForm"_s, make<RL>(RL::Mode::Find));
    registry.add(u"Pur_CheckPurchasExitNoteForm"_s, make<PurchaseReturnApprovalWindow>());
    registry.add(u"Pub_ListReturnablePurchasForm"_s, make<ReturnableOrderPicker>());

    // Materials and providers come from the basic-data pickers, which know these windows.
}

} // namespace tarvik
