/*
 * Builds the production order windows. A shared base lays out the header form, the process pages,
 * the material and process grids, the outsourcing fields and three pictures; the entry/edit,
 * review and display windows add their buttons and panels on top. Data comes in through
 * showStored, which loads an order from the service and fills every widget through showOrder. It
 * goes back out through gathered, which starts from the loaded order in m_shown and overwrites it
 * with the widget values. Input hangs on entering() and setEntering: pickers, event filters and
 * key handlers check entering() before changing anything, and saving, review and printing go to
 * the service.
 */
#include "production/ui/OrderWindows.h"

#include "basic/Dictionary.h"
#include "basic/Materials.h"
#include "core/Rights.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "forms/DataGrid.h"
#include "forms/DocumentForm.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"
#include "production/ui/OrderGrid.h"
#include "production/ui/ProcessDataPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// The lists handed to openPicker; each call pairs one with a tag built from tagWindow() or a fixed
// prefix.
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kClientPicker = u"Pub_ListClientForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kProcessPicker = u"Pub_ListFlowInfoForm"_s;
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kOrderPicker = u"Pro_ListProductNoteForm"_s;

// kGone is shown when showStored finds no order, kQualityNotice when the quality query cannot be
// used, and the two hints through setUsageHint.
const QString kGone = u"该生产单已不存在, 请重新查询!"_s;
const QString kQualityNotice = u"质量跟踪功能尚未提供，暂时不能查询该客户或产品的质量信息。"_s;
const QString kDispatchHint = u"请选择相应的工序，然后打印该工序的派工单."_s;
const QString kMaterialHint = u"双击表格可弹出物料选择窗口，按\"Delete\"键可清除内容。按\"Insert\"键可选择插入生产工序。"_s;

// The dictionary fields of the order and the last part of their pickers' tags.
const QHash<QString, QString>& dictionaryTags() {
    // Keys are process field keys. Each value is appended to an entry or edit prefix in
    // pickDictionary to form the picker tag, and a key missing here gets no picker.
    static const QHash<QString, QString> tags{{u"材质"_s, u"印刷材料"_s},
                                              {u"电晕处理方式"_s, u"电晕方式"_s},
                                              {u"吹膜机号"_s, u"吹膜机台"_s},
                                              {u"胶料配方"_s, u"处方"_s}};
    return tags;
}

// "##0.###" (at most `decimals`, trailing zeros dropped) or a fixed number
// of decimals ("##0.00000").
QString numberText(double v, int decimals, bool fixed) {
    // The value is rounded first, then formatted with exactly `decimals` places. For example,
    // numberText(2.5, 3, false) formats "2.500", and the chopping below gives "2.5"; 3.0 ends as
    // "3".
    QString s = QString::number(roundTo(v, decimals), 'f', decimals);
    // The dot check keeps the chopping from eating the zeros of a whole number such as "100" when
    // decimals is 0.
    if (!fixed && s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

bool isZeroText(const QString& text) {
    // Only these exact spellings count, so "0.0" or "00" are not cleared. "0", "0.0000" and
    // "0.00000" are what numberText writes for zero unfixed, with four fixed places (outsource
    // price) and with five (单价).
    return text == u"0"_s || text == u"0.000"_s || text == u"0.0000"_s || text == u"0.00000"_s;
}

} // namespace

// ------------------------------------------------------------------ shared part

OrderWindowBase::OrderWindowBase(AppContext& ctx, Kind kind, QWidget* parent)
    : DataWindow(ctx, parent), m_kind(kind), m_service(ctx) {
    // Entry and Edit make 部件名称, 需要数量, 备注, 工序内容 and 工价 editable and let Delete clear the lookups.
    // Review and Display get read-only columns.
    const bool editing = kind == Kind::Entry || kind == Kind::Edit;
    m_pages = new ProcessDataPages(ProcessCopy::Order, this);
    // These run before the order page is inserted at index 0, so they label the two pages
    // ProcessDataPages built itself.
    m_pages->setTabText(0, u"吹膜、印刷工艺信息"_s);
    m_pages->setTabText(1, u"复合、分切、制袋工艺信息"_s);

    // Page 1: header, the page-1 process fields, materials.
    auto* page1 = new QWidget;
    auto* page1Layout = new QVBoxLayout(page1);
    // The header group and the product process part share this box, so setEntering and
    // setReadOnlyView switch them together.
    m_headerBox = new QWidget(page1);
    auto* headerLayout = new QVBoxLayout(m_headerBox);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(m_headerBox);
    const QString table = u"Pro_生产单主表"_s;
    // The memo 工艺要求 is renamed 特别要求 and spans three columns; every later lookup of it uses 特别要求.
    m_header = new HeaderForm(this, box,
                              {HeaderField::readOnly(u"生产单号"_s), HeaderField::date(u"单据日期"_s),
                               HeaderField::date(u"交货日期"_s, 10), HeaderField::lookup(u"客户名称"_s),
                               HeaderField::text(u"客户订单号"_s, table, u"订单编号"_s), HeaderField::combo(u"单位"_s, {}),
                               HeaderField::lookup(u"产品名称"_s), HeaderField::readOnly(u"成品规格"_s),
                               HeaderField::readOnly(u"产品条码"_s), HeaderField::number(u"订单数量"_s),
                               HeaderField::number(u"单价"_s), HeaderField::number(u"生产米数"_s),
                               HeaderField::memo(u"工艺要求"_s, table, u"特别要求"_s).named(u"特别要求"_s).spans(3),
                               HeaderField::text(u"备 注"_s, table, u"备注"_s).spans(2), HeaderField::readOnly(u"制单员"_s)});
    // Units can only be chosen from the list filled by loadUnits or extended by showOrder and
    // fillProduct.
    m_header->combo(u"单位"_s)->setEditable(false);
    // 单价 takes five decimals, the quantities three.
    for (const auto& [name, decimals] : {std::pair{u"订单数量"_s, 3}, std::pair{u"单价"_s, 5}, std::pair{u"生产米数"_s, 3}})
        m_header->lineEdit(name)->setValidator(new QDoubleValidator(0, 1e12, decimals, m_header->lineEdit(name)));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(m_header->widget(u"特别要求"_s))) memo->setFixedHeight(48);
    headerLayout->addWidget(box);
    // The product process part is moved into the header box, under the header group.
    headerLayout->addWidget(m_pages->productPart());
    m_pages->productPart()->show();
    page1Layout->addWidget(m_headerBox);

    m_materials = new DataGrid(page1);
    m_materials->setObjectName(u"SubTable"_s);
    m_materials->setPrompts(&ctx.prompts());
    m_materials->setSortingEnabled(false);
    // 需要数量 is the only numeric editable column of this grid; the recalc below reacts to it.
    GridColumn needed = GridColumn::number(u"需要数量"_s, u"需要数量"_s, u"0.000"_s, false, 80).setEditable(editing);
    needed.numeric = true;
    const bool display = kind == Kind::Display;
    // This column order must match the positional rows built in showMaterials. 物料编号 is last and
    // hidden, and 已领数量 is visible only in Display.
    m_materials->setColumns({GridColumn::text(u"部件名称"_s, u"部件名称"_s, 90).setEditable(editing),
                             GridColumn::text(u"物料描述"_s, u"物料描述"_s, 170),
                             GridColumn::text(u"规格型号"_s, u"规格型号"_s, 100), GridColumn::text(u"单位"_s, u"单位"_s, 50),
                             GridColumn::number(u"单位用量"_s, u"单位用量"_s, u"0.#####"_s, false, 80), needed,
                             GridColumn::number(u"库存数量"_s, u"库存数量"_s, u"0.000"_s, false, 80),
                             GridColumn::number(u"差额"_s, u"差额"_s, u"0.000"_s, false, 80),
                             GridColumn::text(u"备注"_s, u"备注"_s, 120).setEditable(editing),
                             GridColumn::number(u"已领数量"_s, u"已领数量"_s, u"0.000"_s, false, 80).setVisible(display),
                             GridColumn::text(u"物料编号"_s).setVisible(false)});
    // When 需要数量 changes, it is rounded by roundQty and written back, and 差额 is recomputed through
    // OrderMaterial::difference from the row's 库存数量. A change to any other column does nothing.
    m_materials->model()->setRecalc([](RowModel& m, int row, const QString& changed) {
        if (changed != u"需要数量"_s) return;
        OrderMaterial line;
        line.stock = m.value(row, u"库存数量"_s).toDouble();
        line.needed = roundQty(m.value(row, u"需要数量"_s).toDouble());
        m.setValue(row, u"需要数量"_s, line.needed);
        m.setValue(row, u"差额"_s, line.difference());
    });
    // Entry: a short row red on yellow. Display: a row issued beyond its need in red.
    const RowStyle style = display ? RowStyle([](const RowModel& m, int row) {
        // Both sides are rounded with roundQty before comparing, so float noise does not colour a
        // row.
        return roundQty(m.value(row, u"已领数量"_s).toDouble()) > roundQty(m.value(row, u"需要数量"_s).toDouble())
                   ? OrderRowLook::OverIssued
                   : OrderRowLook::Normal;
    })
                                   : RowStyle([](const RowModel& m, int row) {
                                         return m.value(row, u"差额"_s).toDouble() < 0 ? OrderRowLook::Short
                                                                                       : OrderRowLook::Normal;
                                     });
    // Only editing windows pass part roles to the delegate; Review and Display pass an empty list.
    const QStringList roles = editing ? ProductionOrderService::partRoles() : QStringList();
    m_materials->view()->setItemDelegate(new OrderCellDelegate(m_materials->model(), style, roles, m_materials->view()));
    // The first two columns are frozen in a second view. That view gets its own delegate with the
    // same style and roles, so frozen cells are coloured like the rest of the row.
    m_frozen = freezeColumns(m_materials, 2, [=, this](QTableView* v) {
        v->setItemDelegate(new OrderCellDelegate(m_materials->model(), style, roles, v));
    });
    registerField(u"物料"_s, m_materials->view());
    // The view's filter catches Insert; the viewport's filter catches double-clicks on empty grid
    // space (see eventFilter).
    m_materials->view()->installEventFilter(this);
    m_materials->view()->viewport()->installEventFilter(this);
    m_frozen->viewport()->installEventFilter(this);
    // Row activation asks for a material, and pickMaterial itself returns at once unless
    // entering().
    connect(m_materials, &DataGrid::rowActivated, this, [this](int) { guarded([this] { pickMaterial(); }); });
    // On the frozen columns, only a double-click on a non-editable cell opens the material picker;
    // editable cells are left to their editor.
    connect(m_frozen, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!(i.flags() & Qt::ItemIsEditable)) guarded([this] { pickMaterial(); });
    });
    // Delete removes the current row only while entering, and only when a row is current
    // (currentRow gives -1 when there is none).
    connect(m_materials, &DataGrid::deletePressed, this, [this] {
        const int row = m_materials->currentRow();
        if (entering() && row >= 0) m_materials->model()->removeRow(row);
    });
    page1Layout->addWidget(m_materials, 1);
    m_pages->insertTab(0, page1, u"生产单信息"_s);

    // The processes, the notes, outsourcing and the layout to print.
    m_processPage = new QWidget;
    auto* processLayout = new QVBoxLayout(m_processPage);
    m_processes = new DataGrid(m_processPage);
    m_processes->setPrompts(&ctx.prompts());
    m_processes->setSortingEnabled(false);
    m_processes->setShowFooter(true);
    GridColumn rate = GridColumn::number(u"工价"_s, u"工价"_s, u"0.####"_s, true, 80).setEditable(editing);
    rate.numeric = true;
    // This order must match the positional rows built in showProcesses. 产量 and 已完成数量 appear only
    // in Display, and 废品总数 is always hidden.
    m_processes->setColumns({GridColumn::text(u"工序编号"_s, u"工序编号"_s, 80), GridColumn::text(u"工序名称"_s, u"工序名称"_s, 110),
                             GridColumn::text(u"工序内容"_s, u"工序内容"_s, 240).setEditable(editing), rate,
                             GridColumn::number(u"产量"_s, u"产量"_s, u"0.###"_s, false, 80).setVisible(display),
                             GridColumn::number(u"已完成数量"_s, u"已完成数量"_s, u"0.###"_s, false, 90).setVisible(display),
                             GridColumn::text(u"备注"_s, u"备注"_s, 160).setEditable(editing),
                             GridColumn::number(u"废品总数"_s).setVisible(false)});
    registerField(u"工序"_s, m_processes->view());
    // Only the viewport is filtered here, for the double-click on empty space that picks a
    // process.
    m_processes->view()->viewport()->installEventFilter(this);
    connect(m_processes, &DataGrid::rowActivated, this, [this](int) { guarded([this] { pickProcess(); }); });
    connect(m_processes, &DataGrid::deletePressed, this, [this] {
        const int row = m_processes->currentRow();
        if (entering() && row >= 0) m_processes->model()->removeRow(row);
    });
    processLayout->addWidget(m_processes, 1);
    processLayout->addWidget(m_pages->notesPart());
    m_pages->notesPart()->show();
    auto* outsourcing = new QHBoxLayout;
    m_outsourced = new QCheckBox(u"委外标志"_s, m_processPage);
    m_processor = new LookupEdit(m_processPage);
    m_processor->setClearWithDelete(editing);
    m_outsourcePrice = new QLineEdit(m_processPage);
    // Four decimals, in step with roundTo(…, 4) in gathered and numberText(…, 4, true) in
    // showOrder.
    m_outsourcePrice->setValidator(new QDoubleValidator(0, 1e12, 4, m_outsourcePrice));
    m_outsourcePrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_printChoice = new QComboBox(m_processPage);
    m_printChoice->addItems(ProductionOrderService::printChoices());
    outsourcing->addWidget(m_outsourced);
    outsourcing->addWidget(new QLabel(u"委外加工商"_s, m_processPage));
    outsourcing->addWidget(m_processor, 2);
    outsourcing->addWidget(new QLabel(u"委外加工单价"_s, m_processPage));
    outsourcing->addWidget(m_outsourcePrice, 1);
    // The label is kept as a member so the review window can hide it after moving m_printChoice
    // into its own panel.
    m_printChoiceLabel = new QLabel(u"打印单据选择"_s, m_processPage);
    outsourcing->addWidget(m_printChoiceLabel);
    outsourcing->addWidget(m_printChoice, 1);
    processLayout->addLayout(outsourcing);
    registerField(u"委外加工商"_s, m_processor);
    registerField(u"委外加工单价"_s, m_outsourcePrice);
    m_pages->insertTab(kProcessPage, m_processPage, u"生产工序信息"_s);

    // The pictures.
    const QStringList captions{u"图一"_s, u"图二"_s, u"图三"_s};
    // Index i (0 to 2) is shared by m_pictures, m_pictureBytes, setPicture and pickPicture. Each
    // label carries its caption as object name and field name.
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(captions[i], page));
        auto* picture = new QLabel(page);
        picture->setObjectName(captions[i]);
        picture->setMinimumSize(320, 240);
        picture->setFrameShape(QFrame::StyledPanel);
        picture->setAlignment(Qt::AlignCenter);
        picture->setContextMenuPolicy(Qt::CustomContextMenu);
        picture->installEventFilter(this);
        layout->addWidget(picture, 1);
        m_pictures[size_t(i)] = picture;
        registerField(captions[i], picture);
        // captions is captured by value because the list goes out of scope when the constructor
        // ends. The menu always opens, but 清除 only clears while entering.
        connect(picture, &QWidget::customContextMenuRequested, this, [this, i, captions](const QPoint& at) {
            QMenu menu(this);
            QAction* clear = menu.addAction(u"清除"_s + captions[i]);
            if (menu.exec(m_pictures[size_t(i)]->mapToGlobal(at)) == clear && entering()) setPicture(i, {});
        });
        m_pages->addTab(page, u"图片%1"_s.arg(i + 1));
    }
    body()->addWidget(m_pages, 1);

    // Pickers of the header and the process pages.
    const auto whenEntering = [this](std::function<void()> action) {
        return [this, action] {
            if (entering()) action();
        };
    };
    m_header->onPick(u"客户名称"_s, whenEntering([this] {
        openPicker(kClientPicker, tagWindow(), into(m_header->lookup(u"客户名称"_s), u"客户编号"_s, u"客户名称"_s));
    }));
    m_header->onPick(u"产品名称"_s, whenEntering([this] {
        // The chosen client's products only.
        openPicker(
            kMaterialPicker, tagWindow() + u"_成品"_s,
            [this](const RowModel& rows, int row) -> Result {
                const QString product = rows.value(row, u"物料编号"_s).toString();
                m_header->setLookup(u"产品名称"_s, product, rows.value(row, u"物料描述"_s).toString());
                fillProduct(product);
                return Result::ok();
            },
            false, MaterialService::clientPickCondition(m_header->lookup(u"客户名称"_s)->idStr()));
    }));
    connect(m_processor, &LookupEdit::pickRequested, this, whenEntering([this] {
        openPicker(kProviderPicker, tagWindow(), into(m_processor, u"供应商编号"_s, u"供应商名称"_s));
    }));
    // A pick request from the process pages replaces the field with the picked name (append
    // false).
    connect(m_pages, &ProcessDataPages::pickRequested, this,
            [this](const QString& key, process::Pick, const QString& dictionary) {
                if (entering()) pickDictionary(key, dictionary, false);
            });
    // 材 料 and 电晕方式 are read-only, yet a double-click appends a dictionary pick.
    for (const QString& key : {u"材质"_s, u"电晕处理方式"_s})
        if (QWidget* e = m_pages->editor(key)) e->installEventFilter(this);
    // Both lookups allow Delete to clear them only when editing. Both are filtered for F1, which
    // eventFilter turns into the quality query.
    for (const QString& name : {u"客户名称"_s, u"产品名称"_s}) {
        m_header->lookup(name)->setClearWithDelete(editing);
        m_header->lookup(name)->installEventFilter(this);
    }
    // After editing, the quantity is normalised to at most three decimals ("12.500" becomes
    // "12.5") and the materials are exploded again. An empty text is left empty, which explode
    // treats as 0.
    connect(m_header->lineEdit(u"订单数量"_s), &QLineEdit::editingFinished, this, [this] {
        QLineEdit* e = m_header->lineEdit(u"订单数量"_s);
        if (!e->text().trimmed().isEmpty()) e->setText(numberText(e->text().toDouble(), 3, false));
        guarded([this] { explode(); });
    });

    installEnterNavigation();
    // Editors that start at "0", "0.000", … are emptied when they receive the focus.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    resize(1040, 740);
}

// The number is read back from the header. gathered and the print calls therefore use whatever is
// shown, including previewNumber's number while a new order is typed.
QString OrderWindowBase::shownNumber() const { return m_header->text(u"生产单号"_s); }

// Replaces the unit list with the names of 计量单位设置 and selects the first. A stored unit missing
// from that list is added back by showOrder or fillProduct.
void OrderWindowBase::loadUnits() {
    QComboBox* unit = m_header->combo(u"单位"_s);
    unit->clear();
    unit->addItems(DictionaryService(ctx()).names(u"计量单位设置"_s));
    if (unit->count() > 0) unit->setCurrentIndex(0);
}

void OrderWindowBase::clearAll() {
    // gathered starts from m_shown, so resetting it keeps a previous order's unshown columns out
    // of the next one.
    m_shown = ProductionOrder{};
    for (const QString& name : {u"生产单号"_s, u"客户订单号"_s, u"成品规格"_s, u"产品条码"_s, u"订单数量"_s, u"单价"_s,
                                u"生产米数"_s, u"特别要求"_s, u"备注"_s, u"制单员"_s})
        m_header->setText(name, {});
    m_header->lookup(u"客户名称"_s)->empty();
    m_header->lookup(u"产品名称"_s)->empty();
    // The same defaults as showOrder uses for invalid dates: today, and today plus ten days.
    m_header->setDate(u"单据日期"_s, ctx().today());
    m_header->setDate(u"交货日期"_s, ctx().today().addDays(10));
    m_pages->setRecord(ProcessData());
    m_materials->model()->setRows({});
    m_processes->model()->setRows({});
    m_outsourced->setChecked(false);
    m_processor->empty();
    m_outsourcePrice->clear();
    if (m_printChoice->count() > 0) m_printChoice->setCurrentIndex(0);
    // An empty byte array clears the label and m_pictureBytes, so gathered then returns no
    // pictures.
    for (int i = 0; i < 3; ++i) setPicture(i, {});
}

// Values are positional and follow the column order set in the constructor; 差额 is filled from
// difference().
void OrderWindowBase::showMaterials(const QList<OrderMaterial>& rows) {
    QList<QVariantList> out;
    for (const OrderMaterial& m : rows)
        out.append({m.partName, m.description, m.size, m.unit, m.unitUsage, m.needed, m.stock, m.difference(), m.remark,
                    m.issued, m.material});
    m_materials->model()->setRows(out);
}

void OrderWindowBase::showProcesses(const QList<OrderProcess>& rows) {
    QList<QVariantList> out;
    for (const OrderProcess& p : rows) out.append({p.code, p.name, p.content, p.rate, p.output, p.done, p.remark, p.scrap});
    m_processes->model()->setRows(out);
}

// Bytes are kept only when they decode as an image; otherwise the label and the stored bytes are
// both cleared, so an undecodable picture is not saved. The pixmap is scaled to the label's size
// at the time of the call.
void OrderWindowBase::setPicture(int i, const QByteArray& jpeg) {
    QLabel* label = m_pictures[size_t(i)];
    QPixmap pixmap;
    if (!jpeg.isEmpty() && pixmap.loadFromData(jpeg)) {
        m_pictureBytes[size_t(i)] = jpeg;
        label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_pictureBytes[size_t(i)].clear();
        label->clear();
    }
}

// Keeping `o` in m_shown lets the fields this window does not show pass unchanged through
// gathered.
void OrderWindowBase::showOrder(const ProductionOrder& o) {
    m_shown = o;
    m_header->setText(u"生产单号"_s, o.number);
    m_header->setDate(u"单据日期"_s, o.date.isValid() ? o.date : ctx().today());
    m_header->setDate(u"交货日期"_s, o.due.isValid() ? o.due : ctx().today().addDays(10));
    m_header->setLookup(u"客户名称"_s, o.client, o.clientName);
    m_header->setText(u"客户订单号"_s, o.clientOrderNo);
    QComboBox* unit = m_header->combo(u"单位"_s);
    // A unit missing from the combo is added so it can be selected. An empty unit leaves the combo
    // as it was.
    if (!o.unit.isEmpty() && unit->findText(o.unit) < 0) unit->addItem(o.unit);
    if (!o.unit.isEmpty()) unit->setCurrentText(o.unit);
    m_header->setLookup(u"产品名称"_s, o.product, o.productName);
    m_header->setText(u"成品规格"_s, o.productSize);
    m_header->setText(u"产品条码"_s, o.productBarcode);
    // Quantity and metres drop trailing zeros; 单价 keeps five fixed places (1.2 shows as
    // "1.20000").
    m_header->setText(u"订单数量"_s, numberText(o.quantity, 3, false));
    m_header->setText(u"单价"_s, numberText(o.price, 5, true));
    m_header->setText(u"生产米数"_s, numberText(o.metres, 3, false));
    m_header->setText(u"特别要求"_s, o.special);
    m_header->setText(u"备注"_s, o.remark);
    m_header->setText(u"制单员"_s, o.maker);
    m_pages->setRecord(o.process);
    showMaterials(o.materials);
    showProcesses(o.processes);
    m_outsourced->setChecked(o.outsourced);
    m_processor->setIdStr(o.processor);
    m_processor->setText(o.processorName);
    m_outsourcePrice->setText(numberText(o.outsourcePrice, 4, true));
    for (int i = 0; i < 3; ++i) setPicture(i, o.pictures[size_t(i)]);
}

ProductionOrder OrderWindowBase::gathered() const {
    // Committing first makes a cell still open in its editor part of the result.
    m_materials->commitEdits();
    m_processes->commitEdits();
    ProductionOrder o = m_shown; // the state columns as loaded
    o.number = shownNumber();
    o.date = m_header->date(u"单据日期"_s);
    o.due = m_header->date(u"交货日期"_s);
    o.clientOrderNo = m_header->text(u"客户订单号"_s);
    o.client = m_header->code(u"客户名称"_s);
    o.clientName = m_header->text(u"客户名称"_s);
    o.product = m_header->code(u"产品名称"_s);
    o.productName = m_header->text(u"产品名称"_s);
    o.productSize = m_header->text(u"成品规格"_s);
    o.productBarcode = m_header->text(u"产品条码"_s);
    o.unit = m_header->text(u"单位"_s);
    // An empty or invalid text converts to 0. save also hands the raw quantity and price texts to
    // checkEntry.
    o.quantity = m_header->text(u"订单数量"_s).toDouble();
    o.price = m_header->text(u"单价"_s).toDouble();
    o.metres = m_header->text(u"生产米数"_s).toDouble();
    // Only the outsource price is rounded here, to four places.
    o.outsourcePrice = roundTo(m_outsourcePrice->text().toDouble(), 4);
    o.outsourced = m_outsourced->isChecked();
    o.processor = m_processor->idStr();
    o.processorName = m_processor->text().trimmed();
    o.special = m_header->text(u"特别要求"_s);
    o.remark = m_header->text(u"备注"_s);
    o.maker = m_header->text(u"制单员"_s);
    o.process = m_pages->record();
    o.process.setText(u"生产数量"_s, m_header->text(u"订单数量"_s)); // the hidden printing quantity
    // 材质 and 印刷机号 are copied from the process record into their own order fields.
    o.materialText = o.process.text(u"材质"_s);
    o.machine = o.process.text(u"印刷机号"_s);
    o.materials.clear();
    const RowModel* m = m_materials->model();
    // Rows are read back by column name, so the hidden 物料编号, 已领数量 and 废品总数 values set when showing
    // survive a save.
    for (int r = 0; r < m->rowCount(); ++r) {
        OrderMaterial line;
        line.partName = m->value(r, u"部件名称"_s).toString().trimmed();
        line.material = m->value(r, u"物料编号"_s).toString();
        line.description = m->value(r, u"物料描述"_s).toString();
        line.size = m->value(r, u"规格型号"_s).toString();
        line.unit = m->value(r, u"单位"_s).toString();
        line.unitUsage = m->value(r, u"单位用量"_s).toDouble();
        line.needed = m->value(r, u"需要数量"_s).toDouble();
        line.stock = m->value(r, u"库存数量"_s).toDouble();
        line.remark = m->value(r, u"备注"_s).toString().trimmed();
        line.issued = m->value(r, u"已领数量"_s).toDouble();
        o.materials.append(line);
    }
    o.processes.clear();
    const RowModel* p = m_processes->model();
    for (int r = 0; r < p->rowCount(); ++r) {
        OrderProcess line;
        line.code = p->value(r, u"工序编号"_s).toString();
        line.name = p->value(r, u"工序名称"_s).toString();
        line.content = p->value(r, u"工序内容"_s).toString().trimmed();
        line.rate = p->value(r, u"工价"_s).toDouble();
        line.output = p->value(r, u"产量"_s).toDouble();
        line.remark = p->value(r, u"备注"_s).toString().trimmed();
        line.done = p->value(r, u"已完成数量"_s).toDouble();
        line.scrap = p->value(r, u"废品总数"_s).toDouble();
        o.processes.append(line);
    }
    o.pictures = m_pictureBytes;
    return o;
}

// Switches input on or off for the header, both grids, the film group, the printing notes and the
// outsourcing fields. All pages are made read-only first and only the film group is reopened, so
// the other groups stay read-only while entering.
void OrderWindowBase::setEntering(bool on) {
    m_headerBox->setEnabled(on);
    m_materials->model()->setReadOnly(!on);
    m_processes->model()->setReadOnly(!on);
    // Only the film group is typed here; the others are the sheet's.
    m_pages->setEditable(false);
    m_pages->setGroupEditable(QString::fromUtf16(process::kFilm), on);
    if (auto* notes = qobject_cast<QPlainTextEdit*>(m_pages->editor(u"印刷注意事项"_s))) notes->setReadOnly(!on);
    m_outsourced->setEnabled(on);
    m_processor->setEnabled(on);
    m_outsourcePrice->setReadOnly(!on);
}

// For Review and Display, the header box is enabled again, but each line, memo and date editor in
// it is set read-only. The unit combo and the product part are disabled instead.
void OrderWindowBase::setReadOnlyView() {
    setEntering(false);
    m_headerBox->setEnabled(true);
    for (QLineEdit* e : m_headerBox->findChildren<QLineEdit*>()) e->setReadOnly(true);
    for (QPlainTextEdit* e : m_headerBox->findChildren<QPlainTextEdit*>()) e->setReadOnly(true);
    for (QDateEdit* e : m_headerBox->findChildren<QDateEdit*>()) e->setReadOnly(true);
    m_header->combo(u"单位"_s)->setEnabled(false);
    m_pages->productPart()->setEnabled(false);
}

// For a missing order the operator gets kGone and the widgets keep their content. Otherwise
// everything is cleared before showOrder, so nothing of an earlier order remains.
bool OrderWindowBase::showStored(const QString& number) {
    const std::optional<ProductionOrder> o = m_service.load(number);
    if (!o) {
        ctx().prompts().message(kGone);
        return false;
    }
    clearAll();
    showOrder(*o);
    return true;
}

void OrderWindowBase::fillProduct(const QString& product) {
    // When the service has no fill data for the product, the header is left as it was.
    const std::optional<ProductFill> f = m_service.productFill(product);
    if (!f) return;
    m_header->setText(u"成品规格"_s, f->size);
    m_header->setText(u"产品条码"_s, f->barcode);
    QComboBox* unit = m_header->combo(u"单位"_s);
    if (!f->unit.isEmpty() && unit->findText(f->unit) < 0) unit->addItem(f->unit);
    if (!f->unit.isEmpty()) unit->setCurrentText(f->unit);
    m_header->setText(u"特别要求"_s, f->remark);
    m_header->setText(u"单价"_s, numberText(f->price, 5, true));
    m_pages->setRecord(f->process);
    for (int i = 0; i < 3; ++i) setPicture(i, f->pictures[size_t(i)]);
    // The product's routing replaces the whole process grid.
    showProcesses(f->routing);
    // A product changed after the quantity takes its own materials.
    explode();
}

// Replaces the material grid with the service's explosion of the product for the quantity. Nothing
// happens outside entry, without a product, or with a quantity of 0 or less; an empty 订单数量 reads
// as 0 and leaves the grid untouched.
void OrderWindowBase::explode() {
    if (!entering()) return;
    const double quantity = m_header->text(u"订单数量"_s).toDouble();
    const QString product = m_header->code(u"产品名称"_s);
    if (quantity <= 0 || product.isEmpty()) return;
    showMaterials(m_service.explode(product, quantity));
}

// The picked number is first checked against the current rows by checkNewMaterial, and a failed
// Result goes back to the picker. The service's row for it is then appended after the current rows
// and the grid is rebuilt from them, so grid edits survive; the new last row is selected.
void OrderWindowBase::pickMaterial() {
    if (!entering()) return;
    openPicker(kMaterialPicker, tagWindow() + u"_材料"_s, [this](const RowModel& rows, int row) -> Result {
        const QString number = rows.value(row, u"物料编号"_s).toString();
        if (Result r = ProductionOrderService::checkNewMaterial(gathered().materials, number); !r) return r;
        const std::optional<OrderMaterial> line = m_service.materialRow(number);
        // A number without a service row is not an error: the picker reports ok and the grid is
        // unchanged.
        if (!line) return Result::ok();
        QList<OrderMaterial> rows2 = gathered().materials;
        rows2.append(*line);
        showMaterials(rows2);
        m_materials->selectRow(m_materials->model()->rowCount() - 1);
        return Result::ok();
    }, true);
}

// The picked process fills the current row only if its 工序编号 is empty. With no current row, or a
// filled one, a new row is appended. The process's 工序单价 becomes the row's 工价.
void OrderWindowBase::pickProcess() {
    if (!entering()) return;
    openPicker(kProcessPicker, tagWindow(), [this](const RowModel& rows, int row) -> Result {
        RowModel* m = m_processes->model();
        int target = m_processes->currentRow();
        if (target < 0 || !m->value(target, u"工序编号"_s).toString().isEmpty()) target = m->appendRow();
        m->setValue(target, u"工序编号"_s, rows.value(row, u"工序编号"_s));
        m->setValue(target, u"工序名称"_s, rows.value(row, u"工序名称"_s));
        m->setValue(target, u"工序内容"_s, rows.value(row, u"工序内容"_s));
        m->setValue(target, u"工价"_s, rows.value(row, u"工序单价"_s));
        m_processes->selectRow(target);
        return Result::ok();
    });
}

// The tag joins an edit or entry prefix with the key's part from dictionaryTags, and unknown keys
// return. With append false the pages apply the pick. With append true, a space and the name are
// added to the line edit, but only if textLength of the result fits maxLength; otherwise the pick
// is ignored.
void OrderWindowBase::pickDictionary(const QString& key, const QString& dictionary, bool append) {
    const QString tag = dictionaryTags().value(key);
    if (tag.isEmpty()) return;
    const QString window = m_kind == Kind::Edit ? u"生产单工艺修改_"_s : u"生产单工艺录入_"_s;
    openPicker(kDictionaryPicker, window + tag, [this, key, append](const RowModel& rows, int row) -> Result {
        const QString name = rows.value(row, u"名称"_s).toString();
        auto* e = qobject_cast<QLineEdit*>(m_pages->editor(key));
        // If the field is not a line edit, the pick changes nothing.
        if (!e) return Result::ok();
        if (!append) {
            m_pages->applyPick(key, name);
        } else {
            const QString text = e->text() + u' ' + name;
            if (textLength(text) <= e->maxLength()) e->setText(text);
        }
        return Result::ok();
    }, false, dictionary);
}

void OrderWindowBase::pickPicture(int i) {
    if (!entering()) return;
    const QString path = ctx().prompts().openFile(u"图片"_s, u"C:\\"_s, u"JPG文件 (*.JPG *.jpg)"_s);
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    // Reading at most kMaxPictureBytes + 1 bytes lets checkPicture see a file over the limit
    // without reading all of it. A rejected or unreadable file leaves the picture unchanged.
    const QByteArray bytes = f.read(MaterialService::kMaxPictureBytes + 1);
    if (!accept(MaterialService::checkPicture(bytes))) return;
    setPicture(i, bytes);
}

// F1 on the client or product: the quality records of that client or
// product, in the quality query (another module's window, opened by kind).
void OrderWindowBase::openQuality(const QString& column, const QString& text) {
    // Needs the 质量信息查询 right. Without a window, or when its findBy slot cannot be invoked,
    // kQualityNotice is shown instead.
    if (!accept(requireRight(ctx(), u"质量信息查询"_s))) return;
    FunctionWindow* w = host() ? host()->openWindow(u"CRM_FindQuesionForm"_s, u"质量信息查询"_s) : nullptr;
    if (!w || !QMetaObject::invokeMethod(w, "findBy", Q_ARG(QString, column), Q_ARG(QString, text)))
        ctx().prompts().message(kQualityNotice);
}

// Clears zero texts on focus. Double-clicks on the pictures, the two read-only process fields and
// empty grid space open pickers; F1 on the lookups opens the quality query and Insert on the
// material grid the process picker. Handled events return true; every other event goes to
// DataWindow.
bool OrderWindowBase::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // Only editable line edits are cleared, so read-only displays keep their zeros.
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && !e->isReadOnly() && isZeroText(e->text())) e->clear();
        break;
    case QEvent::MouseButtonDblClick:
        for (int i = 0; i < 3; ++i)
            if (watched == m_pictures[size_t(i)]) {
                guarded([this, i] { pickPicture(i); });
                return true;
            }
        for (const QString& key : {u"材质"_s, u"电晕处理方式"_s})
            if (watched == m_pages->editor(key)) {
                if (entering()) {
                    const process::FieldDef* f = process::field(key);
                    guarded([this, key, f] { pickDictionary(key, QString::fromUtf16(f->dictionary), true); });
                }
                return true;
            }
        // The empty part of a grid: the material or process picker.
        if (watched == m_materials->view()->viewport() || watched == m_processes->view()->viewport()) {
            // The viewport's parent is the table view, so indexAt can tell whether the click hit a
            // cell.
            auto* viewport = static_cast<QWidget*>(watched);
            auto* view = static_cast<QTableView*>(viewport->parentWidget());
            // A click on a cell is left to the view; only empty space opens a picker.
            if (!view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
                guarded([this, viewport] {
                    if (viewport == m_materials->view()->viewport()) pickMaterial();
                    else pickProcess();
                });
                return true;
            }
        }
        break;
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(event);
        // F1 is swallowed on both lookups in every kind, but only an Entry window opens the query.
        // The product is searched under the column 物料名称.
        if (k->key() == Qt::Key_F1 &&
            (watched == m_header->lookup(u"客户名称"_s) || watched == m_header->lookup(u"产品名称"_s))) {
            if (m_kind == Kind::Entry) {
                const bool client = watched == m_header->lookup(u"客户名称"_s);
                guarded([this, client] {
                    openQuality(client ? u"客户名称"_s : u"物料名称"_s,
                                m_header->text(client ? u"客户名称"_s : u"产品名称"_s));
                });
            }
            return true;
        }
        // Insert on the material grid opens the process picker, as kMaterialHint tells the user.
        if (watched == m_materials->view() && k->key() == Qt::Key_Insert) {
            guarded([this] { pickProcess(); });
            return true;
        }
        break;
    }
    default: break;
    }
    return DataWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ entry and edit

OrderEntryWindow::OrderEntryWindow(AppContext& ctx, Kind kind, QWidget* parent) : OrderWindowBase(ctx, kind, parent) {
    // Entry gets the full button set. Edit only saves and exits, since editOrder opens it on one
    // stored order.
    if (kind == Kind::Entry) {
        setWindowTitle(ProductionOrderService::entryFunction());
        addButton(u"新建"_s, [this] { startNew(); });
        addButton(u"保存"_s, [this] { save(); });
        addButton(u"打印"_s, [this] { print(); });
        addButton(u"取消"_s, [this] { cancel(); });
        addButton(u"旧单"_s, [this] { copyOld(); });
        addButton(u"退出"_s, [this] { closeWindow(); });
    } else {
        setWindowTitle(ProductionOrderService::editFunction());
        addButton(u"保存"_s, [this] { save(); });
        addButton(u"退出"_s, [this] { closeWindow(); });
    }
    setUsageHint(kMaterialHint);
    // Input starts off: Entry waits for 新建, Edit for editOrder.
    setEntering(false);
    move(25, 25);
}

void OrderEntryWindow::startNew() {
    // A second new order is refused while one is unfinished, and 取消 ends it. The number shown
    // below is only previewNumber's preview; save replaces it with the number create returns.
    if (m_entering)
        return ctx().prompts().message(
            u"您已经新建了一份生产单，还没有完成，请先完成再进行新建，若按取消按钮后再新建！"_s);
    clearAll();
    m_entering = true;
    setEntering(true);
    m_header->setText(u"制单员"_s, ctx().operatorName());
    m_header->setText(u"生产单号"_s, m_service.previewNumber(ctx().today()));
    m_pages->setCurrentIndex(kOrderPage);
    // loadUnits runs after clearAll, so the combo holds the dictionary list with its first entry
    // selected.
    loadUnits();
    m_header->lookup(u"客户名称"_s)->setFocus();
}

bool OrderEntryWindow::editOrder(const QString& number, OrderChanged changed) {
    // Units are loaded before the order is shown, so showOrder can add a missing stored unit and
    // select it. On a missing order input stays off and false makes the opener close the window.
    loadUnits();
    if (!showStored(number)) return false;
    m_changed = std::move(changed);
    m_entering = true;
    setEntering(true);
    m_pages->setCurrentIndex(kOrderPage);
    return true;
}

// Saves only while entering. It moves to the order page and focuses 备注, then gathered() commits
// grid edits and checkEntry runs. Entry creates the order and shows the returned number. Edit
// modifies it, then calls m_changed with the number so the list can requery.
void OrderEntryWindow::save() {
    if (!m_entering) {
        if (m_kind == Kind::Entry) ctx().prompts().message(u"您并没有新建生产单, 无需进行保存操作!"_s);
        return;
    }
    m_pages->setCurrentIndex(kOrderPage);
    focusField(u"备注"_s);
    const ProductionOrder o = gathered();
    Result checked = ProductionOrderService::checkEntry(o, m_header->text(u"订单数量"_s), m_header->text(u"单价"_s));
    if (!accept(checked)) return;
    if (m_kind == Kind::Entry) {
        const ResultOf<QString> saved = m_service.create(o);
        if (!accept(saved.status())) return;
        m_header->setText(u"生产单号"_s, saved.value());
        // Input switches off only after a successful create; a failed check or create keeps the
        // order open for correction.
        m_entering = false;
        setEntering(false);
        ctx().prompts().message(ProductionOrderService::savedMessage());
        return;
    }
    if (!accept(m_service.modify(o))) return;
    m_entering = false;
    setEntering(false);
    if (m_changed) m_changed(o.number);
    ctx().prompts().message(ProductionOrderService::modifiedMessage());
}

// Drops the unsaved order without asking.
void OrderEntryWindow::cancel() {
    m_entering = false;
    clearAll();
    setEntering(false);
}

void OrderEntryWindow::copyOld() {
    // Needs an order in progress and a chosen client; the client code is passed to the order
    // picker.
    if (!m_entering) return;
    const QString client = m_header->code(u"客户名称"_s);
    if (client.isEmpty()) return ctx().prompts().message(u"请选择选择客户名称，然后再进行拉旧单！"_s);
    openPicker(kOrderPicker, tagWindow(), [this](const RowModel& rows, int row) -> Result {
        const std::optional<ProductionOrder> old = m_service.copyOf(rows.value(row, u"生产单号"_s).toString());
        if (!old) return Result::ok();
        // The copy is a new order: this window's number, dates and maker.
        ProductionOrder copy = *old;
        copy.number = shownNumber();
        copy.date = m_header->date(u"单据日期"_s);
        copy.due = m_header->date(u"交货日期"_s);
        copy.maker = m_header->text(u"制单员"_s);
        showOrder(copy);
        // Clearing m_shown keeps the old order's unshown columns from reaching gathered.
        m_shown = ProductionOrder{};
        return Result::ok();
    }, false, client);
}

void OrderEntryWindow::print() {
    // Printing needs a stored order: nothing happens while entering or with no number shown.
    if (m_entering || shownNumber().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), shownNumber(), m_printChoice->currentText()), ctx().prompts());
}

// ------------------------------------------------------------------ review

OrderReviewWindow::OrderReviewWindow(AppContext& ctx, QWidget* parent) : OrderWindowBase(ctx, Kind::Review, parent) {
    setWindowTitle(ProductionOrderService::approvalFunction());
    // The approval panel holds the remark (at most 50 characters), the pass box and the read-only
    // material state. m_printChoice is reparented into the panel from the process page, and its
    // old label is hidden.
    auto* panel = new QGroupBox(u"审批"_s, this);
    auto* row = new QHBoxLayout(panel);
    m_remark = new QLineEdit(panel);
    m_remark->setMaxLength(50);
    m_remark->setObjectName(u"审批意见"_s);
    m_pass = new QCheckBox(u"通过审批"_s, panel);
    m_availability = new QLineEdit(panel);
    m_availability->setReadOnly(true);
    m_availability->setMaximumWidth(60);
    row->addWidget(new QLabel(u"审批意见"_s, panel));
    row->addWidget(m_remark, 3);
    row->addWidget(m_pass);
    row->addWidget(new QLabel(u"材料状态"_s, panel));
    row->addWidget(m_availability);
    row->addWidget(new QLabel(u"打印单据选择"_s, panel));
    row->addWidget(m_printChoice, 1); // moved here from the process page
    m_printChoiceLabel->hide();
    // The order page's layout is page1Layout, so index 1 puts the panel after the header box and
    // before the material grid.
    auto* page1 = static_cast<QVBoxLayout*>(m_pages->widget(kOrderPage)->layout());
    page1->insertWidget(1, panel);
    registerField(u"审批意见"_s, m_remark);
    addButton(u"保存"_s, [this] { save(); });
    // Printing works only while an order is loaded; a successful save ends that.
    addButton(u"打印"_s, [this] {
        if (m_loaded)
            showPrintResult(this, m_service.print(functionName(), shownNumber(), m_printChoice->currentText()),
                            this->ctx().prompts());
    });
    addButton(u"退出"_s, [this] { closeWindow(); });
    setReadOnlyView();
    setOpeningFocus(m_remark);
    move(25, 25);
}

bool OrderReviewWindow::reviewOrder(const QString& number, OrderChanged changed) {
    if (!showStored(number)) return false;
    // The remark shows the stored review remark, but the pass box always starts unchecked whatever
    // was stored.
    m_remark->setText(m_shown.reviewRemark);
    m_pass->setChecked(false);
    m_availability->setText(m_service.freshAvailability(number));
    m_changed = std::move(changed);
    m_loaded = true;
    m_pages->setCurrentIndex(kOrderPage);
    return true;
}

// On failure the order page is shown, the result is reported and the window stays open. On success
// m_changed gets the number, the message is shown and the window closes.
void OrderReviewWindow::save() {
    if (!m_loaded) return;
    const Result r = m_service.review(m_shown, m_pass->isChecked(), m_remark->text().trimmed());
    if (!r) {
        m_pages->setCurrentIndex(kOrderPage);
        accept(r);
        return;
    }
    m_loaded = false;
    if (m_changed) m_changed(m_shown.number);
    ctx().prompts().message(ProductionOrderService::reviewedMessage());
    closeWindow();
}

// ------------------------------------------------------------------ display

OrderDisplayWindow::OrderDisplayWindow(AppContext& ctx, QWidget* parent) : OrderWindowBase(ctx, Kind::Display, parent) {
    setWindowTitle(u"显示生产单内容"_s);
    // The progress grid is a read-only tab added after the picture tabs.
    m_progress = new DataGrid(this);
    m_progress->setPrompts(&ctx.prompts());
    m_progress->setShowFooter(true);
    m_progress->setColumns({GridColumn::date(u"日期"_s, u"日期"_s), GridColumn::text(u"工序编号"_s, u"工序编号"_s, 70),
                            GridColumn::text(u"工序名称"_s, u"工序名称"_s, 100), GridColumn::text(u"机台号"_s, u"机台号"_s, 70),
                            GridColumn::text(u"班组名称"_s, u"班组名称"_s, 80), GridColumn::text(u"员工姓名"_s, u"员工姓名"_s, 80),
                            GridColumn::number(u"接收数量"_s, u"接收数量"_s, u"0.###"_s, true),
                            GridColumn::number(u"完成数量"_s, u"完成数量"_s, u"0.###"_s, true),
                            GridColumn::number(u"合格数量"_s, u"合格数量"_s, u"0.###"_s, true),
                            GridColumn::number(u"废品数量"_s, u"废品数量"_s, u"0.###"_s, true),
                            GridColumn::number(u"合格率"_s, u"合格率(%)"_s, u"0.00"_s),
                            GridColumn::number(u"金额合计"_s, u"金额合计"_s, u"0.00"_s, true)});
    m_progress->model()->setReadOnly(true);
    m_pages->addTab(m_progress, u"生产进度信息"_s);
    addButton(u"打印"_s, [this] { print(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
    setReadOnlyView();
    move(25, 25);
}

bool OrderDisplayWindow::displayOrder(const QString& number, bool showPrice) {
    if (!showStored(number)) return false;
    // With showPrice false the 单价 field is hidden.
    m_header->setFieldVisible(u"单价"_s, showPrice);
    QList<QVariantList> rows;
    // Values follow m_progress's column order; a missing goodRate becomes an empty cell rather
    // than 0.
    for (const OrderProgress& p : m_service.progress(number))
        rows.append({p.date.date(), p.processCode, p.processName, p.machine, p.team, p.worker, p.received, p.done, p.good,
                     p.scrap, p.goodRate ? QVariant(*p.goodRate) : QVariant(), p.amount});
    m_progress->model()->setRows(rows);
    // When opened under the dispatch function's caption, the window starts on the process page
    // with kDispatchHint, and print produces a dispatch sheet.
    const bool dispatch = functionName() == ProductionOrderService::dispatchFunction();
    m_pages->setCurrentIndex(dispatch ? kProcessPage : kOrderPage);
    setUsageHint(dispatch ? kDispatchHint : QString());
    return true;
}

void OrderDisplayWindow::print() {
    const QString number = shownNumber();
    if (number.isEmpty()) return;
    // The dispatch caption prints the dispatch sheet for the number; any other caption prints the
    // document chosen in m_printChoice.
    if (functionName() == ProductionOrderService::dispatchFunction())
        showPrintResult(this, m_service.printDispatch(functionName(), number), ctx().prompts());
    else
        showPrintResult(this, m_service.print(functionName(), number, m_printChoice->currentText()), ctx().prompts());
}

} // namespace tarvik
