#pragma once

#include <QDate>
#include <QDateTime>

namespace tarvik {

// "Now" as the program sees it; tests swap in a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }
    void setDate(const QDate& d) { m_at = QDateTime(d, m_at.time()); }

private:
    QDateTime m_at;
};

} // namespace tarvik
