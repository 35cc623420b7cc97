#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

namespace tarvik {

// With TARVIK_SHOTS (or TARVIK_SHOTS_DIR) set to a folder, window tests
// save the windows they drive there as pictures (<name>.png), to be looked
// at by eye.
inline void saveShot(QWidget* w, const QString& name) {
    QString dir = qEnvironmentVariable("TARVIK_SHOTS");
    if (dir.isEmpty()) dir = qEnvironmentVariable("TARVIK_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    w->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

} // namespace tarvik
