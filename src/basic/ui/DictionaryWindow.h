#pragma once

#include "forms/MasterDataWindow.h"

namespace tarvik {

class FieldEdit;

// The data dictionary: one window for every category kept from the menu;
// the menu item that opens it names the category it lists and saves under.
class DictionaryWindow : public MasterDataWindow {
    Q_OBJECT
public:
    explicit DictionaryWindow(AppContext& ctx, QWidget* parent = nullptr);
    QString category() const { return m_category; }
    // Another category item of the menu: an entry still pending is cancelled.
    void applyMenuPreset(const QString& caption) override;

protected:
    void loadList() override;
    void clearInputs() override;
    void showRow(int row) override;
    Result saveNew() override;
    Result saveModified(int row) override;
    Result deleteRow(int row) override;
    QWidget* firstInput() const override;

private:
    FieldEdit* m_name;
    QString m_category;
    qint64 m_modifyId = 0;
};

} // namespace tarvik
