#pragma once

#include "forms/PickerWindow.h"

namespace tarvik {

// A picker of basic data: its rows come from a service call with the text
// of the search box and the condition its caller gave when it opened it.
class BasicPicker : public PickerWindow {
    Q_OBJECT
public:
    using Fetch = std::function<QList<QVariantList>(const QString& text, const QString& condition)>;
    BasicPicker(AppContext& ctx, const QString& caption, const QList<GridColumn>& columns, const QStringList& tags,
                Fetch fetch, QWidget* parent = nullptr);
    void list(const QString& condition = {}) override;

protected:
    // Hides the search row and the 查询 button (pickers that only list what the caller asks for).
    void hideSearch();
    Fetch m_fetch;
};

// The dictionary picker: the values of the category its caller names.
class DictionaryPicker : public BasicPicker {
    Q_OBJECT
public:
    explicit DictionaryPicker(AppContext& ctx, QWidget* parent = nullptr);
    void list(const QString& category = {}) override;
    QString category() const { return m_category; }

private:
    QString m_category;
};

// The material picker: materials of the organisation whose warehouse is not
// under stocktaking, searched by description or bar code, optionally within
// the category chosen in its category list (or named by the caller), or
// limited to one client's materials (MaterialService::clientPickCondition)
// or to one warehouse's (MaterialService::warehousePickCondition).
class MaterialPicker : public PickerWindow {
    Q_OBJECT
public:
    explicit MaterialPicker(AppContext& ctx, QWidget* parent = nullptr);
    void list(const QString& category = {}) override;
    void applyMenuPreset(const QString& caption) override;
    DataGrid* categories() const { return m_categories; }
    // Lists the materials of a category of the category list (-1: all).
    void chooseCategory(int row);

private:
    DataGrid* m_categories;
    QString m_category;
    QString m_client;
    QString m_warehouse;
};

FunctionWindow* makeClientPicker(AppContext& ctx);
FunctionWindow* makeProviderPicker(AppContext& ctx);
FunctionWindow* makeCategoryPicker(AppContext& ctx);

} // namespace tarvik
