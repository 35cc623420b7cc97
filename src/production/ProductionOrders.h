#pragma once

#include "core/Result.h"
#include "core/Session.h"
#include "core/report/DataSet.h"
#include "core/report/Renderer.h"
#include "production/OrderStates.h"
#include "production/ProcessData.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tarvik {

// One material of an order (Pro_生产单物料子表) as the order windows show it.
struct OrderMaterial {
    QString partName;      // 部件名称: one of ProductionOrderService::partRoles(), or free text
    QString material;      // 物料编号
    QString description;   // 物料描述 (from the material master; empty when the material is gone)
    QString size;          // 规格型号 = the material's 规格
    QString unit;          // 单位
    double unitUsage = 0;  // 单位用量, 5 decimals
    double needed = 0;     // 需要数量, 3 decimals
    double stock = 0;      // 库存数量: the organisation's 实有库存 when read, stored at save
    QString remark;        // 备注
    double issued = 0;     // 已领数量: kept by requisitions and issues; shown, never typed
    double difference() const; // 差额 = 库存数量 − 需要数量, rounded to 3 decimals
    bool isShort() const { return difference() < 0; } // drawn red on yellow
};

// One process of an order (Pro_生产工序子表).
struct OrderProcess {
    QString code;        // 工序编号
    QString name;        // 工序名称 (from Bas_工序信息表; empty when the process is gone)
    QString content;     // 工序内容
    double rate = 0;     // 工价 = 工序单价
    double output = 0;   // 产量 = 生产数量
    QString remark;      // 备注
    double done = 0;     // 完成数量: kept by progress entries; shown, never typed
    double scrap = 0;    // 废品总数: likewise
};

// One progress row of an order (Pro_生产进度表) as the display shows it.
struct OrderProgress {
    QDateTime date;
    QString processCode, processName, machine, team, worker;
    double received = 0, done = 0, good = 0, scrap = 0;
    double amount = 0;                // 金额合计
    std::optional<double> goodRate;   // 合格率 = 合格 / (合格 + 废品) × 100; none when the sum is 0
};

// A production order: header (Pro_生产单主表), materials, processes, the
// copy of the process data (Pro_生产单工艺子表), pictures.
struct ProductionOrder {
    QString number;           // 生产单号 ("PN"), drawn at save on entry
    QDate date;               // 单据日期
    QDate due;                // 交货日期
    QString clientOrderNo;    // 订单编号 (on screen "客户订单号")
    QString client;           // 客户编号
    QString clientName;       // read from the client master
    QString product;          // 物料编号
    QString productName;      // 物料描述 (read)
    QString productSize;      // 成品规格
    QString productBarcode;   // 产品条码
    QString unit;             // the unit shown ("单位"); not stored
    double quantity = 0;      // 订单数量
    double price = 0;         // 单价
    double metres = 0;        // 生产数量 (on screen "生产米数")
    double outsourcePrice = 0; // 工价 (on screen "委外加工单价", 4 decimals)
    bool outsourced = false;  // 委外标志
    QString processor;        // 部门编号: the outside processor (a provider)
    QString processorName;    // 部门名称
    QString materialText;     // 材料 (the process data's 材质 too)
    QString machine;          // 机台 (= the hidden 印刷机号 at entry)
    QString special;          // 特别要求
    QString remark;           // 备注
    QString maker;            // 制单员
    QString availability;     // 制版状态: set by the save

    // Kept by the other windows; read only here.
    bool reviewed = false;    // 审批标志
    bool passed = false;      // 通过标志
    bool finished = false;    // 完成标志
    bool scheduled = false;   // 排产标志
    QString reviewer;         // 审批人
    QDateTime reviewedAt;     // 审批日期
    QString reviewRemark;     // 审批意见
    double stored = 0;        // 入库数量
    double delivered = 0;     // 已送数量
    QString issueWord, storeWord, deliveryWord; // 领料状态, 入库状态, 送货状态
    QString scheduleNo;       // 排产编号
    QDate scheduleDate;       // 排产日期
    QString team;             // 生产班组

    QList<OrderMaterial> materials;
    QList<OrderProcess> processes;
    ProcessData process;                // the order's copy, order-only fields included
    std::array<QByteArray, 3> pictures; // 图一..图三 as JPEG; empty: none

    OrderFlags flags() const;
};

// What picking a product fills in: the material's columns, its process
// sheet, pictures and routing.
struct ProductFill {
    QString name, size, unit, barcode, remark; // 物料描述, 规格, 单位, 条形码, 备注 (→ 特别要求)
    double price = 0;                          // 参考销价 (→ 单价)
    bool hasSheet = false;
    ProcessData process;                       // from Bas_产品工艺子表; cleared when there is none
    std::array<QByteArray, 3> pictures;        // Bas_物料信息子表 图一..图三
    QList<OrderProcess> routing;               // Bas_产品工序表 with the process names
};

// The criteria of the order lists: "条件类别" (one of the fixed columns of
// ProductionOrderService::criteriaColumns()) with its text, the date range,
// and the finished boxes of the queries.
struct OrderFilter {
    QString column;
    QString text;
    QDate from, to;               // inclusive
    enum class Done { Any, Open, Finished } done = Done::Any;
};

// One row of the scheduling grid.
struct ScheduleRow {
    QString number;               // 生产单号
    QString team;                 // 生产班组
    QString machine;              // 生产机台 (机台)
    QString scheduleNo;           // 排产编号
    QDate scheduleDate;           // 排产日期: the stored one, else today
    QDate due;                    // 交货日期 (read only)
    QString product, productName, size, unit; // 物料编号, 产品名称, 规格, 单位
    double quantity = 0;          // 数量 = 订单数量
    QString special;              // 工艺要求 = 特别要求
    QString remark;               // 备注
    QString client;               // hidden: 客户编号
    double tolerance = 0, bundleWeight = 0; // hidden: 公差, 扎重
    QString qualityStandard;      // hidden: 质量标准
};

struct ScheduleFilter {
    enum class Show { All, Unscheduled, Scheduled } show = Show::Unscheduled;
    QString column, text;         // 条件类别: "物料描述", "客户名称" or a header column
    QDate from, to;               // on 排产日期 when Scheduled, else on 单据日期
    bool start = false;           // the opening list: unscheduled, no date condition
};

// What the scheduling save did.
struct ScheduleOutcome {
    QStringList written;          // orders whose schedule was stored (each logged)
    QStringList skipped;          // rows without 排产编号: named, not written, not logged
    QStringList refused;          // orders no longer approved and open: not written
};

// Production orders: entry, modification, deletion, review and reversal,
// scheduling, forced completion, the lists and the picker, and printing.
// Every save is one transaction with its checks first. The order keeps the
// product's stock in production (Lib_库存信息表.在产库存, the organisation's
// row of the product with the lowest 序号, created at zero when missing) at
// Σ(订单数量 − 入库数量) of the product's stored orders: entry raises it,
// modification moves the difference (to the new product when it changed),
// receipts against the order lower it by what they receive, deletion lowers it
// by 订单数量 − 入库数量. Forced completion leaves it.
class ProductionOrderService {
public:
    explicit ProductionOrderService(const AppContext& ctx) : m_ctx(ctx) {}

    // Function names (menu captions) the rights are kept under.
    static QString entryFunction();     // 生产订单录入
    static QString editFunction();      // 生产订单修改
    static QString approvalFunction();  // 生产单审批
    static QString reversalFunction();  // 生产单反审
    static QString scheduleFunction();  // 生产单排产
    static QString findFunction();      // 生产单查询
    static QString dispatchFunction();  // 派工单打印
    static QString queryFunction();     // 生产订单查询

    // The ten part roles of a material row, the six base roles first.
    static QStringList partRoles();
    // "打印单据选择": 生产工艺总表 (default), 车间生产任务通知单, 生产任务单1,
    // 生产任务单2, 委外生产单.
    static QStringList printChoices();
    // The 条件类别 of the approval, modification and query lists, in order.
    static QStringList criteriaColumns();

    // The number a save made now would get (shown at 新建).
    QString previewNumber(const QDate& day) const;
    // Whether the organisation's orders wait for approval (a
    // Sys_业务流程控制表 row with 生产单审批 = 1).
    bool approvalRequired() const;

    // What picking a product fills in; nothing for a material the master
    // does not hold.
    std::optional<ProductFill> productFill(const QString& product) const;
    // One level of the product's BOM over the quantity (BomService::explode):
    // 单位用量 = (损耗率 + 1) × 数量 at 5 decimals, 需要数量 at 3 decimals,
    // 库存数量 the organisation's stock.
    QList<OrderMaterial> explode(const QString& product, double quantity) const;
    // A material picked into the grid: its columns and the organisation's
    // stock in the material's warehouse (0 without a row); nothing when the
    // master does not hold it.
    std::optional<OrderMaterial> materialRow(const QString& material) const;
    // A material already in the grid is refused: "该项物料已经存在, 不能重复选择!".
    static Result checkNewMaterial(const QList<OrderMaterial>& rows, const QString& material);

    // The whole order, materials and processes by outer join (a material or
    // process gone from the master stays, with empty names), each material's
    // stock the organisation's current 实有库存. Nothing for another
    // organisation's order or an unknown number.
    std::optional<ProductionOrder> load(const QString& number) const;
    // An earlier order copied for "旧单": header, materials, processes,
    // pictures and process data, without number, dates, state or maker.
    std::optional<ProductionOrder> copyOf(const QString& number) const;
    // The progress rows of the order for the display.
    QList<OrderProgress> progress(const QString& number) const;

    // The checks of a save, in the window's order, each naming its field:
    // 客户名称, 订单数量, 单价, 产品名称, 交货日期 (the texts of the fields:
    // `quantityText` and `priceText` empty → refused), then lengths.
    static Result checkEntry(const ProductionOrder& order, const QString& quantityText, const QString& priceText);

    // 保存 of the entry window ("新建" of entryFunction()): one transaction,
    // checks first; the number drawn inside it; header, materials (rows with
    // a material and a need ≠ 0), summary, processes, process data and
    // pictures; 在产库存 raised; log "新建生产单, 单号: " + number. Returns
    // the number.
    ResultOf<QString> create(const ProductionOrder& order);
    // 保存 of the edit window ("修改" of editFunction()): one transaction;
    // refused when the order is gone, passed ("该生产单已被审批通过, 不能修改该生产单！若想修改，请进行反审。")
    // or finished; header, rows written again with 已领数量 carried over per
    // material and 完成数量/废品总数 per process; approval decided again;
    // 在产库存 moved; log "修改生产单, 单号: " + number.
    Result modify(const ProductionOrder& order);
    // "删除" of the modification list ("删除" of editFunction()): one
    // transaction; refused when passed ("该生产单已被审批通过, 不能删除该生产单!")
    // or gone; 在产库存 of the row entry raised lowered by 订单数量 − 入库数量;
    // the eight per-order tables and the header; log "删除生产单信息 编号: " + number.
    Result remove(const QString& number);

    // The review window's 保存 (rights of approvalFunction()): only an order
    // still as the window loaded it (审批标志/通过标志 as loaded, not
    // finished) is updated, with a fresh
    // availability word, the reviewer, the server's time and the remark as
    // bound values; a reject needs a remark ("您选择不通过本生产单, 请填写审批意见, 以便业务员进行修改!").
    // Otherwise refused, nothing logged.
    Result review(const ProductionOrder& loaded, bool pass, const QString& remark);
    // The availability word of the order's materials from the current stock
    // (approval rules).
    QString freshAvailability(const QString& number) const;
    // 反审: an order still passed and open returns to awaiting approval;
    // otherwise refused, nothing logged. Log "反审生产单, 生产单号: " + number.
    Result reverse(const QString& number);
    // 强制完成 (right "删除" of queryFunction()): an approved, open order is
    // finished; "该生产单没有被审批通过, 不能强制完成该生产订单!" read again
    // in the transaction. 在产库存 stays.
    Result forceComplete(const QString& number);

    // The lists. Every list is the organisation's orders by 生产单号.
    DataSet approvalList(const OrderFilter& filter, bool start) const; // 生产单审批
    DataSet reversalList(const OrderFilter& filter) const;            // 生产单反审
    DataSet editList(const OrderFilter& filter) const;                // 生产订单修改
    DataSet findList(const OrderFilter& filter) const;                // 生产单查询 / 派工单打印 (with 未交数量)
    DataSet queryList(const OrderFilter& filter) const;               // 生产订单查询
    DataSet progressList(const OrderFilter& filter) const;            // 生产进度修改 (approved orders)
    // 生产领料录入: approved, open orders made in the plant, newest number first.
    DataSet requisitionList(const OrderFilter& filter) const;
    // The picker: orders under the caller's condition (a fixed kind of
    // list, none = every order) matching "订单编号或产品名称"; `all` drops
    // the condition, never the organisation.
    enum class PickFor { Any, OldOrder, Progress, SendToWarehouse, Delivery, OutsourcedReceipt, OutsourcedIssue };
    DataSet pickList(PickFor kind, const QString& client, const QString& text, bool all) const;

    // Scheduling.
    QList<ScheduleRow> scheduleList(const ScheduleFilter& filter) const;
    ResultOf<ScheduleOutcome> saveSchedule(const QList<ScheduleRow>& rows);

    // Printing (rights "打印" of `function`): the order with the stored print
    // format "生产单" and the chosen layout (委外生产单 for an outsourced
    // order), data sets MainDB, SubDB, FlowDB, ArtDB, GYDB.
    ResultOf<RenderedReport> print(const QString& function, const QString& number, const QString& choice) const;
    // 派工单 with "Memo1" = the organisation name; refused without processes
    // ("没有输入工序内容，不能打印派工单！").
    ResultOf<RenderedReport> printDispatch(const QString& function, const QString& number) const;
    // 生产排期表 of the grid with "Memo100" = the organisation name; log "打印生产排期表".
    ResultOf<RenderedReport> printSchedule(const QList<ScheduleRow>& rows) const;

    // Messages shown by the windows.
    static QString savedMessage();     // 生产单已经保存成功, 现在可以打印或录入其他生产单!
    static QString modifiedMessage();  // 生产单修改保存成功, 重新审批后其它部门才能使用!!!
    static QString reviewedMessage();  // 生产单审批完成, 按下确定后将会关闭本窗口!
    static QString reversedMessage();  // 生产单反审完成!

private:
    const AppContext& m_ctx;
};

} // namespace tarvik
