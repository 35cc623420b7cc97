/*
 * Turns a stored attachment name into a bare file name, writes the attachment's bytes under that
 * name in the settings' attachment folder, then tells the user where it is and opens the file.
 */
#include "core/FileNames.h"

#include "core/Prompts.h"
#include "core/Settings.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tarvik {

QString plainFileName(const QString& name) {
    QString s = name.trimmed();
    s.replace(u'\\', u'/');
    const qsizetype slash = s.lastIndexOf(u'/');
    // Backslashes became '/' above, so one search strips both kinds of folder: "C:\a\b.doc" keeps
    // "b.doc".
    if (slash >= 0) s = s.mid(slash + 1);
    // A drive prefix without a folder ("C:b.doc").
    if (s.size() >= 2 && s[1] == u':') s = s.mid(2);
    s = s.trimmed();
    // These name a folder, not a file, so they count as no name.
    if (s == u"."_s || s == u".."_s) return {};
    return s;
}

ResultOf<QString> openStoredAttachment(const AppContext& ctx, const QString& storedName, const QByteArray& bytes) {
    const QString name = plainFileName(storedName);
    if (name.isEmpty()) return Result::fail(u"附件的文件名不正确，请重新选择文件！"_s);
    const QString folder = QDir::cleanPath(ctx.settings().attachmentFolder());
    if (!QDir().mkpath(folder)) return Result::fail(u"不能建立文件夹“%1”！"_s.arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(name);
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial file
    // behind.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return Result::fail(u"不能写入文件“%1”！"_s.arg(QDir::toNativeSeparators(path)));
    ctx.prompts().message(u"文件已经下载至你的硬盘中, 在"_s + QDir::toNativeSeparators(folder) + u"目录中!"_s);
    ctx.prompts().openExternally(path);
    return path;
}

} // namespace tarvik
