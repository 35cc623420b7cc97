/*
 * Holds four widgets for material master data. The category and material windows follow
 * MasterDataWindow's new/modify/save cycle and call the category and material services. PictureBox
 * paints stored image bytes scaled to fit, and the card window shows one material read-only. In
 * the material window, a row clicked in the side category list sets m_listCategory, which filters
 * loadList. A picture or drawing chosen while editing waits in m_newPicture and m_newDrawing until
 * record() hands it to saveNew or saveModified, after which both are reset.
 */
#include "basic/ui/MaterialWindows.h"

#include "basic/Dictionary.h"
#include "basic/Organisation.h"
#include "basic/Partners.h"
#include "basic/ui/BasicUi.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

using basicui::InputGrid;
using basicui::onLeave;
using basicui::refuseOnLeave;

namespace {
// Text of a named column in a list row; both master-data windows use it.
QString cell(const MasterDataWindow* w, int row, const QString& column) {
    return w->list()->model()->value(row, column).toString();
}

// Returns empty for an empty code, and the code itself when the service finds no category, so an
// unknown code still shows something.
QString categoryName(AppContext& ctx, const QString& code) {
    if (code.isEmpty()) return {};
    const auto c = MaterialCategoryService(ctx).find(code);
    return c ? c->name : code;
}

// Each call scans the whole warehouse list; an unmatched number is shown as it is.
QString warehouseName(AppContext& ctx, const QString& number) {
    for (const WarehouseRecord& w : WarehouseService(ctx).list())
        if (w.number == number) return w.name;
    return number;
}

// Returns empty for no client, otherwise the client's name, or the number itself when the service
// finds no client.
QString clientName(AppContext& ctx, const QString& number) {
    if (number.isEmpty()) return {};
    const auto c = PartnerService(ctx, PartnerService::Kind::Client).find(number);
    return c ? c->name : number;
}

const QString kPictureFilter = u"图片文件 (*.jpg *.jpeg *.png *.bmp)"_s;
} // namespace

// --------------------------------------------------------------- categories

CategoryWindow::CategoryWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(MaterialCategoryService::caption());
    basicui::letServicePrompt(*this);
    texts().newWhileNew = u"您已经新建了一个类别，还没有保存，请先保存该录入再进行新建！"_s;
    texts().newWhileModify = u"您正在修改一个类别，请先保存修改或取消后再进行新建！"_s;
    texts().modifyWhileNew = u"您已经新建了一个类别，还没有保存，请先保存该录入再进行修改！"_s;
    texts().modifyWhileModify = u"您正在修改一个类别，请先保存修改或取消后再进行修改！"_s;
    m_code = new FieldEdit(this, u"Bas_物料类别表"_s, u"类别编号"_s, u"类别编号"_s, inputArea());
    m_name = new FieldEdit(this, u"Bas_物料类别表"_s, u"类别名称"_s, u"类别名称"_s, inputArea());
    InputGrid g(inputArea(), 2);
    g.add(u"类别编号"_s, m_code);
    g.add(u"类别名称"_s, m_name);
    onLeave(m_code, [this] {
        if (mode() != Mode::New) return;
        const Result r = MaterialCategoryService(this->ctx()).checkCode(m_code->text().trimmed());
        // A code of the wrong length stays to be corrected; a code in use is cleared.
        refuseOnLeave(*this, m_code, r, m_code->text().trimmed().size() == 3);
    });
    onLeave(m_name, [this] {
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        // In modify mode the row's own code is passed as the exception, so the category's
        // unchanged name is not refused as a duplicate of itself.
        const QString except = mode() == Mode::Modify ? m_code->text() : QString();
        refuseOnLeave(*this, m_name, MaterialCategoryService(this->ctx()).checkName(m_name->text().trimmed(), except), false);
    });
    list()->setColumns({GridColumn::text(u"类别编号"_s, {}, 80), GridColumn::text(u"类别名称"_s, {}, 200)});
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s, u"导出"_s});
    resize(560, 480);
    guarded([this] { loadList(); });
}

void CategoryWindow::loadList() {
    QList<QVariantList> rows;
    for (const MaterialCategory& c : MaterialCategoryService(ctx()).list()) rows.append({c.code, c.name});
    list()->model()->setRows(rows);
}

void CategoryWindow::clearInputs() {
    m_code->clear();
    m_name->clear();
    // Unlocks the code again after beginModify locked it, so a following new entry can type a
    // code.
    m_code->setReadOnly(false);
}

void CategoryWindow::showRow(int row) {
    m_code->setText(cell(this, row, u"类别编号"_s));
    m_name->setText(cell(this, row, u"类别名称"_s));
}

void CategoryWindow::beginModify(int row) {
    showRow(row);
    // The code identifies the category that modify saves, so it stays locked while modifying.
    m_code->setReadOnly(true);
}

QWidget* CategoryWindow::firstInput() const { return mode() == Mode::Modify ? m_name : m_code; }

Result CategoryWindow::saveNew() {
    return MaterialCategoryService(ctx()).create({m_code->text().trimmed(), m_name->text().trimmed()});
}
Result CategoryWindow::saveModified(int) {
    return MaterialCategoryService(ctx()).modify({m_code->text().trimmed(), m_name->text().trimmed()});
}
Result CategoryWindow::deleteRow(int row) { return MaterialCategoryService(ctx()).remove(cell(this, row, u"类别编号"_s)); }

// ------------------------------------------------------------------ picture

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureBox::setPicture(const QByteArray& bytes) {
    m_bytes = bytes;
    // The old pixmap is dropped first, so empty bytes, or bytes that fail to decode, leave the box
    // painting its placeholder text.
    m_pixmap = QPixmap();
    if (!bytes.isEmpty()) m_pixmap.loadFromData(bytes);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_pixmap.isNull()) {
        p.setPen(palette().placeholderText().color());
        p.drawText(rect(), Qt::AlignCenter, u"无图片"_s);
        return;
    }
    // The image is scaled to the widget size less 6 pixels, keeping its aspect ratio, then
    // centred. For example, a 400×200 image in a 166×126 box becomes 160×80, drawn at (3, 23).
    const QPixmap scaled = m_pixmap.scaled(size() - QSize(6, 6), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    // The signal is emitted only when hasPicture() holds.
    if (hasPicture()) emit doubleClicked();
}

// ---------------------------------------------------------------- materials

MaterialWindow::MaterialWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(MaterialService::caption());
    basicui::letServicePrompt(*this);
    texts().openWhileNew = u"您正处于新建或修改状态，不能双击选择物料！请按取消。"_s;
    const QString t = u"Bas_物料信息表"_s;
    QWidget* in = inputArea();

    m_category = new LookupEdit(in);
    registerField(u"类别编号"_s, m_category);
    m_number = new QLabel(in);
    m_number->setObjectName(u"物料编号"_s);
    m_number->setMinimumWidth(100);
    m_number->setStyleSheet(u"QLabel { color: #b00000; font-weight: bold; }"_s);
    registerField(u"物料编号"_s, m_number);
    m_description = new FieldEdit(this, t, u"物料描述"_s, u"物料描述"_s, in);
    m_size = new FieldEdit(this, t, u"规格"_s, u"规格"_s, in);
    // Each unit box is registered under its field name; its items are filled later by clearInputs
    // from the dictionary.
    auto unitBox = [&](const QString& field) {
        auto* c = new QComboBox(in);
        registerField(field, c);
        return c;
    };
    m_stockUnit = unitBox(u"库存单位"_s);
    m_purchaseUnit = unitBox(u"采购单位"_s);
    m_salesUnit = unitBox(u"销售单位"_s);
    m_purchaseFactor = basicui::numberBox(in, 4);
    m_salesFactor = basicui::numberBox(in, 4);
    m_warehouse = new LookupEdit(in);
    registerField(u"仓库编号"_s, m_warehouse);
    m_maxStock = basicui::numberBox(in, 3);
    m_minStock = basicui::numberBox(in, 3);
    m_salesPrice = basicui::numberBox(in, 4);
    m_lowestPrice = basicui::numberBox(in, 4);
    m_barcode = new FieldEdit(this, t, u"条形码"_s, u"条形码"_s, in);
    m_type = new QComboBox(in);
    m_type->addItems(MaterialService::types());
    registerField(u"物料类型"_s, m_type);
    m_client = new LookupEdit(in);
    m_client->setClearWithDelete(true);
    registerField(u"客户编号"_s, m_client);
    m_remark = new FieldEdit(this, t, u"备注"_s, u"备注"_s, in);
    m_location = new FieldEdit(this, t, u"存放位置"_s, u"存放位置"_s, in);

    InputGrid g(in, 3);
    g.add(u"物料类别"_s, m_category);
    g.add(u"物料编号"_s, m_number);
    g.add(u"物料类型"_s, m_type);
    g.add(u"物料描述"_s, m_description, 2);
    g.add(u"规格"_s, m_size);
    g.add(u"库存单位"_s, m_stockUnit);
    g.add(u"采购单位"_s, m_purchaseUnit);
    g.add(u"销售单位"_s, m_salesUnit);
    g.add(u"存贮仓库"_s, m_warehouse);
    g.add(u"采购换算"_s, m_purchaseFactor);
    g.add(u"销售换算"_s, m_salesFactor);
    g.add(u"最高库存量"_s, m_maxStock);
    g.add(u"最低库存量"_s, m_minStock);
    g.add(u"条形码"_s, m_barcode);
    g.add(u"参考销售价"_s, m_salesPrice);
    g.add(u"最低销售价"_s, m_lowestPrice);
    g.add(u"存放位置"_s, m_location);
    g.add(u"客户名称"_s, m_client);
    g.add(u"备注"_s, m_remark, 2);

    // The picture and the drawing of the material shown, beside the inputs:
    // chosen in new or modify mode, they are stored with the material.
    auto* pictureGroup = new QGroupBox(u"物料图片"_s, this);
    auto* pv = new QVBoxLayout(pictureGroup);
    m_picture = new PictureBox(pictureGroup);
    m_picture->setObjectName(u"图一"_s);
    registerField(u"图一"_s, m_picture);
    pv->addWidget(m_picture, 1);
    auto* loadPic = new QPushButton(u"载入图片…"_s, pictureGroup);
    loadPic->setObjectName(u"载入图片"_s);
    pv->addWidget(loadPic);
    m_attachment = new QLineEdit(pictureGroup);
    m_attachment->setObjectName(u"图四路径"_s);
    m_attachment->setReadOnly(true);
    m_attachment->setPlaceholderText(u"图纸文件"_s);
    registerField(u"图四路径"_s, m_attachment);
    auto* storeDoc = new QPushButton(u"存入图纸…"_s, pictureGroup);
    storeDoc->setObjectName(u"存入图纸"_s);
    auto* openDoc = new QPushButton(u"打开图纸"_s, pictureGroup);
    openDoc->setObjectName(u"打开图纸"_s);
    pv->addWidget(new QLabel(u"图纸文件"_s, pictureGroup));
    pv->addWidget(m_attachment);
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(storeDoc);
    attachRow->addWidget(openDoc);
    pv->addLayout(attachRow);
    pictureGroup->setFixedWidth(260);
    connect(loadPic, &QPushButton::clicked, this, [this] { guarded([this] { loadPicture(); }); });
    connect(storeDoc, &QPushButton::clicked, this, [this] { guarded([this] { storeAttachment(); }); });
    connect(openDoc, &QPushButton::clicked, this, [this] { guarded([this] { openAttachment(); }); });

    auto* top = new QWidget(this);
    auto* th = new QHBoxLayout(top);
    th->setContentsMargins(0, 0, 0, 0);
    // The input area is taken out of the body and replaced by a row that holds it and the picture
    // group, so it keeps its place in the body's layout.
    body()->replaceWidget(inputArea(), top);
    th->addWidget(inputArea(), 1);
    th->addWidget(pictureGroup);

    // The category list beside the material list chooses the category listed.
    m_categories = new DataGrid(this);
    m_categories->setObjectName(u"物料类别"_s);
    m_categories->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_categories->setColumns({GridColumn::text(u"类别编号"_s).setVisible(false), GridColumn::text(u"类别名称"_s, u"类别名称"_s, 130)});
    auto* split = new QSplitter(this);
    // The list is replaced in the same way by a splitter with the category list on its left; the
    // material list takes the extra width.
    body()->replaceWidget(list(), split);
    split->addWidget(m_categories);
    split->addWidget(list());
    split->setStretchFactor(1, 1);
    split->setSizes({150, 700});
    // Both activating a row and a plain click reload the material list for that category.
    connect(m_categories, &DataGrid::rowActivated, this, [this](int row) { guarded([&] { showCategory(row); }); });
    connect(m_categories->view(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex&) { guarded([&] { showCategory(m_categories->currentRow()); }); });

    connect(m_category, &LookupEdit::pickRequested, this, [this] {
        // Pick requests are ignored in browse mode; otherwise the picker fills both the id and the
        // shown name.
        if (mode() != Mode::Browse)
            openPicker(u"Pub_ListMaterSortForm"_s, u"物料信息设置"_s, into(m_category, u"类别编号"_s, u"类别名称"_s));
    });
    // In new mode every change of the category asks the service for a number, and leaving the
    // field asks again. proposeNumber clears the number when no category id is set.
    connect(m_category, &QLineEdit::textChanged, this, [this] {
        if (mode() == Mode::New) guarded([this] { proposeNumber(); });
    });
    onLeave(m_category, [this] {
        if (mode() == Mode::New) proposeNumber();
    });
    connect(m_warehouse, &LookupEdit::pickRequested, this, [this] {
        if (mode() != Mode::Browse)
            openPicker(u"Pub_ListLibBoxForm"_s, u"物料信息设置"_s, into(m_warehouse, u"仓库编号"_s, u"仓库名称"_s));
    });
    connect(m_client, &LookupEdit::pickRequested, this, [this] {
        if (mode() != Mode::Browse)
            openPicker(u"Pub_ListClientForm"_s, u"物料信息设置"_s, into(m_client, u"客户编号"_s, u"客户名称"_s));
    });
    // While editing, choosing a stock unit copies it into the purchase and sales units, which can
    // then be changed separately.
    connect(m_stockUnit, &QComboBox::currentTextChanged, this, [this](const QString& unit) {
        if (mode() == Mode::Browse) return;
        m_purchaseUnit->setCurrentText(unit);
        m_salesUnit->setCurrentText(unit);
    });
    for (QDoubleSpinBox* factor : {m_purchaseFactor, m_salesFactor})
        onLeave(factor, [factor] {
            // A factor left at 0 becomes 1 on leaving the field.
            if (factor->value() == 0) factor->setValue(1);
        });
    onLeave(m_maxStock, [this] {
        // A maximum stock left at 0 becomes 5000, the same default that clearInputs sets.
        if (m_maxStock->value() == 0) m_maxStock->setValue(5000);
    });
    onLeave(m_description, [this] {
        if (mode() == Mode::Browse || m_description->text().trimmed().isEmpty()) return;
        const bool isNew = mode() == Mode::New;
        // In modify mode the material's own number is passed, so its unchanged description is not
        // refused; isNew tells the service which case applies.
        refuseOnLeave(*this, m_description,
                      MaterialService(this->ctx()).checkDescription(m_description->text().trimmed(),
                                                                    isNew ? QString() : m_number->text(), isNew),
                      true);
    });

    list()->setColumns({GridColumn::text(u"物料编号"_s, {}, 100), GridColumn::text(u"物料描述"_s, {}, 220),
                        GridColumn::text(u"规格"_s, {}, 120), GridColumn::text(u"单位"_s, {}, 50)});
    addStandardButtons({u"新建"_s, u"修改"_s});
    addButton(u"删除"_s, [this] {
        // Delete is refused with a message while a new entry or a modification is pending, before
        // the base onDelete runs.
        if (mode() != Mode::Browse) {
            this->ctx().prompts().message(u"您正处于新建或修改状态，不能删除物料！请按取消后再操作。"_s);
            return;
        }
        onDelete();
    });
    addStandardButtons({u"保存"_s, u"取消"_s, u"退出"_s});
    addButton(u"导出"_s, [this] { exportList(); });
    resize(1000, 680);
    // Categories are loaded first, then the list, then the inputs are cleared; the clearing also
    // fills the unit boxes.
    guarded([this] {
        loadCategories();
        loadList();
        clearInputs();
    });
}

void MaterialWindow::loadCategories() {
    QList<QVariantList> rows;
    for (const MaterialCategory& c : MaterialCategoryService(ctx()).list()) rows.append({c.code, c.name});
    m_categories->model()->setRows(rows);
}

void MaterialWindow::showCategory(int row) {
    // A negative row empties both the category filter and the name used in the export heading;
    // afterSave uses this to drop the filter.
    m_listCategory = row < 0 ? QString() : m_categories->model()->value(row, u"类别编号"_s).toString();
    m_listCategoryName = row < 0 ? QString() : m_categories->model()->value(row, u"类别名称"_s).toString();
    loadList();
}

void MaterialWindow::loadList() {
    QList<QVariantList> rows;
    for (const MaterialRecord& m : MaterialService(ctx()).list(m_listCategory))
        rows.append({m.number, m.description, m.size, m.stockUnit});
    list()->model()->setRows(rows);
}

void MaterialWindow::clearInputs() {
    // The unit lists follow the dictionary as it is now.
    const QStringList units = QStringList{QString()} + DictionaryService(ctx()).names(u"计量单位设置"_s);
    // The empty first entry lets a unit stay blank. Clearing before adding drops units no longer
    // in the dictionary.
    for (QComboBox* c : {m_stockUnit, m_purchaseUnit, m_salesUnit}) {
        c->clear();
        c->addItems(units);
    }
    m_category->empty();
    m_warehouse->empty();
    m_client->empty();
    m_number->clear();
    for (QLineEdit* e : {m_description, m_size, m_barcode, m_remark, m_location}) e->clear();
    m_purchaseFactor->setValue(1);
    m_salesFactor->setValue(1);
    m_maxStock->setValue(5000);
    m_minStock->setValue(0);
    m_salesPrice->setValue(0);
    m_lowestPrice->setValue(0);
    m_type->setCurrentIndex(0);
    // Resetting m_loaded keeps a new record from inheriting columns of the material shown before.
    m_loaded = MaterialRecord{};
    m_picture->setPicture({});
    m_attachment->clear();
    // Pending picture and drawing are discarded, so anything chosen but not saved is lost on
    // clearing.
    m_newPicture.reset();
    m_newDrawing.reset();
}

// Left empty: the number is proposed only once a category is entered.
void MaterialWindow::beginNew() {}

void MaterialWindow::proposeNumber() {
    if (m_category->idStr().isEmpty()) {
        m_number->clear();
        return;
    }
    // On failure the service's status goes through accept and the number shown stays as it was.
    const ResultOf<QString> n = MaterialService(ctx()).proposeNumber(m_category->idStr());
    if (n) m_number->setText(n.value());
    else accept(n.status());
}

QWidget* MaterialWindow::firstInput() const {
    // A new entry starts at the category, because the number depends on it; modify starts at the
    // description.
    return mode() == Mode::New ? static_cast<QWidget*>(m_category) : m_description;
}

void MaterialWindow::showRow(int row) {
    // While modifying, selecting another row only shows a message and keeps the inputs. Otherwise
    // the material is read again from the service by its number, not taken from the row's four
    // columns.
    if (mode() == Mode::Modify) {
        ctx().prompts().message(texts().openWhileNew);
        return;
    }
    const auto m = MaterialService(ctx()).find(cell(this, row, u"物料编号"_s));
    if (m) showMaterial(*m);
}

void MaterialWindow::showMaterial(const MaterialRecord& m) {
    // Clearing first resets every input and the pending files, so any field not set below keeps
    // its default.
    clearInputs();
    m_loaded = m;
    m_category->setIdStr(m.category);
    m_category->setText(categoryName(ctx(), m.category));
    m_number->setText(m.number);
    m_description->setText(m.description);
    m_size->setText(m.size);
    m_stockUnit->setCurrentText(m.stockUnit);
    m_purchaseUnit->setCurrentText(m.purchaseUnit);
    m_salesUnit->setCurrentText(m.salesUnit);
    m_purchaseFactor->setValue(m.purchaseFactor);
    m_salesFactor->setValue(m.salesFactor);
    m_warehouse->setIdStr(m.warehouse);
    m_warehouse->setText(warehouseName(ctx(), m.warehouse));
    m_maxStock->setValue(m.maxStock);
    m_minStock->setValue(m.minStock);
    m_salesPrice->setValue(m.salesPrice);
    m_lowestPrice->setValue(m.lowestPrice);
    m_barcode->setText(m.barcode);
    m_type->setCurrentText(m.type);
    m_client->setIdStr(m.client);
    m_client->setText(clientName(ctx(), m.client));
    m_remark->setText(m.remark);
    m_location->setText(m.location);
    showExtras(m.number);
}

void MaterialWindow::showExtras(const QString& number) {
    // A failed card lookup shows no picture and no drawing name, instead of an error.
    const auto card = MaterialService(ctx()).card(number);
    m_picture->setPicture(card ? card.value().picture : QByteArray());
    m_attachment->setText(card ? card.value().attachmentName : QString());
}

MaterialRecord MaterialWindow::record() const {
    MaterialRecord r = m_loaded; // keeps the process-sheet columns
    r.number = m_number->text();
    r.category = m_category->idStr();
    r.description = m_description->text().trimmed();
    r.size = m_size->text();
    r.stockUnit = m_stockUnit->currentText();
    r.purchaseUnit = m_purchaseUnit->currentText();
    r.salesUnit = m_salesUnit->currentText();
    r.purchaseFactor = m_purchaseFactor->value();
    r.salesFactor = m_salesFactor->value();
    r.warehouse = m_warehouse->idStr();
    r.maxStock = m_maxStock->value();
    r.minStock = m_minStock->value();
    r.salesPrice = m_salesPrice->value();
    r.lowestPrice = m_lowestPrice->value();
    r.barcode = m_barcode->text();
    r.remark = m_remark->text();
    r.location = m_location->text();
    r.client = m_client->idStr();
    r.type = m_type->currentText();
    // Only the picture and drawing chosen since the last save or clear are passed; otherwise these
    // stay unset.
    r.picture = m_newPicture;
    r.drawing = m_newDrawing;
    return r;
}

Result MaterialWindow::saveNew() {
    // The service returns the number it saved under. That number replaces the proposal shown and
    // is kept for afterSave.
    const ResultOf<QString> n = MaterialService(ctx()).create(record());
    if (!n) return n.status();
    m_number->setText(n.value());
    m_savedNumber = n.value();
    m_newPicture.reset();
    m_newDrawing.reset();
    return Result::ok();
}

Result MaterialWindow::saveModified(int) {
    const Result r = MaterialService(ctx()).modify(record());
    if (!r) return r;
    m_savedNumber = m_number->text();
    m_newPicture.reset();
    m_newDrawing.reset();
    return r;
}

void MaterialWindow::afterSave() {
    // The material just saved is the one selected.
    int row = list()->model()->findRow(u"物料编号"_s, m_savedNumber);
    // If a filtered list does not contain the saved material, for example because its category
    // differs from the one picked, the filter is dropped and the search repeated.
    if (row < 0 && !m_listCategory.isEmpty()) {
        showCategory(-1);
        row = list()->model()->findRow(u"物料编号"_s, m_savedNumber);
    }
    if (row >= 0) list()->selectRow(row);
}

Result MaterialWindow::deleteRow(int row) {
    const Result r = MaterialService(ctx()).remove(cell(this, row, u"物料编号"_s));
    // The inputs are cleared only when the removal succeeded.
    if (r) clearInputs();
    return r;
}

QString MaterialWindow::currentMaterial() const { return m_number->text(); }

namespace {
// A file the user chose; nullopt (after saying so) when it cannot be read.
// A file over `limit` bytes is read only as far as limit + 1.
std::optional<QByteArray> readChosen(Prompts& prompts, const QString& path, qint64 limit = -1) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        prompts.message(u"不能读取文件“%1”！"_s.arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    // For example, with limit 1000 and a 5000-byte file, 1001 bytes are read. The caller can then
    // tell from the length that the file was over the limit, without reading all of it.
    return limit >= 0 && f.size() > limit ? f.read(limit + 1) : f.readAll();
}
} // namespace

void MaterialWindow::loadPicture() {
    // Pictures can be chosen only in new or modify mode, because they are held until the next
    // save.
    if (mode() == Mode::Browse) {
        ctx().prompts().message(u"请先按“新建”或“修改”，再载入图片！"_s);
        return;
    }
    const QString path = ctx().prompts().openFile(u"载入物料图片"_s, QDir::homePath(), kPictureFilter);
    if (path.isEmpty()) return;
    const std::optional<QByteArray> bytes = readChosen(ctx().prompts(), path, MaterialService::kMaxPictureBytes);
    // If the file is unreadable or the service refuses the picture, the pending picture and the
    // box are left unchanged.
    if (!bytes || !accept(MaterialService::checkPicture(*bytes))) return;
    m_newPicture = *bytes;
    m_picture->setPicture(*bytes);
}

void MaterialWindow::storeAttachment() {
    if (mode() == Mode::Browse) {
        ctx().prompts().message(u"请先按“新建”或“修改”，再存入图纸文件！"_s);
        return;
    }
    const QString path = ctx().prompts().openFile(u"存入图纸文件"_s, QDir::homePath(), u"所有文件 (*)"_s);
    if (path.isEmpty()) return;
    const std::optional<QByteArray> bytes = readChosen(ctx().prompts(), path);
    if (!bytes) return;
    // Only the file name, not the path, is kept alongside the bytes and shown.
    const QString name = QFileInfo(path).fileName();
    m_newDrawing = MaterialDrawing{name, *bytes};
    m_attachment->setText(name);
}

void MaterialWindow::openAttachment() {
    const QString number = currentMaterial();
    // Works in any mode, but only when a material number is shown.
    if (number.isEmpty()) return;
    accept(MaterialService(ctx()).openAttachment(number, functionName()).status());
}

void MaterialWindow::exportList() {
    QList<SheetHeading> headings = standardHeadings(ctx(), u"( 物料信息表 )"_s);
    // The heading carries the picked category's name, which is empty when no category row was
    // chosen.
    headings.append({4, 1, u"物料类别:"_s + m_listCategoryName});
    exportGrid(*this, *list(), headings, {}, u"请先进行查询，再导出Excel电子表格。"_s);
}

// --------------------------------------------------------------------- card

MaterialCardWindow::MaterialCardWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(u"物料信息"_s);
    auto* area = new QGroupBox(this);
    InputGrid g(area, 3);
    // Each label serves as the widget's object name and as its key in m_values; showMaterial fills
    // the fields from a hash keyed by the same labels.
    const QStringList labels = {u"物料编号"_s,   u"物料描述"_s,   u"规格"_s,       u"物料类别"_s,   u"物料类型"_s,
                                u"库存单位"_s,   u"采购单位"_s,   u"销售单位"_s,   u"采购换算"_s,   u"销售换算"_s,
                                u"存贮仓库"_s,   u"最高库存量"_s, u"最低库存量"_s, u"参考销售价"_s, u"最低销售价"_s,
                                u"条形码"_s,     u"存放位置"_s,   u"客户名称"_s,   u"备注"_s};
    for (const QString& label : labels) {
        auto* e = new QLineEdit(area);
        e->setReadOnly(true);
        e->setObjectName(label);
        m_values.insert(label, e);
        // Counting the layout items before and after add collects the widgets created for each
        // price label, so showMaterial can hide or show them together.
        const int before = g.layout()->count();
        g.add(label, e, label == u"物料描述"_s || label == u"备注"_s ? 2 : 1);
        if (label == u"参考销售价"_s || label == u"最低销售价"_s)
            for (int i = before; i < g.layout()->count(); ++i) m_priceWidgets << g.layout()->itemAt(i)->widget();
    }
    m_attachment = new QLineEdit(area);
    m_attachment->setObjectName(u"图四路径"_s);
    m_attachment->setReadOnly(true);
    m_attachment->setToolTip(u"按F5下载并打开图纸文件，按Delete清除"_s);
    m_attachment->installEventFilter(this);
    g.add(u"图纸文件"_s, m_attachment, 2);
    m_picture = new PictureBox(this);
    m_picture->setToolTip(u"双击图片可以另存"_s);
    connect(m_picture, &PictureBox::doubleClicked, this, [this] { guarded([this] { savePicture(); }); });
    auto* row = new QHBoxLayout;
    row->addWidget(area, 1);
    row->addWidget(m_picture);
    body()->addLayout(row, 1);
    addButton(u" 关闭 "_s, [this] { closeWindow(); });
    setUsageHint(u"在图纸文件框中按F5可以下载并打开图纸文件。"_s);
    resize(900, 380);
}

QLineEdit* MaterialCardWindow::value(const QString& label) const { return m_values.value(label); }

// False when no price widget was recorded; otherwise follows whether the first one is explicitly
// hidden.
bool MaterialCardWindow::pricesShown() const { return !m_priceWidgets.isEmpty() && !m_priceWidgets.first()->isHidden(); }

void MaterialCardWindow::showMaterial(const QString& number) {
    guarded([&] {
        const auto c = MaterialService(ctx()).card(number);
        if (!accept(c.status())) return;
        const MaterialCard& card = c.value();
        const MaterialRecord& m = card.material;
        m_number = m.number;
        // Formats with four decimals, then strips trailing zeros and a bare point. For example,
        // 1.5 gives 1.5000, then 1.5; 5000 gives 5000.0000, then 5000; 0 gives 0.
        const auto num = [](double v) { return QString::number(v, 'f', 4).remove(QRegularExpression(u"\\.?0+$"_s)); };
        const QHash<QString, QString> values = {
            {u"物料编号"_s, m.number},           {u"物料描述"_s, m.description},     {u"规格"_s, m.size},
            {u"物料类别"_s, card.categoryName},  {u"物料类型"_s, m.type},            {u"库存单位"_s, m.stockUnit},
            {u"采购单位"_s, m.purchaseUnit},     {u"销售单位"_s, m.salesUnit},       {u"采购换算"_s, num(m.purchaseFactor)},
            {u"销售换算"_s, num(m.salesFactor)}, {u"存贮仓库"_s, card.warehouseName}, {u"最高库存量"_s, num(m.maxStock)},
            {u"最低库存量"_s, num(m.minStock)},  {u"参考销售价"_s, num(m.salesPrice)}, {u"最低销售价"_s, num(m.lowestPrice)},
            {u"条形码"_s, m.barcode},            {u"存放位置"_s, m.location},        {u"客户名称"_s, card.clientName},
            {u"备注"_s, m.remark}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (QLineEdit* e = m_values.value(it.key())) e->setText(it.value());
        // Whether price fields appear is decided per card by the service, through
        // showsSalesPrices.
        for (QWidget* w : std::as_const(m_priceWidgets)) w->setVisible(card.showsSalesPrices);
        m_picture->setPicture(card.picture);
        m_attachment->setText(card.attachmentName);
    });
}

bool MaterialCardWindow::eventFilter(QObject* watched, QEvent* event) {
    // Delete and F5 in the drawing field are consumed here; all other keys and widgets go on to
    // DataWindow's filter.
    if (watched == m_attachment && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            // Only the shown name is cleared; after that, F5 does nothing, because openAttachment
            // needs a name.
            m_attachment->clear();
            return true;
        }
        if (key == Qt::Key_F5) {
            guarded([this] { openAttachment(); });
            return true;
        }
    }
    return DataWindow::eventFilter(watched, event);
}

void MaterialCardWindow::openAttachment() {
    // Needs both a loaded material and a drawing name shown.
    if (m_number.isEmpty() || m_attachment->text().isEmpty()) return;
    accept(MaterialService(ctx()).openAttachment(m_number, functionName()).status());
}

void MaterialCardWindow::savePicture() {
    if (!m_picture->hasPicture()) return;
    // The proposed file name is the material number with .jpg added.
    const QString path = ctx().prompts().saveFile(u"保存图片"_s, QDir::homePath(), kPictureFilter, m_number + u".jpg"_s);
    if (path.isEmpty()) return;
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any existing file untouched and shows one message.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_picture->picture()) != m_picture->picture().size() || !f.commit())
        ctx().prompts().message(u"不能写入文件“%1”！"_s.arg(QDir::toNativeSeparators(path)));
}

} // namespace tarvik
