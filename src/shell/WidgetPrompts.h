#pragma once

#include "core/Prompts.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

namespace tarvik {

// The sliding pop-up notice: slides in at the screen corner with the title
// "提示信息" and one message, stays three seconds, hides on a click.
class MessForm : public QWidget {
    Q_OBJECT
public:
    explicit MessForm(QWidget* parent = nullptr);
    void showMessage(const QString& text);
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_text;
    QPropertyAnimation* m_slide;
    QTimer* m_stay;
};

// Prompts shown as real dialogs, parented to the main window.
class WidgetPrompts : public Prompts {
public:
    explicit WidgetPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text, const QString& caption = {}, Icon icon = Icon::None) override;
    bool confirm(const QString& text, const QString& caption = {}) override;
    void notice(const QString& text) override;
    void error(const QString& text) override;
    QString openFile(const QString& caption, const QString& directory, const QString& filter,
                     const QString& proposedName = {}) override;
    QString saveFile(const QString& caption, const QString& directory, const QString& filter,
                     const QString& proposedName = {}) override;
    QString chooseDirectory(const QString& caption, const QString& directory) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& value = {}) override;
    bool openExternally(const QString& pathOrUrl) override;

private:
    QPointer<QWidget> m_parent;
    QPointer<MessForm> m_notice;
};

} // namespace tarvik
