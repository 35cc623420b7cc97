/*
 * Declares the password window. It exposes the user label and the three boxes, and overrides the
 * event filter that drives the per-box checks.
 */
#pragma once

#include "forms/DataWindow.h"

class QLabel;
class QLineEdit;

namespace tarvik {

// "修改密码": the logged-in user changes the password.
class PasswordWindow : public DataWindow {
    Q_OBJECT
public:
    explicit PasswordWindow(AppContext& ctx, QWidget* parent = nullptr);

    QLabel* userLabel() const { return m_user; }
    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* repeatEdit() const { return m_repeat; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leftOld();
    void leftNew();
    void save();

    QLabel* m_user;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
    // True while a check or a save runs; eventFilter ignores focus-out events then.
    bool m_checking = false;
};

} // namespace tarvik
