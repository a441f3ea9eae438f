#pragma once
#include <QDateTime>

#include "Database.h"
#include "TestDatabase.h"
#include "U_Datamodule_Library.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

// A login role of the suite for this test process (upper case, granted VEXOR_USER).
inline QString usuarioTeste()
{
    static const QString nome = [] {
        const QString n = QStringLiteral("LIB_TESTE_%1").arg(getpid());
        TestDatabase::instance().exec(QStringLiteral("DO $$ BEGIN "
                                                     "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                                                     "CREATE ROLE \"%1\" LOGIN; END IF; END $$")
                                          .arg(n));
        TestDatabase::instance().exec(QStringLiteral("GRANT vexor_user TO \"%1\"").arg(n));
        return n;
    }();
    return nome;
}

// A company the test user may work with (created when missing).
inline void empresaPermitida(int codigo)
{
    TestDatabase::instance().exec(
        QStringLiteral("insert into vexor_fis.empresa (codigo_empresa, razao_social) values (%1, 'Empresa %1') "
                       "on conflict do nothing;"
                       "insert into vexor.usuario_empresa (usuario, codigo_empresa) values ('%2', %1) "
                       "on conflict do nothing")
            .arg(codigo)
            .arg(usuarioTeste()));
}

// The data module with Database1 opening its own connection as the suite's test
// user, the way the library connects without a host: the connect handler sets the
// role, the formats and the company.
inline std::unique_ptr<TDataModule_Library> moduloConectado(const QString &empresa = QStringLiteral("1"))
{
    auto modulo = std::make_unique<TDataModule_Library>();
    QStringList params{QStringLiteral("SERVER NAME=") + TestDatabase::instance().conninfo(usuarioTeste()),
                       QStringLiteral("USER NAME=") + usuarioTeste(), QStringLiteral("PASSWORD=")};
    if (!empresa.isNull())
        params << QStringLiteral("DEFAULT COMPANY=") + empresa;
    modulo->Database1->setParams(params);
    return modulo;
}

struct ConexaoDeleter {
    void operator()(PGconn *c) const { PQfinish(c); }
};
using Conexao = std::unique_ptr<PGconn, ConexaoDeleter>;
