/*
 * Runs the checks a purchase request must pass before it is stored, against an open insert or edit
 * in the MainTable of a list window. A test starts from a record that is known to pass, changes
 * the fields it is about, and hands the record with a Contexto to verificaGravacao. The outcome is
 * an empty optional when the record may be stored, a Recusa with message, kind and field when it
 * may not, or an Abort exception when the user declines a question. A passing check also writes
 * derived values into the record, which several tests read back. Records are cancelled rather than
 * posted, and the expected values rest on fixture rows with fixed keys.
 */
#include "FixtureSolicitacoes.h"
#include "RegrasSolicitacaoCompra.h"
#include "Rotinas.h"
#include "U_Solicitacao_Compra_Usuario.h"

#include <QDate>
#include <functional>

using namespace FixtureSolicitacoes;
using Kind = Dialogs::Kind;

namespace {

// The request rules over the purchase request dataset of a list that is never shown.
class Regras : public Sessao {
protected:
    // The session has to exist before the list is created on it. AbreEmpresas then loads the
    // company rows, whose current row supplies the company of a new request.
    void SetUp() override
    {
        Sessao::SetUp();
        lista = std::make_unique<TF_Solicitacao_Compra_Usuario>();
        lista->AbreEmpresas();
    }
    void TearDown() override
    {
        // Released by hand because the fixture's members are destroyed only after TearDown has
        // returned, which would leave the list alive past the session it works on.
        lista.reset();
        Sessao::TearDown();
    }

    Query &q() const { return *lista->MainTable; }
    Field &f(const QString &nome) const { return q().fieldByName(nome); }

    // The stored requests of company 1 from yesterday to tomorrow.
    void abreArmazenadas()
    {
        // An earlier step may have left the dataset open with other parameters. Closing it first
        // makes the open below run the query with the values set here.
        q().close();
        q().paramByName(QStringLiteral("codigo_empresa")).setValue(qlonglong(1));
        q().paramByName(QStringLiteral("data_inicial")).setValue(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
        // The end is midnight two days ahead, so that the whole of tomorrow fits. With today the
        // 10th, the range runs from the 9th at 00:00 to the 12th at 00:00.
        q().paramByName(QStringLiteral("data_final")).setValue(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)));
        q().open();
    }

    // A new request that passes every check as it stands: stock material 6001
    // for warehouse 1, delivery in a week.
    void novaValida()
    {
        // The dataset may already be open, from a previous case or from abreArmazenadas, and is
        // then used as it is.
        if (!q().active())
            q().open();
        // The insert itself fills in company, requester, type, cost object and number, so only
        // four fields remain to be set. They must follow it, as they are written to the new
        // record.
        q().insert();
        f(QStringLiteral("CODIGO_MATERIAL")).setValue(qlonglong(6001));
        f(QStringLiteral("QUANTIDADE")).setValue(5.0);
        f(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(qlonglong(1));
        f(QStringLiteral("PREVISAO_ENTREGA")).setValue(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
    }

    // Builds the surroundings of one check: plano switches the unified chart of accounts and baixa
    // the write-off of requests, both off by default. The pending amounts start at zero, so no
    // question is due unless a test raises them.
    RegrasSolicitacaoCompra::Contexto contexto(int plano = 0, int baixa = 0)
    {
        RegrasSolicitacaoCompra::Contexto c;
        c.plano = plano;
        c.baixa = baixa;
        c.solicitacoesPendentes = QStringLiteral("0,00");
        c.ordensPendentes = QStringLiteral("0,00");
        // The callback holds the fixture's this pointer, so a Contexto must not outlive the test.
        // It reads resposta when the question is asked, which means a test can still change the
        // answer after the context has been built.
        c.confirma = [this](const QString &pergunta) {
            perguntas << pergunta;
            return resposta;
        };
        return c;
    }

    // Checks the current record of MainTable. A passing check may fill in approval, unit, account
    // and cost object, so a second call on the same record sees what the first one left.
    std::optional<Recusa> verifica(const RegrasSolicitacaoCompra::Contexto &c)
    {
        return lista->Regras->verificaGravacao(q(), c);
    }

    std::unique_ptr<TF_Solicitacao_Compra_Usuario> lista;
    // Collects the questions of the whole test. A test that counts them per case has to clear the
    // list before each case.
    QStringList perguntas;
    bool resposta = true;
};

// Covers the values an insert sets by itself, then where the company comes from when the list's
// row and the session disagree.
TEST_F(Regras, NovaSolicitacaoRecebeOsPadroesDoUsuarioDaListaEDaSessao)
{
    q().open();
    q().insert();
    EXPECT_EQ(f(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).asInteger(), 1);
    EXPECT_EQ(f(QStringLiteral("CODIGO_FUNCIONARIO")).asInteger(), 10);
    EXPECT_EQ(f(QStringLiteral("PRIORIDADE")).asInteger(), 0);
    EXPECT_EQ(f(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1) << "first row of the company list";
    EXPECT_EQ(f(QStringLiteral("TIPO")).asInteger(), 1);
    EXPECT_GT(f(QStringLiteral("NUMERO_SOLICITACAO")).asInteger(), 7000);
    EXPECT_EQ(f(QStringLiteral("ANO_SOLICITACAO")).asInteger(), QDate::currentDate().year());
    EXPECT_EQ(f(QStringLiteral("FORMA")).asInteger(), 1);
    // secsTo is signed, so qAbs accepts either time being ahead. Five seconds leave room for the
    // time that passes between the insert and this line.
    EXPECT_LE(qAbs(f(QStringLiteral("DATA")).asDateTime().secsTo(QDateTime::currentDateTime())), 5);
    // Kept as a lower bound for the cases below. Although this insert is cancelled, later ones
    // must still get higher numbers.
    const qlonglong numero = f(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
    q().cancel();

    // The company on the list's current row wins; the row "<Todos>" leaves the session's.
    struct Caso {
        QString linha;
        int sessao, esperada;
    };
    for (const Caso &c : {Caso{QStringLiteral("(02) BETA"), 1, 2}, Caso{QStringLiteral("<Todos>"), 2, 2},
                          Caso{QStringLiteral("<Todos>"), 1, 1}}) {
        SCOPED_TRACE(c.linha.toStdString());
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(%1)").arg(c.sessao));
        // Moves the current row of the company list, which the insert below reads. If the row were
        // not found, the case would go on testing some other row, hence the ASSERT.
        ASSERT_TRUE(lista->Q_Empresa->locate(QStringLiteral("descricao"), {c.linha}));
        q().insert();
        EXPECT_EQ(f(QStringLiteral("CODIGO_EMPRESA")).asInteger(), c.esperada);
        EXPECT_GT(f(QStringLiteral("NUMERO_SOLICITACAO")).asInteger(), numero) << "each insert takes a new number";
        q().cancel();
    }
    valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
}

// Breaks the valid record in one way per row and compares the complete refusal. Material 6002 in
// warehouse 2 appears twice with the same record: with baixa at 1 it is an Information on the
// material, with baixa at 0 an Error on the warehouse. The context therefore decides the outcome
// as much as the record does.
TEST_F(Regras, CadaVerificacaoRecusaComSuaMensagemTipoECampo)
{
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    using Prep = std::function<void(Query &)>;
    // Returns a step that sets one field later, on whichever record is current by then. Only the
    // pointer to the field name is captured, so it has to be a string literal; the value is
    // copied. An empty Value() stands for a field left blank.
    auto poe = [](const char *campo, Value v) -> Prep {
        return [campo, v](Query &q) { q.fieldByName(QString::fromLatin1(campo)).setValue(v); };
    };
    // Joins two steps into one and runs them in the order given, for refusals that need two fields
    // changed.
    auto e = [](Prep a, Prep b) -> Prep { return [a, b](Query &q) { a(q); b(q); }; };
    struct Linha {
        const char *nome;
        int plano, baixa;
        Prep prepara;
        Kind tipo;
        QString mensagem;
        // Empty for the warehouse of another company, the one refusal in the table that points at
        // no field.
        QString campo;
    };
    const QList<Linha> casos = {
        {"baixa: material sem estoque no almoxarifado", 0, 1,
         e(poe("CODIGO_MATERIAL", qlonglong(6002)), poe("CODIGO_ALMOXARIFADO", qlonglong(2))), Kind::Information,
         QStringLiteral("Material não pertence ao almoxarifado informado, verifique!"), QStringLiteral("CODIGO_MATERIAL")},
        {"almoxarifado de outra empresa", 0, 0, poe("CODIGO_ALMOXARIFADO", qlonglong(3)), Kind::Error,
         QStringLiteral("O Almoxarifado deve pertencer a Empresa selecionada !"), QString()},
        {"material bloqueado", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6009)), Kind::Error,
         QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"), QStringLiteral("CODIGO_MATERIAL")},
        {"sem direito de solicitar compra", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6008)), Kind::Error,
         QStringLiteral("Material inexistente ou não permitido!"), QStringLiteral("CODIGO_MATERIAL")},
        {"material inexistente", 0, 0, poe("CODIGO_MATERIAL", qlonglong(999999)), Kind::Error,
         QStringLiteral("Material inexistente ou não permitido!"), QStringLiteral("CODIGO_MATERIAL")},
        {"grupo desativado", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6007)), Kind::Error,
         QStringLiteral("Não será possível comprar este material, pois o grupo do mesmo está desativado! \n"
                        "(FAMILIA = 2 - VELHOS; GRUPO = 2 - DESATIVADO)"),
         QStringLiteral("CODIGO_MATERIAL")},
        {"aplicação direta pedida como estoque", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6005)), Kind::Error,
         QStringLiteral("Material imcompatível com o tipo de solicitação\nPara o tipo de soliticação:\n"
                        "1) ESTOQUE: somente serão aceitos materiais de estoque\n"
                        "2) APLICAÇÃO DIRETA: Aceita materiais de estoque e materiais de aplicação direta"),
         QStringLiteral("CODIGO_MATERIAL")},
        {"sem unidade de compra", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6006)), Kind::Error,
         QStringLiteral("ATENÇÃO: Este material não possui uma unidade conversão default !"), QStringLiteral("CODIGO_MATERIAL")},
        {"não liberado para compra", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6003)), Kind::Error,
         QStringLiteral("ATENÇÃO: Este material não está liberado para compra.\n"
                        "Por favor entre em contato com o Departamento de Compras."),
         QStringLiteral("CODIGO_MATERIAL")},
        {"identificação não compra", 0, 0, poe("CODIGO_MATERIAL", qlonglong(6004)), Kind::Error,
         QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "),
         QStringLiteral("CODIGO_MATERIAL")},
        {"objeto de custo de outro usuário", 0, 0, poe("CODIGO_OBJETO_CUSTO_ORCAMENTO", qlonglong(3)), Kind::Error,
         QStringLiteral("ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"),
         QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")},
        {"quantidade zero", 0, 0, poe("QUANTIDADE", 0.0), Kind::Error, QStringLiteral("A quantidade deve ser maior ZERO !"),
         QStringLiteral("QUANTIDADE")},
        {"quantidade negativa", 0, 0, poe("QUANTIDADE", -1.0), Kind::Error,
         QStringLiteral("A quantidade deve ser maior ZERO !"), QStringLiteral("QUANTIDADE")},
        {"conta inexistente", 0, 0, e(poe("TIPO", qlonglong(2)), poe("CODIGO_EMPENHO", qlonglong(12345))), Kind::Error,
         QStringLiteral("Empenho Inexistente !"), QStringLiteral("CODIGO_EMPENHO")},
        {"conta desativada", 0, 0, e(poe("TIPO", qlonglong(2)), poe("CODIGO_EMPENHO", qlonglong(501))), Kind::Warning,
         QStringLiteral("Empenho Desativado!!"), QStringLiteral("CODIGO_EMPENHO")},
        {"entrega antes da solicitação", 0, 0,
         poe("PREVISAO_ENTREGA", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))), Kind::Warning,
         QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega (%2).")
             .arg(hoje, ontem),
         QStringLiteral("PREVISAO_ENTREGA")},
        {"sem previsão de entrega", 0, 0, poe("PREVISAO_ENTREGA", Value()), Kind::Warning,
         QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega ().").arg(hoje),
         QStringLiteral("PREVISAO_ENTREGA")},
        {"aplicação direta sem empenho", 0, 0, poe("TIPO", qlonglong(2)), Kind::Error,
         QStringLiteral("É necessário informar o Empenho !"), QStringLiteral("CODIGO_EMPENHO")},
        {"sem solicitante", 0, 0, poe("CODIGO_FUNCIONARIO", Value()), Kind::Error,
         QStringLiteral("Precisa digitar Solicitante !"), QStringLiteral("CODIGO_FUNCIONARIO")},
        {"almoxarifado sem estoque do material", 0, 0,
         e(poe("CODIGO_MATERIAL", qlonglong(6002)), poe("CODIGO_ALMOXARIFADO", qlonglong(2))), Kind::Error,
         QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"),
         QStringLiteral("CODIGO_ALMOXARIFADO")},
        {"sem almoxarifado", 0, 0, poe("CODIGO_ALMOXARIFADO", Value()), Kind::Error,
         QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"),
         QStringLiteral("CODIGO_ALMOXARIFADO")},
    };
    for (const Linha &l : casos) {
        SCOPED_TRACE(l.nome);
        // Each row gets a fresh insert, so that neither the broken field nor anything the check
        // wrote carries over to the next row.
        novaValida();
        l.prepara(q());
        const std::optional<Recusa> r = verifica(contexto(l.plano, l.baixa));
        // An ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mensagem, l.mensagem);
        EXPECT_EQ(r->tipo, l.tipo);
        EXPECT_EQ(r->campo, l.campo);
        // Holds for the Information and Warning rows too: the kind does not soften a refusal, and
        // the save stops all the same.
        EXPECT_TRUE(r->interrompe);
        EXPECT_EQ(q().state(), DataSetState::Insert) << "the record stays with what was typed";
        q().cancel();
    }
    // Both pending amounts are zero in these contexts, so the callback must not have been reached
    // in any row.
    EXPECT_TRUE(perguntas.isEmpty());
}

TEST_F(Regras, EarlierChecksWinOverLaterOnes)
{
    // Blocked material, zero quantity and no requester at once: the material speaks first.
    novaValida();
    f(QStringLiteral("CODIGO_MATERIAL")).setValue(qlonglong(6009));
    f(QStringLiteral("QUANTIDADE")).setValue(0.0);
    f(QStringLiteral("CODIGO_FUNCIONARIO")).clear();
    auto r = verifica(contexto());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campo, QStringLiteral("CODIGO_MATERIAL"));
    // Mending the reported field uncovers the next refusal on the same record: first the material,
    // then the quantity, then the requester. This works because a refusal leaves the insert open.
    f(QStringLiteral("CODIGO_MATERIAL")).setValue(qlonglong(6001));
    r = verifica(contexto());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campo, QStringLiteral("QUANTIDADE"));
    f(QStringLiteral("QUANTIDADE")).setValue(1.0);
    r = verifica(contexto());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->campo, QStringLiteral("CODIGO_FUNCIONARIO"));
    q().cancel();
}

// Tries a company the user has no right to and one the user may work with, under a database role
// that is switched for the length of the test.
TEST_F(Regras, CompanyWithoutTheUsersRightIsRefused)
{
    // The role applies to the whole connection and not just to one statement, so it stays in force
    // until the reset at the end.
    valorSql(conn, QStringLiteral("set role vexor_user"));
    struct Caso {
        int empresa, almoxarifado;
        bool recusa;
    };
    // Warehouse 3 goes with company 2, so the check for a warehouse of another company has nothing
    // to object to and the refusal comes from the right. The second case shows that the role alone
    // does not cause a refusal.
    for (const Caso &c : {Caso{2, 3, true}, Caso{1, 1, false}}) {
        SCOPED_TRACE(c.empresa);
        novaValida();
        f(QStringLiteral("CODIGO_EMPRESA")).setValue(qlonglong(c.empresa));
        f(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(qlonglong(c.almoxarifado));
        const auto r = verifica(contexto());
        EXPECT_EQ(r.has_value(), c.recusa);
        // The comparison above is an EXPECT and does not stop the test, so an empty result must be
        // kept away from the dereferences.
        if (r) {
            EXPECT_EQ(r->mensagem, QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"));
            EXPECT_EQ(r->campo, QStringLiteral("CODIGO_EMPRESA"));
        }
        q().cancel();
    }
    // Returns the connection to its own role for whatever statements still follow on it.
    valorSql(conn, QStringLiteral("reset role"));
}

// The boundary of the delivery check. DATA carries the current time while the delivery is set to
// midnight, so at 14:30 the delivery lies 14.5 hours before the request. It must still pass, which
// means that dates are compared and not times.
TEST_F(Regras, DeliveryOnTheRequestDayIsAccepted)
{
    novaValida();
    f(QStringLiteral("PREVISAO_ENTREGA")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_FALSE(verifica(contexto()).has_value());
    q().cancel();
}

// The check decides the approval as a side effect of passing: material 6001 yields "S" with date
// and authoriser, material 6002 yields "P" and leaves both empty. For a request already stored the
// decision is not taken again.
TEST_F(Regras, ApprovalFollowsTheIdentificationAndIsDecidedOnce)
{
    const QString usuario = UsuarioAtual();
    struct Caso {
        int material;
        QString aprovado;
        bool comData;
    };
    for (const Caso &c : {Caso{6001, QStringLiteral("S"), true}, Caso{6002, QStringLiteral("P"), false}}) {
        SCOPED_TRACE(c.material);
        novaValida();
        f(QStringLiteral("CODIGO_MATERIAL")).setValue(qlonglong(c.material));
        ASSERT_FALSE(verifica(contexto()).has_value());
        EXPECT_EQ(f(QStringLiteral("APROVADO")).asString(), c.aprovado);
        EXPECT_EQ(f(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString(), QStringLiteral("CX")) << "the purchase unit";
        if (c.comData) {
            // The expected day is read from the server, as text in ISO form, so the test does not
            // depend on client and server clocks agreeing on the date. The approval date carries
            // no time of day.
            EXPECT_EQ(f(QStringLiteral("DATA_APROVACAO")).asDateTime(),
                      QDateTime(QDate::fromString(valor(QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')")),
                                                  Qt::ISODate),
                                QTime(0, 0)));
            EXPECT_EQ(f(QStringLiteral("AUTORIZANTE")).asString(), usuario);
        } else {
            EXPECT_TRUE(f(QStringLiteral("DATA_APROVACAO")).isNull());
            EXPECT_TRUE(f(QStringLiteral("AUTORIZANTE")).isNull());
        }
        q().cancel();
    }

    // A stored request keeps what was stored, even when the record says otherwise.
    solicitacao(50, 6001, 3, QStringLiteral("N"));
    abreArmazenadas();
    ASSERT_TRUE(q().locate(QStringLiteral("NUMERO_SOLICITACAO"), {50}));
    q().edit();
    // Deciding anew would give "S" for material 6001, as in the first case above. Getting "N" back
    // therefore shows that the stored value was restored.
    f(QStringLiteral("APROVADO")).clear();
    ASSERT_FALSE(verifica(contexto()).has_value());
    EXPECT_EQ(f(QStringLiteral("APROVADO")).asString(), QStringLiteral("N"));
    q().cancel();
}

// The record starts with account 500 and cost object 1, values the check has to overwrite. The
// account becomes 900 or 901 depending on utiliza_grupo_contas, and the cost object becomes 2 in
// both cases.
TEST_F(Regras, StockRequestTakesTheGroupAccountAndTheWarehouseCostObject)
{
    struct Caso {
        const char *nome;
        int grupoContas;
        qlonglong conta;
    };
    for (const Caso &c : {Caso{"group account", 0, 900}, Caso{"group account of the company", 1, 901}}) {
        SCOPED_TRACE(c.nome);
        configura(QStringLiteral("utiliza_grupo_contas = %1").arg(c.grupoContas));
        novaValida();
        f(QStringLiteral("CODIGO_EMPENHO")).setValue(qlonglong(500));
        f(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).setValue(qlonglong(1));
        ASSERT_FALSE(verifica(contexto()).has_value());
        EXPECT_EQ(f(QStringLiteral("CODIGO_EMPENHO")).asInteger(), c.conta);
        EXPECT_EQ(f(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).asInteger(), 2) << "warehouse 1's cost object";
        q().cancel();
    }
}

// The unified chart is switched on in two places, the configuration and the plano argument of the
// context, and the cases here set both.
TEST_F(Regras, UnifiedChartBindsTheAccountToItsCostObjects)
{
    configura(QStringLiteral("plano_contas_unificado = 1"));
    // Starts a direct application request, type 2, for which the account and the cost object are
    // taken from the record. Passing Value() leaves the field blank.
    auto direta = [this](const Value &conta, const Value &objeto) {
        novaValida();
        f(QStringLiteral("TIPO")).setValue(qlonglong(2));
        f(QStringLiteral("CODIGO_EMPENHO")).setValue(conta);
        f(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).setValue(objeto);
    };
    struct Linha {
        const char *nome;
        Value conta, objeto;
        Kind tipo;
        QString mensagem, campo;
    };
    // The first row uses account 500, which passes further down with no cost object given, so cost
    // object 4 is what gets it refused. The other three rows keep cost object 1 and vary the
    // account.
    const QList<Linha> recusas = {
        {"objeto de custo inativo do rateio", qlonglong(500), qlonglong(4), Kind::Error,
         QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
         QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")},
        {"conta sem conta contábil", qlonglong(502), qlonglong(1), Kind::Error,
         QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro "
                        "de Plano de Contas! "),
         QStringLiteral("CODIGO_EMPENHO")},
        {"conta fora das configuradas do grupo", qlonglong(503), qlonglong(1), Kind::Warning,
         QStringLiteral("Conta contábil inválida para o material informado (Material: ROLAMENTO 6205).\nSó serão permitidas "
                        "o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro do grupo deste "
                        "material(Grupo: ROLAMENTOS)."),
         QStringLiteral("CODIGO_EMPENHO")},
        {"sem conta", Value(), qlonglong(1), Kind::Error, QStringLiteral("É necessário informar a Conta contábil!"),
         QStringLiteral("CODIGO_EMPENHO")},
    };
    for (const Linha &l : recusas) {
        SCOPED_TRACE(l.nome);
        direta(l.conta, l.objeto);
        const auto r = verifica(contexto(1));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mensagem, l.mensagem);
        EXPECT_EQ(r->tipo, l.tipo);
        EXPECT_EQ(r->campo, l.campo);
        q().cancel();
    }

    // An account charged to cost objects without one takes the user's.
    direta(qlonglong(500), Value());
    EXPECT_FALSE(verifica(contexto(1)).has_value());
    EXPECT_EQ(f(QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO")).asInteger(), 1);
    q().cancel();

    // ...and is refused while the user's employee record names none.
    exec(QStringLiteral("update vexor_rh.funcionario set codigo_objeto_custo = null where codigo_funcionario = 10"));
    direta(qlonglong(500), Value());
    const auto r = verifica(contexto(1));
    // The cost object is put back before any assertion, because a failing ASSERT leaves the test
    // at once and employee 10 would stay without one.
    exec(QStringLiteral("update vexor_rh.funcionario set codigo_objeto_custo = 1 where codigo_funcionario = 10"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mensagem, QStringLiteral("ATENÇÃO: Objeto de custo não informado para o usuário corrente. Verifique!"));
    EXPECT_EQ(r->campo, QStringLiteral("CODIGO_OBJETO_CUSTO_ORCAMENTO"));
    q().cancel();

    // A stock request has no classification with the unified chart.
    novaValida();
    // novaValida sets no account. The same gap is refused above for type 2, so passing here shows
    // that the account is not demanded of a stock request.
    EXPECT_FALSE(verifica(contexto(1)).has_value());
    q().cancel();
}

// The question depends on the pending amounts in the context and on the record being new. Yes lets
// the check pass; No ends it with an exception.
TEST_F(Regras, PendingPurchasesAskBeforeANewRequestOnly)
{
    struct Caso {
        const char *nome;
        QString solicitacoes, ordens;
        // In order: whether the record is new, whether a question is expected, the answer given to
        // it, and whether the check passes.
        bool inserindo, pergunta, resposta, grava;
    };
    // Zero is given once with a decimal point and otherwise with a comma, and neither spelling may
    // raise the question. The last case has both amounts pending and still asks nothing, because
    // the record is an edit.
    const QList<Caso> casos = {
        {"nothing pending", QStringLiteral("0,00"), QStringLiteral("0.00"), true, false, true, true},
        {"pending requests, Yes", QStringLiteral("12,00"), QStringLiteral("0,00"), true, true, true, true},
        {"pending orders, No", QStringLiteral("0,00"), QStringLiteral("3,00"), true, true, false, false},
        {"change of a stored request", QStringLiteral("12,00"), QStringLiteral("3,00"), false, false, false, true},
    };
    solicitacao(60, 6001, 3, QStringLiteral("P"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The count further down is per case, so questions from the previous case have to go.
        perguntas.clear();
        resposta = c.resposta;
        if (c.inserindo) {
            novaValida();
        } else {
            abreArmazenadas();
            ASSERT_TRUE(q().locate(QStringLiteral("NUMERO_SOLICITACAO"), {60}));
            q().edit();
        }
        auto ctx = contexto();
        ctx.solicitacoesPendentes = c.solicitacoes;
        ctx.ordensPendentes = c.ordens;
        // A declined question is thrown as Abort and not returned as a Recusa, so callers have to
        // handle both ways of stopping.
        if (c.grava)
            EXPECT_FALSE(verifica(ctx).has_value());
        else
            EXPECT_THROW(verifica(ctx), Abort);
        EXPECT_EQ(perguntas.size() == 1, c.pergunta);
        // value(0) yields an empty string when nothing was asked, so a missing question shows up
        // as a failed comparison and not as an access outside the list.
        if (c.pergunta)
            EXPECT_EQ(perguntas.value(0), QStringLiteral("Já existem Solicitações de Compra/Ordens de Compra pendentes deste "
                                                         "material. Realmente deseja continuar? "));
        q().cancel();
    }
}

} // namespace
