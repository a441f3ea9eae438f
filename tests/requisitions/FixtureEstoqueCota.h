#pragma once
// A small materials world for the stock query, the quota details and the
// printed requisition, with fixed keys so tests can name them.
//
// Companies 1 METALÚRGICA ALFA LTDA (the session's) and 2 FUNDIÇÃO BETA S.A.
// Cost objects 55 MANUTENÇÃO MECÂNICA and 60 UTILIDADES. Employee 10 JOSÉ DA SILVA.
// Warehouses 1 ALMOXARIFADO CENTRAL (address "RUA A - PRATELEIRA 3") and
// 2 ALMOXARIFADO DA MANUTENÇÃO of company 1, 3 ALMOXARIFADO FILIAL of company 2.
// Materials (family 1 MECÂNICA with quotas, group 1 ROLAMENTOS, identification ESTOCÁVEL):
//   5001 ROLAMENTO 6205 (UN): 100 in at 10,00 in warehouse 1, 30 at 14,00 in
//        warehouse 2, 500 at 1,00 in warehouse 3; 24 issued from warehouse 1 ten
//        days ago: balance 106 in company 1, 2 a week, average cost 10,923077
//   5002 GRAXA LÍTIO (KG): 40 in at 5,00 in warehouse 1, never issued
//   5003 CORREIA EM V (UN): no stock record
#include "DBGrid.h"
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

inline QString sqlMundoEstoque()
{
    return QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values
  (1, 'METALÚRGICA ALFA LTDA'), (2, 'FUNDIÇÃO BETA S.A.');
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (55, 'MANUTENÇÃO MECÂNICA', 1), (60, 'UTILIDADES', 1);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa) values
  (10, 'JOSÉ DA SILVA', 'JSILVA', 1);
insert into vexor_mat.especie (codigo_especie, descricao) values
  ('REQ', 'REQUISIÇÃO'), ('NFE', 'NOTA DE ENTRADA') on conflict do nothing;
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('UN', 'UNIDADE'), ('KG', 'QUILO'), ('CX', 'CAIXA');
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'MECÂNICA', 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS');
insert into vexor_mat.identificacao (codigo_identificacao, descricao) values (1, 'ESTOCÁVEL');
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
  (1, 'ALMOXARIFADO CENTRAL', 1), (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1), (3, 'ALMOXARIFADO FILIAL', 2);
insert into vexor_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, descricao) values
  (1, 1, 'RUA A - PRATELEIRA 3');
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_identificacao, xyz, periodo_utilizacao) values
  (5001, 'ROLAMENTO 6205', 'UN', 1, 1, 1, 'X', 'M'),
  (5002, 'GRAXA LÍTIO', 'KG', 1, 1, 1, 'Y', 'S'),
  (5003, 'CORREIA EM V', 'UN', 1, 1, null, null, null);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, id_endereco_almoxarifado) values
  (5001, 1, 1), (5001, 2, null), (5001, 3, null), (5002, 1, null);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              quantidade, valor_unitario) values
  (5001, 1, '2024-01-10', 'E', 'NFE', 100, 10),
  (5001, 2, '2024-01-10', 'E', 'NFE', 30, 14),
  (5001, 3, '2024-01-10', 'E', 'NFE', 500, 1),
  (5002, 1, '2024-01-10', 'E', 'NFE', 40, 5);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              quantidade, codigo_objeto_custo) values
  (5001, 1, localtimestamp(0) - interval '10 days', 'S', 'REQ', 24, 60);
)SQL");
}

// The session of one test: the database on the alias "Data_Base", company 1,
// the scripted user, and every escaped error collected instead of shown.
class FixtureEstoqueCota : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite user works with the fixture's companies through the rights table.
        TestDatabase::instance().exec(QStringLiteral(
            "insert into vexor.usuario_empresa (usuario, codigo_empresa) select '%1', codigo_empresa"
            " from vexor_fis.empresa on conflict do nothing").arg(TestDatabase::suiteUser()));
        conn = TestDatabase::instance().connect(TestDatabase::suiteUser());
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
            t << grid->gridModel()->headerData(c, Qt::Horizontal).toString();
        return t;
    }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    QStringList erros;
};
