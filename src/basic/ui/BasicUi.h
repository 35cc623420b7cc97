#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QGridLayout>
#include <QString>
#include <QVariantList>
#include <functional>

class QAbstractSpinBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolButton;

namespace tarvik {

class DataWindow;
class MasterDataWindow;
class RowModel;

namespace basicui {

// Lays out labelled inputs in the input area of a window, `pairs` label and
// input pairs to a row.
class InputGrid {
public:
    InputGrid(QWidget* area, int pairs);
    // Adds a label and its input; `span` input cells wide.
    void add(const QString& label, QWidget* input, int span = 1);
    // Starts a new row.
    void newRow();
    QGridLayout* layout() const { return m_layout; }

private:
    QWidget* m_area;
    QGridLayout* m_layout;
    int m_pairs;
    int m_row = 0;
    int m_col = 0;
};

// Runs `check` when the user leaves `input` for another control of the
// window (not when the window itself loses the focus, and never while the
// check's own message is up).
void onLeave(QWidget* input, std::function<void()> check);

// Shows a failed check of a box the user left: the message, the focus back
// on the box, and the box cleared when `clear` is set. True when it passed.
bool refuseOnLeave(DataWindow& window, QWidget* box, const Result& result, bool clear);

// A number input with `decimals` places (amounts, stock levels, factors).
QDoubleSpinBox* numberBox(QWidget* parent, int decimals, double max = 999999999.99);

// Replaces the hint a tool button shows in the status bar.
void setButtonHint(QToolButton* button, const QString& hint);

// The framework's delete and save without a second question or notice: the
// basic services ask and notify themselves.
void letServicePrompt(MasterDataWindow& window);

// The return tags of the pickers: every input of another window that takes
// a value of the picker.
QStringList dictionaryPickerTags();
QStringList clientPickerTags();
QStringList providerPickerTags();
QStringList categoryPickerTags();
QStringList materialPickerTags();

} // namespace basicui
} // namespace tarvik
