/*
 * Hands the action window's object name, title and code column to the base record window.
 */
#include "U_Providencia_Detalhe.h"

TF_Providencia_Detalhe::TF_Providencia_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Providencia_Detalhe"), QStringLiteral("Providência Detalhe"),
                                  QStringLiteral("CODIGO_PROVIDENCIA"))
{
}
