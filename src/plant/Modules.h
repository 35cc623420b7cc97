#pragma once

namespace tarvik {

// Registers what each module offers the others through the warehouse's
// interfaces (source documents, open items). Called once at start-up by the
// program, the tests and the benchmarks, before any service is used.
void registerPlantModules();

} // namespace tarvik
