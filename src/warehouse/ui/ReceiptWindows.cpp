#include "warehouse/ui/ReceiptWindows.h"

#include "core/Rights.h"
#include "core/Rounding.h"
#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "forms/print/PrintPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTag = u"入库单录入"_s;
const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;
const QString kDeptPicker = u"Pub_ListDeptForm"_s;

QString money(double v) { return QString::number(roundMoney(v), 'f', 2); }

// Columns of the detail table, in grid order.
QList<GridColumn> lineColumns() {
    return {GridColumn::text(u"物料编号"_s, {}, 90),
            GridColumn::text(u"物料名称"_s, {}, 160),
            GridColumn::text(u"规格"_s, {}, 100),
            GridColumn::text(u"单据单位"_s, u"单位"_s, 50),
            GridColumn::number(u"采购数量"_s, {}, u"0.###"_s),
            GridColumn::number(u"入库数量"_s, {}, u"0.###"_s, true).setEditable(),
            GridColumn::number(u"单价"_s, {}, u"0.00####"_s).setEditable(),
            GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true),
            GridColumn::number(u"费用单价"_s, u"加工单价"_s, u"0.00####"_s).setEditable(),
            GridColumn::number(u"费用金额"_s, {}, u"0.00"_s, true),
            GridColumn::text(u"备注"_s, {}, 120).setEditable(),
            GridColumn::text(u"仓库编号"_s).setVisible(false),
            GridColumn::number(u"已入数量"_s).setVisible(false)};
}

QVariantList lineRow(const ReceiptLine& l) {
    return {l.material, l.name,     l.size,          l.unit,        l.ordered, l.quantity, l.price,
            l.amount(), l.feePrice, l.feeAmount(),   l.remark,      l.warehouse, l.arrived};
}

// The source picker of each receipt kind.
QString sourcePicker(ReceiptKind k) {
    switch (k) {
    case ReceiptKind::Purchase: return u"Pub_ListPurchasNoteForm"_s;
    case ReceiptKind::Production: return u"Pub_ListSendLibNoteForm"_s;
    case ReceiptKind::PurchaseReturn: return u"Pub_ListPurchasExitForm"_s;
    case ReceiptKind::Outsourced: return u"Lib_PickOutsourcedOrderForm"_s;
    default: return {};
    }
}

bool choosesMaterials(ReceiptKind k) {
    return k == ReceiptKind::Other || k == ReceiptKind::Outsourced || k == ReceiptKind::SemiFinished ||
           k == ReceiptKind::Subcontract;
}

bool choosesDepartment(ReceiptKind k) {
    return k == ReceiptKind::Other || k == ReceiptKind::Subcontract || k == ReceiptKind::SemiFinished;
}

bool looksUpProvider(ReceiptKind k) {
    return k == ReceiptKind::Other || k == ReceiptKind::Subcontract || k == ReceiptKind::Outsourced;
}

} // namespace

// --------------------------------------------------------------- the receipt

ReceiptWindow::ReceiptWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    const QString table = u"Lib_入库单主表"_s;
    QGroupBox* h = headerArea();
    auto* grid = new QGridLayout(h);

    m_refNo = new QLineEdit(h);
    m_refNo->setObjectName(u"对应单号"_s);
    m_refNo->installEventFilter(this);
    m_refButton = new QToolButton(h);
    m_refButton->setText(u"…"_s);
    auto* refBox = new QHBoxLayout;
    refBox->setContentsMargins(0, 0, 0, 0);
    refBox->addWidget(m_refNo, 1);
    refBox->addWidget(m_refButton);

    m_type = new QComboBox(h);
    m_type->setObjectName(u"入库类型"_s);
    for (const auto& [code, name] : m_service.receiptTypes()) m_type->addItem(name, code);

    m_party = new LookupEdit(h);
    m_party->setObjectName(u"交库单位"_s);
    m_party->setReadOnly(false); // a name may be typed for some types; it is looked up on leaving
    m_deptButton = new QToolButton(h);
    m_deptButton->setText(u"部门"_s);
    auto* partyBox = new QHBoxLayout;
    partyBox->setContentsMargins(0, 0, 0, 0);
    partyBox->addWidget(m_party, 1);
    partyBox->addWidget(m_deptButton);

    m_payment = new QComboBox(h);
    m_payment->setObjectName(u"支付方式"_s);
    m_payment->addItems(GoodsReceiptService::paymentModes());
    m_total = new QLineEdit(h);
    m_total->setObjectName(u"金额合计"_s);
    m_total->setReadOnly(true);
    m_inspector = new FieldEdit(this, table, u"质检员"_s, u"质检员"_s, h);
    m_storekeeper = new FieldEdit(this, table, u"仓管员"_s, u"仓管员"_s, h);
    m_remark = new FieldEdit(this, table, u"备注"_s, u"备注"_s, h);

    auto place = [&](int row, int col, const QString& label, QWidget* w, QLayout* box = nullptr, int span = 1) {
        auto* l = new QLabel(label, h);
        grid->addWidget(l, row, col * 2);
        if (box) grid->addLayout(box, row, col * 2 + 1, 1, span);
        else grid->addWidget(w, row, col * 2 + 1, 1, span);
        registerField(QString(label).remove(u'：'), w);
        return l;
    };
    place(0, 0, u"入库类型："_s, m_type);
    place(0, 1, u"对应单号："_s, m_refNo, refBox);
    place(0, 2, u"支付方式："_s, m_payment);
    place(1, 0, u"交库单位："_s, m_party, partyBox, 3);
    m_totalLabel = place(1, 2, u"金额合计："_s, m_total);
    place(2, 0, u"质检员："_s, m_inspector);
    place(2, 1, u"仓管员："_s, m_storekeeper);
    place(2, 2, u"备注："_s, m_remark);
    registerField(u"物料编号"_s, detail()->view());
    registerField(u"入库数量"_s, detail()->view());

    detail()->setColumns(lineColumns());
    detail()->setShowFooter(true);
    detail()->setFooterLabel(u"合 计"_s);
    detail()->model()->setRecalc([](RowModel& m, int row, const QString& changed) {
        if (changed != u"入库数量"_s && changed != u"单价"_s && changed != u"费用单价"_s) return;
        ReceiptLine l;
        l.quantity = m.value(row, u"入库数量"_s).toDouble();
        l.price = m.value(row, u"单价"_s).toDouble();
        l.feePrice = m.value(row, u"费用单价"_s).toDouble();
        m.setValue(row, u"金额合计"_s, l.amount());
        m.setValue(row, u"费用金额"_s, l.feeAmount());
    });
    connect(detail()->model(), &RowModel::totalsChanged, this, [this] { refreshTotal(); });

    // Without the 全查 right prices and amounts stay hidden, and the printout
    // uses the layout without them.
    m_showAmounts = canSeeAll(ctx, mode == Mode::Entry ? GoodsReceiptService::entryFunction()
                                                       : GoodsReceiptService::findFunction());
    if (!m_showAmounts) {
        m_totalLabel->hide();
        m_total->hide();
    }

    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
    connect(m_refButton, &QToolButton::clicked, this, [this] { guarded([this] { pickSource(); }); });
    connect(m_party, &LookupEdit::pickRequested, this, [this] {
        if (!isNew()) return;
        m_partyTyped = false;
        openPicker(kProviderPicker, kTag, [this](const RowModel& rows, int row) {
            m_party->setIdStr(rows.value(row, u"供应商编号"_s).toString());
            m_party->setText(rows.value(row, u"供应商名称"_s).toString());
            m_partyTyped = false;
            m_payment->setEnabled(true);
            return Result::ok();
        });
    });
    connect(m_party, &QLineEdit::textEdited, this, [this] { m_partyTyped = true; });
    connect(m_party, &QLineEdit::editingFinished, this, [this] { guarded([this] { partyLeft(); }); });
    connect(m_deptButton, &QToolButton::clicked, this, [this] { guarded([this] { pickDepartment(); }); });
    connect(detail()->view(), &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { pickMaterial(); }); });

    if (mode == Mode::Entry) {
        texts().saved = GoodsReceiptService::savedMessage();
        addStandardButtons();
        setUsageHint(GoodsReceiptService::usageHint());
    } else {
        addStandardButtons({u"打印"_s, u"退出"_s});
    }
    installEnterNavigation();
    clearHeader();
    typeChanged();
}

ReceiptKind ReceiptWindow::kind() const { return receiptKindOf(m_type->currentText()); }

void ReceiptWindow::selectType(const QString& name) { m_type->setCurrentIndex(std::max(0, m_type->findText(name))); }

QWidget* ReceiptWindow::firstInput() const { return m_type; }

QString ReceiptWindow::previewNumber() {
    return m_mode == Mode::Entry ? m_service.previewNumber(ctx().today()) : QString();
}

void ReceiptWindow::clearHeader() {
    m_refNo->clear();
    m_party->empty();
    m_partyTyped = false;
    m_payment->setCurrentIndex(0);
    m_payment->setEnabled(true);
    m_total->setText(money(0));
    m_inspector->clear();
    m_storekeeper->clear();
    m_remark->clear();
}

void ReceiptWindow::beginNew() {
    m_type->setCurrentIndex(0);
    typeChanged();
}

// Shows the columns of the chosen type and fixes the payment of the types
// that are settled at once.
void ReceiptWindow::typeChanged() {
    const ReceiptKind k = kind();
    QTableView* v = detail()->view();
    const RowModel* m = detail()->model();
    v->setColumnHidden(m->columnIndex(u"采购数量"_s), k != ReceiptKind::Purchase);
    v->setColumnHidden(m->columnIndex(u"费用单价"_s), k != ReceiptKind::Outsourced);
    v->setColumnHidden(m->columnIndex(u"费用金额"_s), k != ReceiptKind::Outsourced);
    v->setColumnHidden(m->columnIndex(u"单价"_s), !m_showAmounts);
    v->setColumnHidden(m->columnIndex(u"金额合计"_s), !m_showAmounts);
    m_deptButton->setEnabled(choosesDepartment(k));
    if (isNew() && GoodsReceiptService::settlesAtOnce(k)) m_payment->setCurrentText(u"即结"_s);
    refreshTotal();
}

void ReceiptWindow::refreshTotal() {
    GoodsReceipt r;
    r.typeName = m_type->currentText();
    const RowModel* m = detail()->model();
    double sum = 0;
    for (int i = 0; i < m->rowCount(); ++i)
        sum += m->value(i, kind() == ReceiptKind::Outsourced ? u"费用金额"_s : u"金额合计"_s).toDouble();
    m_total->setText(money(sum));
}

// A typed name is looked up among the providers: an unknown one can only be
// settled at once.
void ReceiptWindow::partyLeft() {
    if (!isNew() || !m_partyTyped) return;
    m_partyTyped = false;
    const QString name = m_party->text().trimmed();
    if (name.isEmpty() || !looksUpProvider(kind())) return;
    if (const std::optional<QString> code = m_service.providerByName(name)) {
        m_party->setIdStr(*code);
        m_payment->setEnabled(true);
        return;
    }
    m_party->setIdStr(QString());
    m_payment->setCurrentText(u"即结"_s);
    m_payment->setEnabled(false);
    ctx().prompts().message(u"系统中没有您所输入的供应商信息,只能进行即结支付!"_s);
}

void ReceiptWindow::fill(const GoodsReceipt& s) {
    m_refNo->setText(s.refNo);
    m_party->setIdStr(s.partyCode);
    m_party->setText(s.partyName);
    m_partyTyped = false;
    m_payment->setEnabled(true);
    if (!s.payment.isEmpty()) m_payment->setCurrentText(s.payment);
    if (!s.remark.isEmpty()) m_remark->setText(s.remark);
    QList<QVariantList> rows;
    for (const ReceiptLine& l : s.lines) rows << lineRow(l);
    detail()->model()->setRows(rows);
    refreshTotal();
}

void ReceiptWindow::pickSource() {
    if (!isNew()) return;
    const ReceiptKind k = kind();
    const QString picker = sourcePicker(k);
    if (picker.isEmpty()) return;
    if (!m_service.sourceAvailable(k)) {
        ctx().prompts().message(GoodsReceiptService::sourceMissingMessage(k));
        return;
    }
    openPicker(picker, kTag, [this, k](const RowModel& rows, int row) -> Result {
        const QString number = rows.value(row, 0).toString();
        ResultOf<GoodsReceipt> s = k == ReceiptKind::Purchase         ? m_service.fromPurchaseOrder(number)
                                   : k == ReceiptKind::Production     ? m_service.fromSendNote(number)
                                   : k == ReceiptKind::PurchaseReturn ? m_service.fromPurchaseReturn(number)
                                                                      : m_service.fromOutsourcedOrder(number);
        if (!s) return s.status();
        fill(s.value());
        return Result::ok();
    });
}

Result ReceiptWindow::addMaterial(const QString& material) {
    if (!isNew()) return Result::fail(texts().saveWithoutNew);
    const std::optional<ReceiptLine> l = m_service.materialLine(material);
    if (!l) return Result::fail(u"系统中没有编号为%1的物料信息!"_s.arg(material));
    detail()->model()->appendRow(lineRow(*l));
    return Result::ok();
}

void ReceiptWindow::pickMaterial() {
    if (!isNew() || !choosesMaterials(kind())) return;
    openPicker(
        kMaterialPicker, kTag,
        [this](const RowModel& rows, int row) { return addMaterial(rows.value(row, u"物料编号"_s).toString()); },
        true);
}

void ReceiptWindow::pickDepartment() {
    if (!isNew() || !choosesDepartment(kind())) return;
    m_partyTyped = false;
    openPicker(kDeptPicker, kTag, into(m_party, u"部门编号"_s, u"部门名称"_s));
}

bool ReceiptWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_refNo && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { pickSource(); });
        return true;
    }
    return DocumentWindow::eventFilter(watched, event);
}

GoodsReceipt ReceiptWindow::gather() const {
    GoodsReceipt r;
    r.date = dateEdit()->date();
    r.refNo = m_refNo->text().trimmed();
    r.typeCode = m_type->currentData().toString();
    r.typeName = m_type->currentText();
    r.partyName = m_party->text().trimmed();
    r.partyCode = m_party->idStr();
    r.payment = m_payment->currentText();
    r.storekeeper = m_storekeeper->text().trimmed();
    r.inspector = m_inspector->text().trimmed();
    r.remark = m_remark->text().trimmed();
    const RowModel* m = detail()->model();
    for (int i = 0; i < m->rowCount(); ++i) {
        ReceiptLine l;
        l.material = m->value(i, u"物料编号"_s).toString();
        l.name = m->value(i, u"物料名称"_s).toString();
        l.size = m->value(i, u"规格"_s).toString();
        l.unit = m->value(i, u"单据单位"_s).toString();
        l.quantity = m->value(i, u"入库数量"_s).toDouble();
        l.price = m->value(i, u"单价"_s).toDouble();
        l.feePrice = m->value(i, u"费用单价"_s).toDouble();
        l.remark = m->value(i, u"备注"_s).toString();
        l.warehouse = m->value(i, u"仓库编号"_s).toString();
        r.lines << l;
    }
    return r;
}

ResultOf<QString> ReceiptWindow::saveDocument() {
    partyLeft();
    refreshTotal();
    return m_service.save(gather());
}

void ReceiptWindow::print() {
    if (isNew()) {
        ctx().prompts().message(u"请先保存本单再按打印！"_s);
        return;
    }
    if (documentNo().isEmpty()) return;
    showPrintResult(this, m_service.print(functionName(), documentNo(), m_showAmounts), ctx().prompts());
}

bool ReceiptWindow::showReceipt(const QString& number) {
    const std::optional<GoodsReceipt> r = m_service.load(number);
    if (!r) {
        ctx().prompts().message(u"该入库单已不存在, 请重新查询!"_s);
        return false;
    }
    setNumber(r->number);
    dateEdit()->setDate(r->date);
    selectType(r->typeName);
    m_refNo->setText(r->refNo);
    m_party->setIdStr(r->partyCode);
    m_party->setText(r->partyName);
    m_payment->setCurrentText(r->payment);
    m_inspector->setText(r->inspector);
    m_storekeeper->setText(r->storekeeper);
    m_remark->setText(r->remark);
    QList<QVariantList> rows;
    for (const ReceiptLine& l : r->lines) rows << lineRow(l);
    detail()->model()->setRows(rows);
    typeChanged();
    return true;
}

// ------------------------------------------------------------------ the query

ReceiptFindWindow::ReceiptFindWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    auto* row = new QHBoxLayout(criteriaArea());
    m_column = new QComboBox(criteriaArea());
    m_column->setObjectName(u"条件类别"_s);
    m_column->addItems(GoodsReceiptService::criteriaColumns());
    m_text = new QLineEdit(criteriaArea());
    m_text->setObjectName(u"查询条件"_s);
    m_text->installEventFilter(this);
    m_from = new QDateEdit(ctx.today().addDays(-10), criteriaArea());
    m_from->setObjectName(u"日期(起)"_s);
    m_to = new QDateEdit(ctx.today(), criteriaArea());
    m_to->setObjectName(u"日期(止)"_s);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    row->addWidget(new QLabel(u"查询条件"_s, criteriaArea()));
    row->addWidget(m_text, 1);
    row->addWidget(new QLabel(u"条件类别"_s, criteriaArea()));
    row->addWidget(m_column);
    row->addWidget(new QLabel(u"日期(起)"_s, criteriaArea()));
    row->addWidget(m_from);
    row->addWidget(new QLabel(u"日期(止)"_s, criteriaArea()));
    row->addWidget(m_to);

    result()->setColumns({GridColumn::text(u"入库单号"_s, {}, 130), GridColumn::date(u"日期"_s),
                          GridColumn::text(u"交库单位"_s, {}, 160), GridColumn::text(u"类型名称"_s),
                          GridColumn::text(u"对应单号"_s, {}, 130), GridColumn::text(u"备注"_s, {}, 160),
                          GridColumn::text(u"制单员"_s)});
    connect(result(), &DataGrid::rowActivated, this, [this] { guarded([this] { showSelected(); }); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showSelected(); });
    addStandardButtons({u"导出"_s, u"退出"_s});
    installEnterNavigation();
}

void ReceiptFindWindow::runQuery() {
    ReceiptFilter f;
    f.column = m_column->currentText();
    f.text = m_text->text().trimmed();
    f.from = m_from->date();
    f.to = m_to->date();
    const ReceiptRows rows = m_service.find(f);
    result()->model()->setRows(rows.rows, rows.columns);
}

void ReceiptFindWindow::showSelected() {
    const int row = result()->currentRow();
    if (row < 0 || result()->model()->rowCount() == 0) {
        ctx().prompts().message(u"没有可以查看详细信息的记录, 请先输入条件进行查询后再进行查看!"_s);
        return;
    }
    if (!host()) return;
    auto* w = qobject_cast<ReceiptWindow*>(host()->openWindow(u"Lib_ShowInLibNoteForm"_s, functionName()));
    if (w) w->showReceipt(result()->model()->value(row, u"入库单号"_s).toString());
}

bool ReceiptFindWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { runQuery(); });
            return true;
        }
        if (key == Qt::Key_Delete) {
            m_text->clear();
            return true;
        }
    }
    return QueryWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------- source pickers

ServicePicker::ServicePicker(AppContext& ctx, const QString& caption, const QString& searchLabel, Lister lister,
                             const QStringList& knownTags, const QString& emptyMessage, QWidget* parent)
    : PickerWindow(ctx, parent), m_service(ctx), m_lister(std::move(lister)) {
    setWindowTitle(caption);
    m_column->addItem(searchLabel, searchLabel);
    setKnownTags(knownTags);
    setEmptyChooseMessage(emptyMessage);
}

void ServicePicker::list(const QString& condition) {
    const ReceiptRows rows = m_lister(m_service, condition.isEmpty() ? m_search->text().trimmed() : condition);
    QList<GridColumn> cols;
    for (const QString& c : rows.columns) cols << GridColumn::text(c, {}, 110);
    if (m_grid->model()->columns().size() != cols.size()) m_grid->setColumns(cols);
    m_grid->model()->setRows(rows.rows, rows.columns);
    if (m_grid->model()->rowCount() > 0) m_grid->selectRow(0);
}

} // namespace tarvik
