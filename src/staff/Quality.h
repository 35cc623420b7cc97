#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvik {

// One quality event (CRM_质量跟踪表): a customer complaint, a process
// adjustment, a production problem or an incoming-material case (several
// kinds may be set), with its analysis, remedy, result and attached document.
struct QualityRecord {
    qint64 key = 0;         // 序号 (0 until stored)
    QDate date;             // 日期
    QString client;         // 客户名称 (empty for incoming material)
    QString provider;       // 供应商名称 (incoming material only)
    QString product;        // 产品图号, shown as 物料名称
    QString orderNo;        // 订单编号
    double quantity = 0;    // 订单数量
    QString source;         // 数据来源
    QString drawing;        // 客户来图
    QString sample;         // 客户来样
    QString remark;         // 备注
    QString description;    // 描述分析
    QString measures;       // 改善措施
    QString result;         // 结果
    QString fileName;       // 文件编号: the attachment's name, its last component only
    bool complaint = false;  // 质量投诉
    bool adjustment = false; // 工艺调整
    bool production = false; // 生产问题
    bool incoming = false;   // 来料质量
    bool closed = false;     // 完成标志
    // The attached document chosen in the window: set, it replaces the
    // stored bytes (with fileName); unset, the stored ones stay.
    std::optional<QByteArray> attachment;
};

struct QualityFilter {
    enum class Completion { All, Closed, Open };
    QString column; // one of QualityService::criteriaColumns(); ignored when text is empty
    QString text;
    QDate from, to; // 日期, inclusive; invalid = open
    bool complaint = false, adjustment = false, production = false;
    bool incoming = false; // 来料质量: ticked lists only incoming-material cases, else only the others
    Completion completion = Completion::All;
};

// The quality register: entry ("质量信息录入"), changes ("质量信息修改"),
// the query of both variants, deletion, and the attached documents.
class QualityService {
public:
    explicit QualityService(const AppContext& ctx) : m_ctx(ctx) {}

    static QString entryFunction(); // 质量信息录入
    static QString editFunction();  // 质量信息修改
    static QString findFunction();  // 质量信息查询
    // 条件类别 of the query, in the order shown.
    static QStringList criteriaColumns();
    static QString savedMessage();    // 质量信息保存成功!!
    static QString modifiedMessage(); // 经修改的质量信息保存成功!!

    // A new record with every field; returns its 序号.
    ResultOf<qint64> create(const QualityRecord& r);
    // Replaces the fields of the stored record r.key (its attachment only
    // when r.attachment is set); refused when it was deleted meanwhile.
    Result modify(const QualityRecord& r);
    // Deletes a record after the rights gate of `function` with "删除";
    // refused when it is closed or gone (read under lock).
    Result remove(qint64 key, const QString& function);
    std::optional<QualityRecord> load(qint64 key) const;

    // The query: 序号, 日期, 客户名称, 产品图号, 订单编号, 质量投诉, 工艺调整,
    // 生产问题, 完成标志, 文件编号, 数据来源, 供应商名称, 来料质量, by 序号.
    DataSet find(const QualityFilter& f) const;

    // Writes the record's attachment into the settings' attachment folder
    // under the last component of its stored name, tells the user where and
    // opens it with the desktop's handler. Returns the file written; a
    // record without one fails without a message.
    ResultOf<QString> openAttachment(qint64 key);

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
