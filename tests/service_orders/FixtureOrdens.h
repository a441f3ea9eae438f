/*
 * Fills a test database with one fixed maintenance scenario and supplies the select that lists its
 * orders. carrega() sends a single script whose rows come parents first, then a separate update
 * that puts two generated 1000-character texts into order 805. sqlListaOrdens() holds no data: it
 * returns the query as lines, which a Query takes through setSql(), so carrega() has to run before
 * that query is opened for the orders to appear. The functions keep no state between them; what
 * ties them together is the column names and the fixed keys, such as 801 and 701.
 */
#pragma once
#include "TestDatabase.h"

#include <QString>
#include <QStringList>

// A small maintenance world for the order record window suite, loaded once per
// suite database with FixtureOrdens::carrega(). Keys are fixed so tests can name them.
//
// Companies     1 METALÚRGICA ALFA LTDA, 2 BETA ALIMENTOS S.A.
// Cost objects  55 MANUTENÇÃO MECÂNICA, 60 UTILIDADES (company 1)
// Employees     10 JOSÉ DA SILVA (USERNAME = the test's own login), 11 MARIA SOUZA,
//               12 PEDRO DEMITIDO (SITUACAO '2'), 13 ANA LIMA
// Registers     (sequential / code / description)
//   risks          103 / 3 / TRABALHO EM ALTURA, 104 / 4 / RISCO ELÉTRICO
//   maint. types   201 / 1 / CORRETIVA, 202 / 2 / PREVENTIVA
//   priorities     301 / 1 / URGENTE, 302 / 2 / NORMAL
//   safety         401 / 1 / LUVAS E ÓCULOS, 402 / 2 / CINTO PARAQUEDISTA
//   actions        501 / 1 / TROCAR PEÇA, 502 / 2 / AJUSTAR
//   procedures     601 / '0' / SEM PROCEDIMENTO, 602 / 'P-10' / LUBRIFICAR MANCAIS (01:30)
// Equipment     701 BOMBA-01 (cost object 55, risk 103, safety 401, action 501, priority 301, active)
//               702 MOTOR-02 (cost object 60, deactivated 'D'), 703 VALV-03 (nothing named, active)
// Orders        801 (number 801) open, company 1, equipment 701, cost object 55, with bulletin
//                   hours (30 + 45 normal, 60 extra minutes), a requisition of 10 of which 8
//                   were withdrawn, a return of 2, direct application of two note items
//               802 (number 802) preventive (plan 1001), with two verification items shown
//                   and one hidden
//               803 (number 803) closed (situation E); 804 (number 804) pre-closed (P)
//               805 (number 805) contractor/external, with a 1 000-character request and observation
// Material      5001 ROLAMENTO 6205, 5002 GRAXA LÍTIO (UN); supplier 3001 FORNECEDORA GAMA LTDA
namespace FixtureOrdens {

// Builds exactly 1000 characters in numbered pieces that start with the given letter: for 'D' the
// text runs D000 linha; D001 linha; and so on. The numbering lets a test tell where a text was
// cut, and the letter tells which of two texts it is looking at. Given a letter, the result holds
// no apostrophe and no percent sign, which carrega() relies on when it puts the text between
// quotes in an SQL statement; keep it so if the pieces change.
inline QString textoLongo(QChar inicio)
{
    QString s;
    // A piece has 12 characters: the letter, three digits and the 8 of the tail with its two
    // spaces. After 83 pieces s holds 996 characters, so the loop goes round once more with i = 83
    // and stops at 1008. The number therefore stays within three digits; rightJustified pads but
    // does not cut, so a limit that needed more than 1000 pieces would make the later ones longer.
    for (int i = 0; s.size() < 1000; ++i)
        s += QString(inicio) + QString::number(i).rightJustified(3, QLatin1Char('0')) + QStringLiteral(" linha; ");
    // The loop overshoots by 8, and the cut drops the tail of the last piece, so the text ends in
    // the letter and 083, for instance D083. A test can compare that ending to see that nothing
    // was lost in storing or showing the text.
    return s.left(1000);
}

// Meant to run once on a database that has the schema but not these rows: the inserts carry fixed
// keys, with no delete before them and no on conflict clause, so a second call offers the same
// keys again. Both statements go through TestDatabase, not through the Query objects of the
// windows. A new row must be placed after the rows it names; order 801, for example, follows
// equipment 701, which itself follows cost object 55 and risk 103.
inline void carrega()
{
    // Opening dates count back from localtimestamp(0), so order 801 is one day old whenever the
    // suite runs, while bulletins, requisition and return have fixed dates. The setval calls move
    // two sequences to 1000, so the next order key lies beyond the fixed 801 to 805. Of the three
    // checks on bulletin item 913, 1201 is ticked, 1202 has just a value and 1203 has neither. The
    // totals agree with their factors: 4 x 312.5 = 1250.00 and 3 x 411522.6 = 1234567.80. The next
    // statement replaces the short description of order 805.
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values
  (1, 'METALÚRGICA ALFA LTDA'), (2, 'BETA ALIMENTOS S.A.');
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (55, 'MANUTENÇÃO MECÂNICA', 1), (60, 'UTILIDADES', 1);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, situacao, codigo_empresa) values
  (10, 'JOSÉ DA SILVA', (select vexor.usuario_atual()), '1', 1),
  (11, 'MARIA SOUZA', 'MSOUZA', '1', 1),
  (12, 'PEDRO DEMITIDO', 'PDEMITIDO', '2', 1),
  (13, 'ANA LIMA', null, '3', 1);
insert into vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao) values
  (103, 3, 'TRABALHO EM ALTURA'), (104, 4, 'RISCO ELÉTRICO');
insert into vexor_man.tipo_manutencao_os (sequencial_tipo_manutencao, codigo_tipo_manutencao, descricao, tipo_manutencao) values
  (201, 1, 'CORRETIVA', 'C'), (202, 2, 'PREVENTIVA', 'P');
insert into vexor_man.prioridade_servico_os (sequencial_prioridade, codigo_prioridade, descricao) values
  (301, 1, 'URGENTE'), (302, 2, 'NORMAL');
insert into vexor_man.seguranca_os (sequencial_seguranca, codigo_seguranca, descricao) values
  (401, 1, 'LUVAS E ÓCULOS'), (402, 2, 'CINTO PARAQUEDISTA');
insert into vexor_man.providencia_os (sequencial_providencia, codigo_providencia, descricao) values
  (501, 1, 'TROCAR PEÇA'), (502, 2, 'AJUSTAR');
insert into vexor_man.procedimento_padrao (sequencial_procedimento_padrao, codigo_procedimento_padrao, descricao, tempo_execucao_padrao) values
  (601, '0', 'SEM PROCEDIMENTO', null), (602, 'P-10', 'LUBRIFICAR MANCAIS', '1899-12-30 01:30:00');
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao, codigo_objeto_custo,
                                        estado, codigo_empresa, sequencial_risco, sequencial_seguranca,
                                        sequencial_providencia, sequencial_prioridade) values
  (701, 'BOMBA-01', 'CTE-701', 'BOMBA CENTRÍFUGA 01', 55, 'A', 1, 103, 401, 501, 301),
  (702, 'MOTOR-02', 'CTE-702', 'MOTOR ELÉTRICO 02', 60, 'D', 1, null, null, null, null),
  (703, 'VALV-03', 'CTE-703', 'VÁLVULA 03', null, 'A', 1, null, null, null, null);
insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,
    codigo_funcionario, codigo_objeto_custo, sequencial_objeto_industria, sequencial_risco, sequencial_tipo_manutencao,
    sequencial_prioridade, sequencial_seguranca, sequencial_providencia, sequencial_procedimento_padrao,
    data_abertura, data_encerramento, propria_terceiro, interno_externo, normal_fixa, observacao, emprestimo,
    pre_encerrado, usuario, codigo_empresa, codigo_responsavel_manutencao, horario_parada_total, horario_parada_parcial) values
  (801, 801, 'TROCA DE ROLAMENTO', 10, 55, 701, 103, 201, 301, 401, 501, 601,
   localtimestamp(0) - interval '1 day', null, 'P', 'I', 'N', 'VERIFICAR ALINHAMENTO', 0, '0', 'JSILVA', 1, 11, 0.0625, null),
  (802, 802, 'PREVENTIVA MENSAL BOMBA', 10, 55, 701, 103, 202, 302, 401, 501, 602,
   localtimestamp(0) - interval '2 day', null, 'P', 'I', 'N', null, 0, '0', 'JSILVA', 1, 11, null, null),
  (803, 803, 'ORDEM ENCERRADA', 10, 55, 701, null, 201, null, null, null, 601,
   localtimestamp(0) - interval '9 day', localtimestamp(0) - interval '1 day', 'P', 'I', 'N', null, 0, '0', 'JSILVA', 1, 11, null, null),
  (804, 804, 'ORDEM PRÉ-ENCERRADA', 10, 55, 701, null, 201, null, null, null, 601,
   localtimestamp(0) - interval '5 day', null, 'P', 'I', 'N', null, 0, '1', 'JSILVA', 1, 11, null, null),
  (805, 805, 'TEXTO LONGO', 10, 60, 703, null, 201, null, null, null, 601,
   localtimestamp(0) - interval '3 day', null, 'T', 'E', 'N', null, 0, '0', 'JSILVA', 1, 11, null, null);
select setval('vexor_man.sq_ordem_servico', 1000);
select setval('vexor_man.sq_ordem_serv_mao_obra', 1000);

insert into vexor_man.servico (sequencial_servico, codigo_servico, descricao, tipo) values (951, 'S01', 'MECÂNICA GERAL', 'M');
insert into vexor_man.boletim_servico (sequencial_boletim_servico, numero_boletim_servico, data_movimento, codigo_funcionario, codigo_empresa) values
  (901, 5001, '2024-03-04', 11, 1), (902, 5002, '2024-03-05', 11, 1);
insert into vexor_man.item_boletim_servico (sequencial_item_boletim_servic, sequencial_boletim_servico, sequencial_ordem_servico,
                                            sequencial_servico, hs_normais, hs_extras, observacao) values
  (911, 901, 801, 951, 30, 0, 'DESMONTADO O MANCAL'),
  (912, 901, 801, 951, 45, 60, 'ROLAMENTO SUBSTITUÍDO'),
  (913, 902, 802, 951, 90, 0, null);
insert into vexor_man.preventiva_equipamento (sequencial_preventiva_equipame, sequencial_objeto_industria,
                                              sequencial_tipo_manutencao, descricao, periodo, alerta) values
  (1001, 701, 202, 'PLANO MENSAL BOMBA', 30, 5);
insert into vexor_man.preventiva_os (sequencial_preventiva_os, sequencial_preventiva_equipame, sequencial_ordem_servico) values
  (1101, 1001, 802);
insert into vexor_man.item_verificacao (sequencial_verificacao, descricao) values
  (1201, 'NÍVEL DE ÓLEO'), (1202, 'RUÍDO'), (1203, 'TEMPERATURA');
insert into vexor_man.verificacao_bis (sequencial_item_boletim_servic, sequencial_verificacao, verificado, valor) values
  (913, 1201, 'S', null), (913, 1202, 'N', '75 dB'), (913, 1203, 'N', null);

insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE');
insert into vexor_mat.familia (codigo_familia, nome) values (1, 'MECÂNICA');
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS');
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'ALMOXARIFADO CENTRAL', 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo) values
  (5001, 'ROLAMENTO 6205', 'UN', 1, 1), (5002, 'GRAXA LÍTIO', 'UN', 1, 1);
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa, sequencial_ordem_servico) values
  (2024, 1, '2024-03-04', 'JSILVA', 1, 801);
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
                                       quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_retirada) values
  (2024, 1, 5001, 1, 10, 'UN', 10, 8);
insert into vexor_mat.devolucao (ano_devolucao, numero_devolucao, data, codigo_empresa, codigo_almoxarifado,
                                 sequencial_ordem_servico, usuario_criacao) values
  (2024, 1, '2024-03-06', 1, 1, 801, 'MSOUZA');
insert into vexor_mat.item_devolucao (ano_devolucao, numero_devolucao, codigo_material, codigo_almoxarifado,
                                      quantidade_digitada, codigo_unidade_digitada) values
  (2024, 1, 5001, 1, 2, 'UN');
insert into vexor_mat.fornecedor (codigo_fornecedor, razao_social) values (3001, 'FORNECEDORA GAMA LTDA');
insert into vexor_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, data_entrada, codigo_fornecedor, codigo_empresa) values
  (4001, 123456, '2024-03-01', 3001, 1);
insert into vexor_mat.item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado, quantidade,
                                    codigo_unidade_medida, valor_unitario, valor_total) values
  (4001, 5001, 1, 4, 'UN', 312.5, 1250.00),
  (4001, 5002, 1, 3, 'UN', 411522.6, 1234567.80);
insert into vexor_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado,
                                                 codigo_objeto_custo, quantidade, num_os_manutencao_industrial,
                                                 quantidade_os_manutencao) values
  (4001, 5001, 1, 55, 4, 801, 4), (4001, 5002, 1, 55, 3, 801, 3);
)SQL"));
    // The two-argument arg() replaces %1 and %2 in one pass, so the first text is not searched for
    // markers when the second goes in. Description and observation get different letters, D and O,
    // so a test can tell if they were swapped. The list query cuts both at 255 characters: 21
    // whole pieces make 252 and three more characters follow, so the list shows a description
    // ending in D02 while the table keeps the one ending in D083. The update needs order 805 to
    // exist, hence its place after the script.
    TestDatabase::instance().exec(
        QStringLiteral("update vexor_man.ordem_servico set descricao_ordem_servico = '%1', observacao = '%2'"
                       " where sequencial_ordem_servico = 805")
            .arg(textoLongo(QLatin1Char('D')), textoLongo(QLatin1Char('O'))));
}

// The columns of the service order list as the list window reads them (request and
// observation shortened to 255 characters), every order.
inline QStringList sqlListaOrdens()
{
    // Employee and company are plain joins, so an order without either would drop out of the list;
    // the other tables are left joins, and order 805, which has no risk or priority, still appears
    // with those columns null. FUNCIONARIO comes in three times, as FUN, RES and RH, for the three
    // employee codes of an order. The outer select lets the sort use the column's result name.
    // Procedure 602 gives 01:30:00 in HR_EXECUCAO_PADRAO, procedure 601 gives null. A column added
    // after the last one needs a comma on the line above it.
    return {
        QStringLiteral("SELECT TMP.* FROM ("),
        QStringLiteral("SELECT OS.SEQUENCIAL_ORDEM_SERVICO, OS.CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("       SUBSTR(OC.DESCRICAO, 1, 255) DESCRICAO_OBJETO_CUSTO, OS.NUMERO_ORDEM_SERVICO,"),
        QStringLiteral("       SUBSTR(OS.DESCRICAO_ORDEM_SERVICO, 1, 255) DESCRICAO_ORDEM_SERVICO,"),
        QStringLiteral("       OS.CODIGO_FUNCIONARIO, FUN.USERNAME USERNAME_FUNCIONARIO, FUN.NOME NOME_FUNCIONARIO,"),
        QStringLiteral("       OS.SEQUENCIAL_PROVIDENCIA, PRV.CODIGO_PROVIDENCIA, PRV.DESCRICAO DESCRICAO_PROVIDENCIA,"),
        QStringLiteral("       OS.SEQUENCIAL_SEGURANCA, SEG.CODIGO_SEGURANCA, SEG.DESCRICAO DESCRICAO_SEGURANCA,"),
        QStringLiteral("       OS.SEQUENCIAL_RISCO, RIS.CODIGO_RISCO, RIS.DESCRICAO DESCRICAO_RISCO,"),
        QStringLiteral("       OS.SEQUENCIAL_PRIORIDADE, PRI.CODIGO_PRIORIDADE, PRI.DESCRICAO DESCRICAO_PRIORIDADE,"),
        QStringLiteral("       OS.SEQUENCIAL_PROCEDIMENTO_PADRAO, PP.CODIGO_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("       PP.DESCRICAO DESCRICAO_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("       OS.SEQUENCIAL_TIPO_MANUTENCAO, TM.CODIGO_TIPO_MANUTENCAO, TM.DESCRICAO DESCRICAO_TIPO_MANUTENCAO,"),
        QStringLiteral("       OS.SEQUENCIAL_OBJETO_INDUSTRIA, SUBSTR(OI.NUMERO_TAG, 1, 20) CODIGO_OBJETO_INDUSTRIA,"),
        QStringLiteral("       OI.DESCRICAO DESCRICAO_OBJETO_INDUSTRIA, OS.DATA_ABERTURA, OS.DATA_ENCERRAMENTO,"),
        QStringLiteral("       OS.PROPRIA_TERCEIRO, OS.INTERNO_EXTERNO, OS.OBRA, OS.NORMAL_FIXA, OS.OBRACIVMEC,"),
        QStringLiteral("       SUBSTR(OS.OBSERVACAO, 1, 255) OBSERVACAO, OS.EMPRESTIMO, OS.PRE_ENCERRADO, OS.USUARIO,"),
        QStringLiteral("       OS.USUARIO_ENCERRA, OS.USUARIO_PRE_ENCERRA, OS.DATA_PRE_ENCERRAMENTO,"),
        QStringLiteral("       SUBSTR(VEXOR_MAN.SITUACAO_OS(OS.SEQUENCIAL_ORDEM_SERVICO), 1, 1) SITUACAO,"),
        QStringLiteral("       OS.CODIGO_EMPRESA, EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"),
        QStringLiteral("       OS.CODIGO_RESPONSAVEL_MANUTENCAO, OS.CODIGO_RESPONSAVEL2_MANUTENCAO,"),
        QStringLiteral("       TO_CHAR(PP.TEMPO_EXECUCAO_PADRAO, 'HH24:MI:SS') HR_EXECUCAO_PADRAO,"),
        QStringLiteral("       RES.NOME NOME_RESPONSAVEL_MANUTENCAO, RH.NOME NOME_RESPONSAVEL2_MANUTENCAO,"),
        QStringLiteral("       OS.HORARIO_PARADA_TOTAL, OS.HORARIO_PARADA_PARCIAL,"),
        QStringLiteral("       SUBSTR(VEXOR.CONVERTE_NUMERO_EM_HORAS(OS.HORARIO_PARADA_TOTAL), 1, 10) DESC_HORARIO_PARADA_TOTAL,"),
        QStringLiteral("       SUBSTR(VEXOR.CONVERTE_NUMERO_EM_HORAS(OS.HORARIO_PARADA_PARCIAL), 1, 10) DESC_HORARIO_PARADA_PARCIAL"),
        QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERVICO OS"),
        QStringLiteral("  LEFT JOIN VEXOR_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = OS.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.PROVIDENCIA_OS PRV ON PRV.SEQUENCIAL_PROVIDENCIA = OS.SEQUENCIAL_PROVIDENCIA"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.SEGURANCA_OS SEG ON SEG.SEQUENCIAL_SEGURANCA = OS.SEQUENCIAL_SEGURANCA"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.RISCO_SERVICO_OS RIS ON RIS.SEQUENCIAL_RISCO = OS.SEQUENCIAL_RISCO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.PRIORIDADE_SERVICO_OS PRI ON PRI.SEQUENCIAL_PRIORIDADE = OS.SEQUENCIAL_PRIORIDADE"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.PROCEDIMENTO_PADRAO PP ON PP.SEQUENCIAL_PROCEDIMENTO_PADRAO = OS.SEQUENCIAL_PROCEDIMENTO_PADRAO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.TIPO_MANUTENCAO_OS TM ON TM.SEQUENCIAL_TIPO_MANUTENCAO = OS.SEQUENCIAL_TIPO_MANUTENCAO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.OBJETO_INDUSTRIA OI ON OI.SEQUENCIAL_OBJETO_INDUSTRIA = OS.SEQUENCIAL_OBJETO_INDUSTRIA"),
        QStringLiteral("  JOIN VEXOR_RH.FUNCIONARIO FUN ON FUN.CODIGO_FUNCIONARIO = OS.CODIGO_FUNCIONARIO"),
        QStringLiteral("  LEFT JOIN VEXOR_RH.FUNCIONARIO RES ON RES.CODIGO_FUNCIONARIO = OS.CODIGO_RESPONSAVEL_MANUTENCAO"),
        QStringLiteral("  LEFT JOIN VEXOR_RH.FUNCIONARIO RH ON RH.CODIGO_FUNCIONARIO = OS.CODIGO_RESPONSAVEL2_MANUTENCAO"),
        QStringLiteral("  JOIN VEXOR_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OS.CODIGO_EMPRESA"),
        QStringLiteral(") TMP"),
        QStringLiteral(" ORDER BY TMP.NUMERO_ORDEM_SERVICO"),
    };
}

} // namespace FixtureOrdens
