/*
 * Sets up the register of standard procedures from a set of names and options handed to the base
 * class, here with ordering set to Nenhuma and locating switched off. The body gives the base's
 * query a second name and builds the record window on it, so the register and the window work on
 * one set of rows.
 */
#include "U_Procedimento_Padrao.h"

#include "U_Procedimento_Padrao_Detalhe.h"

TF_Procedimento_Padrao::TF_Procedimento_Padrao(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Procedimento_Padrao"),
                                   .titulo = QStringLiteral("Procedimentos Operacionais Padrão"),
                                   .query = QStringLiteral("Q_Procedimento_Padrao"),
                                   .tabela = QStringLiteral("VEXOR_MAN.PROCEDIMENTO_PADRAO"),
                                   .chave = QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO"),
                                   .sequencia = QStringLiteral("vexor_man.sq_procedimento_padrao"),
                                   .codigo = QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"),
                                   .ordenacao = Ordenacao::Nenhuma,
                                   .localiza = false})
{
    Q_Procedimento_Padrao = Q_Cadastro;
    F_Detalhe = F_Procedimento_Padrao_Detalhe = new TF_Procedimento_Padrao_Detalhe(this, Q_Procedimento_Padrao);
}
