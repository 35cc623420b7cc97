#include "shell/SingleInstance.h"

#include <QDir>

namespace tarvik {

QString SingleInstance::defaultLockPath() {
    const QString overridden = qEnvironmentVariable("TARVIK_INSTANCE_LOCK");
    if (!overridden.isEmpty()) return overridden;
    return QDir::tempPath() + QStringLiteral("/TarvikERP管理系统.lock");
}

SingleInstance::SingleInstance(const QString& lockPath) : m_lock(std::make_unique<QLockFile>(lockPath)) {
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale
    m_first = m_lock->tryLock(0);
}

} // namespace tarvik
