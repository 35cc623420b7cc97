/*
 * Builds the process-data editors of a sheet or an order from the declared field list. The
 * constructor sorts the fields by page and group. fillGroup lays each group out in rows, and
 * buildEditor makes each field's widget and registers it by key. setRecord and record move a
 * ProcessData in and out of those widgets, and they carry fields that have no widget through
 * m_record. Picking fields send a double-click out as pickRequested, and the window sends the
 * value back through applyPick. The net-weight total is recomputed whenever either of its two
 * inputs changes.
 */
#include "production/ui/ProcessDataPages.h"

#include "core/Text.h"
#include "forms/MemoEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Turns a possibly null UTF-16 literal from a field definition into a QString; a null pointer
// gives an empty string, so optional captions, suffixes and formats can be tested with isEmpty.
QString str(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// A memo that refuses, as a whole, text longer than its column.

// "##0.000": three decimals always; "##0.###": at most three.
QString formatted(const QString& text, const QString& format) {
    // Text that does not parse as a number, or an empty format, is given back unchanged, so a
    // partial entry such as "-" survives editing.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || format.isEmpty()) return text;
    // The decimals are the characters after the dot. For "##0.000" that is 7 - 3 - 1 = 3, so "1.5"
    // becomes "1.500".
    const int decimals = int(format.size() - format.indexOf(u'.') - 1);
    QString out = QString::number(v, 'f', decimals);
    // A format ending in '#' makes the decimals optional. With "##0.###", "1.500" is trimmed to
    // "1.5" and "2.000" to "2" by dropping the zeros and then the bare dot.
    if (format.endsWith(u'#') && out.contains(u'.')) {
        while (out.endsWith(u'0')) out.chop(1);
        if (out.endsWith(u'.')) out.chop(1);
    }
    return out;
}

// The two tab captions; the constructor also uses them to pick which page's groups go on each tab.
const QString kPage2 = u"吹膜、印刷工艺"_s;
const QString kPage3 = u"复合、分切、制袋工艺"_s;

} // namespace

// groupOrder keeps each group in the order of its first field, together with that field's page,
// and byGroup collects the group's fields. Hidden fields get no editor, and notes are built only
// for an order copy.
ProcessDataPages::ProcessDataPages(ProcessCopy copy, QWidget* parent) : QTabWidget(parent), m_copy(copy) {
    // Fields by place, in declared order.
    QList<const process::FieldDef*> product, notes;
    QList<QPair<process::Page, QString>> groupOrder;
    QHash<QString, QList<const process::FieldDef*>> byGroup;
    for (const process::FieldDef* f : process::fields(copy)) {
        switch (f->page) {
        case process::Page::Product: product << f; break;
        case process::Page::OrderNotes:
            if (copy == ProcessCopy::Order) notes << f;
            break;
        case process::Page::Hidden: break;
        default: {
            const QString g = str(f->group);
            if (!byGroup.contains(g)) groupOrder.append({f->page, g});
            byGroup[g] << f;
        }
        }
    }

    // The page-1 part and the notes are built as hidden children rather than tabs, so their
    // editors still sit in m_editors and take part in setRecord, record and setGroupEditable.
    m_productPart = new QWidget(this);
    m_productPart->hide();
    fillGroup(m_productPart, product);
    if (!notes.isEmpty()) {
        m_notesPart = new QWidget(this);
        m_notesPart->hide();
        fillGroup(m_notesPart, notes);
    }

    for (const QString& caption : {kPage2, kPage3}) {
        // Each tab receives only the groups whose first field was declared on its page, in
        // declaration order.
        const process::Page page = caption == kPage2 ? process::Page::FilmPrint : process::Page::LaminateSlitBag;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (const auto& [p, g] : groupOrder) {
            if (p != page) continue;
            auto* box = new QGroupBox(g, content);
            box->setObjectName(g);
            fillGroup(box, byGroup.value(g));
            // Each group box is registered under its caption so that group() can find it. The
            // trailing stretch keeps the boxes at the top of the scroll area.
            m_groups.insert(g, box);
            column->addWidget(box);
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        addTab(scroll, caption);
    }
    // Showing an empty record sets every editor to its empty state and computes the initial total.
    setRecord(ProcessData());
}

// Each editor is registered under its field key and tagged with its group caption.
// setGroupEditable uses that tag to find the group's editors and the object name to find the field
// definition again.
QWidget* ProcessDataPages::buildEditor(const process::FieldDef& f, QWidget* parent) {
    const QString key = process::key(f);
    QWidget* w = nullptr;
    switch (f.editor) {
    case process::Editor::Check: w = new QCheckBox(str(f.label), parent); break;
    case process::Editor::Radio: w = new QRadioButton(str(f.label), parent); break;
    case process::Editor::Memo: w = new MemoEdit(f.width, parent); break;
    case process::Editor::Text:
    case process::Editor::Number:
    case process::Editor::Computed: {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(f.width);
        // Short fields narrow, so that a row of them reads as one line.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(u"汉"_s) * (f.width >= 50 ? 12 : 7) + 12);
        // Computed fields can neither be typed into nor focused, so Tab skips them.
        if (f.editor == process::Editor::Computed) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        if (f.editor == process::Editor::Number) {
            // The pattern also lets partial input such as "-", "." or "" through while typing. On
            // leaving the field the text is reformatted with the field's display format.
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?\\d*\\.?\\d*"_s), e));
            const QString format = str(f.format);
            connect(e, &QLineEdit::editingFinished, e, [e, format] { e->setText(formatted(e->text(), format)); });
        }
        // The two inputs of the net-weight total recompute it as they change.
        if (key == u"每卷净重"_s || key == u"生产卷数"_s)
            connect(e, &QLineEdit::textChanged, this, &ProcessDataPages::updateTotal);
        // Only fields that pick get the event filter; m_pickers maps the widget back to its
        // definition for eventFilter.
        if (f.pick != process::Pick::None) {
            e->installEventFilter(this);
            m_pickers.insert(e, &f);
        }
        w = e;
        break;
    }
    }
    w->setObjectName(key);
    w->setProperty("processGroup", str(f.group));
    m_editors.insert(key, w);
    return w;
}

void ProcessDataPages::fillGroup(QWidget* box, const QList<const process::FieldDef*>& fields) {
    auto* rows = new QVBoxLayout(box);
    QHBoxLayout* row = nullptr;
    QButtonGroup* radios = nullptr;
    for (const process::FieldDef* f : fields) {
        // A row is started for the first field and for every field not marked sameRow. Radio
        // buttons are grouped per row, so radios on one row are mutually exclusive and separate
        // rows are independent.
        if (!row || !f->sameRow) {
            if (row) row->addStretch();
            row = new QHBoxLayout;
            rows->addLayout(row);
            radios = nullptr;
        }
        if (!str(f->caption).isEmpty()) row->addWidget(new QLabel(str(f->caption), box));
        QWidget* w = buildEditor(*f, box);
        // A memo takes the spare width of its row; the other editors keep their size, and the
        // row's trailing stretch pushes them left.
        if (f->editor == process::Editor::Memo)
            row->addWidget(w, 1);
        else
            row->addWidget(w);
        if (f->editor == process::Editor::Radio) {
            if (!radios) radios = new QButtonGroup(box);
            radios->addButton(static_cast<QRadioButton*>(w));
        }
        if (!str(f->suffix).isEmpty()) row->addWidget(new QLabel(str(f->suffix), box));
    }
    if (row) row->addStretch();
}

void ProcessDataPages::setRecord(const ProcessData& data) {
    // The record is kept whole so that record() can give back fields with no editor here, such as
    // hidden ones.
    m_record = data;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QWidget* w = it.value();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // An exclusive radio group cannot show none chosen.
            QButtonGroup* g = b->group();
            // Exclusivity is lifted while a button is set, so a record with no radio chosen can
            // clear them all; it is then restored for the user's clicks.
            if (g) g->setExclusive(false);
            b->setChecked(data.flag(it.key()));
            if (g) g->setExclusive(true);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(data.text(it.key()));
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(data.text(it.key()));
        }
    }
    // Runs once more after all editors are filled, so the total matches both inputs whatever order
    // the hash visited them in.
    updateTotal();
}

ProcessData ProcessDataPages::record() const {
    // Starting from the stored record keeps the fields without editors. The edited values,
    // including the computed total, are trimmed and written over it.
    ProcessData data = m_record;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QWidget* w = it.value();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            data.setFlag(it.key(), b->isChecked());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            data.setText(it.key(), e->text().trimmed());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            data.setText(it.key(), m->toPlainText().trimmed());
    }
    return data;
}

void ProcessDataPages::setGroupEditable(const QString& group, bool editable) {
    if (editable)
        m_readOnlyGroups.remove(group);
    else
        m_readOnlyGroups.insert(group);
    // Computed line edits stay read-only even when their group is made editable. Buttons have no
    // read-only state, so they are disabled instead.
    for (QWidget* w : std::as_const(m_editors)) {
        if (w->property("processGroup").toString() != group) continue;
        const process::FieldDef* f = process::field(w->objectName());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!editable || f->editor == process::Editor::Computed);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setReadOnly(!editable);
        else
            w->setEnabled(editable);
    }
}

void ProcessDataPages::setEditable(bool editable) {
    // Every group in use, including the empty caption of the page-1 part and notes, is switched
    // the same way.
    QSet<QString> groups;
    for (QWidget* w : std::as_const(m_editors)) groups.insert(w->property("processGroup").toString());
    for (const QString& g : groups) setGroupEditable(g, editable);
}

void ProcessDataPages::applyPick(const QString& key, const QString& value) {
    auto* e = qobject_cast<QLineEdit*>(editor(key));
    const process::FieldDef* f = process::field(key);
    // Picks for unknown keys, non-line-edit editors or read-only fields are ignored.
    if (!e || !f || e->isReadOnly()) return;
    // An appending field joins the old text, a blank and the value: "A" plus "B" gives "A B".
    const QString text = f->pick == process::Pick::DictionaryAppend ? e->text() + u' ' + value : value;
    // A result longer than the field's width, as measured by textLength, is dropped whole rather
    // than cut.
    if (textLength(text) <= f->width) e->setText(text);
}

bool ProcessDataPages::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on an editable picking field is consumed, so it does not select text, and is
    // turned into a pick request. On a read-only field it passes through.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const process::FieldDef* f = m_pickers.value(watched);
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (f && e && !e->isReadOnly()) {
            emit pickRequested(process::key(*f), f->pick, str(f->dictionary));
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void ProcessDataPages::updateTotal() {
    // Does nothing when the field list has no 合计净重 editor. Otherwise only the two inputs are
    // copied into a fresh ProcessData and totalNetWeight computes the text.
    auto* total = qobject_cast<QLineEdit*>(editor(u"合计净重"_s));
    if (!total) return;
    ProcessData data;
    for (const QString& k : {u"每卷净重"_s, u"生产卷数"_s})
        if (auto* e = qobject_cast<QLineEdit*>(editor(k))) data.setText(k, e->text());
    total->setText(totalNetWeight(data));
}

} // namespace tarvik
