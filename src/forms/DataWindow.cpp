/*
 * Builds the frame every data window shares: a tool bar over a body layout, and a status bar whose
 * right panel shows hints. Buttons are kept by trimmed caption in two hashes, one for the widget
 * and one for its action. Clicks, Ctrl+N and Ctrl+S all go through press, which runs the rights
 * gate where rightColumn asks for it and then runs the action inside guarded. guarded turns
 * TextTooLong and DbError into messages. accept shows a failed Result and focuses the editor
 * registered under its field name. Enter navigation is reinstalled on every show, and pickers
 * report the chosen row back through Deliver callbacks.
 */
#include "forms/DataWindow.h"

#include "core/DbError.h"
#include "core/Rights.h"
#include "core/WriteCheck.h"
#include "forms/FieldEdit.h"
#include "forms/LookupEdit.h"
#include "forms/PickerWindow.h"
#include "forms/WindowLayout.h"
#include "forms/RowModel.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

// The lookup uses the trimmed caption, so " 保存" finds the same hint as "保存". An unknown caption
// yields an empty string, and eventFilter then leaves the hint panel unchanged.
QString DataWindow::hintFor(const QString& caption) {
    static const QHash<QString, QString> hints = {
        {u"新建"_s, u"按下本按钮将会新增一条记录！"_s},
        {u"修改"_s, u"按下本钮将会修改选中的记录！"_s},
        {u"删除"_s, u"按下本钮将会删除选中的记录！"_s},
        {u"保存"_s, u"按下本钮将会保存记录，按CTRL+S也可以保存！"_s},
        {u"打印"_s, u"按下本钮将会打印记录！"_s},
        {u"取消"_s, u"按下本钮将会取消所有输入返回原始状态！"_s},
        {u"撤消"_s, u"按下本钮将会取消所有输入返回原始状态！"_s},
        {u"审批"_s, u"按下本钮将会保存审批信息！"_s},
        {u"查询"_s, u"按下本钮将会按设置好的条件进行查询系统中的记录！"_s},
        {u"导出"_s, u"按下本钮将会修改导出当前表中的记录！"_s},
        {u"导入"_s, u"按下本钮将会将已经准备好的EXECL中的记录导入系统中！"_s},
        {u"关闭"_s, u"按下本钮将会关闭本窗口！"_s},
        {u"退出"_s, u"按下本钮将会关闭本窗口！"_s},
    };
    return hints.value(caption.trimmed());
}

DataWindow::DataWindow(AppContext& ctx, QWidget* parent) : FunctionWindow(ctx, parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(u"ToolBar1"_s);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(20, 20));
    outer->addWidget(m_toolBar);
    // The body gets stretch 1, so it takes all the height left between the tool bar and the status
    // bar.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 2, 6, 2);
    outer->addLayout(m_body, 1);
    auto* status = new QStatusBar(this);
    status->setObjectName(u"StatusBar1"_s);
    status->setSizeGripEnabled(false);
    auto* label = new QLabel(u"操作提示"_s, status);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    m_hint = new QLabel(status);
    m_hint->setObjectName(u"Hint"_s);
    status->addWidget(label);
    status->addWidget(m_hint, 1);
    outer->addWidget(status);

    // WidgetWithChildrenShortcut fires only while the focus is inside this window. Both keys go
    // through press, so the rights gate and the error boundary apply just as for a click.
    auto* ctrlN = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(ctrlN, &QShortcut::activated, this, [this] {
        if (m_actions.contains(u"新建"_s)) press(u"新建"_s);
    });
    auto* ctrlS = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(ctrlS, &QShortcut::activated, this, [this] {
        if (m_actions.contains(u"保存"_s)) press(u"保存"_s);
    });
    resize(820, 560);
}

// Compares the trimmed caption, as hintFor and addButton's key do; any other caption gets
// SP_CommandLink.
static QStyle::StandardPixmap iconFor(const QString& caption) {
    const QString c = caption.trimmed();
    if (c == u"新建"_s) return QStyle::SP_FileIcon;
    if (c == u"修改"_s) return QStyle::SP_FileDialogDetailedView;
    if (c == u"删除"_s) return QStyle::SP_TrashIcon;
    if (c == u"保存"_s) return QStyle::SP_DialogSaveButton;
    if (c == u"打印"_s) return QStyle::SP_FileDialogContentsView;
    if (c == u"取消"_s || c == u"撤消"_s) return QStyle::SP_DialogCancelButton;
    if (c == u"查询"_s) return QStyle::SP_FileDialogListView;
    if (c == u"导出"_s) return QStyle::SP_ArrowUp;
    if (c == u"导入"_s) return QStyle::SP_ArrowDown;
    if (c == u"审批"_s) return QStyle::SP_DialogApplyButton;
    if (c == u"关闭"_s || c == u"退出"_s) return QStyle::SP_DialogCloseButton;
    if (c == u"选择"_s) return QStyle::SP_DialogOkButton;
    return QStyle::SP_CommandLink;
}

// The key is the trimmed caption. Adding a second button with the same key replaces both hash
// entries, and the earlier button's click then runs the new action, because the click looks the
// action up by key.
QToolButton* DataWindow::addButton(const QString& caption, std::function<void()> action) {
    auto* b = new QToolButton(m_toolBar);
    const QString key = caption.trimmed();
    b->setObjectName(key);
    b->setText(caption);
    b->setIcon(style()->standardIcon(iconFor(caption)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(52);
    b->setFocusPolicy(Qt::NoFocus); // a click leaves the focus (and an open cell editor) where it was
    b->setProperty("hint", hintFor(caption));
    // The window filters the button's events so that the mouse entering it shows its hint (see
    // eventFilter).
    b->installEventFilter(this);
    m_toolBar->addWidget(b);
    m_buttons.insert(key, b);
    m_actions.insert(key, std::move(action));
    connect(b, &QToolButton::clicked, this, [this, key] { press(key); });
    return b;
}

void DataWindow::addSeparator() { m_toolBar->addSeparator(); }

QToolButton* DataWindow::button(const QString& caption) const { return m_buttons.value(caption.trimmed()); }

// A widget added to a QToolBar is shown and hidden through the QAction the tool bar made for it,
// so this searches the tool bar's actions for the one holding the button.
void DataWindow::showButton(const QString& caption, bool shown) {
    QToolButton* b = button(caption);
    for (QAction* a : m_toolBar->actions())
        if (m_toolBar->widgetForAction(a) == b) a->setVisible(shown);
}

void DataWindow::press(const QString& caption) {
    const QString key = caption.trimmed();
    const auto it = m_actions.constFind(key);
    if (it == m_actions.constEnd()) return;
    // Only captions that rightColumn accepts are checked; 全查 always runs without the check.
    if (rightColumn(key) && key != u"全查"_s && !gate(key)) return;
    const std::function<void()> action = *it; // the action may close the window
    guarded(action);
}

// Keeps the hint in m_usageHint as well as showing it; showHint changes only the panel.
void DataWindow::setUsageHint(const QString& hint) {
    m_usageHint = hint;
    m_hint->setText(hint);
}

QString DataWindow::hintText() const { return m_hint->text(); }
void DataWindow::showHint(const QString& hint) { m_hint->setText(hint); }

// requireRight runs inside guarded, so a database error during the check shows the standard error
// box. A refusal shows the result's own message, or noRightMessage when that message is empty.
bool DataWindow::gate(const QString& right) {
    Result r;
    guarded([&] { r = requireRight(ctx(), functionName(), right); });
    if (r) return true;
    ctx().prompts().message(r.message().isEmpty() ? noRightMessage() : r.message());
    return false;
}

void DataWindow::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const TextTooLong& e) {
        // A text no editor limited, refused by the check of every write: a
        // failure to correct, named by the caption of the column's FieldEdit
        // in this window when it has one.
        QString label, focus = e.column();
        // Only a FieldEdit registered under the column's name supplies a caption.
        if (auto* edit = qobject_cast<FieldEdit*>(field(e.column()))) {
            // Table names match case-insensitively, so "Orders" and "orders" count as the same
            // table.
            if (edit->table().compare(e.table(), Qt::CaseInsensitive) == 0) label = edit->label();
            else focus.clear(); // a column of the same name in another table
        }
        // The message is built with the caption, or with an empty caption when there is none. The
        // focus target is the column name, which accept passes to focusField.
        accept(Result::fail(e.result(label).message(), focus));
    } catch (const DbError& e) {
        ctx().prompts().error(e.message());
    }
}

bool DataWindow::accept(const Result& result) {
    if (result) return true;
    ctx().prompts().message(result.message());
    // An empty field name leaves the focus alone. A name that was never registered is ignored by
    // focusField.
    if (!result.field().isEmpty()) focusField(result.field());
    return false;
}

// Registering the same name again replaces the earlier widget. An existing object name is kept.
void DataWindow::registerField(const QString& name, QWidget* widget) {
    m_fields.insert(name, widget);
    if (widget->objectName().isEmpty()) widget->setObjectName(name);
}

QWidget* DataWindow::field(const QString& name) const { return m_fields.value(name); }

void DataWindow::focusField(const QString& name) {
    if (QWidget* w = m_fields.value(name)) w->setFocus();
}

// The tarvikEnter property marks widgets that already have the filter, so repeated calls skip
// them. Widgets that set the property themselves, such as the criteria text box, are skipped too
// and keep their own Enter handling.
void DataWindow::installEnterNavigation() {
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const bool singleLine = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w);
        if (!singleLine || w->property("tarvikEnter").toBool()) continue;
        // line edits inside combo boxes and spin boxes get their owner's filter
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget()) ||
                                            qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
            continue;
        w->setProperty("tarvikEnter", true);
        w->installEventFilter(this);
    }
}

bool DataWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        // Only buttons made by addButton show a hint. The hint stays on the panel after the mouse
        // leaves.
        if (auto* b = qobject_cast<QToolButton*>(watched); b && m_buttons.values().contains(b)) {
            const QString hint = b->property("hint").toString();
            if (!hint.isEmpty()) m_hint->setText(hint);
        }
    } else if (event->type() == QEvent::KeyPress && watched->property("tarvikEnter").toBool()) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only a plain Return or Enter moves on; Shift+Enter and the like reach the widget as
        // usual.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // While a combo's popup is open, Enter picks the highlighted item, so the event is
            // passed through.
            if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
                return QWidget::eventFilter(watched, event);
            // Returning true consumes the key, so the control itself never sees it.
            focusNextChild();
            return true;
        }
    }
    return FunctionWindow::eventFilter(watched, event);
}

// Navigation is installed on each show, so controls added after the constructor are covered.
void DataWindow::showEvent(QShowEvent* event) {
    FunctionWindow::showEvent(event);
    installEnterNavigation();
    if (!m_placed) {
        // The flag is set before the move, so the placement happens only on the first show.
        m_placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(placementOffset(), placementOffset());
    }
}

// Returns nullptr when there is no host, or when the opened window is not a PickerWindow.
PickerWindow* DataWindow::openPicker(const QString& kind, const QString& tag, Deliver deliver, bool staysOpen,
                                     const QString& condition) {
    if (!host()) return nullptr;
    auto* picker = qobject_cast<PickerWindow*>(host()->openWindow(kind, functionName()));
    if (!picker) return nullptr;
    picker->setReturnTag(tag);
    picker->setCaller(this, std::move(deliver), staysOpen);
    // A failed listing shows its error, but the picker is still sized and returned.
    guarded([&] { picker->list(condition); });
    growToFit(*picker); // its columns are known once it has listed
    return picker;
}

DataWindow::Deliver DataWindow::into(LookupEdit* edit, const QString& keyColumn, const QString& nameColumn) {
    // The QPointer makes a delivery after the edit is destroyed write nothing. The delivery always
    // returns ok, so it never refuses a row.
    QPointer<LookupEdit> target = edit;
    return [target, keyColumn, nameColumn](const RowModel& rows, int row) {
        if (target) {
            target->setIdStr(rows.value(row, keyColumn).toString());
            target->setText(rows.value(row, nameColumn).toString());
        }
        return Result::ok();
    };
}

} // namespace tarvik
