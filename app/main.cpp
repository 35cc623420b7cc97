/*
 * Program entry: passes the command line to tarvik::runApplication and returns its exit code.
 */
#include "shell/Application.h"

int main(int argc, char** argv) { return tarvik::runApplication(argc, argv); }
