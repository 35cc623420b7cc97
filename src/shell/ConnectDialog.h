#pragma once

#include "core/Database.h"

#include <optional>

class QWidget;

namespace tarvik {

// "数据库选择": collects the server, user and password (PostgreSQL) or the
// database file (SQLite). Null when cancelled.
std::optional<ConnectionSettings> showConnectDialog(const ConnectionSettings& current, QWidget* parent = nullptr);

} // namespace tarvik
