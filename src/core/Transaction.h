#pragma once

#include "core/Database.h"

namespace tarvik {

// One save, one transaction: begins on construction and rolls back on
// destruction unless commit() was called. Nested guards become savepoints.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    // Takes over the transaction Database::beginWith opened.
    enum Begun { begun };
    Transaction(Database& db, Begun) : m_db(db) {}
    ~Transaction() {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        m_db.commit();
        m_done = true;
    }
    // The commit was sent by Database::runAndCommit together with the last writes.
    void committedWithWrites() { m_done = true; }
    void rollback() {
        if (!m_done) m_db.rollback();
        m_done = true;
    }

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace tarvik
