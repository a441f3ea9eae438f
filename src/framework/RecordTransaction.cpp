#include "RecordTransaction.h"

#include "Database.h"

RecordTransaction::RecordTransaction(Database &db) : m_db(db)
{
    if (!m_db.inTransaction())
        m_db.startTransaction();
}

RecordTransaction::~RecordTransaction()
{
    if (!m_done)
        rollback();
}

void RecordTransaction::commit()
{
    if (m_db.inTransaction())
        m_db.commit();
    m_done = true;
}

void RecordTransaction::rollback() noexcept
{
    m_done = true;
    try {
        if (m_db.inTransaction())
            m_db.rollback();
    } catch (...) {
        // The failure being reported matters more; a lost connection shows up
        // on the next statement.
    }
}
