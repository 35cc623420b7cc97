#pragma once

#include "forms/DataGrid.h"

#include <QApplication>
#include <QTest>

// The mouse and keys of a user on a grid as the window shows it.
namespace tarvik::test {

// Double-clicks the grid where no row is (the bottom of an empty or short grid).
inline void doubleClickEmptyArea(DataGrid* grid) {
    QWidget* area = grid->view()->viewport();
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() - 4));
}

inline QPoint cellCentre(DataGrid* grid, int row, const QString& column) {
    QAbstractItemModel* shown = grid->view()->model();
    return grid->view()->visualRect(shown->index(row, grid->model()->columnIndex(column))).center();
}

inline void clickCell(DataGrid* grid, int row, const QString& column) {
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
}

// A user's double-click on a cell: a click, then the second press arriving as a double-click.
inline void doubleClickCell(DataGrid* grid, int row, const QString& column) {
    const QPoint at = cellCentre(grid, row, column);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->view()->viewport(), Qt::LeftButton, {}, at);
}

// Clicks a cell and types into it: the first key opens the cell's editor,
// Enter posts the value.
inline void typeIntoCell(DataGrid* grid, int row, const QString& column, const QString& text) {
    clickCell(grid, row, column);
    QTest::keyClicks(grid->view(), text.left(1));
    QWidget* editor = nullptr;
    for (QWidget* w : grid->view()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) editor = w;
    if (!editor) return;
    if (text.size() > 1) QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate posts the value after the key
}

// Shows a window and makes it the active one (after the windows shown
// before it), so that its shortcuts and focus work.
inline bool activate(QWidget* w) {
    QCoreApplication::processEvents();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

} // namespace tarvik::test
