/*
 * Offers the organisation's open sales notes (完成标志 = 0) as the source "销售单" of issues, and
 * registers it together with the other-issue request source. The picker lists the open notes,
 * which can be narrowed by customer name. fill copies a note's header and lines into the issue
 * without locking. claim locks the note, checks again that it is open, and prices each issued line
 * by the note's own prices to get the billed amount. The claim it returns closes the note when the
 * issue's save finishes.
 */
#include "warehouse/SalesNoteSource.h"
#include "warehouse/OtherIssueRequests.h"

#include "core/BatchSql.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/Text.h"
#include "warehouse/PostingSave.h"
#include "warehouse/SourceDocuments.h"

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

const QString kNumberField = u"对应单号"_s;

QString noteMissingMessage() { return u"系统中没有您所选择的销售单信息!"_s; }
QString noteClosedMessage() { return u"该销售单已经出库, 不能再出库!"_s; }

// The open note of the organisation (locked when `lock`): its state, or the refusal.
Result openNote(const AppContext& ctx, const QString& number, bool lock) {
    Database& db = ctx.db();
    Query q(db, u"SELECT 完成标志 FROM Sel_销售单主表 WHERE 销售单号 = ? AND 机构编号 = ?"_s +
                    (lock ? db.dialect().forUpdate() : QString()));
    q.bind(number).bind(ctx.organCode()).exec();
    // A note that is missing and a note already issued get different refusals, both tied to the
    // 对应单号 field.
    if (!q.next()) return Result::fail(noteMissingMessage(), kNumberField);
    if (q.flag(u"完成标志"_s)) return Result::fail(noteClosedMessage(), kNumberField);
    return Result::ok();
}

// A note locked by an issue: what its lines bill, and the note closed.
class SalesNoteClaim : public SourceClaim {
public:
    SalesNoteClaim(QString number, double billed) : m_number(std::move(number)), m_billed(billed) {}

    void applyLine(PostingRun&, const SourceLine&) override {}
    double billed() const override { return m_billed; }
    // The issue's number and amount are not used. Finishing only queues the update of 完成标志 in the
    // save's batch, so the note is closed in the same commit as the issue.
    void finish(PostingRun& run, const QString&, double) override {
        run.batch().add(u"UPDATE Sel_销售单主表 SET 完成标志 = 1 WHERE 销售单号 = ? AND 机构编号 = ?"_s,
                        {m_number, run.ctx().organCode()});
    }

private:
    QString m_number;
    double m_billed = 0;
};

class SalesNoteSource : public SourceDocuments {
public:
    explicit SalesNoteSource(const AppContext& ctx) : m_ctx(ctx) {}

    DocumentRows offer(const QString& customerText) const override {
        QString sql = u"SELECT 销售单号, 日期, 客户名称, 支付方式, 销售员, 销售总价 FROM Sel_销售单主表 "
                      u"WHERE 机构编号 = ? AND 完成标志 = 0"_s;
        QVariantList values{m_ctx.organCode()};
        // Blank or whitespace-only text lists every open note. Otherwise the trimmed text is
        // matched as a contained pattern in 客户名称.
        if (!customerText.trimmed().isEmpty()) {
            sql += u" AND 客户名称 LIKE ?"_s + likeEscapeClause();
            values << containsPattern(customerText.trimmed());
        }
        Query q(m_ctx.db(), sql + u" ORDER BY 销售单号"_s);
        q.bindAll(values).exec();
        return dataSetFromQuery({}, q);
    }

    ResultOf<SourceFill> fill(const QString& number) const override {
        if (Result r = openNote(m_ctx, number, false); !r) return r;
        Database& db = m_ctx.db();
        Query h(db, u"SELECT 客户名称, 支付方式, 销售员 FROM Sel_销售单主表 WHERE 销售单号 = ? AND 机构编号 = ?"_s);
        h.bind(number).bind(m_ctx.organCode()).exec();
        // The note can disappear between the check and this read, and that case is refused with
        // the same message as a missing note.
        if (!h.next()) return Result::fail(noteMissingMessage(), kNumberField);
        SourceFill fill;
        fill.partyName = h.text(0); // by name: the issue looks the customer up
        // A null 支付方式 leaves the fill's payment as it was instead of setting an empty text.
        if (!h.isNull(u"支付方式"_s)) fill.payment = h.text(1);
        fill.signer = h.text(2);
        Query l(db, u"SELECT d.仓库编号, d.物料编号, m.物料描述, m.规格, d.销售单位, d.销售数量, d.销售单价 "
                    u"FROM Sel_销售单子表 d LEFT JOIN Bas_物料信息表 m ON m.物料编号 = d.物料编号 "
                    u"WHERE d.销售单号 = ? ORDER BY d.序号"_s);
        l.bind(number).exec();
        while (l.next()) {
            SourceFillLine line;
            line.warehouse = l.text(0);
            line.material = l.text(1);
            line.name = l.text(2);
            line.size = l.text(3);
            line.unit = l.text(4);
            line.quantity = roundQty(l.num(5));
            // The note has no separate ordered figure, so the rounded sold quantity also serves as
            // the ordered one.
            line.ordered = line.quantity;
            line.billPrice = l.num(6);
            fill.lines << line;
        }
        return fill;
    }

    ResultOf<std::unique_ptr<SourceClaim>> claim(const QString& number, const QList<SourceLine>& lines) override {
        // The check is repeated with the row locked because fill ran without a lock and the note
        // may have been issued since. The lock is held until the save's transaction ends.
        if (Result r = openNote(m_ctx, number, true); !r) return r;
        // The note's prices by material, in line order: the lines of
        // a material take them in turn (the last one again past the end).
        QHash<QString, QList<double>> prices;
        Query q(m_ctx.db(), u"SELECT 物料编号, 销售单价 FROM Sel_销售单子表 WHERE 销售单号 = ? ORDER BY 序号"_s);
        q.bind(number).exec();
        while (q.next()) prices[q.text(0)] << q.num(1);
        QHash<QString, int> taken;
        double billed = 0;
        for (const SourceLine& l : lines) {
            const auto it = prices.constFind(l.material);
            // If the note does not hold a material, the whole claim is refused, and the save
            // writes nothing.
            if (it == prices.constEnd())
                return Result::fail(u"销售单中没有物料%1, 不能出库!"_s.arg(l.material), u"物料编号"_s);
            // For example, if the note has material A twice at 2.0 and then 3.0, three issued
            // lines of A take 2.0, 3.0 and 3.0 again.
            const int i = std::min<int>(taken[l.material]++, int(it->size()) - 1);
            // Each line's amount is rounded to money before it is added, and the sum is rounded
            // once more when the claim is made.
            billed += roundMoney(l.quantity * it->at(i));
        }
        return std::unique_ptr<SourceClaim>(std::make_unique<SalesNoteClaim>(number, roundMoney(billed)));
    }

private:
    const AppContext& m_ctx;
};

} // namespace

void registerWarehouseModule() {
    registerSourceDocuments(u"销售单"_s, [](const AppContext& ctx) { return std::make_unique<SalesNoteSource>(ctx); });
    // Both sources go into the same name-keyed registry. Registering again under either name would
    // replace that factory.
    registerOtherRequestSource();
}

} // namespace tarvik
