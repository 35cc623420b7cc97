#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace tarvik {

struct MaterialCategory {
    QString code; // 类别编号, three characters
    QString name; // 类别名称
};

// The material categories of an organisation ("物料类别设置") and the
// category picker.
class MaterialCategoryService {
public:
    explicit MaterialCategoryService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 物料类别设置

    // Categories of the organisation by code; with text, those whose code or
    // name contains it (the picker's search).
    QList<MaterialCategory> list(const QString& text = {}) const;
    std::optional<MaterialCategory> find(const QString& code) const;

    Result checkCode(const QString& code) const;
    Result checkName(const QString& name, const QString& exceptCode = {}) const;
    Result create(const MaterialCategory& c);
    Result modify(const MaterialCategory& c); // the name of the row with that code
    // Refused while materials of the category exist.
    Result remove(const QString& code);

private:
    AppContext& m_ctx;
};

// A drawing attached to a material: its file name (the last part only is
// kept) and its bytes.
struct MaterialDrawing {
    QString fileName;
    QByteArray bytes;
};

struct MaterialRecord {
    QString number;       // 物料编号 (proposed; drawn again at save)
    QString description;  // 物料描述
    QString size;         // 规格
    QString stockUnit;    // 库存单位 (单位 follows it)
    QString purchaseUnit; // empty: the stock unit
    QString salesUnit;    // empty: the stock unit
    double purchaseFactor = 1;
    double salesFactor = 1;
    QString warehouse;    // 仓库编号
    QString category;     // 类别编号
    double maxStock = 5000;
    double minStock = 0;
    double salesPrice = 0;    // 参考销价
    double lowestPrice = 0;   // 最低销价
    QString barcode;      // 条形码
    QString remark;       // 备注
    QString location;     // 存放位置
    QString client;       // 客户编号
    QString type = QStringLiteral("材料纸"); // 物料类型
    // Columns kept by the process sheets; read here, not written by the window.
    QString productCode;  // 产品编号
    QString quality;      // 材质
    double costPrice = 0; // 成本价
    double weight = 0;    // 重量
    // The picture (图一) and drawing (图四) chosen in the window, written with
    // the record's save; unset: left as stored. An empty picture removes it.
    std::optional<QByteArray> picture;
    std::optional<MaterialDrawing> drawing;
};

// What the read-only material card shows.
struct MaterialCard {
    MaterialRecord material;
    QString categoryName, warehouseName, clientName;
    QByteArray picture;     // 图一
    QString attachmentName; // 图四路径
    bool showsSalesPrices = false; // 全查 on "库存物料查询"
};

// The material master ("物料信息设置"), the material picker, the card and
// the pictures and attached drawing of a material.
class MaterialService {
public:
    explicit MaterialService(AppContext& ctx) : m_ctx(ctx) {}
    static QString caption(); // 物料信息设置
    static QStringList types(); // 材料纸, PS版, 菲林, 成品
    // A picture may hold at most this many bytes (400 KB).
    static constexpr qint64 kMaxPictureBytes = 400 * 1024;
    static Result checkPicture(const QByteArray& bytes);

    // The organisation's materials of one category (all with an empty
    // code), ordered by 物料编号, 物料描述 or 规格 (any other column: 物料编号).
    QList<MaterialRecord> list(const QString& category = {}, const QString& orderColumn = {},
                               bool descending = false) const;
    std::optional<MaterialRecord> find(const QString& number) const;

    // The material picker: materials of the organisation whose warehouse
    // exists and is not under stocktaking, whose description or bar code
    // contains text, optionally of one category, one client, one warehouse; by number.
    QList<MaterialRecord> pick(const QString& text = {}, const QString& category = {},
                               const QString& client = {}, const QString& warehouse = {}) const;
    // The condition a window hands the material picker to list one client's
    // materials (any other condition names a category), and its reading.
    static QString clientPickCondition(const QString& client);
    static std::optional<QString> clientOfPickCondition(const QString& condition);
    // The same for the materials kept in one warehouse (their 仓库编号).
    static QString warehousePickCondition(const QString& warehouse);
    static std::optional<QString> warehouseOfPickCondition(const QString& condition);

    // The organisation code + category + one above the highest 5-digit
    // sequence of that category in the organisation.
    ResultOf<QString> proposeNumber(const QString& category) const;
    // newMaterial chooses the message the window shows for its mode.
    Result checkDescription(const QString& description, const QString& exceptNumber, bool newMaterial) const;

    // A new picture or drawing is written in the save's transaction, after
    // the same checks as storePicture and storeAttachment.
    // Returns the number stored: drawn again inside the save from the
    // record's category, so it follows the category chosen last and never
    // repeats a number another workstation stored meanwhile. An empty
    // r.number means no number was proposed and is refused as the window does.
    ResultOf<QString> create(const MaterialRecord& r);
    // Also moves the material's stock rows to its warehouse and alarm levels.
    // Number and category stay as they are.
    Result modify(const MaterialRecord& r);
    // Removes the material with its stock rows, stock movements and pictures.
    Result remove(const QString& number);

    // For another module's save that carries materials (a product process
    // sheet), inside that save's transaction: the organisation's material
    // lock (numbers are drawn under it), a new material numbered in its
    // category with one unit throughout, fields of a stored one (only the
    // columns of settableColumns()), and its picture and drawing with their
    // log lines.
    void lockWithin() const;
    ResultOf<QString> addWithin(const QString& category, const QString& description, const QString& size,
                                const QString& unit, const QString& warehouse) const;
    // A whole new record inside the caller's save, after lockWithin(): refused
    // when its description is taken in the organisation; its number is drawn
    // now from its category (r.number is not read). Writes no log line.
    ResultOf<QString> insertWithin(const MaterialRecord& r) const;
    static const QStringList& settableColumns();
    void setWithin(const QString& number, const QList<QPair<QString, QVariant>>& columns) const;
    void writeFilesWithin(const QString& number, const std::optional<QByteArray>& picture,
                          const std::optional<MaterialDrawing>& drawing);

    ResultOf<MaterialCard> card(const QString& number) const;

    // Pictures and the drawing of a stored material, each in a save of its
    // own: a picture over kMaxPictureBytes is refused; the drawing keeps only
    // the last part of its file name.
    Result storePicture(const QString& number, const QByteArray& jpeg);
    Result storeAttachment(const QString& number, const QString& fileName, const QByteArray& bytes);
    // Writes the drawing into the attachment folder of the settings under its
    // stored name (passing the rights gate of `function` with "全查"), tells
    // the user where and opens it. Returns the file written.
    ResultOf<QString> openAttachment(const QString& number, const QString& function);

    // The last component of a file name written on any workstation
    // ("C:\\a\\b.doc", "../b.doc" → "b.doc"); empty when none is left.
    static QString plainFileName(const QString& name);

private:
    Result storeFiles(const QString& number, const std::optional<QByteArray>& picture,
                      const std::optional<MaterialDrawing>& drawing);
    AppContext& m_ctx;
};

} // namespace tarvik
