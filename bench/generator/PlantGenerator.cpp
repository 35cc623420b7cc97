/*
 * Fills an empty database with a generated plant. This covers master data, opening stock, and each
 * day's purchase orders and goods receipts, followed by bills of materials, production orders,
 * deliveries and money. generatePlant checks the database and the approval switch, builds the
 * master plan and the day planner from one seeded Rng, and hands them to run. run drives either
 * ServiceWriter or BulkWriter through the same calls: master, openings, day for each day, then
 * finish. ServiceWriter saves through the application services under a fixed clock and the admin
 * session, and it checks each returned number against the plan. BulkWriter writes the rows named
 * in its comments directly into per-table Batch inserts, keeping stock rows and open orders in
 * memory until they are final.
 */
#include "PlantGenerator.h"
#include "BomPlan.h"
#include "DeliveryPlan.h"
#include "MoneyPlan.h"
#include "OrderPlan.h"
#include "PlantPlan.h"

#include "core/Clock.h"
#include "core/DatabaseSetup.h"
#include "core/Dates.h"
#include "core/DbError.h"
#include "core/Rounding.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/SilentPrompts.h"
#include "core/Transaction.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarvik {

// These are the tables the plant step and the delivery and money steps write; generatePlant counts
// rows in them and in orderTables.
QStringList plantTables() {
    return QStringList{u"Bas_仓库信息表"_s, u"Bas_部门信息表"_s, u"Bas_物料类别表"_s, u"Bas_供应商信息表"_s, u"Bas_客户信息表"_s,
            u"Bas_物料信息表"_s, u"Lib_库存信息表"_s, u"Lib_库存变动表"_s,   u"Pur_采购单主表"_s,  u"Pur_采购单子表"_s,
            u"Lib_入库单主表"_s, u"Lib_入库单子表"_s, u"Cas_应付款信息表"_s, u"Sys_操作流水表"_s, u"Bas_物料BOM表"_s}
           + deliveryTables() + plant::moneyTables();
}

namespace plant {
namespace {

// The clock time of the n-th master record's save on the set-up day.
QTime masterTime(int n) { return QTime(0, 0).addSecs(n); }

// The log lines the services write for what the generator saves.
QString warehouseLog(const WarehouseRecord& w) {
    // The separators after 信息 differ from one kind to the next and are kept as they stand, since
    // the texts must match the services' lines.
    return u"新建仓库信息，仓库编号："_s + w.number + u" 仓库名称："_s + w.name;
}
QString departmentLog(const DepartmentRecord& d) {
    return u"新建部门信息；部门编号："_s + d.number + u" 部门名称："_s + d.name;
}
QString categoryLog(const MaterialCategory& c) {
    return u"新建物料类别信息，类别编号："_s + c.code + u" 类别名称："_s + c.name;
}
QString providerLog(const PartnerRecord& p) {
    return u"新建供应商信息；供应商编号："_s + p.number + u" 供应商名称："_s + p.name;
}
QString clientLog(const PartnerRecord& c) { return u"新建客户信息：客户编号："_s + c.number + u" 客户名称："_s + c.name; }
QString materialLog(const MaterialRecord& m) {
    return u"新建物料信息，物料编号："_s + m.number + u" 物料描述："_s + m.description;
}
QString orderLog(const QString& no) { return u"新建采购订单, 单号: "_s + no; }
QString receiptLog(const QString& no) { return u"新建入库单, 单号: "_s + no; }

// After number and name, partner columns are read from PartnerRecord by column name in this order;
// BulkWriter's batches add 机构编号 after them.
const QStringList kProviderColumns = {u"供应商编号"_s, u"供应商名称"_s, u"联系人"_s,   u"联系电话"_s, u"手机号码"_s,
                                      u"数期"_s,       u"帐号"_s,       u"户名"_s,     u"开户银行"_s, u"联系地址"_s,
                                      u"传真号码"_s,   u"电子邮箱"_s,   u"备注"_s};
const QStringList kClientColumns = {u"客户编号"_s, u"客户名称"_s, u"联系人"_s, u"联系电话"_s, u"手机号码"_s,
                                    u"联系地址"_s, u"传真号码"_s, u"电子邮箱"_s, u"备注"_s,   u"帐号"_s,
                                    u"户名"_s,     u"开户银行"_s, u"税务登记号"_s, u"国籍"_s};

// ----------------------------------------------------------- via services

class ServiceWriter {
public:
    // The clock starts at a fixed moment and is reset by at before every save. m_ctx is built from
    // members declared before it, so the member order at the bottom must stay.
    explicit ServiceWriter(Database& db)
        : m_clock(QDateTime(QDate(2026, 12, 12), QTime(8, 0))), m_ctx(db, m_session, m_clock, m_prompts, m_settings) {
        // Every save runs as the admin user of the first organ.
        m_session.userNo = kAdminUserNo;
        m_session.userName = kAdminName;
        m_session.organCode = kFirstOrganCode;
    }

    // Records are created in the same order and at the same masterTime steps as
    // BulkWriter::master, so both modes write the same log times.
    void master(const MasterPlan& m, const QDate& day) {
        int n = 0;
        WarehouseService warehouses(m_ctx);
        for (const WarehouseRecord& w : m.warehouses) {
            at(day, masterTime(n++));
            // Records whose number the service returns go through expect, which throws when it
            // differs from the plan; departments and categories only need to succeed.
            expect(warehouses.create(w), w.number, u"仓库"_s);
        }
        DepartmentService departments(m_ctx);
        for (const DepartmentRecord& d : m.departments) {
            at(day, masterTime(n++));
            must(departments.create(d), u"部门"_s);
        }
        MaterialCategoryService categories(m_ctx);
        for (const MaterialCategory& c : m.categories) {
            at(day, masterTime(n++));
            must(categories.create(c), u"物料类别"_s);
        }
        PartnerService providers(m_ctx, PartnerService::Kind::Provider);
        for (const PartnerRecord& p : m.providers) {
            at(day, masterTime(n++));
            expect(providers.create(p), p.number, u"供应商"_s);
        }
        PartnerService clients(m_ctx, PartnerService::Kind::Client);
        for (const PartnerRecord& c : m.clients) {
            at(day, masterTime(n++));
            expect(clients.create(c), c.number, u"客户"_s);
        }
        MaterialService materials(m_ctx);
        for (const PlannedMaterial& pm : m.materials) {
            at(day, masterTime(n++));
            expect(materials.create(pm.record), pm.record.number, u"物料"_s);
        }
    }

    // All opening stock is set at 23:00 on the set-up day inside one transaction.
    void openings(const QList<StockLedger::Opening>& openings, const QDate& day) {
        at(day, QTime(23, 0));
        StockLedger ledger(m_ctx);
        Transaction tx(m_ctx.db());
        for (const StockLedger::Opening& o : openings) ledger.setOpeningStock(o);
        tx.commit();
    }

    // A day's orders are saved before its receipts, so a receipt can draw on an order saved the
    // same day.
    void day(const DayPlan& d) {
        PurchaseOrderService orders(m_ctx);
        for (const PlannedOrder& o : d.orders) {
            at(d.day, o.at);
            expect(orders.create(o.order), o.number, u"采购订单"_s);
        }
        GoodsReceiptService receipts(m_ctx);
        for (const PlannedReceipt& r : d.receipts) {
            at(d.day, r.at);
            expect(receipts.save(r.receipt), r.number, u"入库单"_s);
        }
    }

    // The services have already written everything, so no closing step remains.
    void finish() {}

private:
    // Moves the fixed clock and the session's login date to the record's moment, and drops prompts
    // left over from the previous save.
    void at(const QDate& d, const QTime& t) {
        m_clock.set(QDateTime(d, t));
        m_session.loginDate = d;
        m_prompts.messages.clear();
    }
    // Turns a refused save into a DbError that names the kind of record and gives the service's
    // message.
    static void must(const Result& r, const QString& what) {
        if (!r) throw DbError(u"生成数据“%1”被拒绝：%2"_s.arg(what, r.message()));
    }
    // A failed status is thrown through must first. A success that returns a number other than the
    // planned one also throws, so both modes end with the planned numbers.
    static void expect(const ResultOf<QString>& r, const QString& planned, const QString& what) {
        must(r.status().isOk() ? Result::ok() : r.status(), what);
        if (r.value() != planned)
            throw DbError(u"生成数据“%1”的编号为 %2，计划为 %3"_s.arg(what, r.value(), planned));
    }

    Session m_session;
    FixedClock m_clock;
    SilentPrompts m_prompts;
    Settings m_settings;
    AppContext m_ctx;
};

// ------------------------------------------------------------------- bulk

// Rows of one table, sent as multi-row INSERT statements of bound values.
// Statements hold a power of two of rows, so a table uses a handful of
// statement texts, each prepared once per connection.
class Batch {
public:
    // m_maxRows starts at 512 and halves until rows × columns is at most 16000. For example, 21
    // columns keep 512 (10752), while 40 columns drop to 256 (10240).
    Batch(Database& db, const QString& table, const QStringList& columns)
        : m_db(db), m_columns(int(columns.size())) {
        m_head = u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES "_s;
        QStringList marks(m_columns, u"?"_s);
        m_tuple = u"("_s + marks.join(u", "_s) + u")"_s;
        m_maxRows = 512;
        while (m_maxRows * m_columns > 16000) m_maxRows /= 2;
    }

    // Each row must carry one value per column. Values are stored flat, row after row, and a full
    // statement's worth is sent at once.
    void add(QVariantList row) {
        Q_ASSERT(row.size() == m_columns);
        m_values.append(std::move(row));
        ++m_pending;
        if (m_pending >= m_maxRows) flush();
    }

    // Pending rows go in chunks of the largest halving of m_maxRows that fits what remains. For
    // example, 300 pending with a maximum of 512 go as 256, 32, 8 and 4. offset advances by rows ×
    // columns, and the count sent is returned.
    int flush() {
        const int sent = m_pending;
        int offset = 0;
        while (m_pending > 0) {
            int rows = m_maxRows;
            while (rows > m_pending) rows /= 2;
            Query q(m_db, statement(rows));
            for (int i = 0; i < rows * m_columns; ++i) q.bind(m_values.at(offset + i));
            q.exec();
            offset += rows * m_columns;
            m_pending -= rows;
        }
        m_values.clear();
        m_written += sent;
        return sent;
    }

    qint64 pending() const { return m_pending; }

private:
    // The text for a row count is built the first time it is needed and cached in m_sql; an empty
    // entry means not built yet.
    const QString& statement(int rows) {
        QString& sql = m_sql[rows];
        if (sql.isEmpty()) {
            sql = m_head;
            for (int i = 0; i < rows; ++i) sql += (i ? u", "_s : QString()) + m_tuple;
        }
        return sql;
    }

    Database& m_db;
    int m_columns;
    int m_maxRows;
    QString m_head, m_tuple;
    std::map<int, QString> m_sql;
    // Flat values of the pending rows, row after row.
    QVariantList m_values;
    // Rows held in m_values and not yet sent.
    int m_pending = 0;
    // Rows sent over the Batch's lifetime, raised only in flush.
    qint64 m_written = 0;
};

class BulkWriter {
public:
    // Each Batch's column list must match the order of the values its add calls pass. The
    // transaction begun at the end of the constructor stays open until commitIfDue or finish
    // commits it.
    explicit BulkWriter(Database& db)
        : m_db(db),
          m_warehouses(db, u"Bas_仓库信息表"_s, {u"机构编号"_s, u"仓库编号"_s, u"仓库名称"_s, u"仓库用途"_s, u"默认标志"_s, u"盘点标志"_s}),
          m_departments(db, u"Bas_部门信息表"_s, {u"机构编号"_s, u"部门编号"_s, u"部门名称"_s, u"部门主管"_s}),
          m_categories(db, u"Bas_物料类别表"_s, {u"类别编号"_s, u"类别名称"_s, u"机构编号"_s}),
          m_providers(db, u"Bas_供应商信息表"_s, kProviderColumns + QStringList{u"机构编号"_s}),
          m_clients(db, u"Bas_客户信息表"_s, kClientColumns + QStringList{u"机构编号"_s}),
          m_materials(db, u"Bas_物料信息表"_s,
                      {u"物料编号"_s, u"物料描述"_s, u"规格"_s, u"单位"_s, u"库存单位"_s, u"采购单位"_s, u"销售单位"_s,
                       u"采购换算"_s, u"销售换算"_s, u"仓库编号"_s, u"类别编号"_s, u"最高存量"_s, u"最低存量"_s,
                       u"参考销价"_s, u"最低销价"_s, u"条形码"_s, u"备注"_s, u"存放位置"_s, u"客户编号"_s,
                       u"物料类型"_s, u"机构编号"_s}),
          m_stock(db, u"Lib_库存信息表"_s,
                  {u"机构编号"_s, u"仓库编号"_s, u"物料编号"_s, u"实有库存"_s, u"在途库存"_s, u"在产库存"_s, u"委外库存"_s,
                   u"平均成本"_s, u"库存成本"_s, u"最新单价"_s, u"最低库存量"_s, u"最高库存量"_s}),
          m_journal(db, u"Lib_库存变动表"_s,
                    {u"机构编号"_s, u"单据日期"_s, u"创建日期"_s, u"物料编号"_s, u"仓库编号"_s, u"入库数量"_s,
                     u"入库单价"_s, u"出库数量"_s, u"出库单价"_s, u"类型编号"_s, u"对应单号"_s, u"单据类型"_s,
                     u"当时库存"_s, u"库存金额"_s, u"创建人"_s}),
          m_orders(db, u"Pur_采购单主表"_s,
                   {u"采购单号"_s, u"机构编号"_s, u"日期"_s, u"到货日期"_s, u"供应商编号"_s, u"发票类型"_s, u"结算方式"_s,
                    u"订金金额"_s, u"到货金额"_s, u"已开票额"_s, u"入库标志"_s, u"入库单号"_s, u"完成标志"_s,
                    u"审批标志"_s, u"通过标志"_s, u"审批人"_s, u"审批日期"_s, u"创建人"_s, u"创建日期"_s, u"备注"_s}),
          m_orderLines(db, u"Pur_采购单子表"_s,
                       {u"采购单号"_s, u"物料编号"_s, u"单位"_s, u"采购数量"_s, u"单价"_s, u"金额合计"_s, u"已到货量"_s,
                        u"已退货量"_s, u"备注"_s}),
          m_receipts(db, u"Lib_入库单主表"_s,
                     {u"机构编号"_s, u"入库单号"_s, u"日期"_s, u"对应单号"_s, u"交库单位"_s, u"单位编号"_s, u"类型编号"_s,
                      u"支付方式"_s, u"合计金额"_s, u"仓管员"_s, u"制单员"_s, u"质检员"_s, u"备注"_s}),
          m_receiptLines(db, u"Lib_入库单子表"_s,
                         {u"入库单号"_s, u"物料编号"_s, u"单据数量"_s, u"单据单位"_s, u"换算率"_s, u"库存数量"_s,
                          u"单价"_s, u"金额合计"_s, u"费用单价"_s, u"费用金额"_s, u"备注"_s}),
          m_payables(db, u"Cas_应付款信息表"_s,
                     {u"机构编号"_s, u"供应商编号"_s, u"入库单号"_s, u"对应单号"_s, u"日期"_s, u"单据金额"_s,
                      u"已付金额"_s, u"完成标志"_s, u"备注"_s}),
          m_log(db, u"Sys_操作流水表"_s, {u"发生时间"_s, u"操作内容"_s, u"机构编号"_s, u"操作员"_s}) {
        // Receipt type names by code, used to fill each receipt's typeName before receiptType
        // looks it up.
        Query q(db, u"SELECT 类型编号, 类型名称 FROM Bas_移动类型表"_s);
        q.exec();
        while (q.next()) m_typeNames.insert(q.text(0), q.text(1));
        m_db.begin();
    }

    // A writer destroyed with its transaction still open, as when a step throws, rolls that
    // transaction back. Errors from the rollback are swallowed so the destructor does not throw.
    ~BulkWriter() {
        if (m_db.inTransaction()) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }

    // Writes the master rows and log texts at the same masterTime steps as ServiceWriter, and
    // keeps each material's warehouse and stock limits for the stock rows made later.
    void master(const MasterPlan& m, const QDate& day) {
        int n = 0;
        const QString organ = kOrgan;
        for (const WarehouseRecord& w : m.warehouses) {
            // 默认标志 comes from finishedGoods, and 盘点标志 starts at 0.
            m_warehouses.add({organ, w.number, w.name, w.purpose, w.finishedGoods ? 1 : 0, 0});
            log(day, masterTime(n++), warehouseLog(w));
        }
        for (const DepartmentRecord& d : m.departments) {
            m_departments.add({organ, d.number, d.name, d.head});
            log(day, masterTime(n++), departmentLog(d));
        }
        for (const MaterialCategory& c : m.categories) {
            m_categories.add({c.code, c.name, organ});
            log(day, masterTime(n++), categoryLog(c));
        }
        for (const PartnerRecord& p : m.providers) {
            m_providers.add(partnerRow(p, kProviderColumns));
            log(day, masterTime(n++), providerLog(p));
        }
        for (const PartnerRecord& c : m.clients) {
            m_clients.add(partnerRow(c, kClientColumns));
            log(day, masterTime(n++), clientLog(c));
        }
        for (const PlannedMaterial& pm : m.materials) {
            const MaterialRecord& r = pm.record;
            m_materials.add({r.number, r.description, r.size, r.stockUnit, r.stockUnit, r.purchaseUnit, r.salesUnit,
                             r.purchaseFactor, r.salesFactor, r.warehouse, r.category, r.maxStock, r.minStock,
                             r.salesPrice, r.lowestPrice, r.barcode, r.remark, r.location, r.client, r.type, organ});
            log(day, masterTime(n++), materialLog(r));
            m_masters.insert(r.number, {r.warehouse, r.minStock, r.maxStock});
        }
        // A forced commit puts the master data in a transaction of its own.
        commitIfDue(true);
    }

    // StockLedger::setOpeningStock on a database without stock rows.
    void openings(const QList<StockLedger::Opening>& openings, const QDate& day) {
        // Each opening makes an in-memory stock row that finish writes. It also adds a journal row
        // of type 999 with zero in and out amounts, carrying the opening quantity and value as the
        // running stock.
        for (const StockLedger::Opening& o : openings) {
            StockRow& row = newRow(o.material, o.warehouse);
            row.quantity = o.quantity;
            row.onOrder = o.onOrder;
            row.average = o.averageCost;
            row.value = o.value;
            row.latest = 0;
            row.minimum = o.minimum;
            row.maximum = o.maximum;
            m_journal.add({kOrgan, dayStart(day), dayStart(day), o.material, o.warehouse, 0.0, 0.0, 0.0, 0.0, u"999"_s,
                           QString(), u"期初设置"_s, o.quantity, o.value, kAdminName});
        }
        commitIfDue(true);
    }

    // Orders come before receipts, as in ServiceWriter::day, and a commit happens only once enough
    // rows are pending.
    void day(const DayPlan& d) {
        for (const PlannedOrder& o : d.orders) order(d.day, o);
        for (const PlannedReceipt& r : d.receipts) receipt(d.day, r);
        commitIfDue(false);
    }

    // Orders still open and the stock rows are written last, as they stand.
    void finish() {
        // Orders never fully received are written here with their arrived totals, since completed
        // ones were already written in receipt. The stock rows follow with 在产库存 and 委外库存 at zero.
        for (auto& [no, o] : m_open) writeOrder(o);
        m_open.clear();
        for (const StockRow& r : m_rows)
            m_stock.add({kOrgan, r.warehouse, r.material, r.quantity, r.onOrder, 0.0, 0.0, r.average, r.value, r.latest,
                         r.minimum, r.maximum});
        m_rows.clear();
        commitIfDue(true);
        // commitIfDue commits and then begins a new transaction, so this commit closes that last,
        // empty one.
        m_db.commit();
    }

private:
    // A stock row held in memory until finish; its quantity, onOrder, average and value are
    // updated by order and receipt as each is applied.
    struct StockRow {
        QString material, warehouse;
        double quantity = 0, onOrder = 0, average = 0, value = 0, latest = 0, minimum = 0, maximum = 0;
    };
    // For each material of the master plan: its default warehouse and stock limits.
    struct Master {
        QString warehouse;
        double minimum = 0, maximum = 0;
    };
    struct OrderLine {
        QString material, unit, remark;
        double quantity = 0, price = 0, amount = 0, arrived = 0;
    };
    // A purchase order kept open in memory, so receipts can add to its arrived amounts before its
    // rows are written.
    struct OpenOrder {
        QString number;
        QDate saved;
        PurchaseOrder head;
        QList<OrderLine> lines;
        double arrivedAmount = 0;
        bool received = false, complete = false;
        QString receiptNo;
    };

    // Number and name come first, the remaining columns from index 2 are looked up on the record
    // by name, and the organ is appended last to match the batch's extra column.
    static QVariantList partnerRow(const PartnerRecord& p, const QStringList& columns) {
        QVariantList row{p.number, p.name};
        for (int i = 2; i < columns.size(); ++i) row << p.value(columns[i]);
        row << kOrgan;
        return row;
    }

    void log(const QDate& d, const QTime& t, const QString& text) {
        m_log.add({QDateTime(d, t), text, kOrgan, kAdminName});
    }

    // newRow's reference and rowOf's pointer point into m_rows, so neither may be held across
    // another newRow, which can reallocate the vector.
    StockRow& newRow(const QString& material, const QString& warehouse) {
        m_rowOf.insert(material, int(m_rows.size()));
        m_rows.push_back(StockRow{material, warehouse});
        return m_rows.back();
    }
    StockRow* rowOf(const QString& material) {
        const auto it = m_rowOf.constFind(material);
        return it == m_rowOf.cend() ? nullptr : &m_rows[*it];
    }

    // PurchaseOrderService::create with the approval switch off.
    void order(const QDate& day, const PlannedOrder& p) {
        OpenOrder o;
        o.number = p.number;
        o.saved = day;
        o.head = p.order;
        for (const PurchaseLine& l : p.order.lines) {
            const double q = roundQty(l.quantity);
            // The amount comes from lineAmount on the unrounded quantity, while the stored
            // quantity is rounded.
            o.lines << OrderLine{l.material, l.unit, l.remark, q, l.price, PurchaseOrderService::lineAmount(l.quantity, l.price), 0};
            // StockLedger::addOnOrder
            if (StockRow* row = rowOf(l.material)) {
                row->onOrder += q;
            } else {
                const Master m = m_masters.value(l.material);
                StockRow& r = newRow(l.material, m.warehouse);
                r.average = l.price;
                r.latest = l.price;
                r.onOrder = q;
                r.minimum = m.minimum;
                r.maximum = m.maximum;
            }
        }
        log(day, p.at, orderLog(p.number));
        m_open.emplace(p.number, std::move(o));
    }

    // Missing order or arrival dates fall back to the save day and the save day plus 3. 入库单号 is
    // null until a receipt arrives, and the approval columns are filled as approved by 系统自动.
    void writeOrder(const OpenOrder& o) {
        const PurchaseOrder& h = o.head;
        const QDate today = o.saved;
        m_orders.add({o.number, kOrgan, dayStart(h.date.isValid() ? h.date : today),
                      dayStart(h.arrivalDate.isValid() ? h.arrivalDate : today.addDays(3)), h.provider, h.invoiceType,
                      h.settlement, roundMoney(h.deposit), o.arrivedAmount, 0.0, o.received ? 1 : 0,
                      o.received ? QVariant(o.receiptNo) : QVariant(QMetaType(QMetaType::QString)), o.complete ? 1 : 0, 1,
                      1, u"系统自动"_s, dayStart(today), h.buyer, dayStart(today), h.remark});
        for (const OrderLine& l : o.lines)
            m_orderLines.add({o.number, l.material, l.unit, l.quantity, l.price, l.amount, l.arrived, 0.0, l.remark});
    }

    // GoodsReceiptService::save for the kinds the plan uses.
    void receipt(const QDate& day, const PlannedReceipt& p) {
        // The copied receipt takes its type name from its code. receiptType then decides whether
        // the receipt draws on a purchase order (non-empty source) and whether it can create a
        // payable.
        GoodsReceipt r = p.receipt;
        r.typeName = m_typeNames.value(r.typeCode);
        const ReceiptType* type = receiptType(r.typeName);
        const QString no = p.number;
        const QDate date = r.date.isValid() ? r.date : day;
        const double total = r.total();
        OpenOrder* order = nullptr;
        if (type && !type->source.isEmpty()) {
            const auto it = m_open.find(r.refNo);
            // A sourced receipt must refer to an order that is still open, so a completed or
            // unknown order number throws.
            if (it == m_open.end()) throw DbError(u"采购单 %1 不在未完成的采购单中"_s.arg(r.refNo));
            order = &it->second;
        }
        m_receipts.add({kOrgan, no, dayStart(date), r.refNo, r.partyName, r.partyCode, r.typeCode, r.payment, total,
                        r.storekeeper, kAdminName, r.inspector, r.remark});
        // A payable is written only for a 待付 payment on a type that carries payables.
        if (r.payment == u"待付"_s && type && type->payable)
            m_payables.add({kOrgan, r.partyCode, no, r.refNo, dayStart(date), total, 0.0, 0, r.typeName});

        for (ReceiptLine& l : r.lines) {
            const Master master = m_masters.value(l.material);
            if (l.warehouse.isEmpty()) l.warehouse = master.warehouse;
            const double q = roundQty(l.quantity);
            // The line amount is the rounded quantity times the price; the conversion rate is
            // written as 1, so 库存数量 equals 单据数量.
            const double amount = q * l.price;
            m_receiptLines.add({no, l.material, q, l.unit, 1, q, l.price, amount, l.feePrice, roundTo(l.feeAmount(), 4),
                                l.remark});
            if (order) {
                // Arrived quantities are added to every order line with the same material.
                for (OrderLine& ol : order->lines)
                    if (ol.material == l.material) ol.arrived += q;
            }
            // StockLedger::postReceipt
            StockRow* row = rowOf(l.material);
            if (row) {
                row->quantity += q;
                row->value += amount;
                // This is a moving average of value over quantity, skipped when the quantity is
                // zero. For example, 100 at 2.0 (value 200) plus 50 at 3.2 (value 160) gives 150
                // units worth 360, so the average is 2.4.
                if (!isZeroQty(row->quantity)) row->average = row->value / row->quantity;
                if (order) {
                    row->latest = l.price;
                    // Only receipts against an order set the latest price and reduce on-order
                    // stock, which never drops below zero.
                    row->onOrder = std::max(0.0, row->onOrder - q);
                }
            } else {
                // A receipt for a material with no row yet creates the row, with its price as the
                // average and the latest price left at 0.
                row = &newRow(l.material, master.warehouse);
                row->quantity = q;
                row->value = amount;
                row->average = l.price;
                row->minimum = master.minimum;
                row->maximum = master.maximum;
            }
            // The journal row carries both the document date and the day written, with the stock
            // quantity and value after this line.
            m_journal.add({kOrgan, dayStart(date), dayStart(day), l.material, l.warehouse, q, l.price, 0.0, 0.0,
                           r.typeCode, no, u"入库单"_s, row->quantity, row->value, kAdminName});
        }
        if (order) {
            order->received = true;
            order->receiptNo = no;
            order->arrivedAmount += total;
            // An order is complete when each line's arrived quantity reaches its ordered quantity
            // within 0.0005, and an order without lines never completes. A complete order is
            // written at once and leaves m_open, so no later receipt can draw on it.
            bool all = !order->lines.isEmpty();
            for (const OrderLine& ol : order->lines) all = all && ol.arrived + 0.0005 >= ol.quantity;
            if (all) {
                order->complete = true;
                writeOrder(*order);
                m_open.erase(r.refNo);
            }
        }
        log(day, p.at, receiptLog(no));
    }

    // One transaction per some tens of thousands of rows.
    void commitIfDue(bool force) {
        Batch* all[] = {&m_warehouses, &m_departments, &m_categories, &m_providers, &m_clients, &m_materials, &m_stock,
                        &m_journal, &m_orders, &m_orderLines, &m_receipts, &m_receiptLines, &m_payables, &m_log};
        qint64 pending = 0;
        for (Batch* b : all) pending += b->pending();
        m_sinceCommit += pending;
        if (!force && m_sinceCommit < 50000) return;
        for (Batch* b : all) b->flush();
        m_db.commit();
        m_db.begin();
        m_sinceCommit = 0;
    }

    Database& m_db;
    // The constructor's initializer list builds these in declaration order, and every batch shares
    // m_db.
    Batch m_warehouses, m_departments, m_categories, m_providers, m_clients, m_materials, m_stock, m_journal, m_orders,
        m_orderLines, m_receipts, m_receiptLines, m_payables, m_log;
    QHash<QString, QString> m_typeNames;
    QHash<QString, Master> m_masters;
    // Stock rows in creation order, which is also the order in which finish writes them.
    std::vector<StockRow> m_rows;
    // Maps each material to its index in m_rows.
    QHash<QString, int> m_rowOf;
    // Open orders keyed by number; std::map makes finish write them sorted by number.
    std::map<QString, OpenOrder> m_open;
    qint64 m_sinceCommit = 0;
};

// Both writers take the same sequence of calls. finish runs even after a cancel, so a cancelled
// run still writes its open orders and stock rows.
template <class Writer>
void run(Writer& w, const PlantScale& scale, const MasterPlan& master, DayPlanner& planner, GeneratedPlant& out,
         const std::function<bool(int)>& progress) {
    const QDate setup = scale.setupDay();
    w.master(master, setup);
    w.openings(master.openings, setup);
    // Both ends are counted, so firstDay equal to lastDay gives 1.
    const qint64 days = scale.firstDay().daysTo(scale.lastDay) + 1;
    int shown = -1;
    qint64 index = 0;
    for (QDate d = scale.firstDay(); d <= scale.lastDay; d = d.addDays(1), ++index) {
        const DayPlan plan = planner.plan(d);
        w.day(plan);
        out.purchaseOrders += int(plan.orders.size());
        out.receipts += int(plan.receipts.size());
        // The percentage after this day: day 3 of 7 gives 300 / 7 = 42.
        const int percent = int((index + 1) * 100 / days);
        if (progress && percent != shown) {
            shown = percent;
            // progress is called only when the percentage changes. A false return stops the loop
            // after the current day, unless that day is the last, and lastDay then marks the last
            // day written.
            if (!progress(percent) && d < scale.lastDay) {
                out.cancelled = true;
                out.lastDay = d;
                break;
            }
        }
    }
    w.finish();
}

} // namespace
} // namespace plant

GeneratedPlant generatePlant(Database& db, const PlantScale& scale, quint64 seed, GenerateMode mode,
                             const std::function<bool(int)>& progress) {
    using namespace plant;
    // Refuses any database that already holds materials or stock journal rows.
    if (db.scalar(u"SELECT COUNT(*) FROM Bas_物料信息表"_s).toLongLong() > 0 ||
        db.scalar(u"SELECT COUNT(*) FROM Lib_库存变动表"_s).toLongLong() > 0)
        throw DbError(u"数据库中已有物料或库存流水，只能在新建的数据库中生成数据"_s);
    // BulkWriter writes purchase orders as approved by the system, so generation requires the
    // approval switch to be off.
    if (db.scalar(u"SELECT 采购订单审批 FROM Sys_业务流程控制表 WHERE 机构编号 = ?"_s, {kOrgan}).toInt() != 0)
        throw DbError(u"采购订单审批开关已打开，生成的采购单不能自动审批"_s);
    if (scale.firstDay() > scale.lastDay) throw DbError(u"生成的天数必须大于零"_s);

    // One Rng feeds both the master plan and the day planner, so the day plans depend on what
    // planMasterData drew.
    Rng rng(seed);
    const MasterPlan master = planMasterData(scale, rng);
    DayPlanner planner(scale, master, rng);

    GeneratedPlant out;
    out.firstDay = scale.firstDay();
    out.lastDay = scale.lastDay;
    out.receiptTypeCode = u"105"_s;
    // The first planned warehouse and provider are reported, so the master plan must hold at least
    // one of each.
    out.warehouse = master.warehouses.first().number;
    out.provider = master.providers.first().number;
    out.providerName = master.providers.first().name;
    // Only materials with an opening stock are listed, and this list feeds generateBoms.
    for (const PlannedMaterial& m : master.materials)
        if (m.opening) out.materials << m.record.number;

    // Each writer lives only in its block, so BulkWriter's destructor rolls back if run throws
    // before finish commits.
    if (mode == GenerateMode::Bulk) {
        BulkWriter w(db);
        run(w, scale, master, planner, out, progress);
    } else {
        ServiceWriter w(db);
        run(w, scale, master, planner, out, progress);
    }
    // The bills of materials, alike in both modes: one product of about
    // 2,000 tree lines over 6 levels on the stocked materials.
    const GeneratedBoms boms = generateBoms(db, kOrgan, out.materials, seed);
    out.bomProduct = boms.product;
    out.bomTreeLines = boms.treeLines;
    // Production orders over the same days and their deliveries, with
    // counter sales and returns, alike in both modes.
    if (!out.cancelled) {
        generateOrders(db, scale, seed);
        generateDeliveries(db, scale, out.lastDay, seed);
    }
    // Receipts and payments settling the items, up to the last day written.
    generateMoney(db, scale, master, out.lastDay, seed, mode);
    // Row counts are taken over both the plant tables and the order tables.
    for (const QString& t : plantTables() + orderTables())
        out.rowCounts.append({t, db.scalar(u"SELECT COUNT(*) FROM "_s + t).toLongLong()});
    return out;
}

} // namespace tarvik
