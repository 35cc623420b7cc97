#pragma once

#include "production/ProcessData.h"

#include <QHash>
#include <QTabWidget>

class QAbstractButton;
class QGroupBox;

namespace tarvik {

// The process data of a sheet or an order, built from the declared field list:
// the tabs "吹膜、印刷工艺" and "复合、分切、制袋工艺" with their groups, plus
// the page-1 part (材 料, 用料规格, 电晕方式, the five process boxes) and, for
// orders, the notes ("注意事项") that the window places on its own pages.
// Each group can be editable or read-only. A double-click on a field that
// picks asks the window (pickRequested), which answers with applyPick.
class ProcessDataPages : public QTabWidget {
    Q_OBJECT
public:
    explicit ProcessDataPages(ProcessCopy copy, QWidget* parent = nullptr);

    QWidget* productPart() const { return m_productPart; }
    QWidget* notesPart() const { return m_notesPart; } // nullptr for a sheet

    // Shows a record; fields shown nowhere are kept and given back by record().
    void setRecord(const ProcessData& data);
    ProcessData record() const;

    // Groups by caption ("吹膜工艺", …; "" is the page-1 part and the notes).
    void setGroupEditable(const QString& group, bool editable);
    void setEditable(bool editable);
    bool isGroupEditable(const QString& group) const { return !m_readOnlyGroups.contains(group); }

    QWidget* editor(const QString& key) const { return m_editors.value(key); }
    QGroupBox* group(const QString& caption) const { return m_groups.value(caption); }

    // A picked value: replaces the text, or for appending fields adds a blank
    // and the value.
    void applyPick(const QString& key, const QString& value);

signals:
    void pickRequested(const QString& key, process::Pick pick, const QString& dictionary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEditor(const process::FieldDef& f, QWidget* parent);
    void fillGroup(QWidget* box, const QList<const process::FieldDef*>& fields);
    void updateTotal();

    ProcessCopy m_copy;
    QWidget* m_productPart = nullptr;
    QWidget* m_notesPart = nullptr;
    QHash<QString, QWidget*> m_editors;
    QHash<QString, QGroupBox*> m_groups;
    QHash<QObject*, const process::FieldDef*> m_pickers;
    QSet<QString> m_readOnlyGroups;
    ProcessData m_record; // the last record shown, for the fields shown nowhere
};

} // namespace tarvik
