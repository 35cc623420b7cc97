/*
 * Registers each production window kind with the registry as a named factory. Each factory takes
 * the AppContext and returns a newly built FunctionWindow. Several kinds share one class and
 * differ only in the Mode passed to its constructor, so one class can serve entry, edit, show or
 * find under different kind names. The kind strings are the registry keys, so they stay exactly as
 * written, odd spellings such as "From" included.
 */
#include "forms/WindowRegistry.h"
#include "production/ui/DeliveryWindows.h"
#include "production/ui/OrderListWindows.h"
#include "production/ui/OrderWindows.h"
#include "production/ui/ProgressWindows.h"
#include "production/ui/RequisitionWindows.h"
#include "production/ui/ReturnWindows.h"
#include "production/ui/SendNoteWindows.h"
#include "production/ui/SheetWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The production module's windows, by kind.
void registerProductionWindows(WindowRegistry& registry) {
    // The three sheet windows take no parent here, so their constructors' default nullptr parent
    // applies. The find window is a DataWindow rather than a SheetWindowBase, yet it still
    // converts to FunctionWindow* like the others.
    registry.add(u"Pro_EnterGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEntryWindow(ctx); });
    registry.add(u"Pro_FindGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetFindWindow(ctx); });
    registry.add(u"Pro_EditGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEditWindow(ctx); });
    // Production order entry, edit, review and display each have a class of their own rather than
    // a shared class with a Mode.
    registry.add(u"Pro_EnterProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderEntryWindow(ctx); });
    registry.add(u"Pro_EditProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderEditWindow(ctx); });
    registry.add(u"Pro_CheckProductnoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderReviewWindow(ctx); });
    registry.add(u"Pro_ShowProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderDisplayWindow(ctx); });

    // Production order lists and the order picker.
    using Review = OrderReviewListWindow;
    using Find = OrderFindWindow;
    // One review-list class serves both kinds; Approval and Reversal decide which of the two lists
    // the window becomes.
    registry.add(u"Pro_ListProductNoteCheckForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Review(ctx, Review::Mode::Approval); });
    registry.add(u"Pro_ListProductNoteCheck2Form"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Review(ctx, Review::Mode::Reversal); });
    registry.add(u"Pro_ListProductNoteEditFrom"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new OrderEditListWindow(ctx); });
    registry.add(u"Pro_AnpaiProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ScheduleWindow(ctx); });
    // The two find kinds build the same OrderFindWindow; only Mode::Find versus Mode::Query tells
    // them apart.
    registry.add(u"Pro_FindrProductNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Find(ctx, Find::Mode::Find); });
    registry.add(u"Pro_FindProductNote2Form"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Find(ctx, Find::Mode::Query); });
    // This kind opens the order picker, not a list window, even though its name resembles the list
    // kinds above.
    registry.add(u"Pro_ListProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderPicker(ctx); });

    // Send-to-warehouse notes.
    using Send = SendNoteWindow;
    // Entry and Show build the same SendNoteWindow in different modes, while the find kind has its
    // own class.
    registry.add(u"Pro_EnterSendLibForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Send(ctx, Send::Mode::Entry); });
    registry.add(u"Pro_FindSendLibForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SendNoteFindWindow(ctx); });
    registry.add(u"Pro_ShowSendLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Send(ctx, Send::Mode::Show); });

    // Customer returns.
    registry.add(u"Pro_EnterExitProductForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ReturnWindow(ctx, ReturnWindow::Mode::Entry); });
    // These two return kinds are registered under "Sel_" names, although this function registers
    // them for the production module.
    registry.add(u"Sel_FindExitProductForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ReturnFindWindow(ctx); });
    registry.add(u"Sel_ShowExitProductForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ReturnWindow(ctx, ReturnWindow::Mode::Show); });

    // Delivery notes, the delivery reminder and the finished goods.
    using Delivery = DeliveryWindow;
    using Deliveries = DeliveryListWindow;
    // Delivery entry, edit and show share DeliveryWindow; the two list kinds share
    // DeliveryListWindow in Edit and Find modes.
    registry.add(u"Pro_EnterSendGoodsForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Delivery(ctx, Delivery::Mode::Entry); });
    registry.add(u"Pro_EditSendGoodsForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Delivery(ctx, Delivery::Mode::Edit); });
    registry.add(u"Pro_ShowGoodsForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Delivery(ctx, Delivery::Mode::Show); });
    registry.add(u"Pro_ListSendGoodsEditFrom"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Deliveries(ctx, Deliveries::Mode::Edit); });
    registry.add(u"Pro_FindSendGoodsForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Deliveries(ctx, Deliveries::Mode::Find); });
    registry.add(u"Pro_AlterSendGoodForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new DeliveryReminderWindow(ctx); });
    registry.add(u"Pro_FindGoodsInfoForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new GoodsInfoWindow(ctx); });

    // Production progress.
    registry.add(u"Pro_EnterprintingProcFrom"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ProgressEntryWindow(ctx); });
    // Progress entry, its order list, edit and find each use a separate class, so no Mode argument
    // is passed.
    registry.add(u"Pro_ListProductNotesForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ProgressOrderListWindow(ctx); });
    registry.add(u"Pro_EditProductProgressForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ProgressEditWindow(ctx); });
    registry.add(u"Pro_FindProcessForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ProgressFindWindow(ctx); });

    // Requisition plans.
    using Plan = RequisitionPlanWindow;
    // The requisition order list, the plan entry and show modes of RequisitionPlanWindow, and the
    // find window cover the requisition plans.
    registry.add(u"Pro_ListProductNotePlanForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new RequisitionOrderListWindow(ctx); });
    registry.add(u"Pro_EnterMaterialPlanForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Plan(ctx, Plan::Mode::Entry); });
    registry.add(u"Pro_ShowMaterialPlanForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Plan(ctx, Plan::Mode::Show); });
    registry.add(u"Pro_FindMaterialPlanForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new RequisitionFindWindow(ctx); });
}

} // namespace tarvik
