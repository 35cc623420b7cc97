#pragma once

#include "forms/DocumentForm.h"
#include "production/SendNotes.h"

class QCheckBox;

namespace tarvik {

// The send-to-warehouse note: entry (生产送库录入) and display of a stored
// note (read only, no printing).
class SendNoteWindow : public DocumentWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Show };
    SendNoteWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    bool showNote(const QString& number);
    bool showDocument(const QString& number) override { return showNote(number); }
    QCheckBox* receiveNowBox() const { return m_receiveNow; }

protected:
    QString previewNumber() override;
    void clearHeader() override;
    void beginNew() override;
    ResultOf<QString> saveDocument() override;
    QWidget* firstInput() const override;

private:
    SendNote gather() const;
    void pickOrder();
    void pickDepartment();

    Mode m_mode;
    SendNoteService m_service;
    DocumentHeader<SendNote>* m_header;
    LineBinding<SendLine> m_lines;
    QCheckBox* m_receiveNow = nullptr;
    QString m_clientCode; // of the chosen order
};

// The send note query (生产送库查询): one row per note line.
class SendNoteFindWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit SendNoteFindWindow(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void runQuery() override;

private:
    void showSelected(); // 查看
    void exportList();   // 导出

    SendNoteService m_service;
    CriteriaBar* m_criteria;
};

} // namespace tarvik
