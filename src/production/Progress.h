#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

// One progress entry (Pro_生产进度表): what a worker did on one process of
// an order.
struct ProgressEntry {
    qint64 id = 0;          // 序号: 0 for an entry not stored yet
    QString order;          // 生产单号
    QString product;        // 物料编号: the order's product
    QString productName;    // 部件名称 (shown as "产品名称")
    QDateTime date;         // 日期
    QString machine;        // 机台号
    QString processCode;    // 工序编号
    QString processName;    // 工序名称
    QString processContent; // 工序内容
    double rate = 0;        // 工序单价
    QString team;           // 班组名称
    QString worker;         // 员工编号
    QString workerName;     // 员工姓名
    double received = 0;    // 接收数量
    double done = 0;        // 完成数量
    double good = 0;        // 合格数量: what the process total gains, and what is paid
    double scrap = 0;       // 废品数量
    double hours = 0;       // 耗用工时
    double overtime = 0;    // 加班工时: part of the hours
    double factor = 1.2;    // 工资倍率 (shown as "加班倍率")
    QString batch;          // 材料批号: carried, not edited
    QString materialSize;   // 材料规格: carried
    double issued = 0;      // 发料数量: carried
    double due = 0;         // 本批应做: carried
    QString enteredBy;      // 录入员: written by the save
    QString inspector;      // 质检员
    QString remark;         // 备注

    // 金额合计, unrounded: the overtime share of the hours is paid at the
    // factor, the rest at 1; without hours the rate times the good pieces.
    double wage() const;
};

struct ProgressFilter {
    QString column; // one of ProgressService::criteriaColumns(); ignored when text is empty
    QString text;
    QDate from, to; // 日期, inclusive
};

// Production progress: entries per order, process and worker, and the order's
// process totals (Pro_生产工序子表.完成数量 and 废品总数) they feed. Every
// save is one transaction with its checks first; the totals move by relative
// updates, by the entry's good and scrap quantities.
class ProgressService {
public:
    explicit ProgressService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 生产进度录入
    static QString editFunction();  // 生产进度修改
    static QString findFunction();  // 生产进度查询

    // A typed order number (or part of it): the organisation's one approved
    // order whose number contains the text, as a new row (today, the
    // product, 接收/完成/合格数量 = 订单数量, factor 1.2, inspector the
    // operator). Refused when none or several match.
    ResultOf<ProgressEntry> rowForOrder(const QString& typed) const;

    // The checks of a save on the grid's rows, in order, each naming the
    // column to return to.
    static Result checkRows(const QList<ProgressEntry>& rows);

    // "保存" of the entry window: appends the rows with the order's process
    // totals raised; log "录入" + caption + " 信息.". Refused when nothing is
    // pending, a row's order is not (or no longer) approved, or its process
    // is not one of the order's.
    Result add(const QList<ProgressEntry>& rows, const QString& caption);

    // The stored entries of an order by 序号.
    QList<ProgressEntry> entries(const QString& order) const;

    // "保存" of the edit window: the entries `loaded` (as entries() gave
    // them) are read again under lock and refused if one changed or went;
    // their quantities leave the process totals, they are deleted, and
    // `rows` are appended as on entry. Entries of the order added elsewhere
    // meanwhile stay. Log "修改" + caption + " 信息.".
    Result replace(const QList<ProgressEntry>& loaded, const QList<ProgressEntry>& rows,
                   const QString& caption);

    // The progress query: the organisation's entries with the order's client
    // and product, by 序号.
    static QStringList criteriaColumns();
    ProgressFilter findDefaults() const; // today − 1 to today
    DataSet findList(const ProgressFilter& filter) const;

    static QString savedMessage();    // 新建的生产进度信息保存成功!
    static QString modifiedMessage(); // 修改生产进度信息保存成功!

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
