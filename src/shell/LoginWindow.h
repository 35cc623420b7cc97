/*
 * Declares the login widget that identifies the operator. It holds the number, name and password
 * fields, a message line, and login and close buttons, and exposes them through accessors. It also
 * keeps the application context and the callback it was built with, and filters events of the
 * objects it watches.
 */
#pragma once

#include "core/Session.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvik {

// Sys_LoginForm: identifies the operator. The same window serves for logging
// in under another name without restarting.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    // MainWindow passes no parent and hands the widget to QMdiArea::addSubWindow, which reparents
    // it into the subwindow.
    LoginWindow(AppContext& ctx, std::function<void()> onSuccess, QWidget* parent = nullptr);

    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLabel* messageLine() const { return m_message; }
    QToolButton* loginButton() const { return m_login; }

public slots:
    void lookupName();
    void doLogin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    std::function<void()> m_onSuccess;
    QLineEdit* m_number;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLabel* m_message;
    QToolButton* m_login;
    QToolButton* m_close;
};

} // namespace tarvik
