#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tarvik {

// The outcome of a service call the user can correct: either success, or the
// exact message to show and the field to focus.
class Result {
public:
    static Result ok() { return Result(); }
    static Result fail(QString message, QString field = {}) {
        Result r;
        r.m_ok = false;
        r.m_message = std::move(message);
        r.m_field = std::move(field);
        return r;
    }

    bool isOk() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }
    const QString& field() const { return m_field; }

private:
    bool m_ok = true;
    QString m_message;
    QString m_field;
};

// A result that carries a value on success.
template <class T> class ResultOf {
public:
    ResultOf(T value) : m_value(std::move(value)) {}
    ResultOf(Result failure) : m_status(std::move(failure)) {}

    bool isOk() const { return m_status.isOk() && m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const Result& status() const { return m_status; }
    const QString& message() const { return m_status.message(); }
    const QString& field() const { return m_status.field(); }

private:
    std::optional<T> m_value;
    Result m_status;
};

} // namespace tarvik
