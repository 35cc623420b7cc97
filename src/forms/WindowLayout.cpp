#include "forms/WindowLayout.h"

#include "core/Session.h"
#include "core/Settings.h"
#include "forms/DataGrid.h"
#include "forms/FunctionWindow.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// Each window opens this far to the right of and below the one before it.
constexpr int kCascadeStep = 26;
const char* const kLastPlaced = "tarvikLastPlaced";
// The size the program gave a frame; one the user resized is left as it is.
const char* const kPlacedSize = "tarvikPlacedSize";

QList<DataGrid*> namedGrids(const QWidget& window) {
    QList<DataGrid*> out;
    for (DataGrid* g : window.findChildren<DataGrid*>())
        if (!g->objectName().isEmpty()) out << g;
    return out;
}

// A window in a frame is bounded by the frame's area; one without by its screen.
QSize room(const QWidget& frame) {
    if (auto* area = qobject_cast<QMdiArea*>(frame.parentWidget() ? frame.parentWidget()->parentWidget() : nullptr))
        return area->viewport()->size();
    return {};
}

// Records the layout when the window's frame closes.
class LayoutKeeper : public QObject {
public:
    LayoutKeeper(AppContext& ctx, QMdiSubWindow& frame, FunctionWindow& window, QString kind)
        : QObject(&frame), m_ctx(ctx), m_window(&window), m_kind(std::move(kind)) {
        frame.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && m_window && m_ctx.session().loggedIn()) {
            const auto* frame = static_cast<QMdiSubWindow*>(watched);
            WindowLayouts layouts(m_ctx.settings(), m_ctx.session().userNo);
            if (!frame->isMaximized() && !frame->isMinimized()) layouts.setSize(m_kind, frame->size());
            for (DataGrid* g : namedGrids(*m_window)) layouts.setColumnWidths(m_kind, g->objectName(), g->userWidths());
            m_ctx.settings().save(); // a settings file that cannot be written keeps them for this session
        }
        return QObject::eventFilter(watched, event);
    }

private:
    AppContext& m_ctx;
    QPointer<FunctionWindow> m_window;
    QString m_kind;
};

} // namespace

// ------------------------------------------------------------------ layouts

WindowLayouts::WindowLayouts(Settings& settings, const QString& userNo) : m_settings(settings), m_user(userNo) {}

QString WindowLayouts::section() const { return u"Layout "_s + m_user; }

std::optional<QSize> WindowLayouts::size(const QString& kind) const {
    const QStringList wh = m_settings.value(section(), kind).split(u'x');
    if (wh.size() != 2) return std::nullopt;
    const QSize s(wh[0].toInt(), wh[1].toInt());
    if (s.width() < 100 || s.height() < 80) return std::nullopt;
    return s;
}

void WindowLayouts::setSize(const QString& kind, const QSize& size) {
    m_settings.setValue(section(), kind, u"%1x%2"_s.arg(size.width()).arg(size.height()));
}

QHash<QString, int> WindowLayouts::columnWidths(const QString& kind, const QString& grid) const {
    QHash<QString, int> out;
    const QStringList pairs = m_settings.value(section(), kind + u'.' + grid).split(u',', Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const qsizetype colon = pair.lastIndexOf(u':');
        const int width = colon > 0 ? pair.mid(colon + 1).toInt() : 0;
        if (width > 0) out.insert(pair.left(colon), width);
    }
    return out;
}

void WindowLayouts::setColumnWidths(const QString& kind, const QString& grid, const QHash<QString, int>& widths) {
    const QString key = kind + u'.' + grid;
    if (widths.isEmpty() && !m_settings.contains(section(), key)) return;
    QStringList pairs;
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) pairs << it.key() + u':' + QString::number(*it);
    pairs.sort();
    m_settings.setValue(section(), key, pairs.join(u','));
}

// ------------------------------------------------------------------ placing

QSize preferredSize(const QWidget& window) {
    QSize s = window.size().expandedTo(window.minimumSizeHint());
    for (const DataGrid* g : window.findChildren<DataGrid*>()) {
        if (!g->isVisibleTo(&window)) continue;
        s.setWidth(std::max(s.width(), window.width() - g->width() + g->neededWidth()));
    }
    return s;
}

void placeChildWindow(QMdiArea& area, QMdiSubWindow& frame, const std::optional<QSize>& saved) {
    QWidget* window = frame.widget();
    if (!window) return;
    const QSize chrome = frame.size() - window->size();
    const QSize space = area.viewport()->size();
    QSize want = saved ? *saved : preferredSize(*window) + chrome;
    // A window with a list is given room for its rows: three fifths of the area's height at least.
    if (!saved && !window->findChildren<DataGrid*>().isEmpty()) want.setHeight(std::max(want.height(), space.height() * 3 / 5));
    const QVariant last = area.property(kLastPlaced);
    QPoint at = last.isValid() ? last.toPoint() + QPoint(kCascadeStep, kCascadeStep) : QPoint(0, 0);
    // Start again at the top left when the cascade would leave the window
    // less than two thirds of the area it wants.
    if (at.x() + std::min(want.width(), space.width() * 2 / 3) > space.width() ||
        at.y() + std::min(want.height(), space.height() * 2 / 3) > space.height())
        at = QPoint(0, 0);
    area.setProperty(kLastPlaced, at);
    frame.move(at);
    frame.resize(std::min(want.width(), space.width() - at.x()), std::min(want.height(), space.height() - at.y()));
    frame.setProperty(kPlacedSize, saved ? QVariant() : QVariant(frame.size()));
}

void growToFit(QWidget& window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    if (!frame || frame->isMaximized() || frame->property(kPlacedSize) != QVariant(frame->size())) return;
    const QSize space = room(*frame);
    const QSize want = preferredSize(window) + (frame->size() - window.size());
    if (want.width() <= frame->width() && want.height() <= frame->height()) return;
    const QSize grown = want.expandedTo(frame->size());
    if (space.isValid())
        frame->resize(std::min(grown.width(), std::max(frame->width(), space.width() - frame->x())),
                      std::min(grown.height(), std::max(frame->height(), space.height() - frame->y())));
    else
        frame->resize(grown);
    frame->setProperty(kPlacedSize, frame->size());
}

void keepLayout(AppContext& ctx, QMdiSubWindow& frame, FunctionWindow& window, const QString& kind) {
    if (ctx.session().loggedIn()) {
        const WindowLayouts layouts(ctx.settings(), ctx.session().userNo);
        for (DataGrid* g : namedGrids(window)) {
            const QHash<QString, int> widths = layouts.columnWidths(kind, g->objectName());
            if (!widths.isEmpty()) g->restoreWidths(widths);
        }
    }
    new LayoutKeeper(ctx, frame, window, kind);
    // Rows wider than the columns widen the window as long as the user has not sized it.
    QPointer<FunctionWindow> target = &window;
    for (DataGrid* g : window.findChildren<DataGrid*>())
        QObject::connect(g, &DataGrid::columnsWidened, &frame, [target] {
            if (target) growToFit(*target);
        });
}

} // namespace tarvik
