#pragma once
#include "Recusa.h"
#include "Value.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Query;
class UpdateSQL;
class ValidacaoEstoque;

// What defines a purchase request record, without widgets: the statements of
// its update object, the defaults of a new request, the checks and automatic
// settings of its save, and the account and cost object exits that the record
// window and the save share. A refusal comes back as a Recusa (message, kind,
// field to focus); the window shows it. The one question of the save (pending
// purchases) is asked through the caller's `confirma`; No abandons with Abort.
class RegrasSolicitacaoCompra : public QObject {
    Q_OBJECT
public:
    explicit RegrasSolicitacaoCompra(QObject *parent = nullptr);

    // The list's statement over the purchase request view, empty until the
    // filter parameters are given (codigo_empresa, data_inicial, data_final).
    static QStringList sqlSolicitacoes();
    static void configuraAtualizacao(UpdateSQL &u);

    // Defaults of a new request, in their order. `empresaLista`: the company
    // on the current row of the list's company list (0 or null: the session's).
    void insereDefaults(Query &registro, const Value &empresaLista);

    // The window state the save reads.
    struct Contexto {
        int plano = 0;                      // plano_contas_unificado
        int baixa = 0;                      // Utiliza_Baixa_Solicit_Compra
        QString solicitacoesPendentes;      // as the window shows them ("0,00"...)
        QString ordensPendentes;
        std::function<bool(const QString &)> confirma; // Yes/No question; true = Yes
    };
    // Runs the save checks in order; the record keeps what they set. Returns the
    // first refusal, or nothing when the request may be written.
    std::optional<Recusa> verificaGravacao(Query &registro, const Contexto &ctx);

    // The budget cost object and the account are the request's classification;
    // with the unified chart it applies to direct application only.
    static bool classificacaoEmUso(int plano, const Value &tipo);

    // Account exit: acts only with an account and type "Aplicação Direta".
    std::optional<Recusa> saidaConta(Query &registro, int plano);
    // What the last account exit's binding said of the cost object entry:
    // editable, locked, or nothing to change.
    std::optional<bool> objetoCustoEditavel;
    // Budget cost object exit: acts only with a code and the classification in use.
    std::optional<Recusa> saidaObjetoCusto(Query &registro, int plano);

    // The purchase request account list (configured accounts of the family and
    // group marked '1', else every financial commitment marked '0', both only
    // leaf accounting accounts of the company or its head office). Columns
    // "CÓDIGO", "DESCRIÇÃO", MENSAGEM; parameters codigo_familia, codigo_grupo,
    // codigo_empresa and, with `comCodigo`, codigo_empenho.
    static QString sqlContasSolicitacao(bool comCodigo);

    ValidacaoEstoque &validacao() const { return *m_validacao; }

private:
    std::optional<Recusa> regras1a7(Query &r, const Contexto &ctx, QDateTime &dataServidor, int &confirmaCompra);
    std::optional<Recusa> regras10a14(Query &r, const Contexto &ctx);
    std::optional<Recusa> regras16a20(Query &r, const Contexto &ctx);

    ValidacaoEstoque *m_validacao;
};
