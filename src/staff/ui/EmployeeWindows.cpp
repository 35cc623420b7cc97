/*
 * Builds the employee windows: a shared record form, an entry window for creating, modifying and
 * deleting employees, a query window, a read-only display window and a team-based picker.
 * EmployeeForm owns every input widget keyed by column name and converts between those widgets and
 * an Employee plus its four detail lists. Each window reads and writes through its own
 * EmployeeService. In the entry window, choosing a department produces the employee number, and
 * the detail grids refuse input until that number exists. The query window opens the display
 * window through its host to show the chosen row.
 */
#include "staff/ui/EmployeeWindows.h"

#include "forms/DataGrid.h"
#include "forms/DocumentForm.h"
#include "forms/Export.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kTable = u"HR_员工信息表"_s;
const QString kEmployeePicker = u"Pub_ListEmployeeInfoForm"_s;
const QString kDictionaryPicker = u"Pub_ListDataDictForm"_s;
const QString kDepartmentPicker = u"Pub_ListDeptForm"_s;
const QString kShowWindow = u"HR_ShowEmployeeInfoForm"_s;
const QString kNoNumberYet = u"请先选择员工所属的部门, 生成员工编号后现填写员工的附加信息!"_s;
// This date stands for "no date" in every date editor. It is also each editor's minimum, so an
// editor with a special value text shows blank at it, and dateValue turns it back into a null
// value.
const QDate kNoDate(1900, 1, 1);
// A new record's birth date defaults to today minus 7200 days (about 19.7 years). birthLeft
// refuses any birth date later than today minus 5760 days (about 15.8 years).
constexpr int kBirthDefaultDays = 7200;
constexpr int kYoungestDays = 5760;

QDateEdit* makeDate(QWidget* parent, const QString& name, bool mayBeEmpty) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    d->setMinimumDate(kNoDate);
    // Only editors that may be empty show blank at the minimum; the others display 1900-01-01
    // itself.
    if (mayBeEmpty) d->setSpecialValueText(u" "_s);
    return d;
}

// Reading maps the sentinel to a null QVariant, and writing maps null or invalid values back to
// the sentinel, so empty dates round-trip.
QVariant dateValue(const QDateEdit* d) { return d->date() == kNoDate ? QVariant() : QVariant(d->date()); }
void setDateValue(QDateEdit* d, const QVariant& v) { d->setDate(v.toDate().isValid() ? v.toDate() : kNoDate); }

// Every detail column is made editable. Date columns get date cells and the flag column a check
// cell. Text columns are 200 wide for descriptions, names ending in 名称 and 工作单位, and 90 wide
// otherwise.
QList<GridColumn> detailColumns(const EmployeeDetailTable& t) {
    QList<GridColumn> out;
    for (const QString& c : t.columns) {
        if (t.dateColumns.contains(c)) out << GridColumn::date(c, c).setEditable();
        else if (c == t.flagColumn) out << GridColumn::flag(c, c).setEditable();
        else out << GridColumn::text(c, c, c == u"表现描述"_s || c.endsWith(u"名称"_s) || c == u"工作单位"_s ? 200 : 90)
                        .setEditable();
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- the record

EmployeeForm::EmployeeForm(DataWindow* window, EmployeeService& service, QWidget* parent)
    : QWidget(parent), m_service(service) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    int cell = 0;
    // Places three label/field pairs per grid row. For example, cell 4 goes to row 4 / 3 = 1, with
    // the label in column (4 % 3) * 2 = 2 and the field in column 3. Each widget is also
    // registered with the window under its label.
    const auto place = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, this), cell / 3, (cell % 3) * 2);
        grid->addWidget(w, cell / 3, (cell % 3) * 2 + 1);
        window->registerField(label, w);
        ++cell;
    };
    const auto text = [&](const QString& column, const QString& label) {
        auto* e = new FieldEdit(window, kTable, column, label, this);
        e->setObjectName(column);
        m_texts.insert(column, e);
        place(label, e);
        return e;
    };
    const auto lookup = [&](const QString& column, const QString& label) {
        auto* e = new LookupEdit(this);
        e->setObjectName(column);
        m_lookups.insert(column, e);
        place(label, e);
        return e;
    };
    // Combos are labelled with their column name. Each starts with an empty item at index 0, which
    // is the item clear() selects.
    const auto combo = [&](const QString& column, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(column);
        c->setEditable(false);
        c->addItems(QStringList{QString()} + items);
        m_combos.insert(column, c);
        place(column, c);
    };
    // The number is never typed: departmentChosen proposes it and the save result sets it.
    text(u"员工编号"_s, u"员工编号"_s)->setReadOnly(true);
    text(u"员工姓名"_s, u"员工姓名"_s);
    combo(u"性别"_s, {u"男"_s, u"女"_s});
    lookup(u"部门编号"_s, u"所在部门"_s);
    lookup(u"职务"_s, u"职务"_s);
    lookup(u"班别名称"_s, u"所属班别"_s);
    // The marital-status choices are read from the dictionary once, at construction. show()
    // appends any stored value that is missing from them.
    combo(u"婚姻状况"_s, service.dictionary(u"婚姻状况设置"_s));
    lookup(u"民族"_s, u"民族"_s);
    lookup(u"学历"_s, u"学历"_s);
    text(u"所学专业"_s, u"所学专业"_s);
    text(u"语言能力"_s, u"语言能力"_s);
    text(u"上级主管"_s, u"上级主管"_s);
    lookup(u"直接主管"_s, u"直接主管"_s);
    text(u"联系电话"_s, u"联系电话"_s);
    text(u"手机号码"_s, u"手机号码"_s);
    text(u"身份证号"_s, u"身份证号"_s);
    text(u"资格证书"_s, u"资格证书"_s);
    text(u"户口所在地"_s, u"户口所在地"_s);
    text(u"现在住址"_s, u"现在住址"_s);
    // Only 离职日期 may show blank; the other date columns always display a date.
    for (const QString& c : EmployeeService::dateColumns()) {
        QDateEdit* d = makeDate(this, c, c == u"离职日期"_s);
        m_dates.insert(c, d);
        place(c, d);
    }
    m_left = new QCheckBox(u"离职标志"_s, this);
    m_left->setObjectName(u"离职标志"_s);
    // The check box sits in the field column of the next cell and has no label beside it.
    grid->addWidget(m_left, cell / 3, (cell % 3) * 2 + 1);
    window->registerField(u"离职标志"_s, m_left);
    top->addLayout(grid, 1);

    m_picture = new QLabel(this);
    m_picture->setObjectName(u"员工照片"_s);
    m_picture->setFixedSize(100, 120);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setProperty("hint", u"双击图片可选择员工的照片!"_s);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    outer->addLayout(top);

    m_tabs = new QTabWidget(this);
    for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
        auto* g = new DataGrid(this);
        g->setObjectName(t.table);
        g->setColumns(detailColumns(t));
        g->setPrompts(&window->ctx().prompts());
        m_grids.insert(t.table, g);
        m_tabs->addTab(g, t.caption);
    }
    outer->addWidget(m_tabs, 1);
    // The detail grids start closed to editing; the entry window opens them for new and modify.
    setDetailsEditable(false);
}

void EmployeeForm::setDetailsEditable(bool on) {
    for (DataGrid* g : std::as_const(m_grids))
        g->view()->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void EmployeeForm::clear() {
    for (FieldEdit* e : std::as_const(m_texts)) e->clear();
    for (LookupEdit* e : std::as_const(m_lookups)) e->empty();
    for (QComboBox* c : std::as_const(m_combos)) c->setCurrentIndex(0);
    for (QDateEdit* d : std::as_const(m_dates)) d->setDate(kNoDate);
    m_left->setChecked(false);
    for (DataGrid* g : std::as_const(m_grids)) g->model()->setRows({});
    setPhoto({});
}

// The raw bytes are kept even when they fail to decode, so employee() returns what was loaded. The
// label shows the picture only when Qt can decode it, scaled to fit the 100x120 frame.
void EmployeeForm::setPhoto(const QByteArray& jpeg) {
    m_photo = jpeg;
    QPixmap p;
    if (!jpeg.isEmpty() && p.loadFromData(jpeg))
        m_picture->setPixmap(p.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_picture->clear();
}

void EmployeeForm::setNumber(const QString& number) { m_texts.value(u"员工编号"_s)->setText(number); }
QString EmployeeForm::number() const { return m_texts.value(u"员工编号"_s)->text().trimmed(); }

void EmployeeForm::show(const Employee& e) {
    clear();
    setNumber(e.number);
    m_texts.value(u"员工姓名"_s)->setText(e.name);
    LookupEdit* dept = m_lookups.value(u"部门编号"_s);
    dept->setIdStr(e.department);
    dept->setText(m_service.departmentName(e.department));
    // Text fields are filled only for columns present in the values, so missing ones stay cleared.
    // Number and name set above are overwritten only when the values hold them too.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        if (e.values.contains(it.key())) it.value()->setText(e.value(it.key()).toString());
    for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it)
        if (it.key() != u"部门编号"_s) it.value()->setText(e.value(it.key()).toString());
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it) {
        const QString v = e.value(it.key()).toString();
        // A stored value outside the list is appended first, so that setCurrentText can actually
        // select it.
        if (it.value()->findText(v) < 0) it.value()->addItem(v);
        it.value()->setCurrentText(v);
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) setDateValue(it.value(), e.value(it.key()));
    m_left->setChecked(e.value(u"离职标志"_s).toBool());
    setPhoto(e.photo);
    showDetails(e.number);
}

void EmployeeForm::showDetails(const QString& number) {
    for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
        QList<QVariantList> rows;
        // Each stored row is rearranged into the table's column order so it matches the grid's
        // columns.
        for (const QVariantMap& r : m_service.details(t.table, number)) {
            QVariantList row;
            for (const QString& c : t.columns) row << r.value(c);
            rows << row;
        }
        m_grids.value(t.table)->model()->setRows(rows);
    }
}

Employee EmployeeForm::employee() const {
    Employee e;
    e.number = number();
    e.name = m_texts.value(u"员工姓名"_s)->text().trimmed();
    e.department = m_lookups.value(u"部门编号"_s)->idStr();
    // Every text field goes into the value map trimmed, including number and name again.
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) e.set(it.key(), it.value()->text().trimmed());
    for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it)
        if (it.key() != u"部门编号"_s) e.set(it.key(), it.value()->text().trimmed());
    for (auto it = m_combos.cbegin(); it != m_combos.cend(); ++it) e.set(it.key(), it.value()->currentText());
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) e.set(it.key(), dateValue(it.value()));
    e.set(u"离职标志"_s, m_left->isChecked());
    e.photo = m_photo;
    return e;
}

EmployeeDetails EmployeeForm::details() const {
    EmployeeDetails out;
    for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
        DataGrid* g = m_grids.value(t.table);
        // Pending cell edits are committed first, so text still being typed in a cell is included.
        g->commitEdits();
        QList<QVariantMap>& rows = out[t.table];
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QVariantMap row;
            bool any = false;
            for (const QString& c : t.columns) {
                const QVariant v = g->model()->value(r, c);
                row.insert(c, v);
                // The flag column is left out of the emptiness test, so a row with only its flag
                // set still counts as untouched.
                if (c != t.flagColumn && !v.toString().trimmed().isEmpty()) any = true;
            }
            if (any) rows << row; // an untouched new row is not stored
        }
    }
    return out;
}

// ---------------------------------------------------------------- entry

EmployeeEntryWindow::EmployeeEntryWindow(AppContext& ctx, QWidget* parent)
    : MasterDataWindow(ctx, parent), m_service(ctx) {
    setWindowTitle(EmployeeService::caption());
    setServicePrompts(true);
    texts().newWhileNew = u"您已经新建了一条记录, 请先完成该记录后再进行新建!"_s;
    texts().newWhileModify = u"您正在修改一条记录, 请先完成该次修改后再进行新建!"_s;
    texts().modifyWhileNew = u"您正在新建一条记录, 请先完成该记录再进行修改!"_s;
    texts().nothingToModify = u"没有可以修改的记录, 请先录入资料然后再进行修改!"_s;
    texts().nothingToDelete = u"没有可以删除的记录, 请重新选择!"_s;

    auto* inner = new QVBoxLayout(inputArea());
    m_form = new EmployeeForm(this, m_service, inputArea());
    inner->addWidget(m_form);
    // The list beside the record.
    body()->removeWidget(inputArea());
    // The list and the input area are taken out of the body's vertical layout and placed side by
    // side, with the input area taking the spare width.
    body()->removeWidget(list());
    auto* row = new QHBoxLayout;
    row->addWidget(list());
    row->addWidget(inputArea(), 1);
    body()->addLayout(row, 1);
    list()->setColumns({GridColumn::text(u"员工编号"_s, u"员工编号"_s, 90), GridColumn::text(u"员工姓名"_s, u"员工姓名"_s, 80)});
    list()->setFixedWidth(210);

    // New and modify pass the rights gate with their own names before the mode changes.
    addButton(u"新建"_s, [this] {
        if (gate(u"新建"_s)) onNew();
    });
    addButton(u"修改"_s, [this] {
        if (gate(u"修改"_s)) onModify();
    });
    addStandardButtons({u"删除"_s, u"保存"_s, u"撤消"_s, u"关闭"_s});

    connect(m_form->lookup(u"部门编号"_s), &LookupEdit::pickRequested, this, [this] {
        // Pickers answer only while creating or modifying; in browse mode a pick request is
        // ignored.
        if (mode() == Mode::Browse) return;
        openPicker(kDepartmentPicker, u"员工信息设置"_s, [this](const RowModel& rows, int r) {
            LookupEdit* d = m_form->lookup(u"部门编号"_s);
            d->setIdStr(rows.value(r, u"部门编号"_s).toString());
            d->setText(rows.value(r, u"部门名称"_s).toString());
            // Choosing a department at once proposes the employee number, with errors handled
            // through guarded.
            guarded([this] { departmentChosen(); });
            return Result::ok();
        });
    });
    pickDictionary(u"民族"_s, u"员工信息设置_民族"_s, u"民族信息设置"_s);
    pickDictionary(u"学历"_s, u"员工信息设置_学历"_s, u"学历信息设置"_s);
    pickDictionary(u"职务"_s, u"员工信息设置_职务"_s, u"员工类别设置"_s);
    pickDictionary(u"班别名称"_s, u"员工信息设置_班组"_s, u"员工班别设置"_s);
    connect(m_form->lookup(u"直接主管"_s), &LookupEdit::pickRequested, this, [this] {
        if (mode() == Mode::Browse) return;
        openPicker(kEmployeePicker, u"员工信息设置_直接"_s, [this](const RowModel& rows, int r) {
            m_form->lookup(u"直接主管"_s)->setText(rows.value(r, u"员工姓名"_s).toString());
            return Result::ok();
        });
    });
    connect(m_form->text(u"员工姓名"_s), &QLineEdit::editingFinished, this, [this] { guarded([this] { nameLeft(); }); });
    connect(m_form->date(u"出生日期"_s), &QDateEdit::editingFinished, this, [this] { birthLeft(); });
    connect(m_form->leftFlag(), &QCheckBox::clicked, this, [this](bool on) {
        // Ticking the leave flag sets the leave date to today, and unticking sets it back to the
        // blank sentinel.
        m_form->date(u"离职日期"_s)->setDate(on ? this->ctx().today() : kNoDate);
    });
    m_form->picture()->installEventFilter(this);
    for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
        DataGrid* g = m_form->detailGrid(t.table);
        // Both the view and its viewport are filtered, because Qt delivers mouse events to the
        // viewport and key events to the view.
        g->view()->installEventFilter(this);
        g->view()->viewport()->installEventFilter(this);
    }
    resize(1000, 640);
    guarded([this] { loadList(); });
}

void EmployeeEntryWindow::pickDictionary(const QString& column, const QString& tag, const QString& category) {
    connect(m_form->lookup(column), &LookupEdit::pickRequested, this, [this, column, tag, category] {
        if (mode() == Mode::Browse) return;
        openPicker(kDictionaryPicker, tag, [this, column](const RowModel& rows, int r) {
            m_form->lookup(column)->setText(rows.value(r, u"名称"_s).toString());
            return Result::ok();
        }, false, category);
    });
}

bool EmployeeEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the photo is always consumed, but it opens the file dialog only outside
    // browse mode.
    if (watched == m_form->picture() && event->type() == QEvent::MouseButtonDblClick) {
        if (mode() != Mode::Browse) guarded([this] { choosePhoto(); });
        return true;
    }
    // While editing a record that has no number yet, clicks and key presses on any detail grid are
    // swallowed with a prompt. Details therefore cannot be entered before a department has
    // produced a number.
    if (mode() != Mode::Browse && m_form->number().isEmpty() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
         event->type() == QEvent::KeyPress)) {
        for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
            DataGrid* g = m_form->detailGrid(t.table);
            if (watched == g->view() || watched == g->view()->viewport()) {
                ctx().prompts().message(kNoNumberYet);
                return true;
            }
        }
    }
    // Insert appends an empty row and selects it. Rows still empty at save time are dropped by
    // details().
    if (mode() != Mode::Browse && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        for (const EmployeeDetailTable& t : EmployeeService::detailTables()) {
            DataGrid* g = m_form->detailGrid(t.table);
            // Only the view itself is matched here, since key presses arrive at the view and not
            // at the viewport.
            if (watched == g->view()) {
                const int r = g->model()->appendRow();
                g->selectRow(r);
                return true;
            }
        }
    }
    return MasterDataWindow::eventFilter(watched, event);
}

void EmployeeEntryWindow::loadList() {
    QList<QVariantList> rows;
    for (const auto& [number, name] : m_service.list()) rows.append({number, name});
    list()->model()->setRows(rows);
}

void EmployeeEntryWindow::clearInputs() {
    m_form->clear();
    m_form->text(u"员工姓名"_s)->setReadOnly(false);
    m_form->setDetailsEditable(false);
    // Forgetting the loaded number and department makes the next departmentChosen propose a fresh
    // number.
    m_loadedNumber.clear();
    m_loadedDepartment.clear();
}

void EmployeeEntryWindow::beginNew() {
    m_form->date(u"出生日期"_s)->setDate(ctx().today().addDays(-kBirthDefaultDays));
    m_form->date(u"入职日期"_s)->setDate(ctx().today());
    // Blank.jpg beside the executable becomes the default photo, read up to 1 MiB (1 << 20 bytes).
    // When the file cannot be opened, the photo stays empty.
    QFile blank(QCoreApplication::applicationDirPath() + u"/Blank.jpg"_s);
    if (blank.open(QIODevice::ReadOnly)) m_form->setPhoto(blank.read(1 << 20));
    m_form->setDetailsEditable(true);
}

QWidget* EmployeeEntryWindow::firstInput() const { return m_form->text(u"员工姓名"_s); }

void EmployeeEntryWindow::showRow(int row) {
    const QString number = list()->model()->value(row, u"员工编号"_s).toString();
    // If the employee no longer exists, the form keeps whatever it showed before.
    if (const std::optional<Employee> e = m_service.find(number)) m_form->show(*e);
}

void EmployeeEntryWindow::beginModify(int row) {
    showRow(row);
    // The number and department as loaded are kept for two uses. saveModified addresses the stored
    // record with them, and departmentChosen restores the number when the same department is
    // chosen again.
    m_loadedNumber = m_form->number();
    m_loadedDepartment = m_form->lookup(u"部门编号"_s)->idStr();
    // The name cannot be changed while modifying; only new records go through the name check.
    m_form->text(u"员工姓名"_s)->setReadOnly(true);
    m_form->setDetailsEditable(true);
}

void EmployeeEntryWindow::departmentChosen() {
    const QString dept = m_form->lookup(u"部门编号"_s)->idStr();
    // Example: an employee loaded with department 01 and number N keeps N when 01 is picked again,
    // while picking 02 asks the service for a new number.
    if (mode() == Mode::Modify && dept == m_loadedDepartment) {
        m_form->setNumber(m_loadedNumber);
        return;
    }
    const ResultOf<QString> n = m_service.proposeNumber(dept);
    // When the service refuses, accept handles the status and the number field keeps its previous
    // content.
    if (!accept(n.status())) return;
    m_form->setNumber(n.value());
}

void EmployeeEntryWindow::nameLeft() {
    // The name check runs only for new records with a non-empty name. A refused name is cleared
    // and gets the focus back so it can be retyped.
    if (mode() != Mode::New) return;
    FieldEdit* name = m_form->text(u"员工姓名"_s);
    if (name->text().trimmed().isEmpty()) return;
    if (const Result r = m_service.checkName(name->text()); !r) {
        ctx().prompts().message(r.message());
        name->clear();
        name->setFocus();
    }
}

void EmployeeEntryWindow::birthLeft() {
    if (mode() == Mode::Browse) return;
    QDateEdit* birth = m_form->date(u"出生日期"_s);
    const QDate latest = ctx().today().addDays(-kYoungestDays);
    // Example: a date 5000 days back is later than the 5760-day limit, so it is replaced by the
    // 7200-day default after a message. The blank sentinel is replaced without a message.
    if (birth->date() == kNoDate || birth->date() > latest) {
        if (birth->date() != kNoDate) ctx().prompts().message(u"您输入的出生日期有误, 请重新输入!"_s);
        birth->setDate(ctx().today().addDays(-kBirthDefaultDays));
    }
}

void EmployeeEntryWindow::choosePhoto() {
    const QString path = ctx().prompts().openFile(u"选择员工照片"_s, {}, u"图片文件 (*.JPG *.jpg)"_s);
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ctx().prompts().message(u"无法打开图片文件: "_s + path);
        return;
    }
    m_form->setPhoto(f.readAll());
}

Result EmployeeEntryWindow::saveNew() {
    // A name and a department id without a number means no number was produced for that
    // department. The save is then refused, and 所在部门 is named as the field to revisit.
    if (!m_form->text(u"员工姓名"_s)->text().trimmed().isEmpty() && m_form->number().isEmpty() &&
        !m_form->lookup(u"部门编号"_s)->idStr().isEmpty())
        return Result::fail(u"在选择完部门后请离开该输入框以便产后员工编号!"_s, u"所在部门"_s);
    const ResultOf<QString> n = m_service.create(m_form->employee(), m_form->details());
    if (!n) return n.status();
    // The number returned by the service replaces the one shown in the form.
    m_form->setNumber(n.value());
    ctx().prompts().notice(u"新建员工信息保存成功!"_s);
    return Result::ok();
}

Result EmployeeEntryWindow::saveModified(int) {
    // The loaded number, not the field, names the record to replace, because a department change
    // may have put a new number in the field.
    const ResultOf<QString> n = m_service.modify(m_loadedNumber, m_form->employee(), m_form->details());
    if (!n) return n.status();
    m_form->setNumber(n.value());
    ctx().prompts().notice(u"修改员工信息保存成功!"_s);
    return Result::ok();
}

Result EmployeeEntryWindow::deleteRow(int row) {
    return m_service.remove(list()->model()->value(row, u"员工编号"_s).toString());
}

// ---------------------------------------------------------------- query

EmployeeFindWindow::EmployeeFindWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent), m_service(ctx) {
    setWindowTitle(u"员工信息查询"_s);
    m_criteria = new CriteriaBar(this, {EmployeeService::queryColumns(), 1, {}, {}, {}});
    m_working = new QRadioButton(u"在职员工"_s, criteriaArea());
    m_working->setObjectName(u"在职员工"_s);
    m_working->setChecked(true);
    m_left = new QRadioButton(u"离职员工"_s, criteriaArea());
    m_left->setObjectName(u"离职员工"_s);
    criteriaArea()->layout()->addWidget(m_working);
    criteriaArea()->layout()->addWidget(m_left);
    // Switching between working and departed employees reruns the query at once. Only the button
    // that becomes checked triggers it, so one switch queries once.
    for (QRadioButton* b : {m_working, m_left})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) onQuery();
        });
    QList<GridColumn> columns;
    for (const QString& c : EmployeeService::queryColumns())
        columns << (c.endsWith(u"日期"_s) ? GridColumn::date(c, c) : GridColumn::text(c, c, c == u"户口所在地"_s ? 160 : 90));
    result()->setColumns(columns);
    connect(result(), &DataGrid::rowActivated, this, [this](int) { showCurrent(); });
    addStandardButtons({u"查询"_s});
    addButton(u"查看"_s, [this] { showCurrent(); });
    addButton(u"导出"_s, [this] {
        exportGrid(*this, *result(), standardHeadings(this->ctx(), u"(员工信息表)"_s), exportLogText(),
                   u"请先进行查询，再导出Excel电子表格。"_s);
    });
    addStandardButtons({u"退出"_s});
    resize(1000, 560);
}

void EmployeeFindWindow::runQuery() {
    const auto rows = m_service.query(m_left->isChecked(), m_criteria->column(), m_criteria->text());
    if (!accept(rows.status())) return;
    result()->model()->setRows(rows.value());
}

void EmployeeFindWindow::showCurrent() {
    const RowModel* m = result()->model();
    if (m->rowCount() == 0) {
        ctx().prompts().message(u"没有可以查看的记录, 请先输入条件进行查询!"_s);
        return;
    }
    // With no current row, the first row is shown.
    const int row = std::max(0, result()->currentRow());
    // Without a host nothing opens. Otherwise the window registered as kShowWindow receives the
    // row's employee number.
    if (FunctionWindow* w = host() ? host()->openWindow(kShowWindow, u"员工信息"_s) : nullptr)
        w->showDocument(m->value(row, u"员工编号"_s).toString());
}

// ---------------------------------------------------------------- display

EmployeeShowWindow::EmployeeShowWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent), m_service(ctx) {
    setWindowTitle(u"员工信息"_s);
    m_form = new EmployeeForm(this, m_service, this);
    m_form->setEnabled(true);
    // Line edits become read-only, which keeps their text selectable. Combos, date editors and
    // check boxes are disabled instead. The detail grids keep the closed editing state the form
    // starts with.
    for (QWidget* w : m_form->findChildren<QWidget*>())
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(true);
        else if (qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) || qobject_cast<QCheckBox*>(w))
            w->setEnabled(false);
    body()->addWidget(m_form, 1);
    addButton(u"退出"_s, [this] { closeWindow(); });
    resize(820, 560);
}

bool EmployeeShowWindow::showDocument(const QString& number) {
    const std::optional<Employee> e = m_service.find(number);
    if (!e) {
        ctx().prompts().message(u"没有记录可以显示, 请重新选择!"_s);
        return false;
    }
    m_form->show(*e);
    return true;
}

// ---------------------------------------------------------------- picker

QStringList EmployeePicker::returnTags() {
    // These are the calling function tags this picker accepts as return targets.
    return {u"员工信息设置_直接"_s,   u"采购单录入"_s,         u"采购单修改"_s,         u"送货单录入"_s,
            u"送货单修改"_s,          u"领料单录入"_s,         u"工艺单录入_工艺员"_s,  u"工艺单修改_工艺员"_s,
            u"工艺单录入_审批人"_s,   u"工艺单修改_审批人"_s,  u"生产单进度录入_工序"_s, u"生产单进度修改_工序"_s,
            u"工资明细表"_s,          u"工资汇总表"_s,         u"出库单分类统计"_s};
}

EmployeePicker::EmployeePicker(AppContext& ctx, QWidget* parent) : PickerWindow(ctx, parent), m_service(ctx) {
    setWindowTitle(u"员工信息列表"_s);
    setPlacementOffset(60);
    setKnownTags(returnTags());
    setEmptyChooseMessage(u"没有可以选择的记录, 请先查询出记录再进行选择!"_s);
    hideSearchRow();
    if (auto* close = findChild<QToolButton*>(u"关闭"_s)) close->setText(u"退出"_s);
    m_teams = new DataGrid(this);
    m_teams->setObjectName(u"班别"_s);
    m_teams->setColumns({GridColumn::text(u"名称"_s, u"班别名称"_s, 120)});
    m_teams->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumns({GridColumn::text(u"员工编号"_s, u"员工编号"_s, 100), GridColumn::text(u"员工姓名"_s, u"员工姓名"_s, 90),
                        GridColumn::text(u"职务"_s, u"职务"_s, 90)});
    // The teams on the left of the employees.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    // The member grid is replaced, at the same layout position, by a row holding the team list on
    // the left and the member grid on the right.
    const int at = outer->indexOf(m_grid);
    outer->removeWidget(m_grid);
    auto* row = new QHBoxLayout;
    row->addWidget(m_teams);
    row->addWidget(m_grid, 1);
    outer->insertLayout(at, row, 1);
    // Moving through the team list refills the members, and activating a team row calls choose.
    connect(m_teams, &DataGrid::currentRowChanged, this, [this](int) { guarded([this] { listMembers(); }); });
    connect(m_teams, &DataGrid::rowActivated, this, [this](int) { choose(); });
    setOpeningFocus(m_teams->view());
    resize(460, 400);
}

void EmployeePicker::list(const QString& condition) {
    // The condition is stored so every later team change filters members in the same way.
    m_condition = condition;
    QList<QVariantList> rows;
    for (const QString& t : m_service.teams()) rows.append({t});
    m_teams->model()->setRows(rows);
    // The explicit call fills the members for the selected team. With no teams at all, it leaves
    // the member grid empty.
    if (!rows.isEmpty()) m_teams->selectRow(0);
    listMembers();
}

void EmployeePicker::listMembers() {
    const int row = m_teams->currentRow();
    // No current team, or a blank team name, gives an empty member list without querying the
    // service.
    const QString team = row >= 0 ? m_teams->model()->value(row, u"名称"_s).toString() : QString();
    QList<QVariantList> rows = team.isEmpty() ? QList<QVariantList>() : m_service.teamMembers(team, m_condition);
    m_grid->model()->setRows(rows);
    if (!rows.isEmpty()) m_grid->selectRow(0);
}

void EmployeePicker::showEvent(QShowEvent* event) {
    PickerWindow::showEvent(event);
    // The enclosing MDI sub-window is moved to 60,60 each time the picker is shown.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(60, 60);
}

} // namespace tarvik
