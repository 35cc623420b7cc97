/*
 * Holds helpers shared by the basic-data windows. InputGrid places labelled inputs two layout
 * columns per pair and wraps rows when a pair would not fit. onLeave runs a check when focus moves
 * from an input to another control, and refuseOnLeave reports a failed check and sends the focus
 * back. numberBox makes right-aligned, buttonless number inputs. The tag functions list the inputs
 * of other windows that take a value from each picker, some built as window prefix and input name
 * combinations.
 */
#include "basic/ui/BasicUi.h"

#include "forms/DataWindow.h"
#include "forms/MasterDataWindow.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tarvik::basicui {

// The layout is built on the area, so it becomes that widget's layout.
InputGrid::InputGrid(QWidget* area, int pairs) : m_area(area), m_layout(new QGridLayout(area)), m_pairs(pairs) {
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(4);
    // Only the input columns (the odd ones) stretch, so the labels keep their natural width.
    for (int c = 0; c < pairs; ++c) m_layout->setColumnStretch(c * 2 + 1, 1);
}

// An input that does not fit in the rest of the row starts a new row. With 3 pairs, m_col 2 and
// span 2, 2 + 2 > 3 wraps first.
void InputGrid::add(const QString& label, QWidget* input, int span) {
    if (m_col + span > m_pairs) newRow();
    auto* l = new QLabel(label, m_area);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setBuddy(input);
    m_layout->addWidget(l, m_row, m_col * 2);
    // A span of n covers 2n-1 layout columns. With span 2 at m_col 0, the label sits in column 0
    // and the input covers columns 1 to 3, including the next label column.
    m_layout->addWidget(input, m_row, m_col * 2 + 1, 1, span * 2 - 1);
    m_col += span;
    // A filled row wraps at once, so the next add starts on a fresh row.
    if (m_col >= m_pairs) newRow();
}

void InputGrid::newRow() {
    // Wrapping an empty row does nothing, so calling newRow after a row that wrapped itself adds
    // no blank row.
    if (m_col == 0) return;
    ++m_row;
    m_col = 0;
}

namespace {
// Watches the focus leaving an input.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QObject* parent, std::function<void()> check) : QObject(parent), m_check(std::move(check)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An input hidden with its closing window is not left: no check then.
        const auto* input = qobject_cast<QWidget*>(watched);
        // m_running stops a second check while the first runs, since the check's message box takes
        // the focus and sends another FocusOut.
        if (event->type() == QEvent::FocusOut && !m_running && input && input->isVisible()) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Losing focus because the window was deactivated or a popup opened is not leaving the
            // input.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The check may destroy this filter, for example by closing the window that owns
                // the input, so the flag is reset only if the filter still exists.
                QPointer<LeaveFilter> alive = this;
                m_running = true;
                m_check();
                if (alive) m_running = false;
            }
        }
        // The event is never consumed; the input still gets its FocusOut.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
    bool m_running = false;
};
} // namespace

void onLeave(QWidget* input, std::function<void()> check) {
    // The filter is a child of the input and is deleted with it.
    input->installEventFilter(new LeaveFilter(input, std::move(check)));
}

bool refuseOnLeave(DataWindow& window, QWidget* box, const Result& result, bool clear) {
    // A passing result returns without any message or focus change.
    if (result) return true;
    window.ctx().prompts().message(result.message());
    if (clear)
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->clear();
    box->setFocus();
    return false;
}

QDoubleSpinBox* numberBox(QWidget* parent, int decimals, double max) {
    auto* b = new QDoubleSpinBox(parent);
    b->setDecimals(decimals);
    // The range is symmetric, so with the default max the box accepts -999999999.99 to
    // 999999999.99.
    b->setRange(-max, max);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    b->setAlignment(Qt::AlignRight);
    b->setGroupSeparatorShown(false);
    return b;
}

void setButtonHint(QToolButton* button, const QString& hint) {
    // A null button is ignored; the hint is stored as the button's hint property.
    if (button) button->setProperty("hint", hint);
}

void letServicePrompt(MasterDataWindow& window) { window.setServicePrompts(true); }

QStringList dictionaryPickerTags() {
    // These 19 fixed tags come before the generated ones.
    QStringList tags = {u"生产单进度录入_工序"_s, u"生产单进度录入_材料信息"_s, u"生产单进度录入_机台"_s,
                        u"生产单进度修改_机台"_s, u"生产单排产_生产班组"_s,   u"生产单排产_机台"_s,
                        u"生产单进度录入_印刷"_s, u"生产单进度修改_印刷"_s,   u"付款单录入_摘要"_s,
                        u"收款单录入"_s,          u"现金日记帐"_s,             u"银行日记帐"_s,
                        u"员工信息设置_班组"_s,   u"员工信息设置_学历"_s,     u"员工信息设置_民族"_s,
                        u"员工信息设置_职务"_s,   u"生产流程设置"_s,           u"工资明细表"_s,
                        u"工资汇总表"_s};
    QStringList colours;
    // Produces 颜色1 to 颜色10.
    for (int i = 1; i <= 10; ++i) colours << u"颜色%1"_s.arg(i);
    const QStringList orderInputs = QStringList{u"印刷材料"_s} + colours +
                                    QStringList{u"电晕方式"_s, u"吹膜机台"_s, u"生产机台"_s, u"复合方式"_s, u"制袋类型"_s,
                                                u"包装要求1"_s, u"包装要求2"_s, u"处方"_s};
    const QStringList sheetInputs = QStringList{u"材料"_s, u"胶粒配方"_s} + colours +
                                    QStringList{u"电晕方式"_s, u"吹膜机台"_s, u"复合方式"_s, u"制袋类型"_s,
                                                u"包装要求1"_s, u"包装要求2"_s};
    // 19 order inputs under 2 window prefixes give 38 tags, and the 18 sheet inputs below give 36
    // more, for 93 tags in all.
    for (const QString& window : {u"生产单工艺录入_"_s, u"生产单工艺修改_"_s})
        for (const QString& input : orderInputs) tags << window + input;
    for (const QString& window : {u"工艺单录入_"_s, u"工艺单修改_"_s})
        for (const QString& input : sheetInputs) tags << window + input;
    return tags;
}

QStringList clientPickerTags() {
    return {u"物料信息设置"_s,   u"工艺单录入_客户名称"_s, u"工艺单修改_客户名称"_s, u"客户成品查询"_s,
            u"应收款查询"_s,     u"应收款提醒"_s,         u"生产单录入"_s,         u"生产单修改"_s,
            u"出库单录入"_s,     u"送货单录入"_s,         u"退货单录入"_s,         u"销售单录入"_s,
            u"收款单录入"_s,     u"应收汇总表"_s,         u"送货汇总统计"_s,       u"生产情况表"_s,
            u"应收款对帐总表"_s, u"出库单分类统计"_s,     u"质量跟踪录入"_s,       u"质量跟踪修改"_s,
            u"产品工艺查询"_s};
}

QStringList providerPickerTags() {
    return {u"生产单录入"_s,     u"生产单修改"_s,     u"采购单录入"_s,     u"采购单修改"_s,     u"采购单统计"_s,
            u"购退单录入"_s,     u"委外成本表"_s,     u"入库单录入"_s,     u"出库单录入"_s,     u"付款单录入"_s,
            u"应付款查询"_s,     u"应付款提醒"_s,     u"应付款统计表"_s,   u"采购价变动表"_s,   u"应付款对帐总表"_s,
            u"入库单分类统计"_s, u"出库单分类统计"_s, u"质量信息录入"_s,   u"质量信息修改"_s};
}

QStringList categoryPickerTags() {
    return {u"物料信息设置"_s, u"产品工艺信息设置"_s, u"仓库数据导入"_s, u"期初库存导入"_s};
}

QStringList materialPickerTags() {
    QStringList tags = {u"生产单录入_材料"_s, u"生产单录入_成品"_s, u"生产单修改_材料"_s, u"生产单修改_成品"_s,
                        u"产品工艺录入_产品名称"_s, u"产品工艺录入_复制产品工艺"_s};
    const QStringList sheetInputs = {u"主剂"_s, u"固化剂"_s, u"溶剂"_s, u"版棍编号"_s,
                                     u"纸箱"_s, u"网辊"_s,   u"胶辊规格"_s, u"辅料"_s};
    // Each of the 8 sheet inputs gets a tag under both the 录入 and the 修改 window, 16 tags in all.
    for (const QString& input : sheetInputs) tags << u"产品工艺录入_"_s + input;
    for (const QString& input : sheetInputs) tags << u"产品工艺修改_"_s + input;
    tags << u"工艺单录入_子物料表"_s << u"工艺单修改_子物料表"_s << u"生产单进度录入_材料信息"_s
         << u"物料BOM设置_父物料"_s << u"物料BOM设置_参物料"_s << u"物料BOM设置_子物料表"_s
         << u"物料BOM修改_子物料表"_s << u"产品工序设置"_s << u"其他出库申请"_s << u"入库单录入"_s
         << u"半成品入库录入"_s << u"出库单录入"_s << u"半成品出库录入"_s << u"生产送货录入"_s << u"退货单录入"_s
         << u"盘点单录入"_s << u"领料单录入"_s << u"采购单录入"_s << u"采购单修改"_s << u"采购价变动表"_s
         << u"送货汇总统计"_s << u"入库单分类统计"_s << u"出库单分类统计"_s << u"出入库流水"_s << u"生产情况表"_s
         << u"质量信息录入"_s << u"质量信息修改"_s;
    return tags;
}

} // namespace tarvik::basicui
