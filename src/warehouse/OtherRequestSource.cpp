#include "warehouse/OtherIssueRequests.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

using namespace Qt::StringLiterals;

// Approved other-issue requests as the source documents of "其他出库"
// issues: the issue takes each line's approved quantity, the stock row of the
// organisation that the material has (whatever its warehouse), and the
// department that asked; its save marks the request issued.

namespace tarvik {

namespace {

const QString kNumberField = u"对应单号"_s;

// The request's state (locked when `lock`): a row of 通过标志, 出库标志, or none.
Database::Statement requestState(const AppContext& ctx, const QString& number, bool lock) {
    return {u"SELECT 通过标志, 出库标志 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ? AND 机构编号 = ?"_s +
                (lock ? ctx.db().dialect().forUpdate() : QString()),
            {number, ctx.organCode()}};
}

// Whether a request in this state can still be issued.
Result issuable(const QList<QVariantList>& rows) {
    if (rows.isEmpty()) return Result::fail(u"系统中没有您所选择的其他出库申请单信息!"_s, kNumberField);
    if (rows[0].value(1).toInt() != 0) return Result::fail(u"该其他出库申请单已经出库, 不能再出库!"_s, kNumberField);
    if (rows[0].value(0).toInt() == 0) return Result::fail(u"该其他出库申请单没有通过审批, 不能出库!"_s, kNumberField);
    return Result::ok();
}

Result openRequest(const AppContext& ctx, const QString& number, bool lock) {
    const Database::Statement st = requestState(ctx, number, lock);
    Query q(ctx.db(), st.sql);
    q.bindAll(st.values).exec();
    QList<QVariantList> rows;
    while (q.next()) rows << q.row();
    return issuable(rows);
}

// A request locked by an issue: marked issued with the number.
class OtherRequestClaim : public SourceClaim {
public:
    explicit OtherRequestClaim(QString number) : m_number(std::move(number)) {}

    void applyLine(PostingRun&, const SourceLine&) override {}
    void finish(PostingRun& run, const QString& number, double) override {
        run.batch().add(u"UPDATE Lib_其他出库申请单主表 SET 出库标志 = 1, 出库单号 = ? WHERE 申请编号 = ? AND 机构编号 = ?"_s,
                        {number, m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
};

class OtherRequestSource : public SourceDocuments {
public:
    explicit OtherRequestSource(const AppContext& ctx) : m_ctx(ctx) {}

    // Every approved request not yet issued, newest first; the picker has no search text.
    DocumentRows offer(const QString&) const override {
        Query q(m_ctx.db(), u"SELECT 申请编号, 申请日期, 需求日期, 申请部门, 申请人, 审批标志, 通过标志 "
                            u"FROM Lib_其他出库申请单主表 WHERE 机构编号 = ? AND 通过标志 = 1 AND 出库标志 = 0 "
                            u"ORDER BY 申请日期 DESC, 申请编号 DESC"_s);
        q.bind(m_ctx.organCode()).exec();
        DocumentRows rows = dataSetFromQuery({}, q);
        for (QVariantList& row : rows.rows)
            for (QVariant& v : row)
                if (v.metaType().id() == QMetaType::QDateTime) v = v.toDateTime().date();
        return rows;
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        if (Result r = openRequest(m_ctx, number, false); !r) return r;
        Database& db = m_ctx.db();
        const QString organ = m_ctx.organCode();
        SourceFill fill;
        // The department by the name the request keeps.
        Query d(db, u"SELECT p.部门编号, p.部门名称 FROM Lib_其他出库申请单主表 h JOIN Bas_部门信息表 p "
                    u"ON p.部门名称 = h.申请部门 AND p.机构编号 = h.机构编号 WHERE h.申请编号 = ? AND h.机构编号 = ? "
                    u"ORDER BY p.部门编号"_s);
        d.bind(number).bind(organ).exec();
        if (d.next()) {
            fill.partyCode = d.text(0);
            fill.partyName = d.text(1);
        } else {
            fill.partyName = db.scalar(u"SELECT 申请部门 FROM Lib_其他出库申请单主表 WHERE 申请编号 = ? AND 机构编号 = ?"_s,
                                       {number, organ})
                                 .toString();
        }
        Query l(db, u"SELECT d.物料编号, m.物料描述, m.规格, m.单位, d.审批数量, d.申请数量, s.仓库编号, s.平均成本 "
                    u"FROM Lib_其他出库申请单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                    u"LEFT JOIN Lib_库存信息表 s ON s.序号 = (SELECT MIN(x.序号) FROM Lib_库存信息表 x "
                    u"WHERE x.机构编号 = ? AND x.物料编号 = d.物料编号) "
                    u"WHERE d.申请编号 = ? ORDER BY d.序号"_s);
        l.bind(organ).bind(number).exec();
        while (l.next()) {
            SourceFillLine line;
            line.material = l.text(0);
            line.name = l.text(1);
            line.size = l.text(2);
            line.unit = l.text(3);
            line.quantity = roundQty(l.num(4));
            line.ordered = roundQty(l.num(5));
            line.warehouse = l.text(6); // empty without a stock row: the line is skipped at save
            line.price = l.num(7);
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>&) override {
        if (Result r = openRequest(m_ctx, number, true); !r) return r;
        return std::unique_ptr<SourceClaim>(std::make_unique<OtherRequestClaim>(number));
    }

    // PostgreSQL: the request locked with the save's BEGIN.
    std::optional<Database::Statement> claimStatement(const QString& number, const QList<SourceLine>&) const override {
        return requestState(m_ctx, number, true);
    }
    ResultOf<std::unique_ptr<SourceClaim>> claimFrom(const QString& number, const QList<SourceLine>&,
                                                     const QList<QVariantList>& rows) override {
        if (Result r = issuable(rows); !r) return r;
        return std::unique_ptr<SourceClaim>(std::make_unique<OtherRequestClaim>(number));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerOtherRequestSource() {
    registerSourceDocuments(u"其他出库申请"_s,
                            [](const AppContext& ctx) { return std::make_unique<OtherRequestSource>(ctx); });
}

} // namespace tarvik
