/*
 * Window that registers maintenance types. The shared base gets the names of its table, key,
 * sequence and code, plus TIPO_MANUTENCAO as a further column, which the record window edits and a
 * new row receives by default.
 */
#include "U_Tipo_Manutencao.h"

#include "Query.h"
#include "U_Tipo_Manutencao_Detalhe.h"

TF_Tipo_Manutencao::TF_Tipo_Manutencao(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Tipo_Manutencao"),
                                   .titulo = QStringLiteral("Tipo de Manutenção"),
                                   .query = QStringLiteral("Q_Tipo_Manutencao"),
                                   .tabela = QStringLiteral("VEXOR_MAN.TIPO_MANUTENCAO_OS"),
                                   .chave = QStringLiteral("SEQUENCIAL_TIPO_MANUTENCAO"),
                                   .sequencia = QStringLiteral("vexor_man.sq_tipo_manutencao_os"),
                                   .codigo = QStringLiteral("CODIGO_TIPO_MANUTENCAO"),
                                   .outras = {QStringLiteral("TIPO_MANUTENCAO")}})
{
    Q_Tipo_Manutencao = Q_Cadastro;
    F_Detalhe = F_Tipo_Manutencao_Detalhe = new TF_Tipo_Manutencao_Detalhe(this, Q_Tipo_Manutencao);
}

void TF_Tipo_Manutencao::MainTableAfterInsert(Query &q)
{
    // The base fills its part of the new row first; "C" then matches the "Corretiva" choice of the
    // record window.
    TF_Cadastro_Servico::MainTableAfterInsert(q);
    q.fieldByName(QStringLiteral("TIPO_MANUTENCAO")).setAsString(QStringLiteral("C"));
}
