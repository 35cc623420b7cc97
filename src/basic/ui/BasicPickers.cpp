/*
 * Builds the picker windows that offer basic data to other windows: a generic picker whose rows
 * come from a fetch function, plus dictionary, client, provider, category and material pickers.
 * Each list call collects the grid's column names in order, gets the rows with the trimmed search
 * text and the caller's condition, loads them by those names and selects the first row. The
 * dictionary picker remembers the last non-empty category it was given. The material picker keeps
 * its category, client and warehouse filters from call to call until applyMenuPreset clears them.
 * The factory functions build BasicPicker windows whose fetch lambdas hold the context by
 * reference.
 */
#include "basic/ui/BasicPickers.h"

#include "basic/Dictionary.h"
#include "basic/Materials.h"
#include "basic/Partners.h"
#include "basic/ui/BasicUi.h"
#include "forms/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

BasicPicker::BasicPicker(AppContext& ctx, const QString& caption, const QList<GridColumn>& columns,
                         const QStringList& tags, Fetch fetch, QWidget* parent)
    : PickerWindow(ctx, parent), m_fetch(std::move(fetch)) {
    setWindowTitle(caption);
    m_grid->setColumns(columns);
    setKnownTags(tags);
    // The column drop-down is hidden because a Fetch receives only the text and the condition; a
    // subclass that searches by column shows it again.
    m_column->hide();
}

void BasicPicker::list(const QString& condition) {
    QStringList names;
    // Each fetched row must hold its values in this column order, since setRows gets the names in
    // the same order.
    for (const GridColumn& c : m_grid->model()->columns()) names << c.name;
    m_grid->model()->setRows(m_fetch(m_search->text().trimmed(), condition), names);
    // An empty result leaves the grid with no selected row.
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

void BasicPicker::hideSearch() { hideSearchRow(); }

// ------------------------------------------------------------- dictionary

DictionaryPicker::DictionaryPicker(AppContext& ctx, QWidget* parent)
    : BasicPicker(ctx, u"摘要名称显示"_s, {GridColumn::text(u"名称"_s, u"名称"_s, 240)}, basicui::dictionaryPickerTags(),
                  {}, parent) {
    // The fetch is set here and not passed to the base constructor because it captures this. It
    // ignores the search text and the condition and reads m_category, which list() sets before the
    // base list runs.
    m_fetch = [this](const QString&, const QString&) {
        QList<QVariantList> rows;
        for (const DictionaryEntry& e : DictionaryService(this->ctx()).list(m_category)) rows.append({e.name});
        return rows;
    };
    // The search row is useless here because the fetch ignores the search text.
    hideSearch();
    resize(320, 400);
}

void DictionaryPicker::list(const QString& category) {
    // An empty category keeps the previous one, so listing again without a category shows the last
    // category named.
    if (!category.isEmpty()) m_category = category;
    BasicPicker::list(category);
}

// --------------------------------------------------------- clients, providers

static FunctionWindow* makePartnerPicker(AppContext& ctx, PartnerService::Kind kind) {
    // This service object is used only for the column names of the grid.
    const PartnerService s(ctx, kind);
    const bool client = kind == PartnerService::Kind::Client;
    QList<GridColumn> columns = {GridColumn::text(s.numberColumn(), s.numberColumn(), 90),
                                 GridColumn::text(s.nameColumn(), s.nameColumn(), 200),
                                 GridColumn::text(u"联系人"_s, u"联系人"_s, 80),
                                 GridColumn::text(u"联系电话"_s, u"联系电话"_s, 110)};
    // Providers get an extra 帐号 column; the fetch below appends its value under the same
    // condition, so the two must stay in step.
    if (!client) columns << GridColumn::text(u"帐号"_s, u"帐号"_s, 140);
    // ctx is captured by reference, so the context has to outlive the picker.
    auto fetch = [&ctx, kind](const QString& text, const QString& fragment) {
        const PartnerService service(ctx, kind);
        // The caller's fragment matches names; the search box names or numbers.
        const QList<PartnerRecord> found =
            fragment.isEmpty() ? service.pick(text) : service.pick(fragment, /*nameOnly=*/true);
        QList<QVariantList> rows;
        for (const PartnerRecord& r : found) {
            QVariantList row{r.number, r.name, r.value(u"联系人"_s), r.value(u"联系电话"_s)};
            if (kind == PartnerService::Kind::Provider) row << r.value(u"帐号"_s);
            rows.append(row);
        }
        return rows;
    };
    return new BasicPicker(ctx, client ? u"客户信息列表"_s : u"供应商信息列表"_s, columns,
                           client ? basicui::clientPickerTags() : basicui::providerPickerTags(), fetch);
}

FunctionWindow* makeClientPicker(AppContext& ctx) { return makePartnerPicker(ctx, PartnerService::Kind::Client); }
FunctionWindow* makeProviderPicker(AppContext& ctx) { return makePartnerPicker(ctx, PartnerService::Kind::Provider); }

FunctionWindow* makeCategoryPicker(AppContext& ctx) {
    auto fetch = [&ctx](const QString& text, const QString& condition) {
        QList<QVariantList> rows;
        // A caller's condition, when given, takes the place of the search box text as the filter.
        for (const MaterialCategory& c : MaterialCategoryService(ctx).list(condition.isEmpty() ? text : condition))
            rows.append({c.code, c.name});
        return rows;
    };
    return new BasicPicker(ctx, u"物料类别列表"_s,
                           {GridColumn::text(u"类别编号"_s, u"类别编号"_s, 90), GridColumn::text(u"类别名称"_s, u"类别名称"_s, 200)},
                           basicui::categoryPickerTags(), fetch);
}

// --------------------------------------------------------------- materials

MaterialPicker::MaterialPicker(AppContext& ctx, QWidget* parent) : PickerWindow(ctx, parent) {
    setWindowTitle(u"物料信息列表"_s);
    setKnownTags(basicui::materialPickerTags());
    m_column->hide();
    // The values appended in list() follow this column order one for one. The hidden columns still
    // carry units, factors, category, prices, client and location in the model, where the window
    // taking the choice can read them by name.
    m_grid->setColumns({GridColumn::text(u"物料编号"_s, u"物料编号"_s, 90), GridColumn::text(u"物料描述"_s, u"物料描述"_s, 180),
                        GridColumn::text(u"规格"_s, u"规格"_s, 100), GridColumn::text(u"库存单位"_s, u"单位"_s, 50),
                        GridColumn::text(u"采购单位"_s).setVisible(false), GridColumn::text(u"销售单位"_s).setVisible(false),
                        GridColumn::number(u"采购换算"_s, {}, u"0.####"_s).setVisible(false),
                        GridColumn::number(u"销售换算"_s, {}, u"0.####"_s).setVisible(false),
                        GridColumn::text(u"仓库编号"_s, u"仓库编号"_s, 70), GridColumn::text(u"类别编号"_s).setVisible(false),
                        GridColumn::number(u"参考销价"_s).setVisible(false), GridColumn::number(u"最低销价"_s).setVisible(false),
                        GridColumn::text(u"条形码"_s, u"条形码"_s, 110), GridColumn::text(u"物料类型"_s, u"物料类型"_s, 70),
                        GridColumn::text(u"客户编号"_s).setVisible(false), GridColumn::text(u"存放位置"_s).setVisible(false)});
    m_categories = new DataGrid(this);
    m_categories->setObjectName(u"物料类别"_s);
    m_categories->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_categories->setColumns({GridColumn::text(u"类别编号"_s).setVisible(false), GridColumn::text(u"类别名称"_s, u"物料类别"_s, 120)});
    auto* split = new QSplitter(this);
    // The splitter takes the grid's place in the layout; the grid then moves into the splitter
    // beside the category list.
    layout()->replaceWidget(m_grid, split);
    split->addWidget(m_categories);
    split->addWidget(m_grid);
    // Only the material grid stretches, so the category list keeps its width when the window
    // grows.
    split->setStretchFactor(1, 1);
    split->setSizes({140, 560});
    // Choosing a category reloads the materials at once; guarded wraps the call.
    connect(m_categories, &DataGrid::rowActivated, this, [this](int row) { guarded([&] { chooseCategory(row); }); });
    resize(760, 460);
}

void MaterialPicker::applyMenuPreset(const QString&) {
    // Each caller starts from all categories, every client and warehouse.
    m_category.clear();
    m_client.clear();
    m_warehouse.clear();
}

void MaterialPicker::chooseCategory(int row) {
    // A row of -1 clears the category, so all categories are listed.
    m_category = row < 0 ? QString() : m_categories->model()->value(row, u"类别编号"_s).toString();
    list();
}

void MaterialPicker::list(const QString& condition) {
    // The condition is decoded in this order: a client condition, then a warehouse condition,
    // otherwise any non-empty text is taken as a category code. Only the matched filter changes;
    // the other two keep their earlier values, and an empty condition changes none.
    if (const std::optional<QString> client = MaterialService::clientOfPickCondition(condition))
        m_client = *client;
    else if (const std::optional<QString> warehouse = MaterialService::warehouseOfPickCondition(condition))
        m_warehouse = *warehouse;
    else if (!condition.isEmpty())
        m_category = condition;
    QList<QVariantList> cats;
    // The category list is reloaded on every call and is not filtered.
    for (const MaterialCategory& c : MaterialCategoryService(ctx()).list()) cats.append({c.code, c.name});
    m_categories->model()->setRows(cats, {u"类别编号"_s, u"类别名称"_s});
    QList<QVariantList> rows;
    // The search text and all three remembered filters narrow the materials together.
    for (const MaterialRecord& m : MaterialService(ctx()).pick(m_search->text().trimmed(), m_category, m_client, m_warehouse))
        rows.append({m.number, m.description, m.size, m.stockUnit, m.purchaseUnit, m.salesUnit, m.purchaseFactor,
                     m.salesFactor, m.warehouse, m.category, m.salesPrice, m.lowestPrice, m.barcode, m.type, m.client,
                     m.location});
    QStringList names;
    for (const GridColumn& c : m_grid->model()->columns()) names << c.name;
    m_grid->model()->setRows(rows, names);
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

} // namespace tarvik
