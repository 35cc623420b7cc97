#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "warehouse/ui/IssueWindows.h"
#include "warehouse/ui/ReceiptWindows.h"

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
WindowRegistry::Factory issuePicker(const QString& caption, const QString& searchLabel, const QString& type) {
    return picker(
        caption, searchLabel,
        [type](const AppContext& ctx, const QString& t) -> DocumentRows {
            const IssueType* it = issueType(type);
            return it ? GoodsIssueService(ctx).sources(*it, t) : DocumentRows{};
        },
        u"没有可供选择的数据，请先查询或设置好数据再进行选择！"_s, {GoodsIssueService::entryFunction()});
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
    registry.add(u"Pub_ListSellNoteForm"_s, issuePicker(u"销售单列表"_s, u"客户名称"_s, u"销售出库"_s));
    registry.add(u"Pub_ListSendGoodsNoteForm"_s, issuePicker(u"送货单列表"_s, u"客户名称"_s, u"发货出库"_s));
    // Outsourced orders come from the production order list (Pro_ListProductNoteForm);
    // materials, departments, clients and providers from the basic-data
    // pickers, which know these windows.
}

} // namespace tarvik
