#pragma once

#include "forms/DocumentForm.h"
#include "staff/Quality.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace tarvik {

// One quality record on screen: entry of new ones (CRM_EnterQuesionForm),
// changes to a stored one (CRM_EditQuesionForm) or its display
// (CRM_ShowQuesionForm). The party shown follows 来料质量: a provider for
// incoming material, a customer otherwise.
class QualityWindow : public DataWindow {
    Q_OBJECT
public:
    enum class Mode { Entry, Edit, Show };
    QualityWindow(AppContext& ctx, Mode mode, QWidget* parent = nullptr);

    // Edit and display: the stored record `key`; false (with the message) when it is gone.
    bool openRecord(qint64 key);
    bool showDocument(const QString& key) override { return openRecord(key.toLongLong()); }
    bool hasPendingEntry() const override { return m_new; }

    HeaderForm* header() const { return m_header; }
    QCheckBox* kindBox(const QString& caption) const;
    QLineEdit* attachmentEdit() const;

signals:
    void saved(qint64 key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNew();
    void onSave();
    void onCancel();
    void setInputsEnabled(bool on);
    void clearInputs();
    void showParty();
    void chooseAttachment();
    void openAttachment();
    QualityRecord gather() const;

    Mode m_mode;
    QualityService m_service;
    QGroupBox* m_box;
    DocumentHeader<QualityRecord>* m_header;
    QHash<QString, QCheckBox*> m_kinds;
    bool m_new = false;
    qint64 m_key = 0;
    std::optional<QByteArray> m_attachment; // chosen in this entry or change
};

// CRM_FindQuesionForm, opened as "质量信息查询" (查看 opens the display) or
// as "质量信息修改" (修改 opens the edit window).
class QualityFindWindow : public QueryWindow {
    Q_OBJECT
public:
    explicit QualityFindWindow(AppContext& ctx, QWidget* parent = nullptr);

    void applyMenuPreset(const QString& caption) override;
    // Lists the records whose `column` (one of the criteria) holds `text`,
    // as order entry asks with F1 on a client or product.
    Q_INVOKABLE void findBy(const QString& column, const QString& text);

    CriteriaBar* criteria() const { return m_criteria; }
    QRadioButton* completionButton(const QString& caption) const;
    qint64 currentKey() const;

protected:
    void runQuery() override;

private:
    void openSelected();
    void removeSelected();
    void exportList();
    void showPartyColumns();

    QualityService m_service;
    CriteriaBar* m_criteria;
    QHash<QString, QRadioButton*> m_completion;
};

class WindowRegistry;
void registerQualityWindows(WindowRegistry& registry);

} // namespace tarvik
