#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace tarvik {

// The message when no print format row is in force for a document kind.
QString printFormatMissingMessage();

// A module's print format row (schema step): the statements of a document
// kind, in force, unless a row of that name is already there (a site may
// have changed it).
void seedPrintFormat(Database& db, const QString& name, const QString& master, const QString& detail = {});

// A document printed with the statements of its row in Sys_打印格式表.
struct StoredPrintRequest {
    QString function;        // the window's caption, for the rights gate ("打印")
    QString reportName;      // 报表名称 of the print format row: "入库单", "收款单", …
    QString keyColumn;       // the key the stored statements are restricted by; fixed text of the calling code
    QString detailKeyColumn; // when the detail is keyed differently ("Pur_采购单子表.采购单号"); empty = keyColumn
    QVariant documentNo;     // bound as a value, never pasted into the statement
    QString layoutName;      // the file Reports/<layoutName>.xml
    bool storedMaster = true;  // "MainDB" from 主SQL语句
    bool storedDetail = false; // "SubDB" from 子SQL语句
    QList<DataSet> ownSets;    // the window's own sets ("SubDB" lines, "ArtDB", …)
    QHash<QString, QString> texts; // named text objects ("Memo29" → capital figures)
};

// Rights gate, print format row, stored sets (statement + " WHERE (key = ?)"),
// layout, named texts: the rendered pages, or the failure to show. A document
// number without rows renders a form without data, not a failure.
ResultOf<RenderedReport> printStoredDocument(const AppContext& ctx, const StoredPrintRequest& request);

// A window's own result: rights gate, layout, sets and named texts.
ResultOf<RenderedReport> printOwnResult(const AppContext& ctx, const QString& function, const QString& layoutName,
                                        const QList<DataSet>& sets, const QHash<QString, QString>& texts = {});

// The variables every layout may use: [OrganName], [OrganPhone], [OrganFax],
// [OrganAddress], [OrganContact], [UserName], [Date] (today, by the context's clock).
QHash<QString, QVariant> sessionVariables(const AppContext& ctx);

} // namespace tarvik
