#pragma once

#include "core/Database.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One line of an other-issue request.
struct OtherRequestLine {
    QString material;      // 物料编号 (held, hidden)
    QString description;   // 物料描述 (shown, not stored)
    QString size;          // 规格 (shown, not stored)
    QString unit;          // 单位
    double requested = 0;  // 申请数量
    double approved = 0;   // 审批数量: set by the approver (0 until then)
    QString remark;        // 备注
    // Shown by the approval window: the organisation's stock row of the material.
    double price = 0;      // 单价 = 平均成本 rounded to 4 decimals (0 without a row)
    double stock = 0;      // 实有库存 rounded to 3 decimals

    double amount() const; // 金额合计 = 审批数量 × 单价
};

// An other-issue request (Lib_其他出库申请单主表 with its lines).
struct OtherRequest {
    QString number;      // 申请编号 (drawn at save)
    QDate date;          // 申请日期
    QDate needed;        // 需求日期
    QString department;  // 申请部门: the department's name
    QString reason;      // 申请原因
    QString requester;   // 申请人
    QString enteredBy;   // 填单人 (read only: the save writes the operator)
    QString remark;      // 备注
    QList<OtherRequestLine> lines;

    // Kept by the approval and the issue; read only here.
    bool decided = false;   // 审批标志
    bool approved = false;  // 通过标志
    QString approver;       // 审批人
    QDateTime decidedAt;    // 审批日期
    QString approvalRemark; // 审批意见
    bool issued = false;    // 出库标志
    QString issueNo;        // 出库单号
};

struct OtherRequestFilter {
    QString column; // one of OtherRequestService::criteriaColumns(); ignored when text is empty
    QString text;
    QDate from, to; // 申请日期, inclusive; invalid = open
};

// Other-issue requests: entry (approved at once unless the organisation's
// switch 其他出库审批 is on), the approver's decision, query, display and
// print. Approved requests not yet issued are the source "其他出库申请" of
// "其他出库" issues (registerOtherRequestSource), whose save sets
// 出库标志/出库单号.
class OtherRequestService {
public:
    explicit OtherRequestService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction();    // 其他出库申请
    static QString approvalFunction(); // 其他出库审批
    static QString findFunction();     // 其他出库查询

    QString previewNumber(const QDate& day) const;
    // A material already in the request is refused with "该项物料已经存在, 不能重复选择!".
    static Result checkNewLine(const QList<OtherRequestLine>& lines, const QString& material);
    // A line for a material chosen in the material picker.
    ResultOf<OtherRequestLine> materialLine(const QString& material) const;

    // Stores a new request under a number drawn inside the save.
    ResultOf<QString> create(const OtherRequest& request);
    // The approver refuses: the trimmed remark must not be empty.
    Result refuse(const QString& number, const QString& remark);
    // The approver approves with the lines as changed, in one transaction;
    // refused when the request was deleted or issued meanwhile.
    Result approve(const QString& number, const QString& remark, const QList<OtherRequestLine>& lines);

    // With each line's 单价 and 实有库存 filled.
    std::optional<OtherRequest> load(const QString& number) const;
    static QStringList criteriaColumns();
    DataSet approvalList(const OtherRequestFilter& filter) const; // undecided or refused, newest first
    DataSet findList(const OtherRequestFilter& filter) const;
    // The query's opening criteria: the first column, no text, today − 30 to today.
    OtherRequestFilter findDefaults() const;
    // Prints with the stored format "其他出库申请单" and the layout 其他出库申请单.
    ResultOf<RenderedReport> print(const QString& function, const QString& number) const;

    static QString savedMessage();    // 其他出库申请单保存成功!
    static QString approvedMessage(); // 其他出库单审批完毕, 按确定按钮后将会返回主窗口!

private:
    const AppContext& m_ctx;
};

// Registers approved requests not yet issued as the source "其他出库申请" of
// "其他出库" issues.
void registerOtherRequestSource();

} // namespace tarvik
