#pragma once

#include <QString>
#include <stdexcept>

namespace tarvik {

// Every database failure surfaces as this one exception type. Windows catch it
// at the button boundary and show the standard error box; the open transaction
// guard has rolled back by then.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& statement = {}, bool connectionLost = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement),
          m_connectionLost(connectionLost) {}

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    QString m_statement;
    bool m_connectionLost;
};

} // namespace tarvik
