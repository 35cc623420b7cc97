#pragma once

#include "core/Session.h"

namespace tarvik {

class WriteBatch;

// Appends one line to the operation log: now, the text, the organisation and
// the operator's name. Runs inside the caller's transaction when there is one.
void addWorkflow(const AppContext& ctx, const QString& text);
// The same line, added to a batch of writes sent together.
void addWorkflow(const AppContext& ctx, const QString& text, WriteBatch& batch);

} // namespace tarvik
