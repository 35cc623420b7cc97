#pragma once

#include "core/sheet/SheetCells.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

// .xls files are read by a process of their own: the .xls library reads out
// of bounds on some damaged files, and there such a fault ends only that
// process, never the program with its open windows. The reading process is
// tarvik_xlsread, built beside the program and the test programs:
//
//   tarvik_xlsread FILE MAX_ROWS MAX_COLUMNS MAX_CELLS MAX_BYTES
//
// It reads the first worksheet of FILE within those limits, writes its reply
// (the table, or why the file is refused) to standard output and exits 0.
// It runs under the CPU-time and address-space bounds of SheetLimits; the
// caller kills it when the clock runs out. Any other ending — a signal, a
// non-zero exit, a reply that does not decode — refuses the file.

namespace tarvik {

// Reads the .xls file at path in the reading process; name names the file
// in messages.
ResultOf<SheetTable> readXlsInProcess(const QString& path, const QString& name, const SheetLimits& limits);

// main() of tarvik_xlsread.
int runXlsReader(int argc, char** argv);

// The program started as the reading process. Empty (the default) means
// tarvik_xlsread in the folder of the running executable; tests point it at
// stand-ins that crash, hang or answer nonsense.
void setXlsReaderProgram(const QString& program);

// The reply, length-prefixed binary (QDataStream): every text and typed
// value comes back exactly as it was, whatever characters it holds.
// Writing fails only when the device does.
bool writeXlsReply(QIODevice* out, const std::optional<SheetFailure>& failure, const SheetTable& table);
// False unless bytes are one complete reply whose table keeps within the
// limits' rows, columns and cells.
bool readXlsReply(const QByteArray& bytes, const SheetLimits& limits, std::optional<SheetFailure>* failure,
                  SheetTable* table);

} // namespace tarvik
