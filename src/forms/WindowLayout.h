#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tarvik {

class AppContext;
class FunctionWindow;
class Settings;

// The size a user left a kind of window at and the widths they gave its
// grids' columns, kept in the settings per user ("Layout <user>" section).
class WindowLayouts {
public:
    WindowLayouts(Settings& settings, const QString& userNo);

    std::optional<QSize> size(const QString& kind) const;
    void setSize(const QString& kind, const QSize& size);
    QHash<QString, int> columnWidths(const QString& kind, const QString& grid) const;
    void setColumnWidths(const QString& kind, const QString& grid, const QHash<QString, int>& widths);

private:
    QString section() const;
    Settings& m_settings;
    QString m_user;
};

// The size that shows every column of the window's grids: its designed
// size, widened by what each grid lacks.
QSize preferredSize(const QWidget& window);

// Places a child window that has just been shown: cascaded from the one
// placed before it, at the size the user left it at (or its preferred
// size), and never beyond the frame's area.
void placeChildWindow(QMdiArea& area, QMdiSubWindow& frame, const std::optional<QSize>& saved);
// Widens a child window whose grids got wider columns (a picker after it
// listed, a line typed), within the frame's area, unless the user sized
// it; never narrows it.
void growToFit(QWidget& window);

// Gives the window's grids the widths the user left, lets the window grow
// with its columns, and records its size and those widths in the settings
// when it closes.
void keepLayout(AppContext& ctx, QMdiSubWindow& frame, FunctionWindow& window, const QString& kind);

} // namespace tarvik
