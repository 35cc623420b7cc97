#pragma once

#include "forms/DocumentWindow.h"

class QDateEdit;
class QLineEdit;

namespace tarvik {

// "操作流水查询": the operation log of the organisation by period, operator
// and text, newest first.
class WorkflowWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit WorkflowWindow(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* operatorEdit() const { return m_operator; }
    QLineEdit* contentEdit() const { return m_content; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_operator;
    QLineEdit* m_content;
    QDateEdit* m_from;
    QDateEdit* m_to;
};

} // namespace tarvik
