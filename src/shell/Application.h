#pragma once

class QApplication;

namespace tarvik {

// What every window of the program shares, whatever the desktop's language:
// the program's names, the document font, the Chinese locale and Qt's Chinese
// translations, so that message boxes ("确定"), file and print dialogs and
// calendar pop-ups speak Chinese. The program's own dates are written
// yyyy-MM-dd wherever they are shown. Returns false when the translations are
// not installed (Qt's own texts then stay English).
bool configureApplication(QApplication& app);

// The program's entry: command-line modes, single instance, start-up, login
// and the message loop.
int runApplication(int argc, char** argv);

} // namespace tarvik
