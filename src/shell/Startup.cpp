/*
 * Turns the connection settings into an open, prepared database. A missing SQLite file may first
 * be created with demo data, an existing SQLite file must pass isTarvikDatabase, and then
 * prepareDatabase runs; any DbError in these steps leads to repair. After that, the organ heading
 * is read and, except on SQLite, the server's date is compared with the local clock. repair asks
 * for a connection, saves it, asks for a backup file and restores it; each of its exits means the
 * program ends.
 */
#include "shell/Startup.h"

#include "core/Restore.h"
#include "core/Schema.h"
#include "plant/DemoPlant.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tarvik {

std::unique_ptr<Database> Startup::connect() {
    const ConnectionSettings cs = m_settings.connection();
    // Taken before anything opens the file, so a file created below skips the ownership check.
    const bool isNewFile = cs.backend == Backend::SQLite && !QFileInfo::exists(cs.sqliteFile);
    std::unique_ptr<Database> db;
    try {
        if (isNewFile && m_demo) {
            // Without demo mode, a missing file is left to Database::open.
            if (Result r = initDatabaseFile(cs.sqliteFile, true, m_settings.initialPassword()); !r)
                throw DbError(r.message());
        }
        db = Database::open(cs);
        if (cs.backend == Backend::SQLite && !isNewFile && !isTarvikDatabase(*db))
            throw DbError(u"数据库文件不是本系统的数据库：%1"_s.arg(cs.sqliteFile));
        prepareDatabase(*db, m_settings.initialPassword());
    } catch (const DbError& e) {
        db.reset();
        repair(e.message());
        return nullptr;
    }

    try {
        m_heading = readOrganHeading(*db);
    } catch (const DbError& e) {
        m_prompts.error(e.message());
        return nullptr;
    }
    // On SQLite the workstation is the server; elsewhere the calendar days must agree.
    const bool dateOk = m_heading.found &&
                        (cs.backend == Backend::SQLite || m_heading.serverNow.date() == m_clock.today());
    if (!dateOk) {
        m_prompts.message(u"您计算机的日期与服务器的不相同，请设置好你电脑的日期"_s);
        return nullptr;
    }
    return db;
}

void Startup::repair(const QString& reason) {
    m_prompts.message(u"数据库连接出错,请输入你的的服务器名称和密码!"_s + u"\n\n"_s + reason);
    const std::optional<ConnectionSettings> chosen = m_connectDialog(m_settings.connection());
    // A cancelled connection dialog ends the repair with nothing changed.
    if (!chosen) return;
    m_settings.setConnection(*chosen);
    QString error;
    if (!m_settings.save(&error)) {
        m_prompts.error(u"无法写入配置文件 %1：%2"_s.arg(m_settings.path(), error));
        return;
    }
    m_prompts.message(u"请选择导入新空白数据库文件或备份数据库文件!"_s);
    const QString dir = Settings::executableDir() + u"/Data"_s;
    const QString file = m_prompts.openFile(u"打开"_s, dir, u"数据库备份文件 (*.BAK *.bak *.db *.dump);;所有文件 (*)"_s,
                                            u"Data.BAK"_s);
    // No file chosen leaves the new connection saved but restores nothing.
    if (file.isEmpty()) return;
    const ConnectionSettings target = m_settings.connection();
    if (Result r = restoreDatabase(target, file); !r) {
        m_prompts.error(r.message());
        return;
    }
    m_prompts.message(u"新数据库连接完成,请重新运行程序!"_s);
}

} // namespace tarvik
