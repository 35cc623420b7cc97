#pragma once

#include "admin/Favourites.h"
#include "forms/DataWindow.h"

class QComboBox;
class QPushButton;

namespace tarvik {

class DataGrid;
class FunctionTreeWidget;

// "喜欢功能设置": up to nine favourite functions of the logged-in user, and
// the workstation's input method and background picture folder.
class FavouritesWindow : public DataWindow {
    Q_OBJECT
public:
    explicit FavouritesWindow(AppContext& ctx, QWidget* parent = nullptr);

    FunctionTreeWidget* functionTree() const { return m_tree; }
    DataGrid* grid() const { return m_grid; }
    QComboBox* inputMethodBox() const { return m_ime; }
    QComboBox* pictureBox() const { return m_picture; }
    const FavouritesList& favourites() const { return m_list; }

    void addCurrent();   // "加入", or a double-click in the tree
    void removeCurrent(); // "删除", or Delete in the grid
    void clearList();     // "清空"

private:
    void showList();
    void save();

    FunctionTreeWidget* m_tree;
    DataGrid* m_grid;
    QComboBox* m_ime;
    QComboBox* m_picture;
    QString m_imeAtOpen;
    QString m_pictureAtOpen;
    FavouritesList m_list;
};

} // namespace tarvik
