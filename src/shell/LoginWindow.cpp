/*
 * A fixed-size login form. When the number field loses focus, the user number is looked up and the
 * name shown. Logging in, by the button or by Enter in the password, calls login(); on success it
 * closes the window, or the MDI sub-window holding it, and then runs onSuccess. Database errors
 * during lookup or login are shown through the context's prompts and leave the form as it was.
 */
#include "shell/LoginWindow.h"

#include "core/Login.h"
#include "core/DbError.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvik {

LoginWindow::LoginWindow(AppContext& ctx, std::function<void()> onSuccess, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_onSuccess(std::move(onSuccess)) {
    setObjectName(u"Sys_LoginForm"_s);
    setWindowTitle(u"登录系统"_s);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_login = new QToolButton(bar);
    m_login->setObjectName(u"登录"_s);
    m_login->setText(u"登录"_s);
    m_login->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_login->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_close = new QToolButton(bar);
    m_close->setObjectName(u"关闭"_s);
    m_close->setText(u" 关闭 "_s);
    m_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(m_login);
    bar->addWidget(m_close);

    auto* banner = new QLabel(u"TarvikERP管理系统"_s, this);
    QFont bf = banner->font();
    bf.setPointSize(bf.pointSize() + 6);
    bf.setBold(true);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(u"color: #1f4e79; padding: 12px;"_s);

    m_number = new QLineEdit(this);
    m_number->setObjectName(u"用户编号"_s);
    // User numbers take at most six characters and passwords at most 24.
    m_number->setMaxLength(6);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"用户姓名"_s);
    // The name is set only by lookupName, never typed.
    m_name->setReadOnly(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"用户密码"_s);
    m_password->setMaxLength(24);
    m_password->setEchoMode(QLineEdit::Password);
    m_message = new QLabel(this);
    m_message->setObjectName(u"MessageLine"_s);
    m_message->setStyleSheet(u"color: red;"_s);

    auto* form = new QFormLayout;
    form->addRow(u"用户编号"_s, m_number);
    form->addRow(u"用户姓名"_s, m_name);
    form->addRow(u"登录密码"_s, m_password);
    form->addRow(QString(), m_message);
    form->setContentsMargins(40, 8, 40, 8);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(u"操作提示"_s, status));
    status->addWidget(new QLabel(u"单击登录按钮直接进入系统"_s, status), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(banner);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(status);
    setFixedSize(380, 300);

    // Letters are forced to upper case as they are typed.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires only on user edits, not on this setText, so the handler does not
        // recurse. The cursor is put back because setText moves it to the end.
        const int pos = m_number->cursorPosition();
        m_number->setText(t.toUpper());
        m_number->setCursorPosition(pos);
    });
    // Enter in the number field moves focus to the password, which also fires the number's
    // focus-out lookup.
    connect(m_number, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_name, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &LoginWindow::doLogin);
    connect(m_login, &QToolButton::clicked, this, &LoginWindow::doLogin);
    // Inside an MDI area the sub-window is closed, so no empty frame remains; standalone, the
    // widget closes itself.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
        else close();
    });
    m_number->installEventFilter(this);
    m_number->setFocus();
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every focus loss of the number field triggers a lookup; the event is then passed on
    // unchanged.
    if (watched == m_number && event->type() == QEvent::FocusOut) lookupName();
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::lookupName() {
    const QString no = m_number->text().trimmed();
    // An empty number is left alone, so tabbing through an empty form raises no warning.
    if (no.isEmpty()) return;
    try {
        if (const auto name = lookupUserName(m_ctx.db(), no)) {
            m_name->setText(*name);
            return;
        }
    } catch (const DbError& e) {
        // A database error keeps the typed number and any name shown.
        m_ctx.prompts().error(e.message());
        return;
    }
    // An unknown number is cleared along with any earlier name, and focus returns to it before the
    // warning appears.
    m_number->setFocus();
    m_number->clear();
    m_name->clear();
    m_ctx.prompts().message(u"用户编号不正确!,请重新输入!"_s, u"提示信息"_s, Prompts::Icon::Warning);
}

void LoginWindow::doLogin() {
    Result r;
    try {
        // The texts go to login untrimmed, and its Result names the failing field.
        r = login(m_ctx, m_number->text(), m_password->text());
    } catch (const DbError& e) {
        m_ctx.prompts().error(e.message());
        return;
    }
    if (!r) {
        // A failure on the user number is shown in the red message line with focus back on the
        // number; any other failure clears the password and shows a message box.
        if (r.field() == u"用户编号"_s) {
            m_number->setFocus();
            m_message->setText(r.message());
        } else {
            m_password->setFocus();
            m_password->clear();
            m_ctx.prompts().message(r.message());
        }
        return;
    }
    // Clears any message left by an earlier failed attempt.
    m_message->clear();
    // Close first: what the login publishes may open other windows.
    if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->close();
    else close();
    if (m_onSuccess) m_onSuccess();
}

} // namespace tarvik
