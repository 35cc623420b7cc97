/*
 * Backs the favourite-functions window. FavouritesList loads the user's saved function names and
 * resolves their codes through the function tree, and add and removeAt edit the list in memory.
 * saveFavourites replaces the stored rows in one transaction, then writes whichever workstation
 * settings changed. The drop-down builders gather input-method names from the environment and
 * im-config, and picture folders from the images directory, keeping the configured value
 * selectable.
 */
#include "admin/Favourites.h"

#include "core/Login.h"
#include "core/Settings.h"
#include "core/Transaction.h"
#include "core/Workflow.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tarvik {

// Names the tree no longer holds are kept with an empty code, so they still show and are saved
// back by name. An empty user number gives an empty list without querying.
FavouritesList FavouritesList::load(Database& db, const QString& userNo, const FunctionTree& tree) {
    FavouritesList list;
    if (userNo.isEmpty()) return list;
    for (const QString& name : favouriteFunctions(db, userNo)) {
        const FunctionNode* n = tree.findByName(name);
        list.m_entries.append({n ? n->code : QString(), name});
    }
    return list;
}

QStringList FavouritesList::names() const {
    QStringList out;
    for (const FavouriteEntry& e : m_entries) out << e.name;
    return out;
}

Result FavouritesList::add(const FunctionTree& tree, const QString& code) {
    const FunctionNode* n = tree.find(code);
    if (!n) return Result::fail(u"请先在功能树中选择一个功能!"_s, u"功能树"_s);
    if (n->isGroup) return Result::fail(u"该功能为功能组, 不能被选择!"_s, u"功能树"_s);
    for (const FavouriteEntry& e : m_entries)
        if (e.name == n->name) return Result::fail(u"您所选择的功能已经加入过, 无需重复加入!"_s, u"功能树"_s);
    if (m_entries.size() >= favourites::kMaxCount)
        return Result::fail(u"您设置的常功能数量已经满了, 不能再增加了!"_s, u"功能树"_s);
    m_entries.append({n->code, n->name});
    return Result::ok();
}

void FavouritesList::removeAt(int row) {
    if (row >= 0 && row < m_entries.size()) m_entries.removeAt(row);
}

namespace {

void addUnique(QStringList& list, const QString& value) {
    const QString v = value.trimmed();
    if (!v.isEmpty() && !list.contains(v)) list << v;
}

// The input-method frameworks the desktop session names, and those the
// system's input-method configuration tool lists as installed.
QStringList platformInputMethods() {
    QStringList out;
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    for (const char* var : {"QT_IM_MODULE", "GTK_IM_MODULE"}) addUnique(out, qEnvironmentVariable(var));
    const QString xmod = qEnvironmentVariable("XMODIFIERS"); // "@im=fcitx"
    if (xmod.startsWith(u"@im="_s)) addUnique(out, xmod.mid(4));
    const QString tool = QStandardPaths::findExecutable(u"im-config"_s);
    if (!tool.isEmpty()) {
        QProcess p;
        p.start(tool, {u"-l"_s});
        // The tool gets three seconds. On a timeout, a crash or a nonzero exit its output is
        // ignored, and the process is killed and waited for so it does not outlive the call.
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
            for (const QString& w : text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) addUnique(out, w);
        } else {
            p.kill();
            p.waitForFinished(1000);
        }
    }
#endif
    return out;
}

} // namespace

SettingChoices inputMethodChoices(const Settings& settings) {
    SettingChoices c;
    addUnique(c.entries, settings.imeName());
    for (const QString& m : platformInputMethods()) addUnique(c.entries, m);
    // Index 0 is the configured name when one is set, otherwise the first platform name. It is -1
    // only when nothing was found.
    c.current = c.entries.isEmpty() ? -1 : 0;
    return c;
}

SettingChoices pictureFolderChoices(const Settings& settings, const QString& imagesDir) {
    SettingChoices c;
    const QString dir = imagesDir.isEmpty() ? Settings::executableDir() + u"/Images"_s : imagesDir;
    c.entries = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString configured = settings.picturePath();
    // A configured folder missing under the images directory is prepended so the drop-down still
    // shows the value in force; e.g. entries [A, B] with configured C become [C, A, B] with
    // current 0. An empty configured value that matches nothing leaves current at -1.
    c.current = int(c.entries.indexOf(configured));
    if (c.current < 0 && !configured.isEmpty()) {
        c.entries.prepend(configured);
        c.current = 0;
    }
    return c;
}

Result saveFavourites(const AppContext& ctx, const FavouritesList& list, const WorkstationChoice& choice) {
    const QString userNo = ctx.session().userNo;
    if (userNo.isEmpty()) return Result::fail(u"请先登录系统，然后再设置常用功能!"_s);
    if (list.size() > favourites::kMaxCount) return Result::fail(u"您设置的常功能数量已经满了, 不能再增加了!"_s);
    // Declining the confirmation returns a failure with an empty message, before anything is
    // deleted.
    if (list.isEmpty() && !ctx.prompts().confirm(u"您真要取消所有的常用功能吗？"_s)) return Result::fail(QString());

    Database& db = ctx.db();
    // The delete, the inserts in list order and the workflow line commit together.
    Transaction tx(db);
    db.exec(u"DELETE FROM Sys_喜爱功能表 WHERE 用户编号 = ?"_s, {userNo});
    for (const FavouriteEntry& e : list.entries())
        db.exec(u"INSERT INTO Sys_喜爱功能表 (用户编号, 功能名称) VALUES (?, ?)"_s, {userNo, e.name});
    addWorkflow(ctx, list.isEmpty() ? u"清空常用功能信息!"_s : u"设置常用功能信息!"_s);
    tx.commit();

    Settings& s = ctx.settings();
    bool changed = false;
    if (choice.inputMethod && *choice.inputMethod != s.imeName()) {
        s.setValue(u"DefaultIME"_s, u"IMEName"_s, *choice.inputMethod);
        changed = true;
    }
    if (choice.pictureFolder && *choice.pictureFolder != s.picturePath()) {
        s.setValue(u"Image"_s, u"PathName"_s, *choice.pictureFolder);
        changed = true;
    }
    QString error;
    // The settings file is written only after the favourites are committed, so a write failure
    // reports that the favourites were already saved.
    if (changed && !s.save(&error))
        return Result::fail(u"常用功能已经保存，但无法写入设置文件 %1：%2"_s.arg(s.path(), error));
    ctx.prompts().message(u"您设置的常用功能信息已经保存成功!"_s);
    return Result::ok();
}

} // namespace tarvik
