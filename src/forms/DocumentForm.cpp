/*
 * Builds the header form of a document window and the criteria row of a query window. HeaderField
 * factories describe each field; HeaderForm creates an editor per field kind, lays label and
 * editor pairs onto a grid, and registers each editor with the DataWindow so that accept and
 * focusField can reach it by name. Getters and setters by name then convert between the editors
 * and plain strings, codes, dates and numbers. Actions bound by onPick run on a double-click or on
 * a lookup's pick request, and those from onButton on a click, always through the window's
 * guarded. CriteriaBar fills the query window's criteria area and runs onQuery when Enter is
 * pressed in its text box.
 */
#include "forms/DocumentForm.h"

#include "core/FieldCheck.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "forms/MemoEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Strips the full-width colon and spaces, so a label such as "Code：" gives the name "Code".
QString nameOf(const QString& label) { return QString(label).remove(u'：').remove(u' '); }

HeaderField field(const QString& label, HeaderField::Kind kind) {
    HeaderField f;
    f.label = label;
    f.name = nameOf(label);
    f.kind = kind;
    return f;
}

// The display format matches the string that HeaderForm::text returns and that setDate writes into
// text fields.
QDateEdit* makeDate(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    return d;
}

// Always gives two decimal places, so a rounded value of 3 shows as "3.00".
QString money(double v) { return QString::number(roundMoney(v), 'f', 2); }

} // namespace

HeaderField HeaderField::text(const QString& label, const QString& table, const QString& column) {
    HeaderField f = field(label, Kind::Text);
    f.table = table;
    // With no column given, the field's name (the label without its colon and spaces) serves as
    // the column name.
    f.column = column.isEmpty() ? f.name : column;
    return f;
}

HeaderField HeaderField::memo(const QString& label, const QString& table, const QString& column) {
    // Built from text, so a memo gets the same table and column defaults.
    HeaderField f = text(label, table, column);
    f.kind = Kind::Memo;
    return f;
}

HeaderField HeaderField::readOnly(const QString& label) { return field(label, Kind::ReadOnly); }
HeaderField HeaderField::number(const QString& label) { return field(label, Kind::Number); }
HeaderField HeaderField::lookup(const QString& label) { return field(label, Kind::Lookup); }

HeaderField HeaderField::date(const QString& label, int offset) {
    HeaderField f = field(label, Kind::Date);
    // clear sets the date to today plus this many days; -30 gives thirty days ago.
    f.dateOffset = offset;
    return f;
}

HeaderField HeaderField::combo(const QString& label, const QStringList& items, const QStringList& codes) {
    HeaderField f = field(label, Kind::Combo);
    f.items = items;
    // codes run parallel to items. An item with no code gets its own text as data (see the
    // constructor).
    f.codes = codes;
    return f;
}

// ------------------------------------------------------------------ header

HeaderForm::HeaderForm(DataWindow* window, QGroupBox* area, const QList<HeaderField>& fields, int columns)
    : QObject(window), m_window(window), m_fields(fields) {
    // Field i takes grid column col*2 for its label and col*2+1 onward for its editor, so each
    // logical column uses two grid columns.
    auto* grid = new QGridLayout(area);
    int row = 0, col = 0;
    for (const HeaderField& f : fields) {
        QWidget* editor = nullptr;
        switch (f.kind) {
        case HeaderField::Kind::Text:
            // Only a field with a table gets a FieldEdit, the editor that DataWindow::guarded
            // names in a TextTooLong failure.
            editor = f.table.isEmpty() ? new QLineEdit(area) : new FieldEdit(window, f.table, f.column, f.name, area);
            break;
        case HeaderField::Kind::ReadOnly: {
            auto* e = new QLineEdit(area);
            e->setReadOnly(true);
            editor = e;
            break;
        }
        case HeaderField::Kind::Number: {
            auto* e = new QLineEdit(area);
            // Typing accepts 0 up to 1e12 with two decimals; a minus sign cannot be typed.
            e->setValidator(new QDoubleValidator(0, 1e12, 2, e));
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            editor = e;
            break;
        }
        case HeaderField::Kind::Date: editor = makeDate(area); break;
        case HeaderField::Kind::Combo: {
            auto* c = new QComboBox(area);
            for (int i = 0; i < f.items.size(); ++i) c->addItem(f.items[i], f.codes.value(i, f.items[i]));
            editor = c;
            break;
        }
        case HeaderField::Kind::Lookup: {
            auto* l = new LookupEdit(area);
            // A lookup is read-only unless the field is marked as typed, so its value normally
            // comes from a pick.
            l->setReadOnly(!f.typed);
            // A lookup runs its pick action from its own request signal, since lookups get no
            // event filter below; with no action bound, nothing happens.
            connect(l, &LookupEdit::pickRequested, this, [this, l] {
                if (const auto pick = m_picks.value(l)) m_window->guarded(pick);
            });
            editor = l;
            break;
        }
        case HeaderField::Kind::Memo:
            // Text that would not fit is refused as a whole, with the hint the
            // single-line editor gives.
            const QString message = tooLongMessage(f.name, fieldWidth(f.table, f.column));
            // The callback holds a QPointer, so a refusal after the window is gone only beeps.
            editor = new MemoEdit(fieldWidth(f.table, f.column), area, [w = QPointer<DataWindow>(window), message] {
                if (w) w->showHint(message);
                QApplication::beep();
            });
            break;
        }
        editor->setObjectName(f.name);
        if (f.kind != HeaderField::Kind::Lookup) editor->installEventFilter(this);
        // A value put in (not typed) shows from its beginning when longer than the box.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && f.kind != HeaderField::Kind::Lookup)
            connect(line, &QLineEdit::textChanged, line, [line] {
                if (!line->isModified()) line->setCursorPosition(0);
            });
        window->registerField(f.name, editor);
        m_widgets.insert(f.name, editor);

        // For example, with 3 columns, col 2 and span 2, 2+2 > 3, so the field wraps to a new row
        // at col 0. Its editor then spans 2*2-1 = 3 grid columns, covering the next slot's label
        // column.
        const int span = std::min(f.span, columns);
        if (col + span > columns) {
            ++row;
            col = 0;
        }
        auto* label = new QLabel(f.label, area);
        m_labels.insert(f.name, label);
        grid->addWidget(label, row, col * 2);
        if (f.button.isEmpty()) {
            grid->addWidget(editor, row, col * 2 + 1, 1, span * 2 - 1);
        } else {
            auto* b = new QToolButton(area);
            b->setText(f.button);
            b->setObjectName(f.name + u"按钮"_s);
            m_buttons.insert(f.name, b);
            auto* box = new QHBoxLayout;
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(editor, 1);
            box->addWidget(b);
            grid->addLayout(box, row, col * 2 + 1, 1, span * 2 - 1);
        }
        col += span;
    }
    // Only editor columns stretch, so labels keep their natural width.
    for (int c = 0; c < columns; ++c) grid->setColumnStretch(c * 2 + 1, 1);
}

// These accessors return null for an unknown name or for a widget of another type.
QLineEdit* HeaderForm::lineEdit(const QString& name) const { return qobject_cast<QLineEdit*>(widget(name)); }
LookupEdit* HeaderForm::lookup(const QString& name) const { return qobject_cast<LookupEdit*>(widget(name)); }
QComboBox* HeaderForm::combo(const QString& name) const { return qobject_cast<QComboBox*>(widget(name)); }
QDateEdit* HeaderForm::dateEdit(const QString& name) const { return qobject_cast<QDateEdit*>(widget(name)); }

// Line and memo text are trimmed, combo text is not, and an unknown name gives an empty string.
QString HeaderForm::text(const QString& name) const {
    QWidget* w = widget(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().trimmed();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().trimmed();
    if (auto* d = qobject_cast<QDateEdit*>(w)) return d->date().toString(u"yyyy-MM-dd"_s);
    return {};
}

void HeaderForm::setText(const QString& name, const QString& value) {
    QWidget* w = widget(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(std::max(0, c->findText(value)));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(value);
}

// Gives the lookup's id or the combo item's data; other editors have no code.
QString HeaderForm::code(const QString& name) const {
    QWidget* w = widget(name);
    if (auto* l = qobject_cast<LookupEdit*>(w)) return l->idStr();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentData().toString();
    return {};
}

void HeaderForm::setCode(const QString& name, const QString& code) {
    if (LookupEdit* l = lookup(name)) l->setIdStr(code);
    else if (QComboBox* c = combo(name); c && c->findData(code) >= 0) c->setCurrentIndex(c->findData(code));
}

void HeaderForm::setLookup(const QString& name, const QString& code, const QString& text) {
    setCode(name, code);
    setText(name, text);
}

QDate HeaderForm::date(const QString& name) const {
    const QDateEdit* d = dateEdit(name);
    return d ? d->date() : QDate();
}

// A field that is not a date edit receives the date as yyyy-MM-dd text.
void HeaderForm::setDate(const QString& name, const QDate& value) {
    if (QDateEdit* d = dateEdit(name)) d->setDate(value);
    else setText(name, value.toString(u"yyyy-MM-dd"_s));
}

double HeaderForm::number(const QString& name) const {
    const QLineEdit* e = lineEdit(name);
    // Text that is not a number, or a missing field, gives 0.
    return e ? e->text().toDouble() : 0.0;
}

void HeaderForm::setNumber(const QString& name, double value) {
    if (QLineEdit* e = lineEdit(name)) e->setText(money(value));
}

void HeaderForm::setFieldVisible(const QString& name, bool visible) {
    // The cast gives the braced list a single element type. The label and button may be null.
    for (QWidget* w : {widget(name), m_labels.value(name), static_cast<QWidget*>(m_buttons.value(name))})
        if (w) w->setVisible(visible);
}

void HeaderForm::onPick(const QString& name, std::function<void()> action) {
    // Binding again replaces the earlier action. An unknown name binds nothing.
    if (QWidget* w = widget(name)) m_picks.insert(w, std::move(action));
}

void HeaderForm::onButton(const QString& name, std::function<void()> action) {
    // Only fields that have a button text have a button. Each call adds one more click connection.
    if (QToolButton* b = button(name))
        connect(b, &QToolButton::clicked, this, [this, action] { m_window->guarded(action); });
}

// Keeps one total per form. The field is filled at once and again on every totalsChanged.
void HeaderForm::showTotal(const QString& name, const RowModel* lines, std::function<double()> total) {
    m_total = name;
    m_totalOf = std::move(total);
    connect(lines, &RowModel::totalsChanged, this, &HeaderForm::refreshTotal);
    refreshTotal();
}

void HeaderForm::refreshTotal() {
    if (m_totalOf) setNumber(m_total, m_totalOf());
}

// Resets each field by its kind; Text and ReadOnly fields fall to the default branch and are
// cleared.
void HeaderForm::clear() {
    for (const HeaderField& f : std::as_const(m_fields)) {
        QWidget* w = widget(f.name);
        switch (f.kind) {
        case HeaderField::Kind::Lookup: lookup(f.name)->empty(); break;
        case HeaderField::Kind::Combo: combo(f.name)->setCurrentIndex(0); break;
        case HeaderField::Kind::Date: setDate(f.name, m_window->ctx().today().addDays(f.dateOffset)); break;
        case HeaderField::Kind::Number: setNumber(f.name, 0); break;
        case HeaderField::Kind::Memo: static_cast<QPlainTextEdit*>(w)->clear(); break;
        default: static_cast<QLineEdit*>(w)->clear(); break;
        }
    }
    // Refreshed last, because clearing sets every Number field, including the total, to 0.00.
    refreshTotal();
}

bool HeaderForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click runs the field's pick action and is consumed; fields without an action
        // get normal handling.
        if (const auto pick = m_picks.value(watched)) {
            m_window->guarded(pick);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Tries the name as a model column first, then as a column title; with no match it returns an
// invalid QVariant.
QVariant pickedValue(const RowModel& rows, int row, const QString& column) {
    if (rows.columnIndex(column) >= 0) return rows.value(row, column);
    const QList<GridColumn>& cols = rows.columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].title == column) return rows.value(row, i);
    return {};
}

// ------------------------------------------------------------------ criteria

CriteriaBar::CriteriaBar(QueryWindow* window, const CriteriaSetup& setup) : QObject(window), m_window(window) {
    QWidget* area = window->criteriaArea();
    auto* row = new QHBoxLayout(area);
    m_column = new QComboBox(area);
    m_column->setObjectName(u"条件类别"_s);
    m_column->addItems(setup.columns);
    m_column->setCurrentIndex(setup.column);
    m_text = new QLineEdit(area);
    m_text->setObjectName(u"查询条件"_s);
    m_text->installEventFilter(this);
    // The property also makes DataWindow::installEnterNavigation skip this box.
    m_text->setProperty("tarvikEnter", true); // Enter runs the query here, it does not move on
    window->setOpeningFocus(m_text);
    row->addWidget(new QLabel(u"条件类别"_s, area));
    row->addWidget(m_column);
    row->addWidget(new QLabel(u"查询条件"_s, area));
    row->addWidget(m_text, 1);
    // The date pair appears only when both dates are valid; otherwise from and to return null
    // dates.
    if (setup.from.isValid() && setup.to.isValid()) {
        m_from = makeDate(area);
        m_from->setObjectName(u"日期(起)"_s);
        m_from->setDate(setup.from);
        m_to = makeDate(area);
        m_to->setObjectName(u"日期(止)"_s);
        m_to->setDate(setup.to);
        row->addWidget(new QLabel(u"日期(起)"_s, area));
        row->addWidget(m_from);
        row->addWidget(new QLabel(u"日期(止)"_s, area));
        row->addWidget(m_to);
    }
    for (const QString& caption : setup.checks) {
        auto* box = new QCheckBox(caption, area);
        box->setObjectName(caption);
        // Captions key the boxes, so a repeated caption replaces the earlier box in the lookup.
        m_checks.insert(caption, box);
        row->addWidget(box);
    }
}

QString CriteriaBar::text() const { return m_text->text().trimmed(); }
QString CriteriaBar::column() const { return m_column->currentText(); }
QDate CriteriaBar::from() const { return m_from ? m_from->date() : QDate(); }
QDate CriteriaBar::to() const { return m_to ? m_to->date() : QDate(); }
bool CriteriaBar::checked(const QString& caption) const {
    const QCheckBox* box = m_checks.value(caption);
    return box && box->isChecked();
}

bool CriteriaBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Any Return or Enter, whatever its modifiers, runs the query behind the error boundary.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_window->guarded([this] { m_window->onQuery(); });
            return true;
        }
        // Delete empties the whole box instead of removing one character.
        if (key == Qt::Key_Delete) {
            m_text->clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarvik
