#pragma once
#include "Database.h"
#include "Query.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// A "Data_Base" attached to a fresh connection of the suite's database.
class DataFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
    }
    void TearDown() override
    {
        db.reset();
        PQfinish(m_conn);
    }
    void run(const QString &sql) { db->exec(sql); }
    // First column of the first row, through our own layer.
    Value scalar(const QString &sql)
    {
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.field(0).value();
    }

    std::unique_ptr<Database> db;

private:
    PGconn *m_conn = nullptr;
};
