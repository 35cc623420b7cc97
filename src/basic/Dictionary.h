#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

struct DictionaryEntry {
    qint64 id = 0; // 序号
    QString name;  // 名称
};

// The data dictionary: short lists of plant vocabulary, one category per
// menu item. The category is the caption of the menu item and is passed with
// every call, so a window that switches category never saves an entry under
// the category it showed before. The caption is also the function name the
// rights gate asks about.
class DictionaryService {
public:
    explicit DictionaryService(AppContext& ctx) : m_ctx(ctx) {}

    // The categories kept from the menu, in menu order.
    static const QStringList& menuCategories();
    // Categories that are read but not kept from the menu (生产工序设置).
    static const QStringList& readOnlyCategories();
    static bool isCategory(const QString& category);

    // Values of the category for the organisation, in 序号 order (also the
    // dictionary picker's list).
    QList<DictionaryEntry> list(const QString& category) const;
    QStringList names(const QString& category) const;

    Result checkName(const QString& category, const QString& name, qint64 exceptId = 0) const;
    ResultOf<qint64> create(const QString& category, const QString& name);
    Result modify(const QString& category, qint64 id, const QString& name);
    Result remove(const QString& category, qint64 id);

private:
    Result checkCategory(const QString& category) const;
    AppContext& m_ctx;
};

} // namespace tarvik
