#pragma once

#include "core/DemoPlant.h"
#include "core/Result.h"

#include <QString>

namespace tarvik {

// Fills a new database with a small, believable packaging plant: every
// domain adds its part, in the order their documents depend on each other.
void seedDemoPlant(DemoContext& demo);

// Creates a new SQLite database file with its seed rows and, with `demo`,
// the demo plant. Refuses to overwrite an existing file.
Result initDatabaseFile(const QString& path, bool demo, const QString& initialPassword);

} // namespace tarvik
