#pragma once
#include "Database.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "PdfTexto.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A connection on "Data_Base" (superuser unless a login is given), scripted
// dialogs and a folder for the files a test writes.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override { conecta(QStringLiteral("postgres")); }
    void TearDown() override
    {
        db.reset();
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
    }
    void conecta(const QString &usuario)
    {
        db.reset();
        if (m_conn)
            PQfinish(m_conn);
        m_conn = TestDatabase::instance().connect(usuario);
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        dialogs = &ScriptedDialogs::install();
    }
    QString arquivo(const QString &nome) const { return pasta.path() + QLatin1Char('/') + nome; }
    // A query of `linhas` rows: CODIGO, NOME, VALOR, DATA, GRUPO (one group per 10 rows).
    std::unique_ptr<Query> serie(int linhas, QObject *dono = nullptr)
    {
        auto q = std::make_unique<Query>(dono, QStringLiteral("Q_Serie"));
        q->setSqlText(QStringLiteral("select g as codigo, 'Item ' || g as nome, (g * 1.5)::numeric(14,2) as valor,"
                                     " timestamp '2024-01-01' + g * interval '1 day' as data, (g - 1) / 10 + 1 as grupo"
                                     " from generate_series(1, %1) g order by g")
                          .arg(linhas));
        q->open();
        return q;
    }

    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    QTemporaryDir pasta;

private:
    PGconn *m_conn = nullptr;
};
