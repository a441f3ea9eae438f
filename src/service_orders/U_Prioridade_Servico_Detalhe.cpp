/*
 * Passes the priority window's object name, title and code column to the base record window and
 * adds nothing to it.
 */
#include "U_Prioridade_Servico_Detalhe.h"

TF_Prioridade_Servico_Detalhe::TF_Prioridade_Servico_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Prioridade_Servico_Detalhe"), QStringLiteral("Prioridade de Serviço Detalhe"),
                                  QStringLiteral("CODIGO_PRIORIDADE"))
{
}
