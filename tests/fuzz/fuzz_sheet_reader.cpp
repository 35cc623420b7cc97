// libFuzzer entry point for the spreadsheet reader (.xlsx and .xls).
//
// Build with clang from the source root, against the objects of the reader
// and the libraries it uses, for example:
//
//   clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -Isrc
//       tests/fuzz/fuzz_sheet_reader.cpp src/core/sheet/SheetReader.cpp
//       src/core/sheet/SheetCells.cpp src/core/sheet/XlsProcess.cpp
//       src/core/sheet/SheetValues.cpp src/core/sheet/ZipArchive.cpp src/core/Text.cpp
//       $(pkg-config --cflags --libs Qt6Core minizip freexl) -o fuzz_sheet_reader
//   (one command line)
//   ./fuzz_sheet_reader -max_len=200000 -timeout=30 -rss_limit_mb=2048 corpus/
//
// Seed the corpus with small .xlsx and .xls files (tests/fixtures/sheet/).
// An .xls file is read by the tarvik_xlsread process, which must lie beside
// the fuzzer (copy it from build/bin); a fault of the .xls library on a
// damaged file ends that process and comes back as a refusal, outside the
// sanitizer's sight. Add -DTARVIK_FUZZ_XLSX_ONLY to fuzz only our .xlsx
// reader, fast. The same function runs in the unit tests over mutated fixtures.

#include "core/sheet/SheetReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Tighter bounds than the program's keep each run fast and small; the
    // code paths are the same.
    tarvik::SheetLimits limits;
    limits.maxCells = 200'000;
    limits.maxBytes = 32LL * 1024 * 1024;
    limits.xlsSeconds = 5;
#ifdef TARVIK_FUZZ_XLSX_ONLY
    if (size >= 4 && data[0] == 0xD0 && data[1] == 0xCF && data[2] == 0x11 && data[3] == 0xE0) return 0;
#endif
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = tarvik::readSheetData(bytes, QStringLiteral("fuzz"), limits);
    if (!read.isOk() && read.message().isEmpty()) __builtin_trap();
    if (read.isOk()) {
        const tarvik::SheetTable& t = read.value();
        for (const QStringList& row : t.rows)
            if (row.size() != t.columnCount() || t.values.size() != t.rows.size()) __builtin_trap();
    }
    return 0;
}
