#include "forms/WindowRegistry.h"
#include "production/ui/DeliveryWindows.h"
#include "production/ui/OrderListWindows.h"
#include "production/ui/OrderWindows.h"
#include "production/ui/ReturnWindows.h"
#include "production/ui/SheetWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

// The production module's windows, by kind.
void registerProductionWindows(WindowRegistry& registry) {
    registry.add(u"Pro_EnterGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEntryWindow(ctx); });
    registry.add(u"Pro_FindGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetFindWindow(ctx); });
    registry.add(u"Pro_EditGongNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new SheetEditWindow(ctx); });
    registry.add(u"Pro_EnterProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderEntryWindow(ctx); });
    registry.add(u"Pro_EditProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderEditWindow(ctx); });
    registry.add(u"Pro_CheckProductnoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderReviewWindow(ctx); });
    registry.add(u"Pro_ShowProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderDisplayWindow(ctx); });

    // Production order lists and the order picker.
    using Review = OrderReviewListWindow;
    using Find = OrderFindWindow;
    registry.add(u"Pro_ListProductNoteCheckForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Review(ctx, Review::Mode::Approval); });
    registry.add(u"Pro_ListProductNoteCheck2Form"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Review(ctx, Review::Mode::Reversal); });
    registry.add(u"Pro_ListProductNoteEditFrom"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new OrderEditListWindow(ctx); });
    registry.add(u"Pro_AnpaiProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ScheduleWindow(ctx); });
    registry.add(u"Pro_FindrProductNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Find(ctx, Find::Mode::Find); });
    registry.add(u"Pro_FindProductNote2Form"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Find(ctx, Find::Mode::Query); });
    registry.add(u"Pro_ListProductNoteForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OrderPicker(ctx); });

    // Customer returns.
    registry.add(u"Pro_EnterExitProductForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ReturnWindow(ctx, ReturnWindow::Mode::Entry); });
    registry.add(u"Sel_FindExitProductForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new ReturnFindWindow(ctx); });
    registry.add(u"Sel_ShowExitProductForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ReturnWindow(ctx, ReturnWindow::Mode::Show); });

    // Delivery notes, the delivery reminder and the finished goods.
    using Delivery = DeliveryWindow;
    using Deliveries = DeliveryListWindow;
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
}

} // namespace tarvik
