/*
 * Record window for one item of protective equipment, built by the shared base class.
 */
#include "U_Seguranca_Detalhe.h"

TF_Seguranca_Detalhe::TF_Seguranca_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Seguranca_Detalhe"), QStringLiteral("Detalhes EPI's"),
                                  QStringLiteral("CODIGO_SEGURANCA"))
{
}
