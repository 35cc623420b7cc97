/*
 * Builds one master-data window serving either the client table or the provider table, chosen by
 * the PartnerService kind passed in. The service supplies the table name, the input, list and
 * search columns, and all data access. The window adds the inputs, the search row above the list,
 * and the list columns, then lists rows through search(). The search also refreshes the list after
 * a save or an import. The inputs live in a hash keyed by column name, so showRow and record()
 * move values between the list model and the inputs by column. Importing from a spreadsheet
 * disables its own button until the inputs are cleared again.
 */
#include "basic/ui/PartnerWindows.h"

#include "basic/ui/BasicUi.h"
#include "forms/DataGrid.h"
#include "forms/Export.h"
#include "forms/FieldEdit.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {
// Labels of the inputs where the window shows a column under another name.
QString labelOf(const QString& column) {
    // Only these two columns are relabelled; every other column keeps its own name as its label.
    if (column == u"税务登记号"_s) return u"税 号"_s;
    if (column == u"数期"_s) return u"数 期"_s;
    return column;
}

int columnWidth(const QString& column) {
    // For example, a column ending in 名称 gets 220 pixels, 联系人 gets 70, and any unlisted column
    // such as a phone number gets the default of 120.
    if (column.endsWith(u"名称"_s) || column == u"联系地址"_s || column == u"备注"_s) return 220;
    if (column == u"联系人"_s || column == u"国籍"_s || column == u"数期"_s) return 70;
    return 120;
}
} // namespace

PartnerWindow::PartnerWindow(AppContext& ctx, PartnerService::Kind kind, QWidget* parent)
    : MasterDataWindow(ctx, parent), m_service(ctx, kind) {
    setWindowTitle(m_service.caption());
    basicui::letServicePrompt(*this);

    // Three columns per row; the address, remark and name inputs below span two of them.
    basicui::InputGrid g(inputArea(), 3);
    for (const QString& column : m_service.inputColumns()) {
        auto* e = new FieldEdit(this, m_service.table(), column, labelOf(column), inputArea());
        m_inputs.insert(column, e);
        const bool wide = column == u"联系地址"_s || column == u"备注"_s || column == m_service.nameColumn();
        g.add(labelOf(column), e, wide ? 2 : 1);
    }
    FieldEdit* number = m_inputs.value(m_service.numberColumn());
    FieldEdit* name = m_inputs.value(m_service.nameColumn());
    // The number starts locked; beginNew unlocks it for clients only, and clearInputs locks it
    // again.
    number->setReadOnly(true);
    // Only a client's number can be typed, so only a client's number is checked for clashes when
    // the user leaves the input in New mode.
    if (isClient())
        basicui::onLeave(number, [this, number] {
            if (mode() == Mode::New && !number->text().trimmed().isEmpty())
                basicui::refuseOnLeave(*this, number, m_service.checkNumber(number->text().trimmed()), true);
        });
    basicui::onLeave(name, [this, name] {
        if (mode() == Mode::New && !name->text().trimmed().isEmpty())
            basicui::refuseOnLeave(*this, name, m_service.checkName(name->text().trimmed()), true);
    });

    // The search above the list.
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(u"条件类别"_s, this));
    m_searchColumn = new QComboBox(this);
    m_searchColumn->setObjectName(u"条件类别"_s);
    m_searchColumn->addItems(m_service.searchColumns());
    // Starts on the second search column, so the service must list at least two.
    m_searchColumn->setCurrentIndex(1);
    registerField(u"条件类别"_s, m_searchColumn);
    searchRow->addWidget(m_searchColumn);
    searchRow->addWidget(new QLabel(u"条件内容"_s, this));
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(u"条件内容"_s);
    m_searchText->setClearButtonEnabled(true);
    auto* find = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), u"查询"_s, m_searchText);
    m_searchText->addAction(find, QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, [this] { guarded([this] { search(); }); });
    // Enter in the search box searches instead of moving on.
    m_searchText->setProperty("tarvikEnter", true);
    connect(m_searchText, &QLineEdit::returnPressed, this, [this] { guarded([this] { search(); }); });
    searchRow->addWidget(m_searchText, 1);
    // Inserted at index 1 of the body layout, so the search row sits after the body's first item
    // rather than at the end.
    body()->insertLayout(1, searchRow);

    QList<GridColumn> columns;
    for (const QString& c : m_service.listColumns())
        columns << (c == u"折扣率"_s ? GridColumn::number(c, c, u"0.##"_s, false, 60)
                                     : GridColumn::text(c, c, columnWidth(c)));
    list()->setColumns(columns);
    list()->view()->setProperty("hint", u"这是数据记录表，在表中可用CTRL+F进行查询！"_s);

    addStandardButtons({u"新建"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s});
    addButton(u"导出"_s, [this] { exportList(); });
    basicui::setButtonHint(addButton(u"信息导入"_s, [this] { importSheet(); }), DataWindow::hintFor(u"导入"_s));
    resize(980, 620);
    // Run under guarded, so a failure while filling the first list is handled there and does not
    // abort construction.
    guarded([this] { loadList(); });
}

// Reloading goes through the search, so the list keeps honouring whatever condition is still typed
// in the search box.
void PartnerWindow::loadList() { search(); }

void PartnerWindow::search() {
    const QString text = m_searchText->text().trimmed();
    // With an empty text the column is passed as an empty string too, so the column choice has no
    // effect until something is typed.
    const auto found = m_service.list(text.isEmpty() ? QString() : m_searchColumn->currentText(), text);
    if (!accept(found.status())) return;
    QList<QVariantList> rows;
    const QStringList columns = m_service.listColumns();
    for (const PartnerRecord& r : found.value()) {
        QVariantList row;
        for (const QString& c : columns) {
            // The number, name and discount come from their own record members; every other column
            // is read through value(c) by its name.
            if (c == m_service.numberColumn()) row << r.number;
            else if (c == m_service.nameColumn()) row << r.name;
            else if (c == u"折扣率"_s) row << r.discount;
            else row << r.value(c);
        }
        rows.append(row);
    }
    list()->model()->setRows(rows);
}

void PartnerWindow::clearInputs() {
    for (FieldEdit* e : std::as_const(m_inputs)) e->clear();
    // Relocks the number that beginNew may have unlocked for a client.
    m_inputs.value(m_service.numberColumn())->setReadOnly(true);
    if (QToolButton* b = button(u"信息导入"_s)) b->setEnabled(true); // 取消 allows the next import
}

void PartnerWindow::beginNew() {
    const ResultOf<QString> n = m_service.proposeNumber();
    // If the service cannot propose a number, the failure is reported through accept and the
    // number input is left unchanged.
    if (!accept(n.status())) return;
    FieldEdit* number = m_inputs.value(m_service.numberColumn());
    number->setText(n.value());
    number->setReadOnly(!isClient()); // a client's number may be changed, a provider's not
}

QWidget* PartnerWindow::firstInput() const {
    // A client's new record starts at its editable number; otherwise the number is locked, so
    // focus goes to the name.
    return m_inputs.value(isClient() && mode() == Mode::New ? m_service.numberColumn() : m_service.nameColumn());
}

void PartnerWindow::showRow(int row) {
    const RowModel* m = list()->model();
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it) it.value()->setText(m->value(row, it.key()).toString());
}

PartnerRecord PartnerWindow::record() const {
    PartnerRecord r;
    r.number = m_inputs.value(m_service.numberColumn())->text().trimmed();
    r.name = m_inputs.value(m_service.nameColumn())->text().trimmed();
    // Only the number and name are trimmed; the other columns are stored exactly as typed.
    for (auto it = m_inputs.cbegin(); it != m_inputs.cend(); ++it)
        if (it.key() != m_service.numberColumn() && it.key() != m_service.nameColumn()) r.set(it.key(), it.value()->text());
    return r;
}

Result PartnerWindow::saveNew() {
    const ResultOf<QString> n = m_service.create(record());
    if (!n) return n.status();
    // The service returns the number it actually stored, which is written back and locked so the
    // inputs match the saved row.
    m_inputs.value(m_service.numberColumn())->setText(n.value());
    m_inputs.value(m_service.numberColumn())->setReadOnly(true);
    return Result::ok();
}

// The row index is ignored; the record built from the inputs is all that is passed to the service.
Result PartnerWindow::saveModified(int) { return m_service.modify(record()); }

Result PartnerWindow::deleteRow(int row) {
    // Deletes by the number in the list row, not by whatever is in the inputs.
    return m_service.remove(list()->model()->value(row, m_service.numberColumn()).toString());
}

void PartnerWindow::exportList() {
    exportGrid(*this, *list(), standardHeadings(ctx(), isClient() ? u"(客户信息表)"_s : u"(供应商信息表)"_s),
               isClient() ? u"导出客户信息表!"_s : u"导出供应商信息表!"_s, u"请先进行查询，再导出Excel电子表格。"_s);
}

void PartnerWindow::importSheet() {
    // Also guards calls made directly rather than through the button, which stays disabled after
    // an import until clearInputs runs.
    if (!button(u"信息导入"_s)->isEnabled()) return;
    if (!accept(m_service.canImport())) return;
    if (!ctx().prompts().confirm(PartnerService::importQuestion(), PartnerService::importCaption())) return;
    const QString path = ctx().prompts().openFile(m_service.fileDialogTitle(), QDir::homePath(),
                                                  u"Excel 工作簿 (*.xlsx *.xls)"_s);
    if (path.isEmpty()) return;
    // Reading and saving row by row may take a while: say so until it is done.
    QProgressDialog busy(u"正在导入…"_s, QString(), 0, 0, this);
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(400);
    busy.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts as a failure because it must exist outside the try block before the import assigns
    // it.
    ResultOf<PartnerImport> done = Result::fail({});
    try {
        done = m_service.importFile(path);
    } catch (...) {
        // The wait cursor is restored on the exception path as well as the normal one, and the
        // exception is then passed on unchanged.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    busy.reset();
    if (!accept(done.status())) return;
    button(u"信息导入"_s)->setEnabled(false); // until 取消
    // The search text is cleared first so the reload lists every row and the last imported record
    // can be found.
    m_searchText->clear();
    loadList();
    const int row = list()->model()->findRow(m_service.numberColumn(), done.value().lastImportedNumber);
    // findRow returns a negative index when the number is not listed, in which case no row is
    // selected.
    if (row >= 0) list()->selectRow(row);
}

} // namespace tarvik
