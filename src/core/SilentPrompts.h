#pragma once

#include "core/Prompts.h"

#include <QStringList>

namespace tarvik {

// Prompts for work without a window (command-line modes, demo seeding): every
// message is kept, every question is answered Yes, dialogs are cancelled.
class SilentPrompts : public Prompts {
public:
    void message(const QString& text, const QString& = {}, Icon = Icon::None) override { messages << text; }
    bool confirm(const QString& text, const QString& = {}) override {
        messages << text;
        return true;
    }
    void notice(const QString& text) override { messages << text; }
    void error(const QString& text) override { messages << text; }
    QString openFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    bool openExternally(const QString&) override { return false; }

    QStringList messages;
};

} // namespace tarvik
