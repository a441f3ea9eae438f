#pragma once

class Database;

// One unit of work of a record window: starts a transaction unless one is open
// (an open one is joined, and then ended here too), commit() commits, and leaving
// the scope without commit() rolls back.
class RecordTransaction {
public:
    explicit RecordTransaction(Database &db);
    ~RecordTransaction();
    RecordTransaction(const RecordTransaction &) = delete;
    RecordTransaction &operator=(const RecordTransaction &) = delete;

    void commit();
    // Rolls back now (before putting the row back in editing). Never throws: it
    // runs while a failure is on its way to the user, and that failure is the one to show.
    void rollback() noexcept;

private:
    Database &m_db;
    bool m_done = false;
};
