#pragma once
#include "Recusa.h"
#include "Value.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class Query;

// The warehouse, stock and account rules of a requisition item, and the
// account-to-cost-object binding that the purchase request shares with it. No
// widget here: plain inputs, the database, and results. A refusal comes back as
// a Recusa for the calling window to show (mostraRecusa); the rule itself shows
// nothing. The window creates one as its child, so its queries (Q_ContaContabil
// among them) are children of the window as well.
class ValidacaoEstoque : public QObject {
    Q_OBJECT
public:
    explicit ValidacaoEstoque(QObject *parent = nullptr);

    // Connection of every statement of the unit ("Data_Base" by default).
    void setDatabaseName(const QString &alias);
    QString databaseName() const { return m_alias; }

    // plano_contas_unificado of the configuration row; without a row it counts
    // as 0 (the separate chart of commitments).
    int planoContasUnificado();
    static QString rotuloConta(int plano); // "Conta Contábil" or "Empenho"

    // Default warehouse of a material in a company: its own warehouse when that
    // holds an active stock record of the company, else the company's first such
    // warehouse (lowest code), else the company's central warehouse. Without any,
    // `codigo` is null and the refusal does not interrupt: the caller goes on with
    // the warehouse empty. Callers skip the rule once a warehouse was carried over.
    struct AlmoxarifadoPadrao {
        Value codigo;
        QString nome;
        std::optional<Recusa> recusa;
    };
    AlmoxarifadoPadrao almoxarifadoPadrao(double empresa, double material);

    // Name of a warehouse of the company that keeps the material; empty with a
    // refusal (which does not interrupt by itself) when the stock record is
    // inactive or missing.
    struct NomeAlmoxarifado {
        QString nome;
        std::optional<Recusa> recusa;
    };
    NomeAlmoxarifado validaAlmoxarifado(double material, double empresa, double almoxarifado);

    // Stock figures of today. With a requisition, its own reservations are not
    // subtracted from the available balance.
    struct PosicaoEstoque {
        double estoque = 0;     // physical
        double disponivel = 0;  // physical less reservations
        double reservado = 0;   // all reservations of the material there
        bool permiteNegativo = false;
    };
    PosicaoEstoque posicaoEstoque(double material, double almoxarifado, const Value &anoRequisicao = {},
                                  const Value &numeroRequisicao = {});
    // "Quantidade de estoque insuficiente! (...)" for the figures.
    static QString mensagemEstoqueInsuficiente(const PosicaoEstoque &p);
    // On leaving the material of a new item: refused only when nothing is
    // available and the material may not go negative. Without a material or a
    // warehouse there is nothing to check (the default warehouse rule has
    // already said why the warehouse is empty).
    std::optional<Recusa> verificaDisponibilidade(const Value &material, const Value &almoxarifado);

    // Consumption quota of a material for a cost object (requisition's company,
    // year and month). `existe` false: no quota row. A requisition leaves its own
    // item out of "requisitado".
    struct CotaConsumo {
        bool existe = false;
        double cota = 0, requisitado = 0, consumido = 0, saldo = 0;
    };
    CotaConsumo cotaConsumo(double empresa, double objetoCusto, double material, int ano, int mes,
                            const Value &anoRequisicao = {}, const Value &numeroRequisicao = {});
    // The quota's figures for the windows (parameters codigo_empresa, ano, mes,
    // codigo_objeto_custo, codigo_material), with the quota's period type.
    static QStringList sqlCotaConsumo();
    // Quantities are stored as numeric(18,5): a larger one is refused in words,
    // focusing `campo`, before the server would refuse it as an overflow.
    static std::optional<Recusa> quantidadeForaDoLimite(const Value &quantidade, const QString &campo);
    // Locks the item's stock row (material, warehouse) and then its quota row
    // (company, cost object, material, year) inside the caller's transaction and
    // reads the quota's figures against what others have committed. Whoever
    // checks a quantity against a quota and writes it holds these locks until
    // commit, so two of them run one after the other. Throws when no
    // transaction is open.
    CotaConsumo travaCota(const Value &empresa, const Value &objetoCusto, const Value &material,
                          const Value &almoxarifado, int ano, int mes, const Value &anoRequisicao,
                          const Value &numeroRequisicao);

    // The one lock order of every path that checks stock or quota and writes
    // what the check guards: stock rows first, then quota rows, each in key
    // order (the server's vexor_mat.trava_estoque_cota). A null cost object or
    // company locks the stock row only. Throws when no transaction is open.
    void trava(const Value &material, const Value &almoxarifado, const Value &empresa = {},
               const Value &objetoCusto = {}, int ano = 0);
    // The same for every item of a requisition (approve all, a header change
    // that moves its items to another quota period).
    void travaRequisicao(const Value &anoRequisicao, const Value &numeroRequisicao);

    // The account data of an accounting account whose number is the code
    // (first row of Q_ContaContabil); `encontrada` false without a row.
    struct ContaContabil {
        bool encontrada = false;
        Value codigoEmpenho;
        int possuiCentroCusto = 0;
        int possuiObjetoCusto = 0;
        Value codigoObjetoCusto; // the single linked cost object, else null
        Value codigoContaContabil;
        Value conta;
        Value descricao;         // of that single cost object
    };

    // Where the binding writes and when the record may still change: the one
    // difference between its two users.
    struct UsoVinculo {
        QString campoObjetoCusto;
        QString campoDescricaoObjetoCusto;
        Value descricaoLimpa;          // what the description becomes when cleared
        bool bloqueiaSemAlteracao;     // a record that may not change: lock the entry (else leave it)
        QString tag;                   // statement tag
        static UsoVinculo itemRequisicao();
        static UsoVinculo solicitacaoCompra();
    };
    // The outcome for the cost object entry and its button: editable or locked;
    // nullopt leaves them as they are.
    struct VinculoObjetoCusto {
        ContaContabil conta;
        std::optional<bool> objetoCustoEditavel;
    };
    // The account decides the cost object (unified chart only; callers test
    // it). Puts the record into edit mode and writes the cost object fields of
    // `uso`. `podeAlterar`: the record may still be changed.
    VinculoObjetoCusto verificaContaContabil(Query &registro, const UsoVinculo &uso, const Value &codigoEmpenho,
                                             double empresa, bool podeAlterar);
    ContaContabil leContaContabil(const Value &codigoEmpenho, double empresa, const QString &tag);

    // Account validation of an item (account exit and the item window's save):
    // writes the account's description (Descricao_Empenho) into the record and,
    // with the unified chart, runs the binding. The refusal focuses CODIGO_EMPENHO.
    struct ValidacaoConta {
        std::optional<Recusa> recusa;
        std::optional<VinculoObjetoCusto> vinculo;
    };
    ValidacaoConta validaContaContabil(Query &registro, double empresa, int plano, bool podeAlterar);

    // The accounts allowed for a material: columns "Descrição" and "Código",
    // parameters :material and :codigo_empresa. Serves the account lookup too.
    static QStringList sqlListaContas(int plano);
    bool contaPermitida(const Value &codigoEmpenho, const Value &material, double empresa, int plano);

    // Condition on the cost object list's derived table T ("Objeto de Custo"):
    // empty when there is no restriction. With the separate chart and no account
    // yet, no cost object can be configured for it, so the list is empty.
    static QString restricaoObjetoCusto(int plano, const ContaContabil &conta, const Value &material,
                                        const Value &codigoEmpenho);

    // The save of an item, inside its transaction: locks the material's stock
    // row in the warehouse (and the quota row), then checks stock and quota
    // against what other users have committed meanwhile. Two saves that would
    // together take more than there is thus run one after the other, and the
    // second is refused. Must run before the item is written in the same
    // transaction; throws when no transaction is open.
    struct ItemReserva {
        Value material, almoxarifado;
        Value anoRequisicao, numeroRequisicao;
        double quantidade = 0;       // in the material's unit
        bool verificaEstoque = true; // open requisition
        bool controlaCota = false;
        Value empresa, objetoCusto;
        int anoCota = 0, mesCota = 0;
    };
    std::optional<Recusa> travaEVerifica(const ItemReserva &item);

private:
    Query *consulta(const QString &nome, const QStringList &sql);

    QString m_alias = QStringLiteral("Data_Base");
};
