#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;

namespace tarvik {

class DataGrid;
class DataWindow;

// The number cells of an editable grid are edited as typed text, so that
// every decimal typed reaches the line (the service rounds where it saves:
// a BOM quantity to 6 decimals, a piece rate as typed).
void editNumbersAsText(DataGrid* grid);

// The search bar above a list: the column drop-down (its label, items and
// preselected item) and the text, whose Enter runs `search` behind the
// window's error boundary. Both are registered as fields under their labels.
struct SearchBar {
    QComboBox* column;
    QLineEdit* text;
};
SearchBar addSearchBar(DataWindow& window, const QString& columnLabel, const QStringList& columns,
                       const QString& preselected, std::function<void()> search);

} // namespace tarvik
