#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "warehouse/ui/IssueWindows.h"
#include "warehouse/ui/OpeningStockWindows.h"
#include "warehouse/ui/OtherRequestWindows.h"
#include "warehouse/ui/ReceiptWindows.h"
#include "warehouse/ui/SemiFinishedWindows.h"
#include "warehouse/ui/StockQueryWindows.h"
#include "warehouse/ui/StocktakingWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// A source-document picker for the windows of `tags`: rows listed by the
// service of those windows.
WindowRegistry::Factory picker(const QString& caption, const QString& searchLabel, ServicePicker::Lister lister,
                               const QString& emptyMessage, const QStringList& tags) {
    return [=](AppContext& ctx) -> FunctionWindow* {
        return new ServicePicker(ctx, caption, searchLabel, lister, tags, emptyMessage);
    };
}

// A picker of the receipt entry's source documents of one receipt type.
WindowRegistry::Factory receiptPicker(const QString& caption, const QString& searchLabel, const QString& type,
                                      const QString& emptyMessage) {
    return picker(
        caption, searchLabel,
        [type](const AppContext& ctx, const QString& t) { return GoodsReceiptService(ctx).sources(*receiptType(type), t); },
        emptyMessage, {GoodsReceiptService::entryFunction()});
}

// A picker of the issue entry's source documents of one issue type.
WindowRegistry::Factory issuePicker(const QString& caption, const QString& searchLabel, const QString& type,
                                    const QString& emptyMessage = u"没有可供选择的数据，请先查询或设置好数据再进行选择！"_s) {
    return picker(
        caption, searchLabel,
        [type](const AppContext& ctx, const QString& t) -> DocumentRows {
            const IssueType* it = issueType(type);
            return it ? GoodsIssueService(ctx).sources(*it, t) : DocumentRows{};
        },
        emptyMessage, {GoodsIssueService::entryFunction()});
}

} // namespace

// The warehouse module's windows, by kind.
void registerWarehouseWindows(WindowRegistry& registry) {
    using R = ReceiptWindow;
    registry.add(u"Lib_EnterInLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new R(ctx, R::Mode::Entry); });
    registry.add(u"Lib_ShowInLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new R(ctx, R::Mode::Show); });
    registry.add(u"Lib_FindInLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new ReceiptFindWindow(ctx); });

    // The source documents of a receipt.
    registry.add(u"Pub_ListPurchasNoteForm"_s,
                 receiptPicker(u"采购单列表"_s, u"物料描述"_s, u"采购入库"_s,
                               u"没有可供选择的记录，请先查询出可选择记录或通过基础数据模块设置好再进行选择！"_s));
    registry.add(u"Pub_ListSendLibNoteForm"_s,
                 receiptPicker(u"送库单列表"_s, u"客户名称"_s, u"生产入库"_s, u"没有可供选择的送库单，请先查询再进行选择！"_s));
    registry.add(u"Pub_ListPurchasExitForm"_s,
                 receiptPicker(u"购退单列表"_s, u"物料描述"_s, u"购退入库"_s, u"没有可以选择的记录, 请先查询出记录再进行选择!"_s));

    // The goods issue: entry, query and display, and the source documents it is filled from.
    using I = IssueWindow;
    registry.add(u"Lib_EnterOutLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new I(ctx, I::Mode::Entry); });
    registry.add(u"Lib_ShowOutLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new I(ctx, I::Mode::Show); });
    registry.add(u"Lib_FindOutLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new IssueFindWindow(ctx); });
    // Semi-finished goods: receipts and issues of their own types.
    registry.add(u"Lib_HaltProductInLibForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new SemiReceiptWindow(ctx); });
    registry.add(u"Lib_HaltProductOutLibForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new SemiIssueWindow(ctx); });
    registry.add(u"Pub_ListDrawPlanNoteForm"_s, issuePicker(u"领料计划列表"_s, u"生产单号"_s, u"领用出库"_s));
    registry.add(u"Pub_ListSellNoteForm"_s, issuePicker(u"销售单列表"_s, u"客户名称"_s, u"销售出库"_s));
    registry.add(u"Pub_ListSendGoodsNoteForm"_s, issuePicker(u"送货单列表"_s, u"客户名称"_s, u"发货出库"_s));
    registry.add(u"Pub_ListOtherRequestForm"_s, issuePicker(u"其他出库申请单列表"_s, u"申请部门"_s, u"其他出库"_s,
                                                            u"没有可以选择的记录, 请先查询出记录再进行选择!"_s));

    // Other-issue requests: entry, approval, query and display.
    using Q = OtherRequestWindow;
    using QL = OtherRequestListWindow;
    registry.add(u"Lib_OtherOutRequestForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Q(ctx, Q::Mode::Entry); });
    registry.add(u"Lib_ShowOtherRequestForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Q(ctx, Q::Mode::Show); });
    registry.add(u"Lib_ListOtherRequestCheckForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new QL(ctx, QL::Mode::Approval); });
    registry.add(u"Lib_FindOtherRequestForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new QL(ctx, QL::Mode::Find); });
    registry.add(u"Lib_CheckOtherRequestForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new OtherRequestApprovalWindow(ctx); });
    // Stocktaking: the count sheet, the difference note's entry, query and display.
    using S = StocktakingWindow;
    registry.add(u"Lib_CheckLibBoxForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new CountSheetWindow(ctx); });
    registry.add(u"Lib_EnterCheckLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new S(ctx, S::Mode::Entry); });
    registry.add(u"Lib_ShowCheckLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new S(ctx, S::Mode::Show); });
    registry.add(u"Lib_FindCheckLibNoteForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new StocktakingFindWindow(ctx); });
    // Stock query, stock alarm and the comparison of a bill of materials with stock.
    registry.add(u"Lib_FindLibValueForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new StockQueryWindow(ctx); });
    registry.add(u"Lib_AlterLibValueForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new StockAlarmWindow(ctx); });
    registry.add(u"Lib_MaterialCompassForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new MaterialCompareWindow(ctx); });
    // Opening stock, one material at a time or from a sheet, and the warehouse data import.
    registry.add(u"Sys_InitLibValueForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new OpeningStockWindow(ctx); });
    using Sheet = SheetImportWindow;
    registry.add(u"Sys_InitLibBeginForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Sheet(ctx, Sheet::Kind::Opening); });
    registry.add(u"Bas_InitFactoryInfoForm"_s,
                 [](AppContext& ctx) -> FunctionWindow* { return new Sheet(ctx, Sheet::Kind::Articles); });
    // Outsourced orders come from the production order list (Pro_ListProductNoteForm);
    // materials, departments, clients and providers from the basic-data
    // pickers, which know these windows.
}

} // namespace tarvik
