/*
 * Creates a new SQLite database file, prepares it with the initial password and, when asked, fills
 * it with demo data. seedDemoPlant calls every domain's seeder inside one transaction and commits
 * only after the last seeder returns. initDatabaseFile refuses an existing path. For the demo it
 * builds a throwaway administrator session and context, and it turns a DbError into a failed
 * Result.
 */
#include "plant/DemoPlant.h"

#include "core/DatabaseSetup.h"
#include "core/SilentPrompts.h"
#include "core/Transaction.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tarvik {

void seedDemoPlant(DemoContext& demo) {
    // Because one transaction wraps every seeder, an exception from any of them skips the commit
    // below.
    Transaction tx(demo.ctx.db());
    seedBasicDemo(demo);
    seedAdminDemo(demo);
    seedStaffDemo(demo);
    seedWarehouseDemo(demo);
    seedPurchasingDemo(demo);
    seedReceiptsDemo(demo);
    seedPurchaseReturnsDemo(demo);
    seedProductionDemo(demo);
    seedFinanceDemo(demo);
    seedReportsDemo(demo);
    tx.commit();
}

Result initDatabaseFile(const QString& path, bool demo, const QString& initialPassword) {
    if (QFileInfo::exists(path)) return Result::fail(u"文件已存在，不会覆盖：%1"_s.arg(path));
    ConnectionSettings cs;
    cs.backend = Backend::SQLite;
    cs.sqliteFile = path;
    try {
        auto db = Database::open(cs);
        prepareDatabase(*db, initialPassword);
        if (demo) {
            // The seeders run as the administrator of the first organisation, dated today, with
            // prompts that show nothing to the user.
            Session session;
            session.userNo = kAdminUserNo;
            session.userName = kAdminName;
            session.organCode = kFirstOrganCode;
            SystemClock clock;
            session.loginDate = clock.today();
            SilentPrompts prompts;
            Settings settings;
            AppContext ctx(*db, session, clock, prompts, settings);
            DemoContext dc{ctx, 20261213};
            seedDemoPlant(dc);
        }
    } catch (const DbError& e) {
        return Result::fail(e.message());
    }
    return Result::ok();
}

} // namespace tarvik
