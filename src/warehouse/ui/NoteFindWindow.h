#pragma once

#include "forms/DocumentForm.h"
#include "warehouse/SourceDocuments.h"

#include <functional>

namespace tarvik {

// What a query of stored stock notes shows: its criteria columns, the list
// (the first column is the note's number) and the display a note opens in.
struct NoteFindSetup {
    QStringList criteriaColumns;
    QList<GridColumn> columns;
    QString display; // the display window's kind
    // The notes of the organisation whose `column` contains `text`, dated from..to.
    std::function<DocumentRows(const AppContext&, const QString& column, const QString& text, const QDate& from,
                               const QDate& to)>
        rows;
};

// The query of a kind of stock note: "条件类别", "查询条件" and the dates
// (the last ten days at first); 查看 or a double-click opens the chosen
// note in its display window; 导出 as every query.
class NoteFindWindow : public QueryWindow {
    Q_OBJECT
public:
    NoteFindWindow(AppContext& ctx, NoteFindSetup setup, QWidget* parent = nullptr);
    void showSelected(); // 查看

protected:
    void runQuery() override;

private:
    NoteFindSetup m_setup;
    CriteriaBar* m_criteria;
};

} // namespace tarvik
