#pragma once

#include "core/Result.h"
#include "forms/DataGrid.h"
#include "forms/DocumentWindow.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace tarvik {

class LookupEdit;

// One input of a document's header: its label as the window shows it, the
// name a failure's field() and the window's code use, the editor kind and
// how many columns of the header it takes.
struct HeaderField {
    enum class Kind { Text, ReadOnly, Date, Combo, Lookup, Memo, Number };
    QString label;
    QString name;        // the label without "：" and spaces unless given
    Kind kind = Kind::Text;
    int span = 1;
    QString table, column; // Text, Memo: the column whose declared width limits the text
    QStringList items, codes; // Combo: the texts shown and the codes held (optional)
    int dateOffset = 0;    // Date: days after today when cleared
    QString button;        // caption of a tool button after the editor
    bool typed = false;    // Lookup: a name may be typed as well as picked

    static HeaderField text(const QString& label, const QString& table, const QString& column = {});
    static HeaderField memo(const QString& label, const QString& table, const QString& column = {});
    static HeaderField readOnly(const QString& label);
    static HeaderField number(const QString& label);
    static HeaderField date(const QString& label, int offset = 0);
    static HeaderField combo(const QString& label, const QStringList& items, const QStringList& codes = {});
    static HeaderField lookup(const QString& label);
    HeaderField& spans(int n) { span = n; return *this; }
    HeaderField& withButton(const QString& caption) { button = caption; return *this; }
    HeaderField& typedIn() { typed = true; return *this; }
    HeaderField& named(const QString& n) { name = n; return *this; }
};

// The header of a document window built from its field list: labels and
// editors in rows of `columns` fields, each editor registered with the
// window under its name (so a failure focuses it), and the values read and
// written by name.
class HeaderForm : public QObject {
    Q_OBJECT
public:
    HeaderForm(DataWindow* window, QGroupBox* area, const QList<HeaderField>& fields, int columns = 3);

    QWidget* widget(const QString& name) const { return m_widgets.value(name); }
    QLineEdit* lineEdit(const QString& name) const;
    LookupEdit* lookup(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    QDateEdit* dateEdit(const QString& name) const;
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QWidget* label(const QString& name) const { return m_labels.value(name); }

    // The shown text, trimmed (a combo's current text, a lookup's name).
    QString text(const QString& name) const;
    // A combo's chosen text, or the first item for one it does not hold.
    void setText(const QString& name, const QString& value);
    // A combo's code or a lookup's key.
    QString code(const QString& name) const;
    void setCode(const QString& name, const QString& code);
    void setLookup(const QString& name, const QString& code, const QString& text);
    QDate date(const QString& name) const;
    // A date field, or a text field showing the date.
    void setDate(const QString& name, const QDate& value);
    double number(const QString& name) const;
    void setNumber(const QString& name, double value);
    // Shows or hides a field with its label.
    void setFieldVisible(const QString& name, bool visible);

    // Double-click on the editor (a lookup edit's button and F5 too).
    void onPick(const QString& name, std::function<void()> action);
    // The tool button declared after the editor.
    void onButton(const QString& name, std::function<void()> action);
    // A read-only field that shows the document's total, refreshed whenever
    // the lines change and when the header is cleared.
    void showTotal(const QString& name, const RowModel* lines, std::function<double()> total);
    void refreshTotal();

    // Every field to its empty value: texts empty, combos at their first
    // item, dates at today plus their offset, numbers 0.00.
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataWindow* m_window;
    QList<HeaderField> m_fields;
    QHash<QString, QWidget*> m_widgets;
    QHash<QString, QWidget*> m_labels;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QObject*, std::function<void()>> m_picks;
    QString m_total;
    std::function<double()> m_totalOf;
};

// The header bound to the members of its document, so the document is read
// from the fields and shown in them as a whole. A field may be bound twice:
// by its text and by its code (a combo's code, a lookup's key).
template <class Doc> class DocumentHeader : public HeaderForm {
public:
    using HeaderForm::HeaderForm;

    // A field bound to a text (QString), date (QDate) or number (double) member.
    template <class M> DocumentHeader& bind(const QString& name, M Doc::*member) {
        m_binds.append({[this, name, member](Doc& d) {
                            if constexpr (std::is_same_v<M, QDate>) d.*member = date(name);
                            else if constexpr (std::is_same_v<M, double>) d.*member = number(name);
                            else d.*member = text(name);
                        },
                        [this, name, member](const Doc& d, bool onlyFilled) {
                            const M& v = d.*member;
                            if constexpr (std::is_same_v<M, QDate>) {
                                if (v.isValid() || !onlyFilled) setDate(name, v);
                            } else if constexpr (std::is_same_v<M, double>) {
                                setNumber(name, v);
                            } else if (!v.isEmpty() || !onlyFilled) {
                                setText(name, v);
                            }
                        }});
        return *this;
    }
    DocumentHeader& bindCode(const QString& name, QString Doc::*member) {
        m_binds.append({[this, name, member](Doc& d) { d.*member = code(name); },
                        [this, name, member](const Doc& d, bool onlyFilled) {
                            if (!(d.*member).isEmpty() || !onlyFilled) setCode(name, d.*member);
                        }});
        return *this;
    }

    void read(Doc& d) const {
        for (const Bind& b : m_binds) b.read(d);
    }
    // Shows the document; with `onlyFilled`, members left empty keep what the field holds.
    void write(const Doc& d, bool onlyFilled = false) {
        for (const Bind& b : m_binds) b.write(d, onlyFilled);
    }

private:
    struct Bind {
        std::function<void(Doc&)> read;
        std::function<void(const Doc&, bool)> write;
    };
    QList<Bind> m_binds;
};

// A value of a picker's chosen row by column name, or else by the column
// titled so (a picker may show "单位" for its column 库存单位).
QVariant pickedValue(const RowModel& rows, int row, const QString& column);

// The grid columns of a document's lines, each bound to a member of the line
// struct (or computed by the line's own function), so the framework turns
// lines into grid rows and rows back into lines, recomputes the computed
// columns when a cell changes, and fills a line from a picker's row.
template <class Line> class LineBinding {
public:
    using Get = std::function<QVariant(const Line&)>;
    using Set = std::function<void(Line&, const QVariant&)>;

    LineBinding() = default;
    LineBinding(const LineBinding&) = delete;
    LineBinding& operator=(const LineBinding&) = delete;
    // The grid outlives the window's members: a cell editor still open when
    // the window closes commits after them, and must reach neither the
    // binding nor the window's total any more.
    ~LineBinding() {
        if (!m_grid) return;
        m_grid->model()->setRecalc({});
        QObject::disconnect(m_grid->model(), &RowModel::totalsChanged, nullptr, nullptr);
    }

    // A column bound to a member (text or number); `from` names the picker
    // column that fills it when a line is picked (empty: none).
    template <class M> LineBinding& add(const GridColumn& column, M Line::*member, const QString& from = {}) {
        Set set = [member](Line& l, const QVariant& v) {
            if constexpr (std::is_same_v<M, QString>) l.*member = v.toString();
            else l.*member = v.value<M>();
        };
        m_columns.append({column, [member](const Line& l) { return QVariant::fromValue(l.*member); }, set, from});
        return *this;
    }
    // A column computed by the line (read-only).
    LineBinding& computed(const GridColumn& column, Get get) {
        m_columns.append({column, std::move(get), {}, {}});
        return *this;
    }

    QList<GridColumn> columns() const {
        QList<GridColumn> out;
        for (const Column& c : m_columns) out << c.grid;
        return out;
    }

    // Shows the columns in the window's line grid (footer when a column
    // sums), lets a failure naming a column focus the grid, and recomputes
    // the computed columns of a row whose cell changed.
    void bind(DocumentWindow* window) { bind(window, window->detail()); }
    void bind(DataWindow* window, DataGrid* grid) {
        m_grid = grid;
        m_grid->setColumns(columns());
        for (const Column& c : m_columns)
            if (!window->field(c.grid.name)) window->registerField(c.grid.name, m_grid->view());
        m_grid->model()->setRecalc([this](RowModel& m, int row, const QString&) {
            const Line l = line(m, row);
            for (const Column& c : m_columns)
                if (!c.set) m.setValue(row, c.grid.name, c.get(l));
        });
    }

    QVariantList row(const Line& l) const {
        QVariantList r;
        for (const Column& c : m_columns) r << c.get(l);
        return r;
    }
    Line line(const RowModel& m, int row) const {
        Line l{};
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].set) m_columns[i].set(l, m.value(row, i));
        return l;
    }
    // The grid's rows as lines (gather).
    QList<Line> lines() const {
        QList<Line> out;
        for (int r = 0; r < m_grid->model()->rowCount(); ++r) out << line(*m_grid->model(), r);
        return out;
    }
    void setLines(const QList<Line>& lines) {
        QList<QVariantList> rows;
        for (const Line& l : lines) rows << row(l);
        m_grid->model()->setRows(rows);
    }
    void append(const Line& l) { m_grid->model()->appendRow(row(l)); }
    void setColumnHidden(const QString& name, bool hidden) {
        m_grid->view()->setColumnHidden(m_grid->model()->columnIndex(name), hidden);
    }

    // A line filled from a picker's row: every column that names its picker column.
    Line picked(const RowModel& rows, int row) const {
        Line l{};
        for (const Column& c : m_columns)
            if (c.set && !c.from.isEmpty()) c.set(l, pickedValue(rows, row, c.from));
        return l;
    }

    // The window's line picker, opened by the grid's add gestures while a
    // document is open (DocumentWindow::setLineAdder). `take` (optional)
    // completes or refuses the picked line; the picker stays open for more.
    void setPicker(DocumentWindow* window, const QString& kind, std::function<ResultOf<Line>(Line)> take,
                   std::function<bool()> allowed = {}) {
        window->setLineAdder([this, window, kind, take, allowed] {
            if (allowed && !allowed()) return;
            window->openPicker(
                kind, window->functionName(),
                [this, take](const RowModel& rows, int row) -> Result {
                    const ResultOf<Line> l = take ? take(picked(rows, row)) : ResultOf<Line>(picked(rows, row));
                    if (!l) return l.status();
                    append(l.value());
                    return Result::ok();
                },
                true);
        });
    }

private:
    struct Column {
        GridColumn grid;
        Get get;
        Set set; // empty: computed
        QString from;
    };
    QList<Column> m_columns;
    QPointer<DataGrid> m_grid;
};

// The criteria of a query window: "查询条件" text, "条件类别" from the
// service's fixed column list, optional "日期(起)"/"日期(止)" and check boxes.
// Enter in the text runs the query; Delete in it clears it.
struct CriteriaSetup {
    QStringList columns;
    int column = 0;        // the column chosen at first
    QDate from, to;        // both valid: the date range is shown with these defaults
    QStringList checks;    // captions of check boxes
};

class CriteriaBar : public QObject {
    Q_OBJECT
public:
    CriteriaBar(QueryWindow* window, const CriteriaSetup& setup);

    QLineEdit* textEdit() const { return m_text; }
    QComboBox* columnBox() const { return m_column; }
    QString text() const;
    QString column() const;
    QDate from() const;
    QDate to() const;
    bool checked(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QueryWindow* m_window;
    QLineEdit* m_text;
    QComboBox* m_column;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QHash<QString, QCheckBox*> m_checks;
};

} // namespace tarvik
