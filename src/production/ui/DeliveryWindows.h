#pragma once

#include "forms/DocumentForm.h"
#include "production/Deliveries.h"

#include <functional>

class QCheckBox;
class QRadioButton;

namespace tarvik {

class LookupEdit;

// A delivery note: entry (送货单录入), modification of a stored note
// (opened from the modification list) and display (opened from the query
// and from the receivables).
class DeliveryWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Edit, Show };
    DeliveryWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // Display: shows a stored note; false (with the message) when it is gone.
    bool showNote(const QString& number);
    bool showDocument(const QString& number) override { return showNote(number); }
    // Modification: opens the stored note for change; `saved` is called with
    // its number after the change was stored.
    bool editNote(const QString& number, std::function<void(const QString&)> saved);

    LookupEdit* clientEdit() const;
    QCheckBox* withoutOrderBox() const { return m_withoutOrder; }
    QCheckBox* issueBox() const { return m_issue; }
    QRadioButton* printChoice(const QString& name) const;
    QString chosenLayout() const;
    DeliveryNote gather() const;

protected:
    QString previewNumber() override;
    void clearHeader() override;
    ResultOf<QString> saveDocument() override;
    void print() override;
    QWidget* firstInput() const override;
    void afterSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void show(const DeliveryNote& note);
    void clientLeft();
    void pickClient();
    void pickLines();
    QStringList ordersOnNote() const;

    Mode m_mode;
    DeliveryService m_service;
    DocumentHeader<DeliveryNote>* m_header;
    LineBinding<DeliveryLine> m_lines;
    QCheckBox* m_issue;
    QCheckBox* m_withoutOrder;
    QList<QRadioButton*> m_layouts;
    bool m_clientTyped = false;
    std::function<void(const QString&)> m_saved;
};

// The lists of delivery note lines: the modification list (送货单修改: 修改,
// 删除) and the query (送货单查询: 查看, 导出).
class DeliveryListWindow : public QueryWindow {
    Q_OBJECT
public:
    enum class Mode { Edit, Find };
    DeliveryListWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);
    CriteriaBar* criteria() const { return m_criteria; }
    QString currentNumber() const;
    // Runs the query again and moves to the note (after its modification).
    void refreshAt(const QString& number);

protected:
    void runQuery() override;

private:
    void modify();
    void remove();
    void showSelected();
    void exportList();

    Mode m_mode;
    DeliveryService m_service;
    CriteriaBar* m_criteria;
};

// The delivery reminder (订单交货提醒, 生产交货提醒, and at login): open
// orders due within three days, the late ones red on yellow, the later ones
// black on light green.
class DeliveryReminderWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit DeliveryReminderWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void showSelected();

    DeliveryService m_service;
};

// 成品信息查询: a client's finished goods with their stock.
class GoodsInfoWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit GoodsInfoWindow(AppContext& ctx, QWidget* parent = nullptr);
    LookupEdit* clientEdit() const { return m_client; }

protected:
    void runQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickClient();
    void exportList();

    DeliveryService m_service;
    LookupEdit* m_client;
};

} // namespace tarvik
