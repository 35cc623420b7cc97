#pragma once

#include "core/Result.h"
#include "core/Session.h"

#include <QByteArray>
#include <QString>

namespace tarvik {

// The last component of a file name written on any workstation
// ("C:\\a\\b.doc", "../b.doc", "C:b.doc" → "b.doc"); empty when none is left.
QString plainFileName(const QString& name);

// Writes a stored attachment into the attachment folder of the settings
// under the last component of its stored name (so never outside it), tells
// the user where and opens it with the desktop's handler. Returns the file.
ResultOf<QString> openStoredAttachment(const AppContext& ctx, const QString& storedName, const QByteArray& bytes);

} // namespace tarvik
