#pragma once

namespace tarvik {

// The program's entry: command-line modes, single instance, start-up, login
// and the message loop.
int runApplication(int argc, char** argv);

} // namespace tarvik
