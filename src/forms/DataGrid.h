#pragma once

#include "forms/RowModel.h"

#include <QHash>
#include <QSet>
#include <QTableView>
#include <QWidget>

class QLabel;
class QMenu;
class QSortFilterProxyModel;

namespace tarvik {

class Prompts;

// A grid of rows with title-click sorting, a footer of sums, per-row colours,
// Ctrl+F search and lazy fetching. Rows are addressed by their index in the
// model whatever the sort order. Columns widen to their contents as rows
// come: numbers, dates and sums are never cut, texts up to a limit beyond
// which they elide at the end; a column the user sized keeps its width.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    RowModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    void setColumns(const QList<GridColumn>& columns);
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }

    // The model row of the current grid row, or -1.
    int currentRow() const;
    void selectRow(int modelRow);
    // Model rows in the order the grid shows them (the export order).
    QList<int> rowsInViewOrder() const;
    // Titles of the visible columns, left to right, and their model columns.
    QList<int> visibleColumnsInViewOrder() const;

    // Enter moves to the next column (from the last back to the first) in
    // master-data lists; Delete asks the window to delete.
    void setEnterMovesAcrossColumns(bool on) { m_enterAcross = on; }
    void setSortingEnabled(bool on);
    void setShowFooter(bool on);
    void setFooterLabel(const QString& text);
    QString footerText(const QString& column) const;
    // Sums the footer shows in place of the sums of the rows fetched (the
    // database's totals of a list fetched as the user scrolls), by column
    // name; empty: the rows are summed.
    void setFooterSums(const QHash<QString, double>& sums);
    void commitEdits();

    // Shows or hides a column the user may choose (GridColumn::optional), as
    // the titles' context menu does.
    void setOptionalColumnShown(const QString& name, bool shown);
    // The context menu of the titles: a tick per optional column.
    QMenu* optionalColumnsMenu();

    // The width that shows every visible column.
    int neededWidth() const;
    // Widths the user gave columns (by column name), to keep for next time.
    QHash<QString, int> userWidths() const { return m_saved; }
    void restoreWidths(const QHash<QString, int>& widths);
    // Ctrl+F: asks for a text and selects the next row containing it.
    void find();
    bool findNext(const QString& text);

signals:
    // Columns grew to show their contents.
    void columnsWidened();
    void rowActivated(int modelRow);
    void deletePressed();
    void currentRowChanged(int modelRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFooter();
    void layoutFooter();
    // Widens the columns to the rows first..last (a reset: all rows from the
    // designed widths) and to the footer.
    void fitColumns(int first, int last, bool reset);
    void setWidth(int column, int width);
    void applySavedWidths();

    RowModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    QWidget* m_footer;
    QList<QLabel*> m_footerCells;
    QString m_footerLabel = QStringLiteral("合计");
    Prompts* m_prompts = nullptr;
    bool m_enterAcross = false;
    bool m_showFooter = false;
    QHash<QString, double> m_footerSums;
    QMenu* m_columnsMenu = nullptr;
    QString m_lastFind;
    QSet<QString> m_userSized;
    QHash<QString, int> m_saved; // widths the user gave, by column name
    bool m_fitting = false;
};

} // namespace tarvik
