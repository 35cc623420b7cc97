#include "shell/Application.h"

#include <QApplication>

namespace tarvik {

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

} // namespace tarvik
