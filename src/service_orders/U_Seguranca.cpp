/*
 * Window that registers protective equipment: it hands table, key, sequence and code names to the
 * shared register base, which does the work.
 */
#include "U_Seguranca.h"

#include "U_Seguranca_Detalhe.h"

TF_Seguranca::TF_Seguranca(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Seguranca"),
                                   .titulo = QStringLiteral("EPI's"),
                                   .query = QStringLiteral("Q_Seguranca"),
                                   .tabela = QStringLiteral("VEXOR_MAN.SEGURANCA_OS"),
                                   .chave = QStringLiteral("SEQUENCIAL_SEGURANCA"),
                                   .sequencia = QStringLiteral("vexor_man.sq_seguranca_os"),
                                   .codigo = QStringLiteral("CODIGO_SEGURANCA")})
{
    Q_Seguranca = Q_Cadastro;
    // One pointer under two names; the window shares this register's query, so it must come after
    // Q_Seguranca is set.
    F_Detalhe = F_Seguranca_Detalhe = new TF_Seguranca_Detalhe(this, Q_Seguranca);
}
