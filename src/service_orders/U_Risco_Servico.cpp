/*
 * Sets up the registration form for service risks over VEXOR_MAN.RISCO_SERVICO_OS and supplies its
 * rules for codes and keys. The constructor hands the table, key and sequence names to the base
 * form, then shares the base's query with the detail form. A new record receives a suggested code
 * and a sequence key, and the handler run before posting rejects a code that another record holds.
 */
#include "U_Risco_Servico.h"

#include "Errors.h"
#include "Query.h"
#include "Rotinas.h"
#include "U_Risco_Servico_Detalhe.h"

TF_Risco_Servico::TF_Risco_Servico(QWidget *parent)
    : TF_Cadastro_Servico(parent, {.janela = QStringLiteral("F_Risco_Servico"),
                                   .titulo = QStringLiteral("Risco de Serviço"),
                                   .query = QStringLiteral("Q_Risco_Servico"),
                                   .tabela = QStringLiteral("VEXOR_MAN.RISCO_SERVICO_OS"),
                                   .chave = QStringLiteral("SEQUENCIAL_RISCO"),
                                   .sequencia = QStringLiteral("vexor_man.sq_risco_servico_os"),
                                   .codigo = QStringLiteral("CODIGO_RISCO")})
{
    // Must come first: the handler and the detail form below both use this pointer.
    Q_Risco_Servico = Q_Cadastro;
    Q_Risco_Servico->beforePost = [this](Query &q) { Q_Risco_ServicoBeforePost(q); };
    F_Detalhe = F_Risco_Servico_Detalhe = new TF_Risco_Servico_Detalhe(this, Q_Risco_Servico);
}

void TF_Risco_Servico::MainTableAfterInsert(Query &q)
{
    Value codigo;
    try {
        Query proximo;
        // Gaps are not reused: with codes 3 and 7 stored, the suggestion is 8.
        proximo.setSql({QStringLiteral("select max(codigo_risco)+1 sequencial_codigo_risco from vexor_man.risco_servico_os")});
        proximo.open();
        codigo = proximo.fieldByName(QStringLiteral("sequencial_codigo_risco")).asInteger(); // no risk yet: 0
    } catch (...) {
        throw Exception(QStringLiteral("Erro ao criar o código!"));
    }
    // Reached only once the lookup has succeeded, so a failure leaves both fields untouched.
    q.fieldByName(QStringLiteral("CODIGO_RISCO")).setValue(codigo);
    q.fieldByName(QStringLiteral("SEQUENCIAL_RISCO"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("vexor_man.sq_risco_servico_os"))));
}

void TF_Risco_Servico::Q_Risco_ServicoBeforePost(Query &q)
{
    const QString mensagem = QStringLiteral("Código já cadastrado!");
    bool usado = false;
    try {
        Query outro;
        // Leaving out the record's own key lets an edited risk keep its code. The key must already
        // be filled, since comparing with null in SQL matches no row.
        outro.setSql({QStringLiteral("SELECT SEQUENCIAL_RISCO FROM VEXOR_MAN.RISCO_SERVICO_OS"),
                      QStringLiteral(" WHERE CODIGO_RISCO = :CODIGO_RISCO"),
                      QStringLiteral("   AND SEQUENCIAL_RISCO <> :SEQUENCIAL_RISCO")});
        outro.paramByName(QStringLiteral("CODIGO_RISCO")).setValue(q.fieldByName(QStringLiteral("CODIGO_RISCO")).value());
        outro.paramByName(QStringLiteral("SEQUENCIAL_RISCO"))
            .setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_RISCO")).value());
        outro.open();
        usado = !outro.isEmpty();
    } catch (...) {
        throw Exception(mensagem);
    }
    if (usado)
        throw Exception(mensagem);
}
