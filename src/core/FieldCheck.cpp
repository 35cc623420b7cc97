/*
 * Checks one text value against its column before a save: the width comes from the schema
 * catalogue, a required value must not be blank, and each failure names the column.
 */
#include "core/FieldCheck.h"

#include "core/Schema.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace tarvik {

int fieldWidth(const QString& table, const QString& column) { return schemaCatalog().columnWidth(table, column); }

QString tooLongMessage(const QString& label, int width) {
    return u"“%1”最多只能输入%2个字，请修改！"_s.arg(label).arg(width);
}

Result checkText(const QString& table, const QString& column, const QString& value, const QString& label,
                 const QString& requiredMessage) {
    if (!requiredMessage.isEmpty() && value.trimmed().isEmpty()) return Result::fail(requiredMessage, column);
    const int width = fieldWidth(table, column);
    // A width of zero or less counts as no limit.
    if (width > 0 && textLength(value) > width) return Result::fail(tooLongMessage(label, width), column);
    return Result::ok();
}

} // namespace tarvik
