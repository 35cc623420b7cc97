#include "core/report/StoredPrint.h"

#include "core/Rights.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvik {

void seedPrintFormat(Database& db, const QString& name, const QString& master, const QString& detail) {
    if (db.exists(u"SELECT 1 FROM Sys_打印格式表 WHERE 报表名称 = ?"_s, {name})) return;
    db.exec(u"INSERT INTO Sys_打印格式表 (报表名称, 生效标志, 主SQL语句, 子SQL语句) VALUES (?, 1, ?, ?)"_s,
            {name, master, detail});
}

QString printFormatMissingMessage() { return u"报表系统表的数据被人为破坏，请与开发商联系！"_s; }

QHash<QString, QVariant> sessionVariables(const AppContext& ctx) {
    const Session& s = ctx.session();
    return {{u"OrganName"_s, s.organName},       {u"OrganPhone"_s, s.organPhone},
            {u"OrganFax"_s, s.organFax},         {u"OrganAddress"_s, s.organAddress},
            {u"OrganContact"_s, s.organContact}, {u"UserName"_s, s.userName},
            {u"Date"_s, ctx.today()}};
}

namespace {

// A stored statement as it is appended to: without the trailing semicolon
// an editor may have left.
QString storedStatement(const QString& sql) {
    QString s = sql.trimmed();
    while (s.endsWith(u';')) s = s.chopped(1).trimmed();
    return s;
}

const QString kPrintRight = u"打印"_s;

// The key column is written by the calling code; it is checked to be a plain
// (optionally table-qualified) column name all the same, because it becomes
// part of the statement text.
bool isPlainColumn(const QString& column) {
    static const QRegularExpression re(u"^\\w+(\\.\\w+)?$"_s, QRegularExpression::UseUnicodePropertiesOption);
    return re.match(column).hasMatch();
}

ResultOf<RenderedReport> render(const AppContext& ctx, const QString& layoutName, QList<DataSet> sets,
                                const QHash<QString, QString>& texts) {
    ResultOf<ReportLayout> layout = loadLayout(layoutName);
    if (!layout) return layout.status();
    RenderInputs inputs;
    inputs.dataSets = std::move(sets);
    inputs.texts = texts;
    inputs.variables = sessionVariables(ctx);
    return renderReport(layout.value(), inputs);
}

} // namespace

ResultOf<RenderedReport> printStoredDocument(const AppContext& ctx, const StoredPrintRequest& request) {
    if (Result gate = requireRight(ctx, request.function, kPrintRight); !gate) return gate;

    Query format(ctx.db(), u"SELECT 主SQL语句, 子SQL语句 FROM Sys_打印格式表 WHERE 报表名称 = ? AND 生效标志 = 1 "
                           u"ORDER BY 序号"_s);
    format.bind(request.reportName).exec();
    if (!format.next()) return Result::fail(printFormatMissingMessage());
    const QString masterSql = storedStatement(format.text(0));
    const QString detailSql = storedStatement(format.text(1));

    const QString detailKey = request.detailKeyColumn.isEmpty() ? request.keyColumn : request.detailKeyColumn;
    if ((request.storedMaster && !isPlainColumn(request.keyColumn)) || (request.storedDetail && !isPlainColumn(detailKey)))
        return Result::fail(u"打印格式“%1”的关键字段名无效"_s.arg(request.reportName));

    // The stored statements are the site's own SELECTs without WHERE; they
    // run as stored, restricted by the key with the number bound as a value.
    QList<DataSet> sets;
    if (request.storedMaster) {
        if (masterSql.isEmpty()) return Result::fail(printFormatMissingMessage());
        sets.append(loadDataSet(ctx.db(), u"MainDB"_s, masterSql + u" WHERE ("_s + request.keyColumn + u" = ?)"_s,
                                {request.documentNo}));
    }
    if (request.storedDetail) {
        if (detailSql.isEmpty()) return Result::fail(printFormatMissingMessage());
        sets.append(loadDataSet(ctx.db(), u"SubDB"_s, detailSql + u" WHERE ("_s + detailKey + u" = ?)"_s,
                                {request.documentNo}));
    }
    sets.append(request.ownSets);
    return render(ctx, request.layoutName, std::move(sets), request.texts);
}

ResultOf<RenderedReport> printOwnResult(const AppContext& ctx, const QString& function, const QString& layoutName,
                                        const QList<DataSet>& sets, const QHash<QString, QString>& texts) {
    if (Result gate = requireRight(ctx, function, kPrintRight); !gate) return gate;
    return render(ctx, layoutName, sets, texts);
}

} // namespace tarvik
