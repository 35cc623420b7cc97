/*
 * A query window over the operation log. 查询 reads the operator, content and date range into a
 * WorkflowFilter, and the matching lines fill the result grid as time, content and operator. The
 * dates start at defaultWorkflowFilter's values, and Enter in either text box presses 查询.
 */
#include "admin/ui/WorkflowWindow.h"

#include "admin/WorkflowQuery.h"
#include "forms/DataGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tarvik {

WorkflowWindow::WorkflowWindow(AppContext& ctx, QWidget* parent) : QueryWindow(ctx, parent) {
    setWindowTitle(u"操作流水查询"_s);
    addStandardButtons({u"查询"_s, u" 关闭 "_s});

    const WorkflowFilter defaults = defaultWorkflowFilter(ctx);
    m_operator = new QLineEdit(criteriaArea());
    m_content = new QLineEdit(criteriaArea());
    // Only the operator box is limited, to 24 characters; the content box takes any length.
    m_operator->setMaxLength(24);
    for (QLineEdit* e : {m_operator, m_content}) e->installEventFilter(this); // Enter presses 查询
    // Both date boxes share one setup: calendar pop-up and a yyyy-MM-dd display.
    const auto dateEdit = [&](const QDate& value) {
        auto* d = new QDateEdit(value, criteriaArea());
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        return d;
    };
    m_from = dateEdit(defaults.from);
    m_to = dateEdit(defaults.to);
    registerField(u"操作员"_s, m_operator);
    registerField(u"业务内容"_s, m_content);
    registerField(u"日期(起)"_s, m_from);
    registerField(u"日期(止)"_s, m_to);

    auto* grid = new QGridLayout(criteriaArea());
    grid->addWidget(new QLabel(u"操作员"_s), 0, 0);
    grid->addWidget(m_operator, 0, 1);
    grid->addWidget(new QLabel(u"业务内容"_s), 0, 2);
    grid->addWidget(m_content, 0, 3);
    grid->addWidget(new QLabel(u"日期(起)"_s), 1, 0);
    grid->addWidget(m_from, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"日期(止)"_s), 1, 2);
    grid->addWidget(m_to, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);

    // The time column shows seconds, for example 2000-01-01 08:30:05.
    GridColumn time = GridColumn::date(u"发生时间"_s, {}, 140);
    time.format = u"yyyy-MM-dd HH:mm:ss"_s;
    result()->setColumns({time, GridColumn::text(u"操作内容"_s, {}, 420), GridColumn::text(u"操作员"_s, {}, 90)});
    resize(760, 520);
}

bool WorkflowWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_operator || watched == m_content) && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Only a plain Return or keypad Enter presses 查询; with any modifier held the key goes on
        // to the base filter.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            press(u"查询"_s);
            // The key is consumed so the box does not act on it as well.
            return true;
        }
    }
    return QueryWindow::eventFilter(watched, event);
}

void WorkflowWindow::runQuery() {
    WorkflowFilter f;
    // The dates are passed as they stand; a start date after the end date is not rejected here.
    f.from = m_from->date();
    f.to = m_to->date();
    f.operatorName = m_operator->text();
    f.content = m_content->text();
    QList<QVariantList> rows;
    for (const WorkflowLine& line : findWorkflow(ctx(), f))
        rows.append({line.time, line.content, line.operatorName});
    // The grid's rows are replaced in full; no match leaves it empty.
    result()->model()->setRows(rows);
}

} // namespace tarvik
