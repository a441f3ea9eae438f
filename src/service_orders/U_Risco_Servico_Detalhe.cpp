/*
 * Record window of a service risk: the shared base builds it from the names and code column.
 */
#include "U_Risco_Servico_Detalhe.h"

TF_Risco_Servico_Detalhe::TF_Risco_Servico_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Risco_Servico_Detalhe"), QStringLiteral("Risco de Serviço Detalhe"),
                                  QStringLiteral("CODIGO_RISCO"))
{
}
