#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "warehouse/ui/ReceiptWindows.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The functions whose windows choose with the pickers below.
QStringList receiptTags() { return {u"入库单录入"_s}; }

WindowRegistry::Factory picker(const QString& caption, const QString& searchLabel, ServicePicker::Lister lister,
                               const QString& emptyMessage) {
    return [=](AppContext& ctx) -> FunctionWindow* {
        return new ServicePicker(ctx, caption, searchLabel, lister, receiptTags(), emptyMessage);
    };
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
                 picker(u"采购单列表"_s, u"物料描述"_s,
                        [](GoodsReceiptService& s, const QString& t) { return s.sources(*receiptType(u"采购入库"_s), t); },
                        u"没有可供选择的记录，请先查询出可选择记录或通过基础数据模块设置好再进行选择！"_s));
    registry.add(u"Pub_ListSendLibNoteForm"_s,
                 picker(u"送库单列表"_s, u"客户名称"_s,
                        [](GoodsReceiptService& s, const QString& t) { return s.sources(*receiptType(u"生产入库"_s), t); },
                        u"没有可供选择的送库单，请先查询再进行选择！"_s));
    registry.add(u"Pub_ListPurchasExitForm"_s,
                 picker(u"购退单列表"_s, u"物料描述"_s,
                        [](GoodsReceiptService& s, const QString& t) { return s.sources(*receiptType(u"购退入库"_s), t); },
                        u"没有可以选择的记录, 请先查询出记录再进行选择!"_s));
    // Outsourced orders come from the production order list (Pro_ListProductNoteForm);
    // materials and providers from the basic-data pickers, which know this window.
}

} // namespace tarvik
