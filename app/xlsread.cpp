// tarvik_xlsread: reads the first worksheet of an .xls file for the program
// in a process of its own (core/sheet/XlsProcess.h says why and how).
#include "core/sheet/XlsProcess.h"

int main(int argc, char** argv) { return tarvik::runXlsReader(argc, argv); }
