/*
 * Builds the quality-record screens: one window class that enters, edits or displays a record
 * depending on its mode, and a query window that lists records and opens them. QualityWindow binds
 * a DocumentHeader to QualityRecord fields and adds one check box per kind; gather() turns header
 * and boxes into the record that QualityService creates or modifies, and openRecord() writes a
 * loaded record back. The 来料质量 box decides, through showParty(), whether the customer or the
 * provider field is shown, and the query hides its grid columns the same way. The query's 查看/修改
 * open the display or edit window through the host and rerun the query when that window saves.
 * registerQualityWindows maps the four window names to factories.
 */
#include "staff/ui/QualityWindows.h"

#include "core/Prompts.h"
#include "forms/Export.h"
#include "forms/LookupEdit.h"
#include "forms/WindowRegistry.h"

#include <array>

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Picker window names handed to openPicker() for the customer, provider and material lookups.
const QString kClientPicker = u"Pub_ListClientForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kEditWindow = u"CRM_EditQuesionForm"_s;
const QString kShowWindow = u"CRM_ShowQuesionForm"_s;
// Used as the attachment field's key in bind(), lineEdit() and onButton(); the caption itself
// carries a trailing colon, the key does not.
const QString kAttachment = u"检测报告或相关文档"_s;
const QString kIncoming = u"来料质量："_s;
// Each caption is both the check box text and its key in m_kinds; kIncoming is last, and
// clearInputs() skips it by comparing against this constant.
const QStringList kKindCaptions = {u"质量投诉："_s, u"工艺调整："_s, u"生产问题："_s, u"完成标志："_s, kIncoming};

} // namespace

// ------------------------------------------------------------------ one record

QualityWindow::QualityWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DataWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    const QString t = u"CRM_质量跟踪表"_s;
    m_box = new QGroupBox(this);
    QList<HeaderField> fields{HeaderField::date(u"单据日期："_s),
                              HeaderField::lookup(u"客户名称："_s).typedIn(),
                              HeaderField::lookup(u"供应商名称："_s).typedIn(),
                              HeaderField::lookup(u"物料名称："_s).typedIn(),
                              HeaderField::text(u"订单编号："_s, t),
                              HeaderField::number(u"数 量："_s),
                              HeaderField::text(u"数据来源："_s, t),
                              HeaderField::text(u"客户来图："_s, t),
                              HeaderField::text(u"客户来样："_s, t),
                              HeaderField::text(u"备 注："_s, t).spans(3),
                              HeaderField::memo(u"描述分析："_s, t).spans(3),
                              HeaderField::memo(u"改善措施："_s, t).spans(3),
                              HeaderField::memo(u"处理结果："_s, t, u"结果"_s).spans(3),
                              HeaderField::readOnly(u"检测报告或相关文档："_s)
                                  .spans(3)
                                  .withButton(mode == Mode::Show ? u"打开"_s : u"选择"_s)};
    m_header = new DocumentHeader<QualityRecord>(this, m_box, fields);
    // In display mode the editors become read-only instead of the box being disabled, so the
    // values can still be read and selected.
    if (mode == Mode::Show) {
        for (QLineEdit* e : m_box->findChildren<QLineEdit*>()) e->setReadOnly(true);
        for (QPlainTextEdit* e : m_box->findChildren<QPlainTextEdit*>()) e->setReadOnly(true);
        for (QDateEdit* e : m_box->findChildren<QDateEdit*>()) e->setReadOnly(true);
    }
    using R = QualityRecord;
    // Keys are the captions without colon or inner space ("数 量：" becomes "数量"), and label(),
    // widget(), setLookup() and focusField() look fields up by these keys.
    m_header->bind(u"单据日期"_s, &R::date)
        .bind(u"客户名称"_s, &R::client)
        .bind(u"供应商名称"_s, &R::provider)
        .bind(u"物料名称"_s, &R::product)
        .bind(u"订单编号"_s, &R::orderNo)
        .bind(u"数量"_s, &R::quantity)
        .bind(u"数据来源"_s, &R::source)
        .bind(u"客户来图"_s, &R::drawing)
        .bind(u"客户来样"_s, &R::sample)
        .bind(u"备注"_s, &R::remark)
        .bind(u"描述分析"_s, &R::description)
        .bind(u"改善措施"_s, &R::measures)
        .bind(u"处理结果"_s, &R::result)
        .bind(kAttachment, &R::fileName);
    // Customer and provider are never shown together: the provider takes the
    // customer's place in the form.
    if (auto* grid = qobject_cast<QGridLayout*>(m_box->layout()))
        for (const QPair<QWidget*, QWidget*>& pair :
             {qMakePair(m_header->label(u"客户名称"_s), m_header->label(u"供应商名称"_s)),
              qMakePair(m_header->widget(u"客户名称"_s), m_header->widget(u"供应商名称"_s))}) {
            // The provider's label and widget are re-added at the customer's grid cell and span,
            // so both occupy one place and showParty() only switches which is visible; a pair
            // missing from the grid is left alone.
            const int at = grid->indexOf(pair.first);
            if (at < 0 || grid->indexOf(pair.second) < 0) continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            grid->removeWidget(pair.second);
            grid->addWidget(pair.second, row, column, rows, columns);
        }
    body()->addWidget(m_box);

    auto* kinds = new QHBoxLayout;
    for (const QString& caption : kKindCaptions) {
        auto* box = new QCheckBox(caption, this);
        m_kinds.insert(caption, box);
        kinds->addWidget(box);
    }
    kinds->addStretch();
    body()->addLayout(kinds);
    body()->addStretch();
    // Ticking or unticking 来料质量 swaps the visible party at once.
    connect(m_kinds.value(kIncoming), &QCheckBox::toggled, this, [this] { showParty(); });

    if (mode != Mode::Show) {
        // The party and the product: picked, or typed.
        const QList<std::array<QString, 4>> pickers = {
            {u"客户名称"_s, kClientPicker, u"客户编号"_s, u"客户名称"_s},
            {u"供应商名称"_s, kProviderPicker, u"供应商编号"_s, u"供应商名称"_s},
            {u"物料名称"_s, kMaterialPicker, u"物料编号"_s, u"物料描述"_s}};
        // Each entry gives the header field, the picker window, and the key and name columns that
        // into() copies from the picked row into that lookup.
        for (const auto& [field, kind, keyColumn, nameColumn] : pickers)
            m_header->onPick(field, [this, field, kind, keyColumn, nameColumn] {
                openPicker(kind, functionName(), into(m_header->lookup(field), keyColumn, nameColumn));
            });
        m_header->onButton(kAttachment, [this] { chooseAttachment(); });
    } else {
        m_header->onButton(kAttachment, [this] { openAttachment(); });
        // In display mode the kinds cannot be changed.
        for (QCheckBox* box : std::as_const(m_kinds)) box->setEnabled(false);
    }
    // The line edit's double-click, F5 and Delete are handled in eventFilter() below.
    attachmentEdit()->installEventFilter(this);
    setUsageHint(u"双击选择检测报告或相关文档和图片。"_s);

    if (mode == Mode::Entry) {
        addButton(u"新建"_s, [this] { onNew(); });
        addButton(u"保存"_s, [this] { onSave(); });
        addButton(u"取消"_s, [this] { onCancel(); });
        // Entry starts with every input disabled; only 新建 opens them.
        setInputsEnabled(false);
        // Until 新建 every input is closed: the window itself takes the keys.
        setFocusPolicy(Qt::StrongFocus);
        // With the inputs disabled nothing else can take focus, so the window itself is focused
        // first.
        setOpeningFocus(this);
    } else if (mode == Mode::Edit) {
        addButton(u"保存"_s, [this] { onSave(); });
    }
    addButton(u"退出"_s, [this] { closeWindow(); });
    // Applies the initial party: with 来料质量 unticked the customer is shown and the provider
    // emptied.
    showParty();
    installEnterNavigation();
}

QCheckBox* QualityWindow::kindBox(const QString& caption) const { return m_kinds.value(caption); }
QLineEdit* QualityWindow::attachmentEdit() const { return m_header->lineEdit(kAttachment); }

// Only entry mode calls this; edit and display keep the box enabled throughout.
void QualityWindow::setInputsEnabled(bool on) {
    m_box->setEnabled(on);
    for (QCheckBox* box : std::as_const(m_kinds)) box->setEnabled(on);
}

// Every field empty, the date today, the quantity 0 and the kinds unticked;
// 来料质量 keeps its state.
void QualityWindow::clearInputs() {
    m_header->clear();
    for (const QString& caption : kKindCaptions)
        if (caption != kIncoming) m_kinds.value(caption)->setChecked(false);
    // Drops a file chosen for the previous entry so it is not saved with the next one.
    m_attachment.reset();
    // Reapplies the visible party for the 来料质量 state that was kept.
    showParty();
}

// 来料质量 ticked: the provider, else the customer; the hidden one is emptied.
void QualityWindow::showParty() {
    const bool incoming = m_kinds.value(kIncoming)->isChecked();
    const QString hidden = incoming ? u"客户名称"_s : u"供应商名称"_s;
    // Example: with 来料质量 ticked, hidden is 客户名称 and its lookup is emptied. In display mode nothing
    // is emptied, so the stored record's values stay as loaded.
    if (m_mode != Mode::Show) m_header->setLookup(hidden, {}, {});
    m_header->setFieldVisible(u"客户名称"_s, !incoming);
    m_header->setFieldVisible(u"供应商名称"_s, incoming);
}

void QualityWindow::onNew() {
    // A second 新建 before saving is refused, so the unsaved input is not wiped.
    if (m_new) {
        ctx().prompts().message(u"您已经新建还没有保存, 请先进行保存!"_s);
        return;
    }
    m_new = true;
    setInputsEnabled(true);
    clearInputs();
    focusField(u"单据日期"_s);
}

void QualityWindow::onCancel() {
    // Cancelling drops the pending entry without asking.
    m_new = false;
    clearInputs();
    setInputsEnabled(false);
}

QualityRecord QualityWindow::gather() const {
    QualityRecord r;
    m_header->read(r);
    // m_key is 0 in entry mode and the opened record's key in edit mode.
    r.key = m_key;
    r.complaint = m_kinds.value(u"质量投诉："_s)->isChecked();
    r.adjustment = m_kinds.value(u"工艺调整："_s)->isChecked();
    r.production = m_kinds.value(u"生产问题："_s)->isChecked();
    r.closed = m_kinds.value(u"完成标志："_s)->isChecked();
    r.incoming = m_kinds.value(kIncoming)->isChecked();
    // Empty optional when no file was chosen, an empty byte array after Delete, or the chosen
    // file's bytes.
    r.attachment = m_attachment;
    return r;
}

void QualityWindow::onSave() {
    if (m_mode == Mode::Entry) {
        if (!m_new) {
            ctx().prompts().message(u"您并没有新建质量信息记录, 无需进行保存操作!"_s);
            return;
        }
        // On success the service returns the new record's key, which saved() carries to listeners.
        const ResultOf<qint64> key = m_service.create(gather());
        // accept() decides from the status; on failure the inputs stay open and m_new stays set so
        // the user can correct and save again.
        if (!accept(key.status())) return;
        m_new = false;
        m_attachment.reset();
        setInputsEnabled(false);
        ctx().prompts().notice(QualityService::savedMessage());
        emit saved(key.value());
        return;
    }
    // Edit mode with no record opened does nothing; display mode has no 保存 button.
    if (m_key == 0) return;
    if (!accept(m_service.modify(gather()))) return;
    // A later save sends no attachment unless another file is chosen.
    m_attachment.reset();
    ctx().prompts().notice(QualityService::modifiedMessage());
    emit saved(m_key);
}

bool QualityWindow::openRecord(qint64 key) {
    const std::optional<QualityRecord> r = m_service.load(key);
    if (!r) {
        // Clearing the key makes saving and every attachment action do nothing for the vanished
        // record.
        m_key = 0;
        ctx().prompts().message(u"您所选择的质量信息, 在前一秒钟被人为删除了!"_s);
        return false;
    }
    m_key = key;
    m_attachment.reset();
    m_kinds.value(u"质量投诉："_s)->setChecked(r->complaint);
    m_kinds.value(u"工艺调整："_s)->setChecked(r->adjustment);
    m_kinds.value(u"生产问题："_s)->setChecked(r->production);
    m_kinds.value(u"完成标志："_s)->setChecked(r->closed);
    // Toggling this box already runs showParty(); it runs again after write() below, so in edit
    // mode the hidden party is emptied from the loaded values as well.
    m_kinds.value(kIncoming)->setChecked(r->incoming);
    m_header->write(*r);
    showParty();
    return true;
}

// Only while a record is entered or changed.
void QualityWindow::chooseAttachment() {
    // Allowed only in entry after 新建, or in edit with a record opened.
    if (m_mode == Mode::Show || (m_mode == Mode::Entry && !m_new) || (m_mode == Mode::Edit && m_key == 0)) return;
    const QString path = ctx().prompts().openFile(u"选择检测报告或相关文档"_s, {},
                                                  u"WORD文件 (*.DOC *.doc);;EXECL文件 (*.XLS *.xls);;所有文件 (*)"_s);
    // An empty path means the dialog was cancelled; the current attachment is kept.
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ctx().prompts().message(u"由于内存流超出电脑范围, 文件载入失败!请关闭程序然后再新建物料!!"_s);
        return;
    }
    // The whole file is read into memory; only its name, not its path, is shown in the field.
    m_attachment = file.readAll();
    attachmentEdit()->setText(QFileInfo(path).fileName());
}

void QualityWindow::openAttachment() {
    // Nothing to open when no record is loaded or the record names no file.
    if (m_key == 0 || attachmentEdit()->text().trimmed().isEmpty()) return;
    const ResultOf<QString> r = m_service.openAttachment(m_key);
    // A failure with a message is shown through accept(); a failure without one stays silent.
    if (!r && !r.message().isEmpty()) accept(r.status());
}

// The attachment field: a double-click chooses a document, F5 opens the
// stored one (edit, display), Delete clears it (edit).
bool QualityWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == attachmentEdit()) {
        // Returning true consumes the double-click so the line edit does not handle it as well.
        if (event->type() == QEvent::MouseButtonDblClick && m_mode != Mode::Show) {
            guarded([this] { chooseAttachment(); });
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F5 && m_mode != Mode::Entry) {
                guarded([this] { openAttachment(); });
                return true;
            }
            if (key == Qt::Key_Delete && m_mode == Mode::Edit && m_key != 0) {
                // An empty byte array, unlike the reset optional, carries the cleared attachment
                // into gather().
                m_attachment = QByteArray();
                attachmentEdit()->clear();
                return true;
            }
        }
    }
    // Every other event, and any event for other widgets, goes to the base filter.
    return DataWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the query

QualityFindWindow::QualityFindWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    CriteriaSetup setup{QualityService::criteriaColumns(), 0};
    // The date range starts one month back and ends today.
    setup.from = ctx.today().addMonths(-1);
    setup.to = ctx.today();
    setup.checks = {u"质量投诉："_s, u"工艺调整："_s, u"生产问题："_s, kIncoming};
    m_criteria = new CriteriaBar(this, setup);
    // The completion radios are appended to the criteria row only when it is a box layout.
    if (auto* row = qobject_cast<QBoxLayout*>(criteriaArea()->layout()))
        for (const QString& caption : {u"全部"_s, u"已完成"_s, u"未完成"_s}) {
            auto* b = new QRadioButton(caption, criteriaArea());
            m_completion.insert(caption, b);
            row->addWidget(b);
        }
    // 全部 sets no completion filter, leaving QualityFilter's own default.
    m_completion.value(u"全部"_s)->setChecked(true);
    // The criteria bar's 来料质量 box is found by its text so toggling it swaps the party columns
    // immediately, before any query.
    for (QCheckBox* box : criteriaArea()->findChildren<QCheckBox*>())
        if (box->text() == kIncoming) connect(box, &QCheckBox::toggled, this, [this] { showPartyColumns(); });

    // The hidden 序号 column holds the record key that currentKey() reads.
    result()->setColumns({GridColumn::text(u"序号"_s).setVisible(false), GridColumn::date(u"日期"_s),
                          GridColumn::text(u"客户名称"_s, {}, 140), GridColumn::text(u"供应商名称"_s, {}, 140),
                          GridColumn::text(u"产品图号"_s, u"物料名称"_s, 140), GridColumn::text(u"订单编号"_s, {}, 110),
                          GridColumn::flag(u"质量投诉"_s), GridColumn::flag(u"工艺调整"_s),
                          GridColumn::flag(u"生产问题"_s), GridColumn::flag(u"来料质量"_s),
                          GridColumn::flag(u"完成标志"_s), GridColumn::text(u"文件编号"_s, {}, 120),
                          GridColumn::text(u"数据来源"_s, {}, 100)});
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { openSelected(); });
    addButton(u"修改"_s, [this] { openSelected(); });
    addButton(u"导出"_s, [this] { exportList(); });
    addButton(u"删除"_s, [this] { removeSelected(); });
    addButton(u"关闭"_s, [this] { closeWindow(); });
    // 修改 starts hidden; applyMenuPreset() swaps it with 查看 when the window is opened as the edit
    // function.
    showButton(u"修改"_s, false);
    // Activating a row does what 查看 or 修改 does.
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { openSelected(); }); });
    showPartyColumns();
    installEnterNavigation();
}

void QualityFindWindow::applyMenuPreset(const QString& caption) {
    const bool edit = caption == QualityService::editFunction();
    showButton(u"查看"_s, !edit);
    showButton(u"修改"_s, edit);
}

QRadioButton* QualityFindWindow::completionButton(const QString& caption) const { return m_completion.value(caption); }

void QualityFindWindow::showPartyColumns() {
    const bool incoming = m_criteria->checked(kIncoming);
    RowModel* m = result()->model();
    result()->view()->setColumnHidden(m->columnIndex(u"客户名称"_s), incoming);
    // Mirrors QualityWindow::showParty(): only one of the two party columns is visible.
    result()->view()->setColumnHidden(m->columnIndex(u"供应商名称"_s), !incoming);
}

void QualityFindWindow::runQuery() {
    QualityFilter f;
    f.column = m_criteria->column();
    f.text = m_criteria->text();
    f.from = m_criteria->from();
    f.to = m_criteria->to();
    f.complaint = m_criteria->checked(u"质量投诉："_s);
    f.adjustment = m_criteria->checked(u"工艺调整："_s);
    f.production = m_criteria->checked(u"生产问题："_s);
    f.incoming = m_criteria->checked(kIncoming);
    if (m_completion.value(u"已完成"_s)->isChecked()) f.completion = QualityFilter::Completion::Closed;
    if (m_completion.value(u"未完成"_s)->isChecked()) f.completion = QualityFilter::Completion::Open;
    const DataSet rows = m_service.find(f);
    result()->model()->setRows(rows.rows, rows.columns);
    // Reapplied after the new rows are set.
    showPartyColumns();
}

void QualityFindWindow::findBy(const QString& column, const QString& text) {
    // An unknown column name gives -1 from findText(), which std::max turns into the first
    // criterion.
    m_criteria->columnBox()->setCurrentIndex(std::max(0, int(m_criteria->columnBox()->findText(column))));
    m_criteria->textEdit()->setText(text);
    guarded([this] { onQuery(); });
}

qint64 QualityFindWindow::currentKey() const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return 0;
    const int row = result()->currentRow();
    // With rows present but none current (-1), the first row's key is used; 0 means nothing to
    // open or delete.
    return m->value(row < 0 ? 0 : row, u"序号"_s).toLongLong();
}

void QualityFindWindow::openSelected() {
    const qint64 key = currentKey();
    if (key == 0) {
        ctx().prompts().message(u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    // Opened as the find function, the display window is used; otherwise the edit window.
    const bool show = functionName() == QualityService::findFunction();
    FunctionWindow* w = host() ? host()->openWindow(show ? kShowWindow : kEditWindow, functionName()) : nullptr;
    if (!w) return;
    if (auto* edit = qobject_cast<QualityWindow*>(w)) {
        // Disconnecting first keeps a reused edit window from running the query once per earlier
        // opening.
        disconnect(edit, &QualityWindow::saved, this, nullptr);
        connect(edit, &QualityWindow::saved, this, [this] { guarded([this] { onQuery(); }); });
    }
    // The key travels as text; QualityWindow::showDocument() converts it back with toLongLong().
    w->showDocument(QString::number(key));
}

void QualityFindWindow::removeSelected() {
    const qint64 key = currentKey();
    if (key == 0) {
        ctx().prompts().message(u"没有可以删除的质量信息, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要删除选中的质量信息吗？"_s, u"系统提示"_s)) return;
    if (!accept(m_service.remove(key, functionName()))) return;
    // Reruns the query so the removed record leaves the list.
    onQuery();
}

void QualityFindWindow::exportList() {
    const QString f = u"yyyy-MM-dd"_s;
    // The two numbers place each heading cell: organisation name, title, the date range and the
    // search criterion, with dates as yyyy-MM-dd.
    const QList<SheetHeading> headings{{1, 3, ctx().session().organName},
                                       {2, 3, u"(质量情况表)"_s},
                                       {3, 1, m_criteria->from().toString(f)},
                                       {3, 2, u"--至--"_s},
                                       {3, 3, m_criteria->to().toString(f)},
                                       {4, 1, m_criteria->column()},
                                       {4, 2, u" : "_s},
                                       {4, 3, m_criteria->text()}};
    // The message is shown when there is nothing to export.
    exportGrid(*this, *result(), headings, {}, u"请先进行查询，再导出Excel电子表格。"_s);
}

void registerQualityWindows(WindowRegistry& registry) {
    using W = QualityWindow;
    // Entry, edit and display are one class built in different modes; the query is the fourth
    // window.
    registry.add(u"CRM_EnterQuesionForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new W(ctx, W::Mode::Entry); });
    registry.add(kEditWindow, [](AppContext& ctx) -> FunctionWindow* { return new W(ctx, W::Mode::Edit); });
    registry.add(kShowWindow, [](AppContext& ctx) -> FunctionWindow* { return new W(ctx, W::Mode::Show); });
    registry.add(u"CRM_FindQuesionForm"_s, [](AppContext& ctx) -> FunctionWindow* { return new QualityFindWindow(ctx); });
}

} // namespace tarvik
