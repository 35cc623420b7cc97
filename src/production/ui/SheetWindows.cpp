/*
 * Builds the product process sheet editors: a first tab with the product header, the process
 * fields supplied by ProcessDataPages and a bill-of-materials grid, plus a picture tab with the
 * drawing attachment, the engineer, the approver and the product picture. showDocument pushes a
 * SheetDocument into these widgets and document() reads them back. setEntering switches editing on
 * or off, and every pick or file action first checks entering(). SheetEntryWindow runs an Idle /
 * Existing / NewProduct mode: start clears and enables, save stores through SheetEntryService and
 * returns to Idle, and cancel clears. SheetEditWindow opens one stored sheet for viewing or
 * editing and emits sheetSaved, on which SheetFindWindow re-queries and reselects the product.
 */
#include "production/ui/SheetWindows.h"

#include "basic/Dictionary.h"
#include "basic/Materials.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"
#include "production/ui/ProcessDataPages.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kClientPicker = u"Pub_ListClientForm"_s;
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kPicturePage = u"图片信息"_s;

// A maxLength of zero or less leaves QLineEdit's default limit in place.
QLineEdit* textEdit(QWidget* parent, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

} // namespace

// ------------------------------------------------------------- shared part

SheetWindowBase::SheetWindowBase(AppContext& ctx, const QString& tagPrefix, const QString& materialTagPrefix,
                                 QWidget* parent)
    : DataWindow(ctx, parent), m_tagPrefix(tagPrefix), m_materialTagPrefix(materialTagPrefix) {
    // Page 1 is later inserted at index 0, so it comes before the tabs ProcessDataPages creates
    // itself.
    m_pages = new ProcessDataPages(ProcessCopy::Sheet, this);

    // Page 1: the product, the page-1 process fields, the bill of materials.
    auto* page1 = new QWidget;
    auto* page1Layout = new QVBoxLayout(page1);
    m_header = new QWidget(page1);
    auto* grid = new QGridLayout(m_header);
    m_client = new LookupEdit(m_header);
    m_clientNo = new QLabel(m_header);
    m_category = new LookupEdit(m_header);
    m_categoryCaption = new QLabel(u"物料类别"_s, m_header);
    m_product = new LookupEdit(m_header);
    m_barcode = textEdit(m_header, 50);
    m_itemCode = textEdit(m_header, 50);
    m_size = textEdit(m_header, 100);
    m_unit = new QComboBox(m_header);
    m_unit->setEditable(true);
    m_number = new QLabel(m_header);
    m_remark = textEdit(m_header, 200);
    int r = 0;
    // put places a caption at column col*2 and the widget at col*2+1 on row r. r is captured by
    // reference, so each ++r moves later calls down. For example, col 2 puts the caption in column
    // 4 and the widget in column 5.
    const auto put = [&](const QString& caption, QWidget* w, int col) {
        grid->addWidget(new QLabel(caption, m_header), r, col * 2);
        grid->addWidget(w, r, col * 2 + 1);
    };
    put(u"客户名称"_s, m_client, 0);
    put(u"客户编号"_s, m_clientNo, 1);
    // The category is placed by hand, because its caption is a member label that start and cancel
    // show and hide together with it.
    grid->addWidget(m_categoryCaption, r, 4);
    grid->addWidget(m_category, r, 5);
    ++r;
    put(u"产品名称"_s, m_product, 0);
    put(u"产品条码"_s, m_barcode, 1);
    put(u"产品货号"_s, m_itemCode, 2);
    ++r;
    put(u"产品规格"_s, m_size, 0);
    put(u"单 位"_s, m_unit, 1);
    put(u"物料编号"_s, m_number, 2);
    ++r;
    // The product part of the process pages spans all six grid columns.
    grid->addWidget(m_pages->productPart(), r, 0, 1, 6);
    m_pages->productPart()->show();
    ++r;
    put(u"备注说明"_s, m_remark, 0);
    // This widens the remark edit to span columns 1 through 5.
    grid->addWidget(m_remark, r, 1, 1, 5);
    page1Layout->addWidget(m_header);
    m_grid = new DataGrid(page1);
    m_grid->setPrompts(&ctx.prompts());
    // Sorting is off so the BOM rows keep the order they were entered in, and that order is what
    // document() saves.
    m_grid->setSortingEnabled(false);
    GridColumn quantity = GridColumn::number(u"数量"_s, u"单位用量"_s, u"0.########"_s, false, 90).setEditable();
    GridColumn loss = GridColumn::number(u"损耗率"_s, u"损耗率"_s, u"0.###"_s, false, 70).setEditable();
    // Both editable number columns are flagged as numeric after they are built. The quantity
    // format allows up to eight decimals.
    quantity.numeric = loss.numeric = true;
    // showDocument fills rows by position in exactly this 12-column order, while document() reads
    // them back by column name. Any column change must keep showDocument's value list in step.
    m_grid->setColumns({GridColumn::text(u"部件名称"_s, u"部件名称"_s, 90).setEditable(),
                        GridColumn::text(u"物料编号"_s).setVisible(false),
                        GridColumn::text(u"物料描述"_s, u"材料品名"_s, 180), GridColumn::text(u"规格"_s, u"规格"_s, 100),
                        GridColumn::text(u"单位"_s, u"单位"_s, 50), quantity, loss,
                        GridColumn::text(u"备注"_s, u"备注"_s, 140).setEditable(),
                        GridColumn::text(u"类别编号"_s).setVisible(false), GridColumn::text(u"仓库编号"_s).setVisible(false),
                        GridColumn::text(u"材质"_s).setVisible(false), GridColumn::number(u"密度"_s).setVisible(false)});
    registerField(u"子物料"_s, m_grid->view());
    // The view's filter handles keys (F5 and blocking edits), and the viewport's filter handles
    // double-clicks on empty space.
    m_grid->view()->installEventFilter(this);
    m_grid->view()->viewport()->installEventFilter(this);
    connect(m_grid, &DataGrid::rowActivated, this, [this](int) { guarded([this] { pickComponent(); }); });
    // The Delete key removes the current row only while entering and only when a row is current.
    connect(m_grid, &DataGrid::deletePressed, this, [this] {
        const int row = m_grid->currentRow();
        if (entering() && row >= 0) m_grid->model()->removeRow(row);
    });
    page1Layout->addWidget(m_grid, 1);
    m_pages->insertTab(0, page1, u"产品工艺信息"_s);

    // The picture page.
    auto* picturePage = new QWidget;
    auto* form = new QFormLayout(picturePage);
    m_drawing = new LookupEdit(picturePage);
    // Delete on the drawing lookup is also handled in eventFilter, where it clears the pending new
    // drawing as well.
    m_drawing->setClearWithDelete(true);
    m_engineer = textEdit(picturePage, 24);
    m_approver = textEdit(picturePage, 24);
    m_picture = new QLabel(picturePage);
    m_picture->setMinimumSize(320, 240);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    // A custom menu on the picture offers clear and export. A double-click, caught in eventFilter,
    // chooses a new file.
    m_picture->setContextMenuPolicy(Qt::CustomContextMenu);
    m_picture->installEventFilter(this);
    m_drawing->installEventFilter(this);
    m_engineer->installEventFilter(this);
    m_approver->installEventFilter(this);
    form->addRow(u"图纸文件资料"_s, m_drawing);
    form->addRow(u"工艺员"_s, m_engineer);
    form->addRow(u"审批人"_s, m_approver);
    form->addRow(u"图片"_s, m_picture);
    m_pages->addTab(picturePage, kPicturePage);
    body()->addWidget(m_pages, 1);

    registerField(u"客户名称"_s, m_client);
    registerField(u"产品名称"_s, m_product);
    registerField(u"物料类别"_s, m_category);
    registerField(u"备注说明"_s, m_remark);
    registerField(u"图一"_s, m_picture);
    registerField(u"图四路径"_s, m_drawing);

    // A client can only be picked while entering. Its code becomes the lookup id and is mirrored
    // into the 客户编号 label.
    connect(m_client, &LookupEdit::pickRequested, this, [this] {
        if (!entering()) return;
        openPicker(kClientPicker, m_tagPrefix + u"客户名称"_s, [this](const RowModel& rows, int row) -> Result {
            m_client->setIdStr(rows.value(row, u"客户编号"_s).toString());
            m_client->setText(rows.value(row, u"客户名称"_s).toString());
            m_clientNo->setText(m_client->idStr());
            return Result::ok();
        });
    });
    connect(m_drawing, &LookupEdit::pickRequested, this, [this] { guarded([this] { chooseDrawing(); }); });
    // The process pages ask for a value by key. Material picks use the material tag prefix and
    // return 物料描述; all other picks use the dictionary picker with the given dictionary and return
    // 名称.
    connect(m_pages, &ProcessDataPages::pickRequested, this,
            [this](const QString& key, process::Pick pick, const QString& dictionary) {
                if (!entering()) return;
                // deliver captures key and column by value, so each picker callback writes back to
                // the field that asked for it.
                const auto deliver = [this, key](const QString& column) {
                    return [this, key, column](const RowModel& rows, int row) -> Result {
                        m_pages->applyPick(key, rows.value(row, column).toString());
                        return Result::ok();
                    };
                };
                if (pick == process::Pick::Material)
                    openPicker(kMaterialPicker, m_materialTagPrefix + key, deliver(u"物料描述"_s));
                else
                    openPicker(kDictionaryPicker, m_tagPrefix + key, deliver(u"名称"_s), false, dictionary);
            });
    connect(m_picture, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* clear = menu.addAction(u"清除图片"_s);
        QAction* save = menu.addAction(u"图片导出"_s);
        QAction* chosen = menu.exec(m_picture->mapToGlobal(at));
        // Clearing needs entering and marks the picture as changed, so the next save stores the
        // empty picture. Exporting works in any mode but only when bytes are held.
        if (chosen == clear && entering()) {
            m_pictureBytes.clear();
            m_pictureChanged = true;
            m_picture->clear();
        } else if (chosen == save && !m_pictureBytes.isEmpty()) {
            const QString path = this->ctx().prompts().saveFile(u"图片导出"_s, {}, u"JPG文件 (*.jpg)"_s);
            QFile f(path);
            // A cancelled dialog (empty path) or a file that cannot be opened writes nothing and
            // shows no message.
            if (!path.isEmpty() && f.open(QIODevice::WriteOnly)) f.write(m_pictureBytes);
        }
    });
    // The category is hidden until start shows it for a new product.
    m_category->hide();
    m_categoryCaption->hide();
    installEnterNavigation();
    resize(960, 680);
}

void SheetWindowBase::loadUnits() {
    m_unit->clear();
    // Units come from the 计量单位设置 dictionary. If the dictionary is empty, the combo stays empty and
    // nothing is selected.
    m_unit->addItems(DictionaryService(ctx()).names(u"计量单位设置"_s));
    if (m_unit->count() > 0) m_unit->setCurrentIndex(0);
}

// This resets every held value, including the product number, the pending picture and drawing, and
// m_cost. The unit list itself is kept.
void SheetWindowBase::clearAll() {
    m_productNo.clear();
    m_client->empty();
    m_clientNo->clear();
    m_product->empty();
    m_category->empty();
    m_barcode->clear();
    m_itemCode->clear();
    m_size->clear();
    m_number->clear();
    m_remark->clear();
    m_pages->setRecord(ProcessData());
    m_grid->model()->setRows({});
    m_drawing->empty();
    m_engineer->clear();
    m_approver->clear();
    m_picture->clear();
    m_pictureBytes.clear();
    m_pictureChanged = false;
    m_newDrawing.reset();
    m_cost = 0;
}

// This does not set m_productNo; the callers do that themselves.
void SheetWindowBase::showDocument(const SheetDocument& d) {
    m_client->setIdStr(d.client);
    m_client->setText(d.clientName);
    m_clientNo->setText(d.client);
    m_product->setText(d.name);
    m_size->setText(d.size);
    m_barcode->setText(d.barcode);
    m_itemCode->setText(d.itemCode);
    // A stored unit that is missing from the dictionary list is added, so setCurrentText can
    // select it. An empty unit is never added.
    if (m_unit->findText(d.unit) < 0 && !d.unit.isEmpty()) m_unit->addItem(d.unit);
    m_unit->setCurrentText(d.unit);
    m_remark->setText(d.remark);
    m_category->setIdStr(d.category);
    m_category->setText(d.categoryName);
    m_pages->setRecord(d.sheet.process);
    m_engineer->setText(d.sheet.engineer);
    m_approver->setText(d.sheet.approver);
    // unitWeight is kept in m_cost only so document() can hand it back unchanged, since no widget
    // shows it.
    m_cost = d.sheet.unitWeight;
    m_drawing->setText(d.sheet.drawingName);
    m_newDrawing.reset();
    m_pictureChanged = false;
    // The picture is not part of the SheetDocument. It is read from Bas_物料信息子表 by the sheet's
    // product number, and an empty product number gives no picture.
    m_pictureBytes = d.sheet.product.isEmpty()
                         ? QByteArray()
                         : ctx().db().scalar(u"SELECT 图一 FROM Bas_物料信息子表 WHERE 物料编号 = ?"_s, {d.sheet.product})
                               .toByteArray();
    QPixmap pixmap;
    // The pixmap is scaled to the label's current size, keeping its aspect ratio. Bytes that fail
    // to decode clear the label but stay in m_pictureBytes, so they can still be exported.
    if (!m_pictureBytes.isEmpty() && pixmap.loadFromData(m_pictureBytes))
        m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio));
    else
        m_picture->clear();
    QList<QVariantList> rows;
    for (const SheetBomLine& l : d.bom)
        rows.append({l.partName, l.component, l.description, l.size, l.unit, l.quantity, l.lossRate, l.remark,
                     l.category, l.warehouse, l.quality, l.density});
    m_grid->model()->setRows(rows);
}

SheetDocument SheetWindowBase::document() const {
    // Edits are committed first, so a value still open in a cell editor reaches the model before
    // it is read.
    m_grid->commitEdits();
    SheetDocument d;
    d.sheet.product = m_productNo;
    d.sheet.engineer = m_engineer->text().trimmed();
    d.sheet.approver = m_approver->text().trimmed();
    d.sheet.unitWeight = m_cost;
    d.sheet.drawingName = m_drawing->text().trimmed();
    d.sheet.process = m_pages->record();
    d.category = m_category->idStr();
    d.client = m_client->idStr();
    d.name = m_product->text().trimmed();
    d.size = m_size->text().trimmed();
    d.barcode = m_barcode->text().trimmed();
    d.itemCode = m_itemCode->text().trimmed();
    d.unit = m_unit->currentText().trimmed();
    d.remark = m_remark->text().trimmed();
    // The picture is sent only after it was chosen or cleared. Otherwise d.picture keeps its
    // default.
    if (m_pictureChanged) d.picture = m_pictureBytes;
    // A newly chosen file wins. An empty drawing name without a new file sends an empty
    // MaterialDrawing. Otherwise d.drawing keeps its default.
    if (m_newDrawing) d.drawing = m_newDrawing;
    else if (m_drawing->text().trimmed().isEmpty()) d.drawing = MaterialDrawing{};
    const RowModel* m = m_grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        d.bom.append({m->value(r, u"部件名称"_s).toString(), m->value(r, u"物料编号"_s).toString(),
                      m->value(r, u"物料描述"_s).toString(), m->value(r, u"规格"_s).toString(),
                      m->value(r, u"单位"_s).toString(), m->value(r, u"数量"_s).toDouble(),
                      m->value(r, u"损耗率"_s).toDouble(), m->value(r, u"备注"_s).toString(),
                      m->value(r, u"类别编号"_s).toString(), m->value(r, u"仓库编号"_s).toString(),
                      m->value(r, u"材质"_s).toString(), m->value(r, u"密度"_s).toDouble()});
    return d;
}

// The whole header container is disabled while viewing. The drawing lookup is not switched here;
// its Delete handling checks entering() itself.
void SheetWindowBase::setEntering(bool on) {
    m_header->setEnabled(on);
    m_pages->setEditable(on);
    m_grid->model()->setReadOnly(!on);
    m_engineer->setReadOnly(!on);
    m_approver->setReadOnly(!on);
}

void SheetWindowBase::pickComponent() {
    if (!entering()) return;
    // A product name must be present before components can be chosen.
    if (m_product->text().trimmed().isEmpty())
        return ctx().prompts().message(u"请选择选择产品物料信息然后再选择组成材料信息!"_s);
    openPicker(kMaterialPicker, m_tagPrefix + u"子物料表"_s, [this](const RowModel& rows, int row) -> Result {
        const QString number = rows.value(row, u"物料编号"_s).toString();
        const std::optional<MaterialRecord> mat = MaterialService(this->ctx()).find(number);
        RowModel* m = m_grid->model();
        int target = m_grid->currentRow();
        // The pick fills the current row only when that row has no material number yet. Otherwise
        // a row is appended. For example, if current row 2 already holds a material, the pick
        // lands in a new last row, which is then selected.
        if (target < 0 || !m->value(target, u"物料编号"_s).toString().isEmpty()) target = m->appendRow();
        m->setValue(target, u"物料编号"_s, number);
        m->setValue(target, u"物料描述"_s, rows.value(row, u"物料描述"_s));
        m->setValue(target, u"规格"_s, rows.value(row, u"规格"_s));
        m->setValue(target, u"单位"_s, rows.value(row, u"库存单位"_s));
        m->setValue(target, u"类别编号"_s, rows.value(row, u"类别编号"_s));
        m->setValue(target, u"仓库编号"_s, rows.value(row, u"仓库编号"_s));
        // 材质 and 密度 are set only when MaterialService finds the material record.
        if (mat) {
            m->setValue(target, u"材质"_s, mat->quality);
            m->setValue(target, u"密度"_s, mat->weight);
        }
        m_grid->selectRow(target);
        return Result::ok();
    }, true);
}

void SheetWindowBase::choosePicture() {
    if (!entering()) return;
    const QString path = ctx().prompts().openFile(u"图片"_s, {}, u"JPG文件 (*.jpg *.JPG)"_s);
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    // The size check runs on a zero-filled buffer whose length is the file size, capped at
    // kMaxPictureBytes + 1. A file over the limit still fails the check, but the buffer never
    // grows past one byte more than the limit.
    if (!accept(MaterialService::checkPicture(QByteArray(int(qMin<qint64>(f.size(), MaterialService::kMaxPictureBytes + 1)), '\0'))))
        return;
    const QByteArray bytes = f.readAll();
    QPixmap pixmap;
    // Bytes that do not decode as an image are dropped silently, and the previous picture stays.
    if (!pixmap.loadFromData(bytes)) return;
    m_pictureBytes = bytes;
    m_pictureChanged = true;
    m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio));
}

void SheetWindowBase::chooseDrawing() {
    if (!entering()) return;
    const QString path = ctx().prompts().openFile(u"图纸文件资料"_s, {}, u"所有文件 (*.*);;WORD文件 (*.doc);;EXECL文件 (*.xls)"_s);
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ctx().prompts().message(u"由于内存流超出电脑范围, 文件载入失败!请关闭程序然后再新建物料!!"_s);
    // The whole file is read into memory and held until save. The lookup shows only the file name.
    m_newDrawing = MaterialDrawing{QFileInfo(path).fileName(), f.readAll()};
    m_drawing->setText(m_newDrawing->fileName);
}

void SheetWindowBase::downloadDrawing() {
    // A drawing can only be opened for a saved product (m_productNo is set) that has a drawing
    // name.
    if (m_productNo.isEmpty() || m_drawing->text().trimmed().isEmpty()) return;
    const auto r = MaterialService(ctx()).openAttachment(m_productNo, SheetEntryService::viewCaption());
    // A failed attempt is reported through accept with the service's status.
    if (!r) accept(r.status());
}

bool SheetWindowBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { choosePicture(); });
        return true;
    }
    // 工艺员 and 审批人 are chosen from the staff register by a double-click.
    if ((watched == m_engineer || watched == m_approver) && event->type() == QEvent::MouseButtonDblClick) {
        // The double-click is consumed even when not entering, so read-only edits never react to
        // it.
        if (entering()) {
            auto* edit = static_cast<QLineEdit*>(watched);
            const QString role = watched == m_engineer ? u"工艺员"_s : u"审批人"_s;
            // The callback captures the edit it belongs to, so one picker serves both the 工艺员 and
            // the 审批人 fields.
            openPicker(u"Pub_ListEmployeeInfoForm"_s, m_tagPrefix + role, [edit](const RowModel& rows, int r) {
                edit->setText(rows.value(r, u"员工姓名"_s).toString());
                return Result::ok();
            });
        }
        return true;
    }
    if (watched == m_drawing && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F5 opens the stored drawing in any mode. Delete clears both the shown name and the
        // pending new file, but only while entering.
        if (k->key() == Qt::Key_F5) {
            guarded([this] { downloadDrawing(); });
            return true;
        }
        if (k->key() == Qt::Key_Delete && entering()) {
            m_drawing->empty();
            m_newDrawing.reset();
            return true;
        }
    }
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // While not entering, every key except Up and Down is swallowed, so the grid can be
        // browsed but not edited from the keyboard.
        if (!entering()) return k->key() != Qt::Key_Up && k->key() != Qt::Key_Down;
        if (k->key() == Qt::Key_F5) {
            guarded([this] { pickComponent(); });
            return true;
        }
    }
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Only a double-click below the rows picks a component here. A double-click on a row is
        // left to rowActivated.
        if (!m_grid->view()->indexAt(pos).isValid()) {
            guarded([this] { pickComponent(); });
            return true;
        }
    }
    return DataWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------- entry window

SheetEntryWindow::SheetEntryWindow(AppContext& ctx, QWidget* parent)
    : SheetWindowBase(ctx, u"工艺单录入_"_s, u"产品工艺录入_"_s, parent) {
    setWindowTitle(SheetEntryService::entryCaption());
    // 新建 fills the sheet of an existing product. 新产品 must first pass gate for 新建 and then creates
    // a product together with its sheet.
    addButton(u"新建"_s, [this] { start(Mode::Existing); });
    addButton(u"新产品"_s, [this] {
        if (gate(u"新建"_s)) start(Mode::NewProduct);
    });
    addButton(u"复制"_s, [this] { copy(); });
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"取消"_s, [this] { cancel(); });
    addButton(u"打印"_s, [this] { print(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    // An existing product can only be picked in Existing mode. loadProduct then replaces the whole
    // window with that product's stored sheet.
    connect(m_product, &LookupEdit::pickRequested, this, [this] {
        if (m_mode != Mode::Existing) return;
        openPicker(kMaterialPicker, u"产品工艺录入_产品名称"_s, [this](const RowModel& rows, int row) -> Result {
            loadProduct(rows.value(row, u"物料编号"_s).toString(), false);
            return Result::ok();
        });
    });
    // A category is only chosen for a new product, since an existing product brings its own.
    connect(m_category, &LookupEdit::pickRequested, this, [this] {
        if (m_mode != Mode::NewProduct) return;
        openPicker(u"Pub_ListMaterSortForm"_s, u"产品工艺信息设置"_s, into(m_category, u"类别编号"_s, u"类别名称"_s));
    });
    setEntering(false);
    move(30, 30);
}

void SheetEntryWindow::start(Mode mode) {
    // Only one sheet can be open at a time. Cancel or a successful save returns the window to
    // Idle.
    if (m_mode != Mode::Idle) return ctx().prompts().message(u"您已经新建了一张产品工艺单!"_s);
    clearAll();
    m_mode = mode;
    setEntering(true);
    // A new product makes its name, barcode and item code editable and shows the category.
    // Existing mode keeps them read-only, so they come from the picked product.
    const bool fresh = mode == Mode::NewProduct;
    m_product->setReadOnly(!fresh);
    m_barcode->setReadOnly(!fresh);
    m_itemCode->setReadOnly(!fresh);
    m_category->setVisible(fresh);
    m_categoryCaption->setVisible(fresh);
    m_number->setText(fresh ? u"新产品"_s : QString());
    m_engineer->setText(ctx().operatorName());
    m_pages->setCurrentIndex(0);
    loadUnits();
    m_product->setFocus();
}

// If the product has no stored sheet, the window is left exactly as it was.
void SheetEntryWindow::loadProduct(const QString& number, bool keepProduct) {
    const std::optional<SheetDocument> d = SheetEntryService(ctx()).load(number);
    if (!d) return;
    if (keepProduct) {
        // 复制: the process data and BOM of another product under this one.
        const SheetDocument mine = document();
        SheetDocument copied = *d;
        copied.sheet.product = mine.sheet.product;
        copied.client = mine.client;
        copied.clientName = m_client->text();
        copied.name = mine.name;
        copied.size = mine.size;
        copied.barcode = mine.barcode;
        copied.itemCode = mine.itemCode;
        copied.unit = mine.unit;
        copied.category = mine.category;
        copied.categoryName = m_category->text();
        showDocument(copied);
        // After the copy is shown, the drawing name and the picture display are emptied.
        m_drawing->empty();
        m_picture->clear();
        return;
    }
    // m_productNo is set before showDocument, so later saves and drawing downloads refer to this
    // product.
    m_productNo = number;
    showDocument(*d);
    m_product->setIdStr(number);
    m_number->setText(number);
    // If the stored sheet names no engineer, the operator is filled in.
    if (m_engineer->text().isEmpty()) m_engineer->setText(ctx().operatorName());
    m_pages->setCurrentIndex(0);
    m_remark->setFocus();
}

void SheetEntryWindow::copy() {
    if (!gate(u"新建"_s)) return;
    // Copying needs an open sheet, because it fills that sheet.
    if (m_mode == Mode::Idle) return ctx().prompts().message(u"请新建一张新单再保存!"_s);
    openPicker(kMaterialPicker, u"产品工艺录入_复制产品工艺"_s, [this](const RowModel& rows, int row) -> Result {
        loadProduct(rows.value(row, u"物料编号"_s).toString(), true);
        return Result::ok();
    });
}

void SheetEntryWindow::save() {
    if (m_mode == Mode::Idle) return ctx().prompts().message(u"请新建一张新单再保存!"_s);
    // Page 0 is brought forward before saving, so any message about its fields is shown with them
    // in view.
    m_pages->setCurrentIndex(0);
    SheetDocument d = document();
    d.newProduct = m_mode == Mode::NewProduct;
    const ResultOf<QString> saved = SheetEntryService(ctx()).save(functionName(), d);
    // On failure the mode is kept, so the user can correct the sheet and save again.
    if (!accept(saved.status())) return;
    // The service returns the product number, which matters for a new product, and it is shown in
    // place of the 新产品 placeholder.
    m_productNo = saved.value();
    m_number->setText(m_productNo);
    m_mode = Mode::Idle;
    setEntering(false);
}

void SheetEntryWindow::cancel() {
    m_mode = Mode::Idle;
    clearAll();
    setEntering(false);
    m_category->hide();
    m_categoryCaption->hide();
}

void SheetEntryWindow::print() {
    // Printing needs a saved sheet and no sheet open for entry.
    if (m_mode != Mode::Idle || m_productNo.isEmpty()) return;
    showPrintResult(this, SheetEntryService(ctx()).print(functionName(), m_productNo), ctx().prompts());
}

// ------------------------------------------------------------- edit window

SheetEditWindow::SheetEditWindow(AppContext& ctx, QWidget* parent)
    : SheetWindowBase(ctx, u"工艺单修改_"_s, u"产品工艺修改_"_s, parent) {
    setWindowTitle(SheetEntryService::editCaption());
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    // The edit window never changes a product's identity fields.
    m_product->setReadOnly(true);
    m_barcode->setReadOnly(true);
    m_itemCode->setReadOnly(true);
    setEntering(false);
    move(120, 100);
}

void SheetEditWindow::openSheet(const QString& product, bool readOnly) {
    // The window is cleared first, so an unknown product leaves it empty and not editable.
    clearAll();
    m_readOnly = readOnly;
    showButton(u"保存"_s, !readOnly);
    const std::optional<SheetDocument> d = SheetEntryService(ctx()).load(product);
    if (!d) return;
    m_productNo = product;
    // Units are loaded before showDocument, so the stored unit is either found in the list or
    // appended to it.
    loadUnits();
    showDocument(*d);
    m_number->setText(product);
    m_editing = !readOnly;
    setEntering(m_editing);
}

void SheetEditWindow::save() {
    // A window opened for viewing never saves, whatever key is pressed.
    if (m_readOnly) return;
    // After a successful save m_editing is false, so pressing save again only shows this message.
    if (!m_editing) return ctx().prompts().message(u"本工艺单已保存过!"_s);
    const ResultOf<QString> saved = SheetEntryService(ctx()).save(SheetEntryService::editCaption(), document());
    if (!accept(saved.status())) return;
    m_editing = false;
    setEntering(false);
    // The product number lets the find window reselect that row after it re-queries.
    emit sheetSaved(m_productNo);
}

// ------------------------------------------------------------- find window

SheetFindWindow::SheetFindWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(SheetEntryService::editCaption());
    addButton(u"查询"_s, [this] { query(); });
    addButton(u"查看"_s, [this] { open(true); });
    addButton(u"修改"_s, [this] { open(false); });
    addButton(u"删除"_s, [this] { remove(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });

    auto* bar = new QHBoxLayout;
    m_categoryBox = new QComboBox(this);
    // A blank first item with empty data means no category filter.
    m_categoryBox->addItem(QString(), QString());
    for (const MaterialCategory& c : MaterialCategoryService(ctx).list())
        m_categoryBox->addItem(c.code + u" "_s + c.name, c.code);
    m_client = new LookupEdit(this);
    m_client->setClearWithDelete(true);
    m_column = new QComboBox(this);
    m_column->addItems(SheetEntryService::searchColumns());
    m_text = new QLineEdit(this);
    bar->addWidget(new QLabel(u"物料类别"_s, this));
    bar->addWidget(m_categoryBox);
    bar->addWidget(new QLabel(u"客户名称"_s, this));
    bar->addWidget(m_client, 1);
    bar->addWidget(new QLabel(u"条件类别"_s, this));
    bar->addWidget(m_column);
    bar->addWidget(m_text, 1);
    body()->addLayout(bar);
    connect(m_text, &QLineEdit::returnPressed, this, [this] { guarded([this] { query(); }); });
    connect(m_client, &LookupEdit::pickRequested, this, [this] {
        openPicker(kClientPicker, u"产品工艺查询"_s, into(m_client, u"客户编号"_s, u"客户名称"_s));
    });

    m_list = new DataGrid(this);
    m_list->setPrompts(&ctx.prompts());
    m_list->setColumns({GridColumn::text(u"物料编号"_s, u"物料编号"_s, 100),
                        GridColumn::text(u"产品名称"_s, u"产品名称"_s, 200), GridColumn::text(u"规格"_s, u"规格型号"_s, 110),
                        GridColumn::text(u"产品条码"_s, u"产品条码"_s, 110), GridColumn::text(u"单位"_s, u"单 位"_s, 50),
                        GridColumn::text(u"材料"_s, u"材 料"_s, 110), GridColumn::text(u"材料规格"_s, u"材料规格"_s, 100)});
    body()->addWidget(m_list, 1);
    connect(m_list, &DataGrid::rowActivated, this, [this](int) { guarded([this] { open(true); }); });
    resize(820, 500);
}

void SheetFindWindow::applyMenuPreset(const QString& caption) {
    // Any caption other than the view caption shows 修改 and 删除.
    const bool modifies = caption != SheetEntryService::viewCaption();
    for (const QString& b : {u"修改"_s, u"删除"_s}) showButton(b, modifies);
    guarded([this] { query(); });
}

void SheetFindWindow::query() {
    const QList<SheetListRow> found = SheetEntryService(ctx()).find(
        m_categoryBox->currentData().toString(), m_client->text(), m_column->currentText(), m_text->text().trimmed());
    QList<QVariantList> rows;
    for (const SheetListRow& s : found)
        rows.append({s.product, s.name, s.size, s.barcode, s.unit, s.material, s.materialSize});
    m_list->model()->setRows(rows);
    // The first row is selected, so 查看 and 修改 have a target right after a query.
    if (!rows.isEmpty()) m_list->selectRow(0);
}

void SheetFindWindow::open(bool readOnly) {
    const int row = m_list->currentRow();
    if (m_list->model()->rowCount() == 0 || row < 0)
        return ctx().prompts().message(readOnly ? u"没有可以查看的物料信息!"_s : u"没有可以修改的物料信息!"_s);
    // Without a host, no edit window can be opened and nothing happens.
    if (!host()) return;
    auto* w = qobject_cast<SheetEditWindow*>(host()->openWindow(u"Pro_EditGongNoteForm"_s, functionName()));
    if (!w) return;
    // UniqueConnection keeps a single connection when the host hands back the same edit window
    // again.
    connect(w, &SheetEditWindow::sheetSaved, this, [this](const QString& product) {
        guarded([this, product] {
            query();
            const int r = m_list->model()->findRow(u"物料编号"_s, product);
            if (r >= 0) m_list->selectRow(r);
        });
    }, Qt::UniqueConnection);
    // Opening under the view caption forces read-only, even when 修改 was pressed.
    w->openSheet(m_list->model()->value(row, u"物料编号"_s).toString(),
                 readOnly || functionName() == SheetEntryService::viewCaption());
}

void SheetFindWindow::remove() {
    const int row = m_list->currentRow();
    // With no row selected, an empty product number is passed on to the service to handle.
    const QString product = row < 0 ? QString() : m_list->model()->value(row, u"物料编号"_s).toString();
    const Result r = SheetEntryService(ctx()).remove(functionName(), product);
    // The result is shown when it carries a message or when it succeeded. A silent failure shows
    // nothing.
    if (!r.message().isEmpty() || r) accept(r);
    if (r) query();
}

void SheetFindWindow::exportList() {
    const QString empty = u"请先进行查询，再导出Excel电子表格。"_s;
    if (m_list->model()->rowCount() == 0) return ctx().prompts().message(empty);
    QList<SheetHeading> headings = standardHeadings(ctx(), u"(产品工艺情况表)"_s);
    // Two extra headings record the category and client filters in the exported sheet.
    headings.append({4, 1, u"产品类别:"_s + m_categoryBox->currentText()});
    headings.append({5, 1, u"客户名称："_s + m_client->text()});
    exportGrid(*this, *m_list, headings, {}, empty);
}

} // namespace tarvik
