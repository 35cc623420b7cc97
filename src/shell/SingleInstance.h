#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace tarvik {

// One copy of the program per workstation: a lock file owned by the running
// process (a lock left by a crashed process is taken over).
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    bool isFirst() const { return m_first; }
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

} // namespace tarvik
