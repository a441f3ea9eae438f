#pragma once
// A small purchase request world with fixed keys, and the session of one test.
//
// Companies 1 METALÚRGICA ALFA LTDA (the session's) and 2 FUNDIÇÃO BETA S.A.
// Warehouses 1 ALMOXARIFADO CENTRAL and 2 ALMOXARIFADO DA MANUTENÇÃO of company 1,
// 3 ALMOXARIFADO FILIAL of company 2. Materials 7001 ROLAMENTO 6205 (stock records
// in warehouses 1 and 2) and 7002 GRAXA LÍTIO. Supplier 1. Request 2026/1 of
// material 7002, the one the attachment tests work on.
#include "DBGrid.h"
#include "QtPrinters.h"
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

inline QString sqlMundoSolicitacoes()
{
    return QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values
  (1, 'METALÚRGICA ALFA LTDA'), (2, 'FUNDIÇÃO BETA S.A.');
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE'), ('KG', 'QUILO');
insert into vexor_mat.familia (codigo_familia, nome) values (1, 'MECÂNICA');
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS');
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
  (1, 'ALMOXARIFADO CENTRAL', 1), (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1), (3, 'ALMOXARIFADO FILIAL', 2);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo) values
  (7001, 'ROLAMENTO 6205', 'UN', 1, 1), (7002, 'GRAXA LÍTIO', 'KG', 1, 1);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado) values (7001, 1), (7001, 2), (7002, 1);
insert into vexor_mat.fornecedor (codigo_fornecedor, razao_social) values (1, 'ROLAMENTOS BRASIL LTDA');
insert into vexor_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, codigo_material,
                                          codigo_almoxarifado, data, quantidade, aprovado) values
  (2026, 1, 1, 7002, 1, '2026-03-01', 3, 'P');
)SQL");
}

// The database on the alias "Data_Base" as the session's user, company 1, the
// scripted user, and every escaped error collected instead of shown.
class FixtureAnexos : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = TestDatabase::instance().connect();
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        dialogs = &ScriptedDialogs::install();
        Guard::setHandler([this](QObject *, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception &x) {
                erros << x.message();
            } catch (...) {
                erros << QStringLiteral("(outra)");
            }
        });
    }
    void TearDown() override
    {
        Guard::setHandler({});
        dialogs->verifyAllConsumed();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        db.reset();
        PQfinish(conn);
    }

    // What another session sees.
    static QString valor(const QString &sql) { return TestDatabase::instance().valor(sql); }

    // The text a grid shows in a cell of the column bound to `campo`.
    static QString celula(TDBGrid *grid, int linha, const QString &campo)
    {
        const int coluna = grid->columnOfField(campo);
        EXPECT_GE(coluna, 0) << campo.toStdString();
        return grid->gridModel()->data(grid->gridModel()->index(linha, coluna)).toString();
    }
    static QStringList titulos(TDBGrid *grid)
    {
        QStringList t;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                t << grid->gridModel()->headerData(c, Qt::Horizontal).toString();
        return t;
    }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    QStringList erros;
};
