#pragma once

#include "core/Result.h"

#include <QString>

namespace tarvik {

// The declared width of a text column, for editors and checks.
int fieldWidth(const QString& table, const QString& column);

// Refuses text longer than its column holds (never cut silently), and, when
// `requiredMessage` is given, empty text. The failure names the field.
Result checkText(const QString& table, const QString& column, const QString& value, const QString& label,
                 const QString& requiredMessage = {});

QString tooLongMessage(const QString& label, int width);

} // namespace tarvik
