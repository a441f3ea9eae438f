/*
 * Sets up the register of service priorities by handing the base class the window, query, table,
 * key, sequence and code names it works with. The base constructor has already made Q_Cadastro
 * when the body runs, so the body gives it a second name and builds the record window on the same
 * query.
 */
#include "U_Prioridade_Servico.h"

#include "U_Prioridade_Servico_Detalhe.h"

TF_Prioridade_Servico::TF_Prioridade_Servico(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Prioridade_Servico"),
                                   .titulo = QStringLiteral("Prioridade de Serviço"),
                                   .query = QStringLiteral("Q_Prioridade_Servico"),
                                   .tabela = QStringLiteral("VEXOR_MAN.PRIORIDADE_SERVICO_OS"),
                                   .chave = QStringLiteral("SEQUENCIAL_PRIORIDADE"),
                                   .sequencia = QStringLiteral("vexor_man.sq_prioridade_servico_os"),
                                   .codigo = QStringLiteral("CODIGO_PRIORIDADE")})
{
    Q_Prioridade_Servico = Q_Cadastro;
    F_Detalhe = F_Prioridade_Servico_Detalhe = new TF_Prioridade_Servico_Detalhe(this, Q_Prioridade_Servico);
}
