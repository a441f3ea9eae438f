#pragma once
#include "FixtureRequisicoes.h"

// The requisition world of FixtureRequisicoes plus what items need, loaded once
// per suite database:
//
// Employees     10 POSTGRES with cost object 1 (and 3 through the employee's list),
//               12 OUTRO with cost object 2
// Cost objects  1 MANUTENÇÃO, 2 UTILIDADES, 3 CALDEIRARIA, 4 DESATIVADO (inactive)
// Accounts      300 MATERIAL DE MANUTENÇÃO (group 1's default), 301 FILTROS (configured
//               for group 2 and cost object 1), 302 DESPESAS GERAIS (configured for
//               group 3 and cost object 1), 303 INATIVO (inactive); accounting accounts
//               of company 1 for 301 (cost objects 1 and 2) and 300 (cost object 3 only)
// Groups        1 ROLAMENTOS default 300, approver POSTGRES; 2 FILTROS (quota family),
//               approver POSTGRES; 3 LUBRIFICANTES, all accounts, POSTGRES requests only
// Materials     5001 ROLAMENTO 6205 UN (CX = 10 UN): 10 in warehouse 1, inactive in 2
//               5002 FILTRO DE AR UN: 20 in warehouse 1; quota of cost object 1: 8 a year
//               5003 ÓLEO HIDRÁULICO UN (group 3): 50 in warehouse 1
//               5004 GRAXA (group 3): 5 in warehouse 1, blocked
//               5005 MÃO DE OBRA (group 3): a service
//               5006 MOTOR ELÉTRICO (group 3), bought through purchase requests: 3 in warehouse 1
//               5007 CORREIA EM V (group 3): no stock record
// Assets        700 PRENSA HIDRÁULICA (cost object 3), 701 TORNO (written off, cost object 1)
// Movement type 27 S R that asks for an asset
namespace FixtureItens {

inline void carrega()
{
    FixtureRequisicoes::carrega();
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (2, 'UTILIDADES', 1, 1), (3, 'CALDEIRARIA', 1, 1), (4, 'DESATIVADO', 1, 0);
update vexor_rh.funcionario set codigo_objeto_custo = 1 where codigo_funcionario = 10;
update vexor_rh.funcionario set codigo_objeto_custo = 2 where codigo_funcionario = 12;
insert into vexor_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) values (3, 10);
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('CX', 'CAIXA'), ('KG', 'QUILO');
insert into vexor_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao) values (5001, 'CX', 10);
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, ativo) values
  (300, 'MATERIAL DE MANUTENÇÃO', 1, 1), (301, 'FILTROS E ELEMENTOS', 1, 1), (302, 'DESPESAS GERAIS', 1, 1),
  (303, 'EMPENHO INATIVO', 1, 0);
update vexor_mat.grupo set codigo_empenho = 300 where codigo_grupo = 1;
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, permite_todas_contas_consumo) values
  (1, 3, 'LUBRIFICANTES', 1);
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo) values
  (2, 2, 301, 1), (2, 2, 301, 3), (1, 3, 302, 1);
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao) values
  (1, 3, (select vexor.usuario_atual()), 1, 0);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                tipo_material, forma_compra) values
  (5003, 'ÓLEO HIDRÁULICO', 'UN', 1, 3, 'M', null),
  (5004, 'GRAXA', 'UN', 1, 3, 'M', null),
  (5005, 'MÃO DE OBRA', 'UN', 1, 3, 'S', null),
  (5006, 'MOTOR ELÉTRICO', 'UN', 1, 3, 'M', 'PC'),
  (5007, 'CORREIA EM V', 'UN', 1, 3, 'M', null);
insert into vexor_mat.historico_bloqueio_material (codigo_material, data, tipo) values
  (5004, localtimestamp(0) - interval '2 days', 'D'), (5004, localtimestamp(0) - interval '1 day', 'B');
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo) values
  (5001, 1, 1), (5001, 2, 0), (5002, 1, 1), (5003, 1, 1), (5004, 1, 1), (5005, 1, 1), (5006, 1, 1);
insert into vexor_mat.especie (codigo_especie, descricao) values ('NFE', 'NOTA DE ENTRADA') on conflict do nothing;
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              quantidade, valor_unitario) values
  (5001, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 10, 5),
  (5002, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 20, 2),
  (5003, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 50, 1.5),
  (5004, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 5, 3),
  (5006, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 3, 900);
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
  values (1, 1, 5002, extract(year from localtimestamp)::int, 'A', 8);
insert into vexor_fis.bem (id_bem, codigo_bem, descricao, codigo_empresa, codigo_objeto_custo, data_baixa) values
  (1, 700, 'PRENSA HIDRÁULICA', 1, 3, null), (2, 701, 'TORNO', 1, 1, localtimestamp(0) - interval '1 year');
insert into vexor_man.objeto_industria (numero_tag, codigo_cte, descricao, codigo_objeto_custo, codigo_empresa, id_bem)
  values ('PH-01', 'PH01', 'PRENSA HIDRÁULICA', 3, 1, 1), ('TR-01', 'TR01', 'TORNO', 1, 1, 2);
insert into vexor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, possui_centro_custo) values
  (901, 1, 301, 'FILTROS E ELEMENTOS', 1), (902, 1, 300, 'MATERIAL DE MANUTENÇÃO', 1);
insert into vexor_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values
  (901, 1), (901, 2), (902, 3);
insert into vexor_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao, codigo_especie,
    informar_ordem_servico, informar_equipamento) values (27, 'REQUISIÇÃO PARA BEM', 'S', 'R', 'REQ', 0, 1);
)SQL"));
}

class Sessao : public FixtureRequisicoes::Sessao {
protected:
    static void SetUpTestSuite() { carrega(); }
    void SetUp() override
    {
        FixtureRequisicoes::Sessao::SetUp();
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.material set permite_estoque_negativo = 0;"
                                                     " update vexor_mat.grupo_usuario set requisitar = 1;"));
    }
};

} // namespace FixtureItens
