/*
 * Implements the organisation, warehouse, department and account windows, each a MasterDataWindow
 * subclass whose constructor creates and registers its inputs, lays them out, sets the list
 * columns and buttons, and then loads the list through guarded. The overridden hooks move values
 * between the list model, the inputs and a record struct, and every read or write goes through a
 * service object built fresh from ctx(). Leave handlers on the code and name inputs ask the
 * service for a check and pass its result to refuseOnLeave. Warehouse and department numbers are
 * proposed by their service from the selected organisation code.
 */
#include "basic/ui/OrganisationWindows.h"

#include "basic/ui/BasicUi.h"
#include "forms/DataGrid.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

using basicui::InputGrid;
using basicui::onLeave;
using basicui::refuseOnLeave;

namespace {
// The organisation edit of the warehouse and department windows: shows the
// logged-in organisation's name and holds its code.
LookupEdit* organisationEdit(MasterDataWindow* w, const QString& name) {
    // The edit is parented to the input area and registered under the given field name, like the
    // window's other inputs.
    auto* e = new LookupEdit(w->inputArea());
    w->registerField(name, e);
    return e;
}

void presetOrganisation(LookupEdit* e, const AppContext& ctx) {
    // The id holds the organisation code and the text shows the session's organisation name; if
    // the session has no name, the text shows the code as well.
    e->setIdStr(ctx.organCode());
    e->setText(ctx.session().organName.isEmpty() ? ctx.organCode() : ctx.session().organName);
}

QString cell(const MasterDataWindow* w, int row, const QString& column) {
    // Looks the cell up by column caption and returns it as text, so flag columns come back as "0"
    // or "1" and callers convert them with toInt.
    return w->list()->model()->value(row, column).toString();
}
} // namespace

// ------------------------------------------------------------ organisations

OrganisationWindow::OrganisationWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(OrganisationService::caption());
    basicui::letServicePrompt(*this);
    const QString t = u"Bas_机构信息表"_s;
    m_code = new FieldEdit(this, t, u"机构编号"_s, u"机构编号"_s, inputArea());
    m_name = new FieldEdit(this, t, u"机构名称"_s, u"机构名称"_s, inputArea());
    m_phone = new FieldEdit(this, t, u"联系电话"_s, u"联系电话"_s, inputArea());
    m_fax = new FieldEdit(this, t, u"传真号码"_s, u"传真号码"_s, inputArea());
    m_contact = new FieldEdit(this, t, u"联系人"_s, u"联系人"_s, inputArea());
    m_address = new FieldEdit(this, t, u"联系地址"_s, u"地址"_s, inputArea());
    InputGrid g(inputArea(), 3);
    g.add(u"机构编号"_s, m_code);
    g.add(u"机构名称"_s, m_name, 2);
    g.add(u"联系电话"_s, m_phone);
    g.add(u"传真号码"_s, m_fax);
    g.add(u"联系人"_s, m_contact);
    g.add(u"地址"_s, m_address, 3);
    // The code is checked only in new mode, because beginModify makes it read-only in modify mode.
    onLeave(m_code, [this] {
        if (mode() == Mode::New) refuseOnLeave(*this, m_code, OrganisationService(this->ctx()).checkCode(m_code->text()), false);
    });
    onLeave(m_name, [this] {
        // Nothing is checked in browse mode or while the name is blank. In modify mode the row's
        // own code is passed as except, and in new mode an empty string is passed, so checkName
        // can leave out the row being edited.
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        const QString except = mode() == Mode::Modify ? m_code->text() : QString();
        refuseOnLeave(*this, m_name, OrganisationService(this->ctx()).checkName(m_name->text(), except), false);
    });
    // The address column is hidden but still filled in the model, because showRow reads the
    // address from it.
    list()->setColumns({GridColumn::text(u"机构编号"_s, {}, 70), GridColumn::text(u"机构名称"_s, {}, 200),
                        GridColumn::text(u"联系电话"_s, {}, 110), GridColumn::text(u"传真号码"_s, {}, 110),
                        GridColumn::text(u"联系人"_s, {}, 90), GridColumn::text(u"联系地址"_s).setVisible(false)});
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s});
    guarded([this] { loadList(); });
}

void OrganisationWindow::loadList() {
    QList<QVariantList> rows;
    for (const OrganisationRecord& r : OrganisationService(ctx()).list())
        rows.append({r.code, r.name, r.phone, r.fax, r.contact, r.address});
    list()->model()->setRows(rows);
}

void OrganisationWindow::clearInputs() {
    for (QLineEdit* e : {m_code, m_name, m_phone, m_fax, m_contact, m_address}) e->clear();
    // Makes the code editable again after beginModify locked it.
    m_code->setReadOnly(false);
}

void OrganisationWindow::showRow(int row) {
    m_code->setText(cell(this, row, u"机构编号"_s));
    m_name->setText(cell(this, row, u"机构名称"_s));
    m_phone->setText(cell(this, row, u"联系电话"_s));
    m_fax->setText(cell(this, row, u"传真号码"_s));
    m_contact->setText(cell(this, row, u"联系人"_s));
    m_address->setText(cell(this, row, u"联系地址"_s));
}

void OrganisationWindow::beginModify(int row) {
    showRow(row);
    m_code->setReadOnly(true); // the key of the row being changed
}

// In modify mode focus starts on the name, because the code is read-only there.
QWidget* OrganisationWindow::firstInput() const { return mode() == Mode::Modify ? m_name : m_code; }

OrganisationRecord OrganisationWindow::record() const {
    // Only the code and the name are trimmed; the other fields are saved as typed.
    return {m_code->text().trimmed(), m_name->text().trimmed(), m_phone->text(), m_fax->text(), m_contact->text(),
            m_address->text()};
}

Result OrganisationWindow::saveNew() { return OrganisationService(ctx()).create(record()); }
// The row index is not used; the record carries the code as its key.
Result OrganisationWindow::saveModified(int) { return OrganisationService(ctx()).modify(record()); }
// The code to delete is taken from the list cell, not from the input, which may have been edited.
Result OrganisationWindow::deleteRow(int row) { return OrganisationService(ctx()).remove(cell(this, row, u"机构编号"_s)); }

// --------------------------------------------------------------- warehouses

WarehouseWindow::WarehouseWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(WarehouseService::caption());
    basicui::letServicePrompt(*this);
    texts().nothingToDelete = u"没有可以删除的仓库记录, 请重新选择!"_s;
    const QString t = u"Bas_仓库信息表"_s;
    m_organ = organisationEdit(this, u"机构编号"_s);
    // The warehouse number is never typed: it is filled only by proposeNumber, by showRow and by
    // the number that create returns.
    m_number = new QLineEdit(inputArea());
    m_number->setReadOnly(true);
    registerField(u"仓库编号"_s, m_number);
    m_name = new FieldEdit(this, t, u"仓库名称"_s, u"仓库名称"_s, inputArea());
    m_purpose = new FieldEdit(this, t, u"仓库用途"_s, u"仓库用途"_s, inputArea());
    m_finished = new QCheckBox(u"成品仓"_s, inputArea());
    // The checkbox is labelled 成品仓 but registered as 默认标志, the same caption as the list's flag
    // column that showRow reads back.
    registerField(u"默认标志"_s, m_finished);
    InputGrid g(inputArea(), 2);
    g.add(u"所属机构"_s, m_organ);
    g.add(u"仓库编号"_s, m_number);
    g.add(u"仓库名称"_s, m_name);
    g.add(u"仓库用途"_s, m_purpose);
    g.layout()->addWidget(m_finished, 2, 1);
    // In new mode, leaving the organisation edit proposes a new number for that organisation.
    onLeave(m_organ, [this] {
        if (mode() == Mode::New) proposeNumber();
    });
    onLeave(m_name, [this] {
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        const QString except = mode() == Mode::Modify ? m_number->text() : QString();
        // Name uniqueness is checked within the selected organisation.
        refuseOnLeave(*this, m_name, WarehouseService(this->ctx()).checkName(m_organ->idStr(), m_name->text(), except), false);
    });
    list()->setColumns({GridColumn::text(u"仓库编号"_s, {}, 80), GridColumn::text(u"仓库名称"_s, {}, 160),
                        GridColumn::text(u"仓库用途"_s, {}, 240), GridColumn::flag(u"默认标志"_s, u"成品仓"_s)});
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s});
    basicui::setButtonHint(button(u"新建"_s), u"按下本按钮将会新增一个仓库！"_s);
    basicui::setButtonHint(button(u"修改"_s), u"按下本钮将会修改选中的仓库！"_s);
    basicui::setButtonHint(button(u"删除"_s), u"按下本钮将会删除选中的仓库！"_s);
    // The organisation is preset once so the edit already shows the logged-in organisation before
    // any mode starts.
    presetOrganisation(m_organ, ctx);
    guarded([this] { loadList(); });
}

void WarehouseWindow::loadList() {
    QList<QVariantList> rows;
    for (const WarehouseRecord& r : WarehouseService(ctx()).list())
        rows.append({r.number, r.name, r.purpose, int(r.finishedGoods)});
    list()->model()->setRows(rows);
}

void WarehouseWindow::clearInputs() {
    // Clearing resets the organisation to the logged-in one instead of leaving it blank.
    presetOrganisation(m_organ, ctx());
    m_number->clear();
    m_name->clear();
    m_purpose->clear();
    m_finished->setChecked(false);
}

void WarehouseWindow::proposeNumber() {
    const ResultOf<QString> n = WarehouseService(ctx()).proposeNumber(m_organ->idStr());
    // On failure the status goes to accept and the number box keeps its old text.
    if (n) m_number->setText(n.value());
    else accept(n.status());
}

void WarehouseWindow::beginNew() { proposeNumber(); }

// The list has no organisation column, so showRow always shows the logged-in organisation.
void WarehouseWindow::showRow(int row) {
    presetOrganisation(m_organ, ctx());
    m_number->setText(cell(this, row, u"仓库编号"_s));
    m_name->setText(cell(this, row, u"仓库名称"_s));
    m_purpose->setText(cell(this, row, u"仓库用途"_s));
    m_finished->setChecked(cell(this, row, u"默认标志"_s).toInt() != 0);
}

// The cast gives both branches of the conditional a common pointer type; LookupEdit* and
// FieldEdit* do not convert to each other.
QWidget* WarehouseWindow::firstInput() const { return mode() == Mode::New ? static_cast<QWidget*>(m_organ) : m_name; }

WarehouseRecord WarehouseWindow::record() const {
    WarehouseRecord r;
    r.number = m_number->text();
    r.name = m_name->text().trimmed();
    r.purpose = m_purpose->text();
    r.finishedGoods = m_finished->isChecked();
    r.organCode = m_organ->idStr();
    return r;
}

Result WarehouseWindow::saveNew() {
    // create returns the number it actually stored. That number is written back into the box,
    // because it may differ from the proposed one.
    const ResultOf<QString> n = WarehouseService(ctx()).create(record());
    if (!n) return n.status();
    m_number->setText(n.value());
    return Result::ok();
}

Result WarehouseWindow::saveModified(int) { return WarehouseService(ctx()).modify(record()); }
Result WarehouseWindow::deleteRow(int row) { return WarehouseService(ctx()).remove(cell(this, row, u"仓库编号"_s)); }

// -------------------------------------------------------------- departments

DepartmentWindow::DepartmentWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(DepartmentService::caption());
    basicui::letServicePrompt(*this);
    // The same message is used when 新建 or 修改 is pressed while an unsaved new record is open.
    texts().newWhileNew = texts().modifyWhileNew = u"您已经新建了条记录，目前还没有保存，请先完成该记录再进行新建！"_s;
    const QString t = u"Bas_部门信息表"_s;
    m_organ = organisationEdit(this, u"机构编号"_s);
    // Unlike the warehouse number, the department number is an editable field, although
    // proposeNumber still fills it.
    m_number = new FieldEdit(this, t, u"部门编号"_s, u"部门编号"_s, inputArea());
    m_name = new FieldEdit(this, t, u"部门名称"_s, u"部门名称"_s, inputArea());
    m_head = new FieldEdit(this, t, u"部门主管"_s, u"部门主管"_s, inputArea());
    InputGrid g(inputArea(), 2);
    g.add(u"所属机构"_s, m_organ);
    g.add(u"部门编号"_s, m_number);
    g.add(u"部门名称"_s, m_name);
    g.add(u"部门主管"_s, m_head);
    onLeave(m_organ, [this] {
        if (mode() == Mode::New) proposeNumber();
    });
    onLeave(m_name, [this] {
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        const QString except = mode() == Mode::Modify ? m_number->text() : QString();
        refuseOnLeave(*this, m_name, DepartmentService(this->ctx()).checkName(m_organ->idStr(), m_name->text(), except), false);
    });
    list()->setColumns({GridColumn::text(u"部门编号"_s, {}, 80), GridColumn::text(u"部门名称"_s, {}, 180),
                        GridColumn::text(u"部门主管"_s, {}, 100)});
    // The standard set here has no 取消 or 退出. Instead, 重做 calls onCancel and uses 取消's hint, and
    // the spaced 退出 button closes the window with 退出's hint stored as a property.
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"导出"_s});
    basicui::setButtonHint(addButton(u"重做"_s, [this] { onCancel(); }), DataWindow::hintFor(u"取消"_s));
    addButton(u" 退 出 "_s, [this] { closeWindow(); })->setProperty("hint", DataWindow::hintFor(u"退出"_s));
    presetOrganisation(m_organ, ctx);
    guarded([this] { loadList(); });
}

void DepartmentWindow::loadList() {
    QList<QVariantList> rows;
    for (const DepartmentRecord& r : DepartmentService(ctx()).list()) rows.append({r.number, r.name, r.head});
    list()->model()->setRows(rows);
}

void DepartmentWindow::clearInputs() {
    presetOrganisation(m_organ, ctx());
    for (QLineEdit* e : {m_number, m_name, m_head}) e->clear();
    // Makes the number editable again after beginModify locked it.
    m_number->setReadOnly(false);
}

void DepartmentWindow::proposeNumber() {
    const ResultOf<QString> n = DepartmentService(ctx()).proposeNumber(m_organ->idStr());
    if (n) m_number->setText(n.value());
    else accept(n.status());
}

void DepartmentWindow::beginNew() { proposeNumber(); }

void DepartmentWindow::showRow(int row) {
    presetOrganisation(m_organ, ctx());
    m_number->setText(cell(this, row, u"部门编号"_s));
    m_name->setText(cell(this, row, u"部门名称"_s));
    m_head->setText(cell(this, row, u"部门主管"_s));
}

void DepartmentWindow::beginModify(int row) {
    showRow(row);
    m_number->setReadOnly(true); // the key of the row being changed
}

QWidget* DepartmentWindow::firstInput() const { return mode() == Mode::New ? static_cast<QWidget*>(m_organ) : m_name; }

DepartmentRecord DepartmentWindow::record() const {
    // The brace list must follow DepartmentRecord's member order: number, name, head, organisation
    // code.
    return {m_number->text().trimmed(), m_name->text().trimmed(), m_head->text(), m_organ->idStr()};
}

Result DepartmentWindow::saveNew() { return DepartmentService(ctx()).create(record()); }
Result DepartmentWindow::saveModified(int) { return DepartmentService(ctx()).modify(record()); }
Result DepartmentWindow::deleteRow(int row) { return DepartmentService(ctx()).remove(cell(this, row, u"部门编号"_s)); }

// ----------------------------------------------------------------- accounts

AccountWindow::AccountWindow(AppContext& ctx, QWidget* parent) : MasterDataWindow(ctx, parent) {
    setWindowTitle(AccountService::caption());
    basicui::letServicePrompt(*this);
    const QString t = u"Bas_帐户信息表"_s;
    m_number = new FieldEdit(this, t, u"账户编号"_s, u"账户编号"_s, inputArea());
    m_name = new FieldEdit(this, t, u"账户名称"_s, u"账户名称"_s, inputArea());
    m_type = new QComboBox(inputArea());
    // The order of the type list matters, because clearInputs selects index 0 as the default.
    m_type->addItems(AccountService::types());
    registerField(u"账户类型"_s, m_type);
    m_bank = new FieldEdit(this, t, u"开户银行"_s, u"开户银行"_s, inputArea());
    m_balance = basicui::numberBox(inputArea(), 2);
    registerField(u"账户余额"_s, m_balance);
    m_default = new QCheckBox(u"默认标志"_s, inputArea());
    registerField(u"默认标志"_s, m_default);
    InputGrid g(inputArea(), 2);
    g.add(u"账户编号"_s, m_number);
    g.add(u"账户名称"_s, m_name);
    g.add(u"账户类型"_s, m_type);
    g.add(u"开户银行"_s, m_bank);
    g.add(u"账户余额"_s, m_balance);
    g.layout()->addWidget(m_default, 2, 3);
    // The number is checked only in new mode and only when it is not blank.
    onLeave(m_number, [this] {
        if (mode() == Mode::New && !m_number->text().trimmed().isEmpty())
            refuseOnLeave(*this, m_number, AccountService(this->ctx()).checkNumber(m_number->text()), false);
    });
    onLeave(m_name, [this] {
        if (mode() == Mode::Browse || m_name->text().trimmed().isEmpty()) return;
        const QString except = mode() == Mode::Modify ? m_number->text() : QString();
        refuseOnLeave(*this, m_name, AccountService(this->ctx()).checkName(m_name->text(), except), false);
    });
    list()->setColumns({GridColumn::text(u"账户编号"_s, {}, 130), GridColumn::text(u"账户名称"_s, {}, 150),
                        GridColumn::text(u"开户银行"_s, {}, 150), GridColumn::text(u"账户类型"_s, {}, 80),
                        GridColumn::number(u"账户余额"_s, {}, u"#,##0.00"_s, false, 100),
                        GridColumn::flag(u"默认标志"_s)});
    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s});
    guarded([this] { loadList(); });
}

void AccountWindow::loadList() {
    QList<QVariantList> rows;
    for (const AccountRecord& r : AccountService(ctx()).list())
        rows.append({r.number, r.name, r.bank, r.type, r.balance, int(r.isDefault)});
    list()->model()->setRows(rows);
}

void AccountWindow::clearInputs() {
    for (QLineEdit* e : {m_number, m_name, m_bank}) e->clear();
    m_number->setReadOnly(false);
    m_type->setCurrentIndex(0); // 现金账户
    m_balance->setValue(0);
    m_default->setChecked(false);
    // Resets the loaded balance along with the inputs, so no value from a previous row is left for
    // saveModified to compare against.
    m_loadedBalance = 0;
}

void AccountWindow::showRow(int row) {
    m_number->setText(cell(this, row, u"账户编号"_s));
    m_name->setText(cell(this, row, u"账户名称"_s));
    m_bank->setText(cell(this, row, u"开户银行"_s));
    // findText gives -1 for a stored type that is not in the list, and max then falls back to the
    // first type.
    m_type->setCurrentIndex(std::max(0, m_type->findText(cell(this, row, u"账户类型"_s))));
    // The balance is read as a double straight from the model, not through cell's text, so the
    // comparison in saveModified starts from the exact stored value.
    m_loadedBalance = list()->model()->value(row, u"账户余额"_s).toDouble();
    m_balance->setValue(m_loadedBalance);
    m_default->setChecked(cell(this, row, u"默认标志"_s).toInt() != 0);
}

void AccountWindow::beginModify(int row) {
    showRow(row);
    m_number->setReadOnly(true); // the key of the row being changed
}

QWidget* AccountWindow::firstInput() const { return mode() == Mode::Modify ? m_name : m_number; }

AccountRecord AccountWindow::record() const {
    AccountRecord r;
    r.number = m_number->text().trimmed();
    r.name = m_name->text().trimmed();
    r.bank = m_bank->text().trimmed();
    r.type = m_type->currentText();
    r.balance = m_balance->value();
    r.isDefault = m_default->isChecked();
    return r;
}

Result AccountWindow::saveNew() { return AccountService(ctx()).create(record()); }

Result AccountWindow::saveModified(int) {
    // An untouched balance keeps what receipts and payments made of it meanwhile.
    return AccountService(ctx()).modify(record(), !qFuzzyCompare(m_balance->value() + 1, m_loadedBalance + 1));
}

// Like the other windows, the key to delete comes from the selected list row.
Result AccountWindow::deleteRow(int row) { return AccountService(ctx()).remove(cell(this, row, u"账户编号"_s)); }

} // namespace tarvik
