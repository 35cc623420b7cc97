#include "forms/PickerWindow.h"
#include "purchasing/ui/PurchaseOrderWindows.h"
#include "shell/WindowRegistry.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The functions whose windows choose materials and providers here.
QStringList purchasingTags() { return {u"采购单录入"_s, u"采购单修改"_s}; }

TablePickerSetup materialPicker() {
    TablePickerSetup s;
    s.caption = u"物料信息列表"_s;
    s.table = u"Bas_物料信息表"_s;
    s.columns = {GridColumn::text(u"物料编号"_s, {}, 90), GridColumn::text(u"物料描述"_s, {}, 180),
                 GridColumn::text(u"规格"_s, {}, 100), GridColumn::text(u"单位"_s, {}, 50),
                 GridColumn::number(u"参考销价"_s, {}, u"0.00####"_s)};
    s.searchColumns = {{u"物料描述"_s, u"物料描述"_s}, {u"物料编号"_s, u"物料编号"_s}, {u"规格"_s, u"规格"_s}};
    s.orderBy = u"物料编号"_s;
    s.knownTags = purchasingTags();
    return s;
}

TablePickerSetup providerPicker() {
    TablePickerSetup s;
    s.caption = u"供应商信息列表"_s;
    s.table = u"Bas_供应商信息表"_s;
    s.columns = {GridColumn::text(u"供应商编号"_s, {}, 90), GridColumn::text(u"供应商名称"_s, {}, 200),
                 GridColumn::text(u"联系人"_s, {}, 80), GridColumn::text(u"联系电话"_s, {}, 110)};
    s.searchColumns = {{u"供应商名称"_s, u"供应商名称"_s}, {u"供应商编号"_s, u"供应商编号"_s}};
    s.orderBy = u"供应商编号"_s;
    s.knownTags = purchasingTags();
    return s;
}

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

    // The material and provider pickers, unless the basic-data module has its own.
    if (!registry.has(u"Pub_ListMaterialInfoForm"_s))
        registry.add(u"Pub_ListMaterialInfoForm"_s,
                     [](AppContext& ctx) -> FunctionWindow* { return new TablePicker(ctx, materialPicker()); });
    if (!registry.has(u"Pub_ListProviderForm"_s))
        registry.add(u"Pub_ListProviderForm"_s,
                     [](AppContext& ctx) -> FunctionWindow* { return new TablePicker(ctx, providerPicker()); });
}

} // namespace tarvik
