#include "purchasing/ui/PurchaseOrderWindows.h"

#include "core/Rounding.h"
#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/print/PrintPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kMaterialPicker = u"Pub_ListMaterialInfoForm"_s;
const QString kProviderPicker = u"Pub_ListProviderForm"_s;

QString emptyListMessage() { return u"没有可供选择的记录，请先查询出可选择记录再进行选择查看！"_s; }

QDateEdit* makeDateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    return d;
}

QString money(double v) { return QString::number(roundMoney(v), 'f', 2); }

} // namespace

// ------------------------------------------------------------------ one order

PurchaseOrderWindow::PurchaseOrderWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : DocumentWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    QGroupBox* h = headerArea();
    auto* grid = new QGridLayout(h);
    const QString table = u"Pur_采购单主表"_s;
    m_provider = new LookupEdit(h);
    m_provider->setObjectName(u"供应商名称"_s);
    m_arrival = makeDateEdit(h, u"到货日期"_s);
    m_invoice = new FieldEdit(this, table, u"发票类型"_s, u"发票类型"_s, h);
    m_settlement = new QComboBox(h);
    m_settlement->setObjectName(u"结算方式"_s);
    m_settlement->addItems(PurchaseOrderService::settlements());
    m_deposit = new QLineEdit(h);
    m_deposit->setObjectName(u"订金金额"_s);
    m_deposit->setValidator(new QDoubleValidator(0, 1e12, 2, m_deposit));
    m_remark = new FieldEdit(this, table, u"备注"_s, u"备  注"_s, h);
    m_buyer = new FieldEdit(this, table, u"创建人"_s, u"采购人员"_s, h);

    const QList<QPair<QString, QWidget*>> fields{{u"供应商名称"_s, m_provider}, {u"到货日期"_s, m_arrival},
                                                 {u"发票类型"_s, m_invoice},    {u"结算方式"_s, m_settlement},
                                                 {u"订金金额"_s, m_deposit},    {u"采购人员"_s, m_buyer},
                                                 {u"备  注"_s, m_remark}};
    for (int i = 0; i < fields.size(); ++i) {
        const auto& [label, w] = fields[i];
        grid->addWidget(new QLabel(label, h), i / 3, (i % 3) * 2);
        grid->addWidget(w, i / 3, (i % 3) * 2 + 1, 1, label == u"备  注"_s ? 5 : 1);
        registerField(QString(label).remove(u' '), w);
    }
    registerField(u"物料编号"_s, detail()->view());
    registerField(u"采购数量"_s, detail()->view());

    if (mode == Mode::Show) {
        m_approvalRemark = new QLineEdit(this);
        m_approvalRemark->setObjectName(u"审批意见"_s);
        m_approvalRemark->setReadOnly(true);
        m_approved = new QCheckBox(u"同意采购"_s, this);
        m_approved->setEnabled(false);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(u"审批意见"_s, this));
        row->addWidget(m_approvalRemark, 1);
        row->addWidget(m_approved);
        body()->insertLayout(2, row);
    }

    QList<GridColumn> cols{GridColumn::text(u"物料编号"_s, {}, 90), GridColumn::text(u"物料描述"_s, {}, 160),
                           GridColumn::text(u"规格"_s, {}, 100), GridColumn::text(u"采购单位"_s, u"单位"_s, 50),
                           GridColumn::number(u"采购数量"_s, {}, u"0.000"_s).setEditable(),
                           GridColumn::number(u"单价"_s, {}, u"0.00####"_s).setEditable(),
                           GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true),
                           GridColumn::text(u"备注"_s, {}, 120).setEditable()};
    if (mode != Mode::Entry)
        cols << GridColumn::number(u"已到数量"_s, {}, u"0.000"_s) << GridColumn::number(u"已退数量"_s, {}, u"0.000"_s);
    detail()->setColumns(cols);
    detail()->setShowFooter(true);
    detail()->model()->setRecalc([](RowModel& m, int row, const QString& changed) {
        if (changed == u"采购数量"_s || changed == u"单价"_s)
            m.setValue(row, u"金额合计"_s,
                       PurchaseOrderService::lineAmount(m.value(row, u"采购数量"_s).toDouble(),
                                                        m.value(row, u"单价"_s).toDouble()));
    });

    connect(m_provider, &LookupEdit::pickRequested, this, [this] {
        if (isNew()) openPicker(kProviderPicker, functionName(), into(m_provider, u"供应商编号"_s, u"供应商名称"_s));
    });
    connect(detail()->view(), &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { pickMaterial(); }); });
    connect(m_deposit, &QLineEdit::editingFinished, this, [this] { checkDepositOnLeave(); });

    switch (mode) {
    case Mode::Entry:
        texts().newWhileNew = u"您已经新建一项新的单据，但还没有保存，若不想保存请按“重做”后再按新建！"_s;
        texts().saved = PurchaseOrderService::savedMessage();
        addStandardButtons({u"新建"_s, u"删除"_s, u"保存"_s, u"打印"_s});
        addButton(u"重做"_s, [this] { onCancel(); });
        addStandardButtons({u"退出"_s});
        break;
    case Mode::Edit:
        texts().saved = PurchaseOrderService::modifiedMessage();
        addStandardButtons({u"删除"_s, u"保存"_s, u"打印"_s, u"退出"_s});
        break;
    case Mode::Show:
        addStandardButtons({u"打印"_s, u"退出"_s});
        break;
    }
    installEnterNavigation();
    clearHeader();
}

QString PurchaseOrderWindow::previewNumber() {
    if (m_mode != Mode::Entry) return m_loaded ? m_loaded->number : QString();
    return m_service.previewNumber(ctx().today());
}

void PurchaseOrderWindow::clearHeader() {
    m_provider->empty();
    m_arrival->setDate(ctx().today().addDays(3));
    m_invoice->clear();
    m_settlement->setCurrentIndex(0);
    m_deposit->setText(u"0.00"_s);
    m_remark->clear();
    m_buyer->setText(ctx().operatorName());
}

void PurchaseOrderWindow::fill(const PurchaseOrder& o) {
    setNumber(o.number);
    dateEdit()->setDate(o.date);
    m_provider->setIdStr(o.provider);
    m_provider->setText(o.providerName);
    m_arrival->setDate(o.arrivalDate);
    m_invoice->setText(o.invoiceType);
    m_settlement->setCurrentIndex(std::max(0, m_settlement->findText(o.settlement)));
    m_deposit->setText(money(o.deposit));
    m_remark->setText(o.remark);
    m_buyer->setText(o.buyer);
    if (m_approvalRemark) m_approvalRemark->setText(o.approvalRemark);
    if (m_approved) m_approved->setChecked(o.approved);
    RowModel* m = detail()->model();
    QList<QVariantList> rows;
    for (const PurchaseLine& l : o.lines) {
        QVariantList r{l.material, l.description, l.size, l.unit, l.quantity, l.price, l.amount, l.remark};
        if (m_mode != Mode::Entry) r << l.arrived << l.returned;
        rows << r;
    }
    m->setRows(rows);
}

void PurchaseOrderWindow::beginNew() {
    if (m_mode == Mode::Edit && m_loaded) fill(*m_loaded);
}

bool PurchaseOrderWindow::openOrder(const QString& number) {
    m_loaded = m_service.load(number);
    if (!m_loaded) {
        ctx().prompts().message(u"该采购单已不存在, 请重新查询!"_s);
        return false;
    }
    if (m_mode == Mode::Edit) {
        if (isNew()) onCancel();
        onNew(); // opens the order for editing: previewNumber and beginNew show it
    } else {
        fill(*m_loaded);
    }
    return true;
}

Result PurchaseOrderWindow::addMaterial(const QString& material, const QString& description, const QString& size,
                                        const QString& unit, double price) {
    if (!isNew()) return Result::fail(u"请新建一张新单再保存!"_s);
    const PurchaseOrder o = gather();
    if (Result r = PurchaseOrderService::checkNewLine(o.lines, material); !r) return r;
    // The modification window takes no price from the material.
    const double p = m_mode == Mode::Entry && price > 0 ? price : 0.0;
    QVariantList row{material, description, size, unit, 0.0, p, 0.0, QString()};
    if (m_mode != Mode::Entry) row << 0.0 << 0.0;
    detail()->model()->appendRow(row);
    return Result::ok();
}

void PurchaseOrderWindow::pickMaterial() {
    if (!isNew()) return;
    openPicker(kMaterialPicker, functionName(),
               [this](const RowModel& rows, int row) {
                   return addMaterial(rows.value(row, u"物料编号"_s).toString(),
                                      rows.value(row, u"物料描述"_s).toString(), rows.value(row, u"规格"_s).toString(),
                                      rows.value(row, u"单位"_s).toString(), rows.value(row, u"参考销价"_s).toDouble());
               },
               true);
}

void PurchaseOrderWindow::checkDepositOnLeave() {
    if (!isNew()) return;
    const Result r = PurchaseOrderService::checkDeposit(m_deposit->text().toDouble(), gather().total());
    if (r) return;
    ctx().prompts().message(r.message());
    m_deposit->setText(u"0.00"_s);
    m_deposit->setFocus();
}

PurchaseOrder PurchaseOrderWindow::gather() const {
    PurchaseOrder o;
    if (m_loaded) o.number = m_loaded->number;
    o.date = dateEdit()->date();
    o.arrivalDate = m_arrival->date();
    o.provider = m_provider->idStr();
    o.invoiceType = m_invoice->text();
    o.settlement = m_settlement->currentText();
    o.deposit = m_deposit->text().toDouble();
    o.buyer = m_buyer->text();
    o.remark = m_remark->text();
    const RowModel* m = detail()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        PurchaseLine l;
        l.material = m->value(r, u"物料编号"_s).toString();
        l.description = m->value(r, u"物料描述"_s).toString();
        l.size = m->value(r, u"规格"_s).toString();
        l.unit = m->value(r, u"采购单位"_s).toString();
        l.quantity = m->value(r, u"采购数量"_s).toDouble();
        l.price = m->value(r, u"单价"_s).toDouble();
        l.amount = PurchaseOrderService::lineAmount(l.quantity, l.price);
        l.remark = m->value(r, u"备注"_s).toString();
        o.lines << l;
    }
    return o;
}

ResultOf<QString> PurchaseOrderWindow::saveDocument() {
    const PurchaseOrder o = gather();
    if (m_mode == Mode::Entry) return m_service.create(o);
    if (Result r = m_service.modify(o); !r) return r;
    return o.number;
}

void PurchaseOrderWindow::afterSave() {
    if (m_mode == Mode::Edit) {
        m_loaded = m_service.load(documentNo());
        if (m_loaded) fill(*m_loaded);
    }
    emit orderSaved(documentNo());
}

void PurchaseOrderWindow::print() {
    if (isNew() || documentNo().isEmpty()) {
        ctx().prompts().message(u"请先保存采购单, 再进行打印!"_s);
        return;
    }
    showPrintResult(this, m_service.print(functionName(), documentNo()), ctx().prompts());
}

QWidget* PurchaseOrderWindow::firstInput() const { return m_provider; }

// ------------------------------------------------------------------ the lists

PurchaseOrderListWindow::PurchaseOrderListWindow(AppContext& ctx, Mode mode, QWidget* parent)
    : QueryWindow(ctx, parent), m_mode(mode), m_service(ctx) {
    auto* row = new QHBoxLayout(criteriaArea());
    m_column = new QComboBox(criteriaArea());
    m_column->setObjectName(u"条件类别"_s);
    m_text = new QLineEdit(criteriaArea());
    m_text->setObjectName(u"查询条件"_s);
    if (mode == Mode::Approval) {
        m_column->addItems(PurchaseOrderService::approvalCriteriaColumns());
        m_column->setCurrentIndex(0);
    } else {
        m_column->addItems(PurchaseOrderService::criteriaColumns());
        m_column->setCurrentIndex(2);
    }
    row->addWidget(new QLabel(u"条件类别"_s, criteriaArea()));
    row->addWidget(m_column);
    row->addWidget(new QLabel(u"查询条件"_s, criteriaArea()));
    row->addWidget(m_text, 1);
    if (mode == Mode::Find) {
        m_from = makeDateEdit(criteriaArea(), u"日期(起)"_s);
        m_to = makeDateEdit(criteriaArea(), u"日期(止)"_s);
        m_from->setDate(ctx.today().addMonths(-1));
        m_to->setDate(ctx.today());
        m_open = new QCheckBox(u"未完成采购单"_s, criteriaArea());
        m_notReceived = new QCheckBox(u"未入库采购单"_s, criteriaArea());
        row->addWidget(new QLabel(u"日期(起)"_s, criteriaArea()));
        row->addWidget(m_from);
        row->addWidget(new QLabel(u"日期(止)"_s, criteriaArea()));
        row->addWidget(m_to);
        row->addWidget(m_open);
        row->addWidget(m_notReceived);
    }
    connect(m_text, &QLineEdit::returnPressed, this, [this] { guarded([this] { runQuery(); }); });

    const GridColumn flag = GridColumn::number(u"x"_s, {}, u"0"_s, false, 60);
    auto flagCol = [&](const QString& n) {
        GridColumn c = flag;
        c.name = n;
        c.title = n;
        return c;
    };
    QList<GridColumn> cols{GridColumn::text(u"采购单号"_s, {}, 120), GridColumn::date(u"日期"_s)};
    switch (mode) {
    case Mode::Edit:
        cols << GridColumn::date(u"到货日期"_s) << GridColumn::text(u"供应商名称"_s, {}, 160)
             << GridColumn::text(u"结算方式"_s, {}, 60) << flagCol(u"审批标志"_s) << flagCol(u"通过标志"_s)
             << GridColumn::text(u"审批意见"_s, {}, 140) << flagCol(u"入库标志"_s);
        addStandardButtons({u"查询"_s});
        addButton(u"修改"_s, [this] { modifySelected(); });
        addButton(u"删除"_s, [this] { deleteSelected(); });
        addButton(u"强制完成"_s, [this] { completeSelected(); });
        addStandardButtons({u"导出"_s, u"退出"_s});
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"修改"_s); });
        break;
    case Mode::Find:
        cols << GridColumn::text(u"供应商名称"_s, {}, 160) << GridColumn::date(u"到货日期"_s)
             << GridColumn::text(u"发票类型"_s) << flagCol(u"审批标志"_s) << flagCol(u"通过标志"_s)
             << flagCol(u"入库标志"_s) << flagCol(u"完成标志"_s) << GridColumn::text(u"备注"_s, {}, 160);
        addStandardButtons({u"查询"_s});
        addButton(u"查看"_s, [this] { showSelected(); });
        addStandardButtons({u"导出"_s, u"退出"_s});
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"查看"_s); });
        break;
    case Mode::Approval:
        cols << GridColumn::text(u"供应商名称"_s, {}, 160) << GridColumn::date(u"到货日期"_s)
             << GridColumn::text(u"发票类型"_s) << GridColumn::number(u"订金金额"_s, {}, u"0.00"_s)
             << GridColumn::text(u"结算方式"_s, {}, 60);
        addStandardButtons({u"查询"_s});
        addButton(u"审批"_s, [this] { approveSelected(); });
        addStandardButtons({u"退出"_s});
        connect(result(), &DataGrid::rowActivated, this, [this] { press(u"审批"_s); });
        break;
    }
    result()->setColumns(cols);
}

void PurchaseOrderListWindow::showEvent(QShowEvent* event) {
    QueryWindow::showEvent(event);
    if (!m_filled) {
        m_filled = true;
        guarded([this] { runQuery(); });
    }
}

void PurchaseOrderListWindow::runQuery() {
    PurchaseOrderFilter f;
    f.column = m_column->currentText();
    f.text = m_text->text().trimmed();
    PurchaseOrderRows rows;
    switch (m_mode) {
    case Mode::Edit:
        rows = m_service.editList(f);
        break;
    case Mode::Find:
        f.from = m_from->date();
        f.to = m_to->date();
        f.openOnly = m_open->isChecked();
        f.notReceivedOnly = m_notReceived->isChecked();
        rows = m_service.findList(f);
        break;
    case Mode::Approval:
        rows = m_service.approvalList(f);
        break;
    }
    result()->model()->setRows(rows.rows, rows.columns);
    m_filled = true;
}

void PurchaseOrderListWindow::refresh() {
    guarded([this] { runQuery(); });
}

QString PurchaseOrderListWindow::currentNumber() const {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) return {};
    int row = result()->currentRow();
    if (row < 0) row = 0;
    return m->value(row, u"采购单号"_s).toString();
}

FunctionWindow* PurchaseOrderListWindow::openChild(const QString& kind) {
    return host() ? host()->openWindow(kind, functionName()) : nullptr;
}

void PurchaseOrderListWindow::modifySelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有记录可供选择，请先查询出可选择的记录！"_s);
        return;
    }
    if (!accept(m_service.checkModifiable(no))) return;
    if (auto* w = qobject_cast<PurchaseOrderWindow*>(openChild(u"Pur_EditPurchasNoteForm"_s))) {
        connect(w, &PurchaseOrderWindow::orderSaved, this, &PurchaseOrderListWindow::refresh, Qt::UniqueConnection);
        w->openOrder(no);
    }
}

void PurchaseOrderListWindow::deleteSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以删除的采购单, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要删除选中的采购单吗？"_s, u"系统提示"_s)) return;
    if (accept(m_service.remove(no))) runQuery();
}

void PurchaseOrderListWindow::completeSelected() {
    if (!gate(u"删除"_s)) return;
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(u"没有可以强制完成的采购单, 请查询清楚!"_s);
        return;
    }
    if (!ctx().prompts().confirm(u"真的要强制完成选中的采购单吗？"_s, u"系统提示"_s)) return;
    if (accept(m_service.forceComplete(no))) runQuery();
}

void PurchaseOrderListWindow::showSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(emptyListMessage());
        return;
    }
    if (auto* w = qobject_cast<PurchaseOrderWindow*>(openChild(u"Pur_ShowPurchasNoteForm"_s))) w->openOrder(no);
}

void PurchaseOrderListWindow::approveSelected() {
    const QString no = currentNumber();
    if (no.isEmpty()) {
        ctx().prompts().message(emptyListMessage());
        return;
    }
    if (auto* w = qobject_cast<PurchaseApprovalWindow*>(openChild(u"Pur_CheckPurchasNoteForm"_s))) {
        connect(w, &PurchaseApprovalWindow::decided, this, &PurchaseOrderListWindow::refresh, Qt::UniqueConnection);
        w->openOrder(no);
    }
}

// ------------------------------------------------------------------ approval

PurchaseApprovalWindow::PurchaseApprovalWindow(AppContext& ctx, QWidget* parent)
    : DataWindow(ctx, parent), m_service(ctx) {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    const QStringList labels{u"采购单号"_s, u"单据日期"_s, u"到货日期"_s, u"供应商名称"_s, u"发票类型"_s,
                             u"结算方式"_s, u"订金金额"_s, u"采购人员"_s, u"备  注"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto* e = new QLineEdit(box);
        e->setReadOnly(true);
        e->setObjectName(labels[i]);
        m_header.insert(labels[i], e);
        grid->addWidget(new QLabel(labels[i], box), i / 3, (i % 3) * 2);
        grid->addWidget(e, i / 3, (i % 3) * 2 + 1);
    }
    body()->addWidget(box);
    m_lines = new DataGrid(this);
    m_lines->setObjectName(u"SubTable"_s);
    m_lines->setColumns({GridColumn::text(u"物料编号"_s), GridColumn::text(u"物料描述"_s, {}, 160),
                         GridColumn::text(u"规格"_s), GridColumn::text(u"单位"_s, {}, 50),
                         GridColumn::number(u"采购数量"_s, {}, u"0.00"_s), GridColumn::number(u"单价"_s, {}, u"0.00####"_s),
                         GridColumn::number(u"金额合计"_s, {}, u"0.00"_s, true), GridColumn::text(u"备注"_s, {}, 120)});
    m_lines->setShowFooter(true);
    m_lines->model()->setReadOnly(true);
    body()->addWidget(m_lines, 1);
    auto* decision = new QHBoxLayout;
    m_approve = new QCheckBox(u"同意采购"_s, this);
    m_approve->setChecked(true);
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(u"审批意见"_s);
    decision->addWidget(m_approve);
    decision->addWidget(new QLabel(u"审批意见"_s, this));
    decision->addWidget(m_remark, 1);
    body()->addLayout(decision);
    registerField(u"审批意见"_s, m_remark);
    addButton(u"保存"_s, [this] { save(); });
    addButton(u"退出"_s, [this] { closeWindow(); });
}

bool PurchaseApprovalWindow::openOrder(const QString& number) {
    const std::optional<PurchaseOrder> o = m_service.load(number);
    if (!o) {
        ctx().prompts().message(u"该采购单已不存在, 请重新查询!"_s);
        return false;
    }
    m_number = number;
    m_header[u"采购单号"_s]->setText(o->number);
    m_header[u"单据日期"_s]->setText(o->date.toString(u"yyyy-MM-dd"_s));
    m_header[u"到货日期"_s]->setText(o->arrivalDate.toString(u"yyyy-MM-dd"_s));
    m_header[u"供应商名称"_s]->setText(o->providerName);
    m_header[u"发票类型"_s]->setText(o->invoiceType);
    m_header[u"结算方式"_s]->setText(o->settlement);
    m_header[u"订金金额"_s]->setText(money(o->deposit));
    m_header[u"采购人员"_s]->setText(o->buyer);
    m_header[u"备  注"_s]->setText(o->remark);
    m_remark->setText(o->approvalRemark);
    QList<QVariantList> rows;
    for (const PurchaseLine& l : o->lines)
        rows << QVariantList{l.material, l.description, l.size, l.unit, l.quantity, l.price, l.amount, l.remark};
    m_lines->model()->setRows(rows);
    return true;
}

void PurchaseApprovalWindow::save() {
    if (m_number.isEmpty()) return;
    if (!accept(m_service.decide(m_number, m_approve->isChecked(), m_remark->text()))) return;
    ctx().prompts().message(PurchaseOrderService::decidedMessage());
    emit decided(m_number);
    closeWindow();
}

} // namespace tarvik
