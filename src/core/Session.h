#pragma once

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Prompts.h"
#include "core/Settings.h"

#include <QDate>
#include <QString>

namespace tarvik {

// Who is logged in, and the organisation heading values read at start-up.
struct Session {
    QString userNo;    // status-bar panel 1
    QString userName;  // status-bar panel 3: the operator on documents and in the log
    QString organCode; // first two characters of the user number
    QDate loginDate;   // status-bar panel 5

    // Heading values of printed and exported lists.
    QString organName, organPhone, organFax, organAddress, organContact;
    QString imeName;

    bool loggedIn() const { return !userNo.isEmpty(); }
};

// What windows and services are given instead of globals: the connection,
// the session, the clock, the prompts and the settings.
class AppContext {
public:
    AppContext(Database& db, Session& session, Clock& clock, Prompts& prompts, Settings& settings)
        : m_db(&db), m_session(&session), m_clock(&clock), m_prompts(&prompts), m_settings(&settings) {}

    Database& db() const { return *m_db; }
    Session& session() const { return *m_session; }
    Clock& clock() const { return *m_clock; }
    Prompts& prompts() const { return *m_prompts; }
    Settings& settings() const { return *m_settings; }

    const QString& organCode() const { return m_session->organCode; }
    const QString& operatorName() const { return m_session->userName; }
    QDate today() const { return m_clock->today(); }

private:
    Database* m_db;
    Session* m_session;
    Clock* m_clock;
    Prompts* m_prompts;
    Settings* m_settings;
};

} // namespace tarvik
