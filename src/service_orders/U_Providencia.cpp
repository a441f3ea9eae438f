/*
 * Sets up the register of actions through the base class, with locating switched off and the
 * ordering left at its default. The register and its record window share the query that the base
 * constructor made.
 */
#include "U_Providencia.h"

#include "U_Providencia_Detalhe.h"

TF_Providencia::TF_Providencia(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Providencia"),
                                   .titulo = QStringLiteral("Providência"),
                                   .query = QStringLiteral("Q_Providencia"),
                                   .tabela = QStringLiteral("VEXOR_MAN.PROVIDENCIA_OS"),
                                   .chave = QStringLiteral("SEQUENCIAL_PROVIDENCIA"),
                                   .sequencia = QStringLiteral("vexor_man.sq_providencia_os"),
                                   .codigo = QStringLiteral("CODIGO_PROVIDENCIA"),
                                   .localiza = false})
{
    Q_Providencia = Q_Cadastro;
    F_Detalhe = F_Providencia_Detalhe = new TF_Providencia_Detalhe(this, Q_Providencia);
}
