/*
 * Provides two helpers for grids and list windows. One gives numeric editable columns a plain text
 * editor, so typed decimals reach the model unchanged. The other builds a search bar, made of a
 * column drop-down and a text field, into a DataWindow's body. It registers both as fields, and
 * pressing Enter in the text field runs the caller's search inside window.guarded.
 */
#include "basic/ui/GridTools.h"

#include "forms/DataGrid.h"
#include "forms/DataWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QStyledItemDelegate>

namespace tarvik {

namespace {

class NumberTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant v = index.data(Qt::EditRole);
        // The editor opens with up to 15 significant digits, so it starts from the full stored
        // value rather than a rounded display. For example, 0.1234567 opens as 0.1234567, and a
        // null cell opens empty.
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The raw text is written back, not a parsed number; how the model converts it is up to
        // its setData.
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
};

} // namespace

void editNumbersAsText(DataGrid* grid) {
    const QList<GridColumn>& columns = grid->model()->columns();
    // Only columns that are both numeric and editable get the delegate; the view is its parent and
    // owns it.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].numeric && columns[c].editable)
            grid->view()->setItemDelegateForColumn(c, new NumberTextDelegate(grid->view()));
}

SearchBar addSearchBar(DataWindow& window, const QString& columnLabel, const QStringList& columns,
                       const QString& preselected, std::function<void()> search) {
    auto* bar = new QWidget(&window);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    SearchBar s{new QComboBox(bar), new QLineEdit(bar)};
    s.column->addItems(columns);
    s.column->setCurrentText(preselected);
    // The property marks the field for whatever handles Enter elsewhere in the window.
    s.text->setProperty("tarvikEnter", true); // Enter runs the search here, it does not move on
    window.registerField(columnLabel, s.column);
    window.registerField(QStringLiteral("查询条件"), s.text);
    row->addWidget(new QLabel(columnLabel, bar));
    row->addWidget(s.column);
    row->addWidget(new QLabel(QStringLiteral("查询条件"), bar));
    row->addWidget(s.text, 1);
    window.body()->addWidget(bar);
    QObject::connect(s.text, &QLineEdit::returnPressed, &window,
                     [&window, search] { window.guarded(search); });
    return s;
}

} // namespace tarvik
