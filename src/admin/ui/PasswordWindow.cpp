/*
 * Lets the logged-in user change the password through three masked boxes. The old and new boxes
 * are checked as focus leaves them, and all three are checked together on 保存. The window filters
 * focus-out events on its own boxes. m_checking is raised while a check or a save runs, so focus
 * moving away while a result is being shown does not start another check. After a failure, only
 * the boxes named by the result's field are cleared.
 */
#include "admin/ui/PasswordWindow.h"

#include "admin/Password.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

PasswordWindow::PasswordWindow(AppContext& ctx, QWidget* parent) : DataWindow(ctx, parent) {
    setWindowTitle(u"修改密码"_s);
    addButton(u"保存"_s, [this] { save(); });
    addButton(u" 关闭 "_s, [this] { closeWindow(); });

    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    m_user = new QLabel(ctx.session().userNo, box);
    m_user->setObjectName(u"用户编号"_s);
    form->addRow(u"用户编号："_s, m_user);
    // Builds one masked, length-capped box, watches it through this window's event filter, and
    // registers it under its field name.
    auto masked = [&](const QString& caption, const QString& name) {
        auto* e = new QLineEdit(box);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(passwords::kMaxLength);
        e->installEventFilter(this);
        registerField(name, e);
        form->addRow(caption, e);
        return e;
    };
    m_old = masked(u"旧密码："_s, u"旧密码"_s);
    m_new = masked(u"新密码："_s, u"新密码"_s);
    m_repeat = masked(u"重复密码："_s, u"重复密码"_s);
    body()->addWidget(box);
    body()->addStretch(1);
    resize(360, 230);
}

bool PasswordWindow::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box checks it, unless the focus only went to another window
    // (a message box, another program) or a pop-up.
    if (event->type() == QEvent::FocusOut && !m_checking && isVisible()) {
        // FocusOut events are QFocusEvent, so the cast holds.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            if (watched == m_old) leftOld();
            else if (watched == m_new) leftNew();
        }
    }
    // Focus-out events are never consumed here; the base filter always sees them too.
    return DataWindow::eventFilter(watched, event);
}

void PasswordWindow::leftOld() {
    // An empty box is not checked, so tabbing through blank boxes raises no message.
    if (m_old->text().isEmpty()) return;
    m_checking = true;
    guarded([this] {
        // accept returns true for a passing result. A refused old password is cleared so that it
        // must be typed again.
        if (accept(checkOldPassword(ctx(), m_old->text()))) return;
        m_old->clear();
    });
    m_checking = false;
}

void PasswordWindow::leftNew() {
    if (m_new->text().isEmpty()) return;
    m_checking = true;
    accept(checkNewPassword(m_new->text()));
    m_checking = false;
}

void PasswordWindow::save() {
    m_checking = true;
    // changePassword judges all three texts together; the result's field says which box it blames.
    const Result r = changePassword(ctx(), m_old->text(), m_new->text(), m_repeat->text());
    if (r) {
        m_old->clear();
        m_new->clear();
        m_repeat->clear();
    } else if (r.field() == u"旧密码"_s) {
        m_old->clear();
    } else if (r.field() == u"新密码"_s && m_new->text() != m_repeat->text()) {
        m_new->clear();
        m_repeat->clear();
    }
    // The result is shown while m_checking is still set, so focus leaving a box during the message
    // does not run leftOld or leftNew.
    accept(r);
    m_checking = false;
}

} // namespace tarvik
