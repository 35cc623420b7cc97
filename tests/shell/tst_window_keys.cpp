#include "core/FunctionCatalog.h"
#include "finance/ui/MoneyWindows.h"
#include "forms/DocumentWindow.h"
#include "forms/LookupEdit.h"
#include "forms/MasterDataWindow.h"
#include "forms/PickerWindow.h"
#include "forms/WindowRegistry.h"
#include "production/ui/DeliveryWindows.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "support/GridInput.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::test;
using namespace Qt::StringLiterals;

// Every window the program registers, opened in the main window as the user
// opens it, and driven by the keys of the form conventions: keys go to the
// control that holds the focus right after the window opens, buttons are
// clicked through the frame at the point of their icon.
namespace {

enum class Key { CtrlN, CtrlS, EscInBrowse, EscWithEntry, CtrlF4, EnterInCriteria, DeleteOnLine };

const char* nameOf(Key k) {
    switch (k) {
    case Key::CtrlN: return "Ctrl+N";
    case Key::CtrlS: return "Ctrl+S";
    case Key::EscInBrowse: return "Esc";
    case Key::EscWithEntry: return "Esc with an entry pending";
    case Key::CtrlF4: return "Ctrl+F4";
    case Key::EnterInCriteria: return "Enter in the criteria";
    case Key::DeleteOnLine: return "Delete on a line";
    }
    return "";
}

// The caption a kind opens under: its menu item's, or (a window another
// window opens) the kind itself.
QString captionOf(const QString& kind) {
    for (const FunctionItem& f : functionCatalog())
        if (!f.isGroup && f.window == kind) return f.caption;
    return {};
}

void seed(Database& db) {
    db.exec(u"INSERT INTO Bas_仓库信息表 (仓库编号, 仓库名称, 机构编号) VALUES ('1801', '原料仓', '18')"_s);
    db.exec(u"INSERT INTO Bas_供应商信息表 (供应商编号, 供应商名称, 机构编号) VALUES ('P01', '华东塑胶原料公司', '18')"_s);
    db.exec(u"INSERT INTO Bas_部门信息表 (部门编号, 部门名称, 机构编号) VALUES ('D1', '制袋车间', '18')"_s);
    db.exec(u"INSERT INTO Bas_物料信息表 (物料编号, 物料描述, 规格, 单位, 库存单位, 仓库编号, 机构编号) "
            u"VALUES ('M1', 'BOPP印刷膜', '0.03*520', '公斤', '公斤', '1801', '18')"_s);
    // In stock, to be delivered without an order.
    db.exec(u"INSERT INTO Lib_库存信息表 (机构编号, 仓库编号, 物料编号, 实有库存, 库存成本, 平均成本, 在途库存) "
            u"VALUES ('18', '1801', 'M1', 10, 100, 10, 0)"_s);
    // A purchase order received in full and closed, for the lines of a purchase return.
    db.exec(u"INSERT INTO Pur_采购单主表 (采购单号, 机构编号, 日期, 供应商编号, 入库标志, 完成标志, 审批标志, 通过标志) "
            u"VALUES ('18PO20261213001', '18', ?, 'P01', 1, 1, 1, 1)"_s,
            {QDate(2026, 12, 13)});
    db.exec(u"INSERT INTO Pur_采购单子表 (采购单号, 物料编号, 单位, 采购数量, 单价, 金额合计, 已到货量, 已退货量) "
            u"VALUES ('18PO20261213001', 'M1', '公斤', 5, 2, 10, 5, 0)"_s);
    // An approved production order, open, for the lines of a send-to-warehouse note.
    db.exec(u"INSERT INTO Pro_生产单主表 (生产单号, 机构编号, 单据日期, 客户编号, 物料编号, 订单数量, 单价, 入库数量, "
            u"审批标志, 通过标志, 完成标志, 委外标志) VALUES ('18PN20261213001', '18', ?, 'C1', 'M1', 10, 1, 0, 1, 1, 0, 0)"_s,
            {QDate(2026, 12, 13)});
    // An open receivable and payable for the lines of a receipt and a payment.
    db.exec(u"INSERT INTO Cas_应收款信息表 (机构编号, 客户编号, 对应单号, 单据金额, 已收金额, 单据类别, 完成标志) "
            u"VALUES ('18', 'C1', '18SG20261213001', 10, 0, '送货单', 0)"_s);
    db.exec(u"INSERT INTO Cas_应付款信息表 (机构编号, 供应商编号, 入库单号, 单据金额, 已付金额, 完成标志) "
            u"VALUES ('18', 'P01', '18IL20261213001', 10, 0, 0)"_s);
}

// The inputs whose Enter runs the window's query: a query window's criteria,
// a picker's search box, the search above a master-data list.
QList<QLineEdit*> criteriaBoxes(FunctionWindow* w) {
    QList<QLineEdit*> out;
    if (auto* q = qobject_cast<QueryWindow*>(w)) {
        for (QLineEdit* e : q->criteriaArea()->findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget())) out << e;
    } else if (auto* p = qobject_cast<PickerWindow*>(w)) {
        if (p->searchBox()->isVisible()) out << p->searchBox(); // some pickers list only what the caller asks
    } else if (auto* m = qobject_cast<MasterDataWindow*>(w)) {
        for (QLineEdit* e : m->findChildren<QLineEdit*>())
            if (!m->inputArea()->isAncestorOf(e) && e->isEnabled() && !e->isReadOnly() && e->isVisible() &&
                !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
                out << e;
    }
    return out;
}

DataGrid* resultGrid(FunctionWindow* w) {
    if (auto* q = qobject_cast<QueryWindow*>(w)) return q->result();
    if (auto* p = qobject_cast<PickerWindow*>(w)) return p->grid();
    if (auto* m = qobject_cast<MasterDataWindow*>(w)) return m->list();
    return nullptr;
}

QToolButton* toolButton(FunctionWindow* w, const QString& caption) {
    auto* d = qobject_cast<DataWindow*>(w);
    return d ? d->button(caption) : nullptr;
}

// The grid whose Delete key works on a line: a document's lines, a master-data
// list that offers 删除 (a list of records that are never removed has none).
DataGrid* lineGrid(FunctionWindow* w) {
    if (auto* d = qobject_cast<DocumentWindow*>(w)) return d->detail();
    if (auto* m = qobject_cast<MasterDataWindow*>(w); m && toolButton(w, u"删除"_s)) return m->list();
    return nullptr;
}

QPoint iconPoint(QToolButton* b) { return QPoint(b->width() / 2, std::max(4, b->height() / 4)); }

// The control the user's keys reach: the one holding the focus, in the window.
QWidget* focusIn(FunctionWindow* w) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f)) ? f : nullptr;
}

} // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_t;
    WindowRegistry m_registry;
    std::unique_ptr<MainWindow> m_main;

    ScriptedPrompts& prompts() { return m_t->prompts(); }

    FunctionWindow* open(const QString& kind) {
        const QString caption = captionOf(kind);
        if (caption.isEmpty()) m_main->openWindow(kind, kind);
        else m_main->clickFunction(caption);
        return m_main->findWindow(kind);
    }

    bool key(FunctionWindow* w, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* f = focusIn(w);
        if (!f) {
            qWarning("the focus is outside the window: %s", QApplication::focusWidget()
                                                                  ? QApplication::focusWidget()->metaObject()->className()
                                                                  : "none");
            return false;
        }
        QTest::keyClick(f, k, mods);
        return true;
    }

    // A click through the frame, where the button shows its icon: whatever
    // lies on top of the button there takes the click instead.
    bool click(QToolButton* b) {
        QWidget* top = m_main.get();
        const QPoint at = b->mapTo(top, iconPoint(b));
        QWidget* hit = top->childAt(at);
        if (hit != b && !b->isAncestorOf(hit)) {
            qWarning("%s is covered by a %s", qPrintable(b->text()), hit ? hit->metaObject()->className() : "nothing");
            return false;
        }
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        return true;
    }

    // The button said what the key said. A click moves the focus through the
    // frame and back, so a check made on leaving an input may speak first.
    bool saidLast(const QStringList& byKey) {
        const QStringList said = prompts().texts();
        return said.size() >= byKey.size() && said.mid(said.size() - byKey.size()) == byKey;
    }

    PickerWindow* activePicker() {
        QMdiSubWindow* sub = m_main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<PickerWindow*>(sub->widget()) : nullptr;
    }

    // A line by the line gesture: a double-click on the grid's empty area,
    // then a double-click on the picker's first row. When no picker comes,
    // the window's first input (a receipt's type) is set to its next choice.
    bool addLine(DocumentWindow* w, QWidget* firstInput) {
        // A receipt or payment lists the open items of its party once it has an amount.
        if (auto* money = qobject_cast<MoneyWindow*>(w)) {
            const bool receipt = money->header()->widget(u"付款人"_s) != nullptr;
            money->header()->setText(receipt ? u"收款金额"_s : u"付款金额"_s, u"10"_s);
            money->header()->setLookup(receipt ? u"付款人"_s : u"收款人"_s, receipt ? u"C1"_s : u"P01"_s, u"单位"_s);
        }
        // A delivery note takes its lines for a client; without an order, from the materials.
        if (auto* delivery = qobject_cast<DeliveryWindow*>(w)) {
            delivery->clientEdit()->setIdStr(u"C1"_s);
            delivery->clientEdit()->setText(u"客户"_s);
            delivery->withoutOrderBox()->setChecked(true);
        }
        // A semi-finished note lists the materials kept in its chosen warehouse.
        for (const QString& name : {u"收料仓库"_s, u"发料仓库"_s})
            if (auto* warehouse = w->findChild<LookupEdit*>(name)) {
                warehouse->setIdStr(u"1801"_s);
                warehouse->setText(u"原料仓"_s);
            }
        auto* choices = qobject_cast<QComboBox*>(firstInput);
        for (int tries = choices ? choices->count() : 1; tries > 0; --tries) {
            doubleClickEmptyArea(w->detail());
            if (PickerWindow* picker = activePicker()) {
                if (picker->grid()->model()->rowCount() == 0) return false;
                doubleClickCell(picker->grid(), 0, picker->grid()->model()->columns().value(0).name);
                return w->detail()->model()->rowCount() == 1;
            }
            if (choices) QTest::keyClick(choices, Qt::Key_Down);
        }
        return false;
    }

private slots:
    void initTestCase() {
        m_t = std::make_unique<TestDb>();
        seed(m_t->db());
        registerAllWindows(m_registry);
        m_t->session() = Session{};
        m_main = std::make_unique<MainWindow>(m_t->ctx(), m_registry);
        m_main->resize(1440, 900);
        QVERIFY(activate(m_main.get()));
        LoginWindow* login = m_main->loginWindow();
        QVERIFY(login);
        login->numberEdit()->setText(u"180001"_s);
        login->lookupName();
        login->passwordEdit()->setText(u"802613"_s);
        QTest::mouseClick(login->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_main->loginWindow());
    }

    void cleanup() {
        prompts().confirmAnswers.clear();
        prompts().defaultConfirm = true;
        m_main->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prompts().clear();
    }

    void cleanupTestCase() {
        m_main.reset();
        m_t.reset();
    }

    // A row per window and key the window has: 新建 and 保存 for Ctrl+N and
    // Ctrl+S, an entry mode for Esc's question, criteria, a line grid.
    void keys_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("keyCase");
        for (const QString& kind : m_registry.kinds()) {
            FunctionWindow* w = open(kind);
            QVERIFY2(w, qPrintable(kind));
            QList<Key> keys{Key::EscInBrowse, Key::CtrlF4};
            if (toolButton(w, u"新建"_s)) keys << Key::CtrlN << Key::EscWithEntry;
            if (toolButton(w, u"保存"_s)) keys << Key::CtrlS;
            if (!criteriaBoxes(w).isEmpty()) keys << Key::EnterInCriteria;
            if (lineGrid(w)) keys << Key::DeleteOnLine;
            const QString caption = captionOf(kind);
            for (Key k : keys)
                QTest::addRow("%s %s: %s", qPrintable(kind), qPrintable(caption), nameOf(k)) << kind << int(k);
            cleanup();
        }
    }

    void keys() {
        QFETCH(QString, kind);
        QFETCH(int, keyCase);
        const Key key = Key(keyCase);
        QPointer<FunctionWindow> w = open(kind);
        QVERIFY(w);
        // Opened, the window holds the focus: its keys work before any click.
        QVERIFY(focusIn(w));
        // Every tool button answers a click anywhere on it: nothing lies over one.
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            if (!b->isVisible() || !qobject_cast<QToolBar*>(b->parentWidget())) continue;
            for (const QPoint p : {QPoint(1, 1), iconPoint(b), b->rect().center(), QPoint(b->width() - 2, b->height() - 2)}) {
                QWidget* hit = m_main->childAt(b->mapTo(m_main.get(), p));
                QVERIFY2(hit == b || b->isAncestorOf(hit), qPrintable(b->text()));
            }
        }
        prompts().clear();

        switch (key) {
        case Key::CtrlN: {
            QVERIFY(this->key(w, Qt::Key_N, Qt::ControlModifier));
            QVERIFY2(w->hasPendingEntry(), qPrintable(prompts().texts().join(u'|')));
            QVERIFY(focusIn(w));
            // pressed again, Ctrl+N says what 新建 says
            prompts().clear();
            QVERIFY(this->key(w, Qt::Key_N, Qt::ControlModifier));
            const QStringList byKey = prompts().texts();
            QVERIFY(!byKey.isEmpty());
            prompts().clear();
            QVERIFY(click(toolButton(w, u"新建"_s)));
            QVERIFY2(saidLast(byKey), qPrintable(prompts().texts().join(u'|')));
            QVERIFY(w->hasPendingEntry());
            break;
        }
        case Key::CtrlS: {
            // in the mode where 保存 has something to say: an empty new entry
            if (toolButton(w, u"新建"_s)) QVERIFY(this->key(w, Qt::Key_N, Qt::ControlModifier));
            const bool pending = w->hasPendingEntry();
            prompts().clear();
            QVERIFY(this->key(w, Qt::Key_S, Qt::ControlModifier));
            QVERIFY(w);
            const QStringList byKey = prompts().texts();
            if (pending) QVERIFY(!byKey.isEmpty()); // an empty entry is refused, and stays
            QCOMPARE(w->hasPendingEntry(), pending);
            prompts().clear();
            QVERIFY(click(toolButton(w, u"保存"_s)));
            QVERIFY2(saidLast(byKey), qPrintable(prompts().texts().join(u'|')));
            break;
        }
        case Key::EscInBrowse:
            QVERIFY(this->key(w, Qt::Key_Escape));
            QTRY_VERIFY(!w);
            QVERIFY(prompts().said.isEmpty()); // nothing to lose, nothing asked
            break;
        case Key::EscWithEntry:
            QVERIFY(this->key(w, Qt::Key_N, Qt::ControlModifier));
            QVERIFY(w->hasPendingEntry());
            prompts().clear();
            prompts().confirmAnswers.enqueue(false);
            QVERIFY(this->key(w, Qt::Key_Escape));
            QCOMPARE(prompts().said.size(), 1);
            QCOMPARE(prompts().said.first().kind, ScriptedPrompts::Kind::Confirm);
            QCOMPARE(prompts().said.first().caption, u"系统提示"_s);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(w && w->isVisible() && w->hasPendingEntry());
            prompts().confirmAnswers.enqueue(true);
            QVERIFY(this->key(w, Qt::Key_Escape));
            QTRY_VERIFY(!w);
            break;
        case Key::CtrlF4:
            QVERIFY(this->key(w, Qt::Key_F4, Qt::ControlModifier));
            QTRY_VERIFY(!w);
            break;
        case Key::EnterInCriteria: {
            DataGrid* grid = resultGrid(w);
            QVERIFY(grid);
            for (QLineEdit* box : criteriaBoxes(w)) {
                int queries = 0;
                const auto counter = connect(grid->model(), &QAbstractItemModel::modelReset, this, [&] { ++queries; });
                QTest::mouseClick(box, Qt::LeftButton);
                QVERIFY(this->key(w, Qt::Key_Return));
                disconnect(counter);
                QVERIFY2(queries > 0, qPrintable(box->objectName()));
                QCOMPARE(QApplication::focusWidget(), box); // the query ran, the focus stayed
            }
            break;
        }
        case Key::DeleteOnLine: {
            DataGrid* grid = lineGrid(w);
            if (auto* doc = qobject_cast<DocumentWindow*>(w.data())) {
                // In browse mode Delete changes nothing.
                QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton);
                QVERIFY(this->key(w, Qt::Key_Delete));
                QVERIFY(prompts().said.isEmpty());
                if (!toolButton(w, u"新建"_s)) break;
                QVERIFY(this->key(w, Qt::Key_N, Qt::ControlModifier));
                QWidget* first = focusIn(w);
                QVERIFY2(addLine(doc, first), qPrintable(prompts().texts().join(u'|')));
                // Esc in an open cell editor leaves the cell, not the window.
                for (const GridColumn& c : grid->model()->columns()) {
                    if (!c.editable || !c.visible) continue;
                    clickCell(grid, 0, c.name);
                    QVERIFY(this->key(w, Qt::Key_1));
                    QVERIFY(this->key(w, Qt::Key_Escape));
                    QVERIFY(prompts().said.isEmpty());
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QVERIFY(w && w->isVisible());
                    break;
                }
                clickCell(grid, 0, grid->model()->columns().value(0).name);
                QVERIFY(this->key(w, Qt::Key_Delete));
                QCOMPARE(grid->model()->rowCount(), 0);
            } else {
                // In a master-data list Delete presses 删除 (answered No).
                prompts().defaultConfirm = false;
                if (grid->model()->rowCount() > 0) clickCell(grid, 0, grid->model()->columns().value(0).name);
                else QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton);
                QVERIFY(this->key(w, Qt::Key_Delete));
                const QStringList byKey = prompts().texts();
                QVERIFY(!byKey.isEmpty());
                prompts().clear();
                QVERIFY(click(toolButton(w, u"删除"_s)));
                QVERIFY2(saidLast(byKey), qPrintable(prompts().texts().join(u'|')));
            }
            break;
        }
        }
    }

    // A right click in a child window never brings up the frame's menu; on
    // the frame's background it does. The line grid of a document has its own.
    void contextMenusBelongToTheWidgetClicked() {
        auto* w = qobject_cast<DocumentWindow*>(open(u"Pur_EnterPurchasNoteForm"_s));
        QVERIFY(w);
        QVERIFY(key(w, Qt::Key_N, Qt::ControlModifier));
        const auto menuOnRightClick = [this](QWidget* target, QPoint at) {
            QStringList shown;
            QTimer::singleShot(100, this, [&shown] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* a : menu->actions())
                        if (!a->isSeparator()) shown << a->text();
                    menu->close();
                }
            });
            QTest::mouseClick(m_main->windowHandle(), Qt::RightButton, {}, target->mapTo(m_main.get(), at));
            QTest::qWait(200);
            return shown;
        };
        QVERIFY(menuOnRightClick(w->numberLabel(), QPoint(2, 2)).isEmpty());
        QVERIFY(menuOnRightClick(w->headerArea(), QPoint(2, 2)).isEmpty());
        QCOMPARE(menuOnRightClick(w->detail()->view()->viewport(), QPoint(20, 20)), (QStringList{u"添加"_s, u"删除"_s}));
        QWidget* background = m_main->mdiArea()->viewport();
        QCOMPARE(menuOnRightClick(background, QPoint(background->width() - 5, background->height() - 5)),
                 (QStringList{u"换名登录"_s, u"退出系统"_s}));
    }
};

TARVIK_TEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
