#pragma once

#include "admin/Rights.h"
#include "core/Result.h"
#include "core/Session.h"

#include <optional>

namespace tarvik {

// Favourite functions of the logged-in user ("喜欢功能设置"; open to every
// user) and the two workstation settings the same window sets.
namespace favourites {
constexpr int kMaxCount = 9;
} // namespace favourites

struct FavouriteEntry {
    QString code; // 功能代号 (empty when the function is no longer in the catalogue)
    QString name; // 功能名称
};

// The list while the window edits it.
class FavouritesList {
public:
    // The user's favourites, in the order they were chosen.
    static FavouritesList load(Database& db, const QString& userNo, const FunctionTree& tree);

    const QList<FavouriteEntry>& entries() const { return m_entries; }
    QStringList names() const;
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // "加入" or a double-click in the tree: refused for a group, a function
    // already in the list, or a tenth function.
    Result add(const FunctionTree& tree, const QString& code);
    // "删除" / the Delete key: removes the row (nothing when there is none).
    void removeAt(int row);
    // "清空"
    void clear() { m_entries.clear(); }

private:
    QList<FavouriteEntry> m_entries;
};

// A choice offered by a drop-down of the window: the entries and the one
// selected when the window opens (the value now in force).
struct SettingChoices {
    QStringList entries;
    int current = -1;
};

// Input methods this workstation has, as far as the platform tells; the
// configured value comes first. Nothing is invented: without a source, only
// the configured value is offered.
SettingChoices inputMethodChoices(const Settings& settings);
// Sub-folders of "Images" next to the executable, with the configured one.
SettingChoices pictureFolderChoices(const Settings& settings, const QString& imagesDir = {});

// What the user changed in the two drop-downs; an unset value is left alone.
struct WorkstationChoice {
    std::optional<QString> inputMethod;
    std::optional<QString> pictureFolder;
};

// "保存": the list replaces the user's favourites in one transaction with the
// operation-log line; an empty list is confirmed first (No: nothing is
// written; the refusal then has an empty message). The settings file is
// written only for the values the user changed.
Result saveFavourites(const AppContext& ctx, const FavouritesList& list, const WorkstationChoice& choice = {});

} // namespace tarvik
