#pragma once

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DatabaseSetup.h"
#include "core/Prompts.h"
#include "core/Settings.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarvik {

// From the settings file to an open, up-to-date database: connect, check the
// date, read the heading values, or run the repair path (choose a server,
// restore a backup) which always ends the program.
class Startup {
public:
    using ConnectDialog = std::function<std::optional<ConnectionSettings>(const ConnectionSettings& current)>;

    Startup(Settings& settings, Prompts& prompts, Clock& clock, ConnectDialog connectDialog)
        : m_settings(settings), m_prompts(prompts), m_clock(clock), m_connectDialog(std::move(connectDialog)) {}

    // Creates a missing SQLite database with the demo plant instead of an
    // empty one (what `./tarvik run` asks for).
    void setDemoForNewDatabase(bool demo) { m_demo = demo; }

    // The open database, or null when the program must end.
    std::unique_ptr<Database> connect();
    const OrganHeading& heading() const { return m_heading; }

    // The repair path; returns when the program must end.
    void repair(const QString& reason);

private:
    Settings& m_settings;
    Prompts& m_prompts;
    Clock& m_clock;
    ConnectDialog m_connectDialog;
    OrganHeading m_heading;
    bool m_demo = false;
};

} // namespace tarvik
