// The defaults and save checks of a requisition item, without a window: each
// check with its message, what passes at the edges, and two users taking the
// last units or the last of a quota at the same moment.
#include "FixtureItens.h"
#include "RecordTransaction.h"
#include "RegrasItemRequisicao.h"
#include "ValidacaoEstoque.h"

#include <barrier>
#include <functional>
#include <thread>

using Kind = Dialogs::Kind;

namespace {

// Fixed once for the whole run and used for the requisition rows, the item rows and the context
// alike, so the year part of their keys agrees.
const int Ano = QDate::currentDate().year();

// The item row as the record window's item query holds it.
QStringList sqlItem()
{
    // The condition 1 = 0 opens the query empty: the tests need its fields, not stored rows, and
    // each one inserts a row in memory. The CAST columns stand in for fields the item table
    // doesn't supply, typed so that the rules can read and write them.
    return {QStringLiteral("SELECT I.CODIGO_MATERIAL, I.ANO_REQUISICAO, I.NUMERO_REQUISICAO, I.CODIGO_OBJETO_CUSTO,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(100)) \"Descrição Objeto Custo\", I.CODIGO_ALMOXARIFADO,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(60)) \"Descricao Almoxarifado\", I.QUANTIDADE_DIGITADA,"),
            QStringLiteral("       I.CODIGO_UNIDADE_DIGITADA, I.QUANTIDADE_REQUISITADA, I.QUANTIDADE_APROVADA, I.CODIGO_EMPENHO,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(100)) Descricao_Empenho, I.ID_BEM, CAST(NULL AS INTEGER) CODIGO_BEM,"),
            QStringLiteral("       CAST(NULL AS VARCHAR(100)) DESCRICAO_BEM, CAST(NULL AS NUMERIC) VALOR_SAIDA,"),
            QStringLiteral("       CAST(0 AS SMALLINT) CONTROLA_COTA_CONSUMO, CAST(NULL AS VARCHAR(30)) USUARIO_CRIACAO"),
            QStringLiteral("  FROM VEXOR_MAT.ITEM_REQUISICAO I WHERE 1 = 0")};
}

// The defaults describe an item that passes every check: 2 units of material 5003, on account 302,
// requested as 2 and not approved. Each case changes only what it needs, so a refusal can be
// traced to that change.
struct Item {
    int material = 5003;
    // The QVariant members can be null, which is how a case leaves out the cost object, the
    // account or the asset.
    QVariant almoxarifado = 1;
    QVariant objetoCusto = 1;
    double quantidade = 2;
    QString unidade = QStringLiteral("UN");
    QVariant conta = 302;
    QVariant idBem;
    // Copied to CONTROLA_COTA_CONSUMO; the quota cases set it to 1, and at 0 the same material
    // isn't held to a quota.
    int cota = 0;
};

// The header of an open requisition of type A, not yet attended. Flags such as exigeBem, plano or
// transferencia keep the defaults of ContextoItem until a case sets them.
ContextoItem contexto(int numero)
{
    ContextoItem c;
    c.ano = qlonglong(Ano);
    c.numero = qlonglong(numero);
    c.data = QDateTime(QDate::currentDate(), QTime(0, 0));
    c.empresa = qlonglong(1);
    c.tipoRequisicao = QStringLiteral("A");
    c.atendida = QStringLiteral("Não");
    c.empresaSelecionada = 1;
    // Asked of the database instead of written here, so the rules get the same user name that the
    // session itself reports.
    c.usuario = TestDatabase::instance().valor(QStringLiteral("select vexor.usuario_atual()"));
    return c;
}

// Leaves the row in insert state without posting it. QUANTIDADE_REQUISITADA is deliberately not
// filled, because the checks calculate it from the typed quantity and unit.
void preenche(Query &q, const Item &i, int numero)
{
    q.insert();
    q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setValue(qlonglong(i.material));
    q.fieldByName(QStringLiteral("ANO_REQUISICAO")).setValue(qlonglong(Ano));
    q.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).setValue(qlonglong(numero));
    q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(i.almoxarifado);
    q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(i.objetoCusto);
    q.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA")).setValue(i.quantidade);
    q.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA")).setValue(i.unidade);
    // Starts at zero so that a quantity approved after the checks can only have come from them.
    q.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).setValue(0.0);
    q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(i.conta);
    q.fieldByName(QStringLiteral("ID_BEM")).setValue(i.idBem);
    // The asset's id and its code are either both present or both null. The code is the same 700
    // for either asset, so the cases tell them apart by ID_BEM.
    if (!i.idBem.isNull())
        q.fieldByName(QStringLiteral("CODIGO_BEM")).setValue(700);
    q.fieldByName(QStringLiteral("CONTROLA_COTA_CONSUMO")).setValue(i.cota);
}

// Gives every test requisitions 800 and 801 and a way to run the checks that leaves nothing of
// theirs behind. Changes made by a case's own ajusta go through TestDatabase outside that
// transaction and do stay.
class RegrasItem : public FixtureItens::Sessao {
protected:
    void SetUp() override
    {
        FixtureItens::Sessao::SetUp();
        // Row 1 is deleted and inserted again with nothing but its id, so each test starts from
        // the column defaults of the configuration.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor.config_vexor where id = 1;"
                                                     " insert into vexor.config_vexor (id) values (1)"));
        // The tests with one user work on 800; 801 exists for the second user of the race.
        insereAno({800, 801});
    }
    // Requisitions of this year, open.
    void insereAno(const QList<int> &numeros)
    {
        // The date is cut to midnight, as in contexto, so the stored requisition and the context
        // describe the same day.
        for (int n : numeros)
            TestDatabase::instance().exec(
                QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante,"
                               " codigo_empresa, codigo_tipo_movimentacao, tipo_requisicao) values (%1, %2,"
                               " date_trunc('day', localtimestamp(0)), 'POSTGRES', 1, 21, 'A')")
                    .arg(Ano)
                    .arg(n));
    }

    // Holds one of three outcomes: recusa is set when a rule refuses, erro is filled when another
    // Exception is thrown, and both stay empty when the item passes. The quantities and the cost
    // object are read from the row in all three.
    struct Saida {
        std::optional<Recusa> recusa;
        QString erro;
        RegrasItemRequisicao::Resultado resultado;
        double requisitada = 0, aprovada = 0;
        Value objetoCusto;
    };
    // Runs the checks in a transaction of their own that is rolled back.
    Saida verifica(const Item &i, const ContextoItem &c)
    {
        Query q;
        q.setSql(sqlItem());
        q.open();
        preenche(q, i, c.numero.toInt());
        ValidacaoEstoque v;
        Saida s;
        // Opened before the checks because verificaItem throws when there is no transaction.
        RecordTransaction t(*db);
        try {
            s.resultado = RegrasItemRequisicao::verificaItem(q, c, v);
        } catch (const RecusaItem &r) {
            // Kept apart from other exceptions because a refusal carries a kind and an interrompe
            // flag besides its message, and the tests compare all of them.
            s.recusa = r.recusa;
        } catch (const Exception &e) {
            s.erro = e.message();
        }
        // Reached on success, refusal and error alike, so whatever the checks did in the database
        // is undone before the next case.
        t.rollback();
        // The pending row lives in the query, not in the database, so the values written by the
        // checks can still be read after the rollback.
        s.requisitada = q.fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).asFloat();
        s.aprovada = q.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat();
        s.objetoCusto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
        return s;
    }
};

TEST_F(RegrasItem, CadaVerificacaoRecusaComSuaMensagem)
{
    // ajusta receives both the item and the context, since some rules depend on the requisition
    // and not on the item alone.
    struct Caso {
        const char *nome;
        std::function<void(Item &, ContextoItem &)> ajusta;
        Kind tipo;
        QString mensagem;
    };
    const QString semPermissaoOC =
        QStringLiteral("ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !");
    // Each entry has to break one rule while satisfying those checked before it, otherwise an
    // earlier message would come back. That is why several entries also change the account or the
    // quantity along with the field they are named after.
    const QList<Caso> casos = {
        {"unidade sem conversão", [](Item &i, ContextoItem &) { i.unidade = QStringLiteral("KG"); }, Kind::Error,
         QStringLiteral("Unidade medida inválida para o material informado !")},
        {"objeto de custo exigido",
         [](Item &i, ContextoItem &c) {
             i.objetoCusto = QVariant();
             c.requerObjetoCusto = 1;
         },
         Kind::Error,
         QStringLiteral("Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto de Custo!")},
        {"objeto de custo de outro", [](Item &i, ContextoItem &) { i.objetoCusto = 2; }, Kind::Error, semPermissaoOC},
        {"almoxarifado sem o material", [](Item &i, ContextoItem &) { i.almoxarifado = 2; }, Kind::Error,
         QStringLiteral("ATENÇÃO: O almoxarifado 2 não pertence a empresa 1, ou não pertence ao material 5003! Por favor, verifique! ")},
        {"almoxarifado desativado para o material",
         [](Item &i, ContextoItem &) {
             // Material 5001 is registered in warehouse 2 but disabled there, while 5003 in the
             // case above isn't registered there at all; the two situations have different
             // messages. Account 300 is the one that suits 5001.
             i.material = 5001;
             i.almoxarifado = 2;
             i.conta = 300;
         },
         Kind::Error,
         QStringLiteral("Operação não permitida! Almoxarifado 2 desativado para o Material 5001! Verifique o cadastro de Materiais!")},
        {"estoque insuficiente por uma unidade", [](Item &i, ContextoItem &) { i.quantidade = 51; }, Kind::Information,
         QStringLiteral("Quantidade de estoque insuficiente! (Saldo Estoque: 50,000; Reservado: 0,000; Disponível: 50,000)")},
        {"material bloqueado", [](Item &i, ContextoItem &) { i.material = 5004; }, Kind::Error,
         QStringLiteral("Não é possível realizar esta operação com um material bloqueado !")},
        {"empenho inexistente", [](Item &i, ContextoItem &) { i.conta = 999; }, Kind::Error, QStringLiteral("Empenho inválido !")},
        {"sem empenho", [](Item &i, ContextoItem &) { i.conta = QVariant(); }, Kind::Error, QStringLiteral("Empenho inválido !")},
        {"empenho não configurado para o objeto de custo", [](Item &i, ContextoItem &) { i.objetoCusto = 3; }, Kind::Error,
         QStringLiteral("Empenho inválido para o material e objeto de custo informado !")},
        {"bem exigido",
         [](Item &, ContextoItem &c) { c.exigeBem = true; }, Kind::Warning, QStringLiteral("É obrigatório a escolha de um bem.!")},
        {"bem baixado",
         [](Item &i, ContextoItem &c) {
             // Asset 2 is itself written off. The next case uses asset 1, where the refusal comes
             // from the item's cost object being tied to a written-off asset.
             c.exigeBem = true;
             i.idBem = 2;
         },
         Kind::Error, QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique.")},
        {"objeto de custo de um bem baixado",
         [](Item &i, ContextoItem &c) {
             c.exigeBem = true;
             i.idBem = 1;
         },
         Kind::Error,
         QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por favor verifique.")},
        {"sem cota para o objeto de custo",
         [](Item &i, ContextoItem &) {
             // Cost object 3 has no quota for material 5002, which is a different refusal from
             // having used up a quota that exists, as in the next case.
             i.material = 5002;
             i.conta = 301;
             i.objetoCusto = 3;
             i.cota = 1;
         },
         Kind::Error, QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! ")},
        {"cota esgotada",
         [](Item &i, ContextoItem &) {
             // The quota for cost object 1 is 8, so 9 is the first whole quantity refused; the
             // test of the edges shows 8 passing.
             i.material = 5002;
             i.conta = 301;
             i.quantidade = 9;
             i.cota = 1;
         },
         Kind::Error, QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! ")},
        {"conta contábil fora do plano",
         [](Item &, ContextoItem &c) { c.plano = 1; }, Kind::Error,
         QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
                        "configurá-la no cadastro de Plano de Contas! ")},
        {"objeto de custo fora do rateio da conta",
         [](Item &i, ContextoItem &c) {
             // With plano at 1 the account itself is checked. The default 302 fails in the case
             // above; 301 is accepted, so the check goes on to the cost object, and 3 isn't among
             // those of that account. cota stays 0 to keep the quota out of it.
             c.plano = 1;
             i.material = 5002;
             i.conta = 301;
             i.objetoCusto = 3;
         },
         Kind::Error, QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ")},
        {"serviço não é material",
         [](Item &i, ContextoItem &) {
             // Allowing negative stock keeps the stock check from refusing first, so the item gets
             // as far as the check of the material code.
             TestDatabase::instance().exec(
                 QStringLiteral("update vexor_mat.material set permite_estoque_negativo = 1 where codigo_material = 5005"));
             i.material = 5005;
         },
         Kind::Error, QStringLiteral("Código do Material inválido! ")},
        {"empenho fora do grupo do material",
         [](Item &i, ContextoItem &) {
             // The account stays at the default 302, which serves 5003 but not the group of 5001.
             // With account 300 the same material passes.
             i.material = 5001;
             i.quantidade = 1;
         },
         Kind::Warning,
         QStringLiteral("Empenho 302 não cadastrado no grupo de família do material ou não permitido para o usuário!")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Item and context are built anew for each case, so no adjustment carries over to the
        // next.
        Item i;
        ContextoItem c = contexto(800);
        caso.ajusta(i, c);
        const Saida s = verifica(i, c);
        // An ASSERT, because the lines below dereference recusa. If the checks failed with an
        // ordinary exception, its text is printed here.
        ASSERT_TRUE(s.recusa.has_value()) << s.erro.toStdString();
        EXPECT_EQ(s.recusa->mensagem, caso.mensagem);
        EXPECT_EQ(s.recusa->tipo, caso.tipo);
        // True for the Warning and Information kinds as well: the kind alone doesn't tell whether
        // the save is stopped.
        EXPECT_TRUE(s.recusa->interrompe);
    }
    // A refusal must not leave the shared connection inside a transaction, or later tests would
    // run in it.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(RegrasItem, ConversaoQueDaZeroEErroNaoRecusa)
{
    Item i;
    // Zero units convert to zero, which the rules report as a plain Exception. It therefore lands
    // in erro and leaves recusa empty, unlike a unit that has no conversion.
    i.quantidade = 0;
    const Saida s = verifica(i, contexto(800));
    EXPECT_FALSE(s.recusa.has_value());
    EXPECT_EQ(s.erro, QStringLiteral("Falha na conversão de unidade ! Verifique a unidade de medida informada."));
}

TEST_F(RegrasItem, PassaNasBordasConverteEAprovaQuemAprova)
{
    // The expected values cover what the checks write as well as what they let through: converted
    // quantity, approved quantity, approval flag and final cost object.
    struct Caso {
        const char *nome;
        std::function<void(Item &, ContextoItem &)> ajusta;
        double requisitada, aprovada;
        bool autoAprovado;
        QVariant objetoCusto;
    };
    const QList<Caso> casos = {
        {"item comum", [](Item &, ContextoItem &) {}, 2, 0, false, 1},
        {"exatamente o estoque", [](Item &i, ContextoItem &) { i.quantidade = 50; }, 50, 0, false, 1},
        {"estoque negativo permitido",
         [](Item &i, ContextoItem &) {
             TestDatabase::instance().exec(
                 QStringLiteral("update vexor_mat.material set permite_estoque_negativo = 1 where codigo_material = 5003"));
             // 80 is beyond the stock of 50 and would be refused without the update above.
             i.quantidade = 80;
         },
         80, 0, false, 1},
        // An approver of the material's group approves as he saves; a box is ten units.
        {"caixa de quem aprova",
         [](Item &i, ContextoItem &) {
             // One box converts to 1 x 10 = 10 units requested, and the same 10 are approved, not
             // the 1 that was typed.
             i.material = 5001;
             i.conta = 300;
             i.unidade = QStringLiteral("cx");
             i.quantidade = 1;
         },
         10, 10, true, 1},
        // A correction of an attended requisition checks neither stock nor block.
        {"correção de requisição atendida",
         [](Item &i, ContextoItem &c) {
             // Material 5004 is refused as blocked when the requisition is open; here it passes
             // with 9 requested and none approved.
             c.atendida = QStringLiteral("Sim");
             c.permiteAlterar = true;
             i.material = 5004;
             i.quantidade = 9;
         },
         9, 0, false, 1},
        // Unified chart: an account with one cost object fixes it.
        {"conta que fixa o objeto de custo",
         [](Item &i, ContextoItem &c) {
             // The item goes in with cost object 1 and comes out with 3: the check overwrites the
             // field, which is why verifica hands it back.
             c.plano = 1;
             i.material = 5001;
             i.conta = 300;
             i.quantidade = 1;
             i.objetoCusto = 1;
         },
         1, 1, true, 3},
        {"cota até o fim",
         [](Item &i, ContextoItem &) {
             i.material = 5002;
             i.conta = 301;
             i.quantidade = 8;
             i.cota = 1;
         },
         8, 8, true, 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        Item i;
        ContextoItem c = contexto(800);
        caso.ajusta(i, c);
        const Saida s = verifica(i, c);
        EXPECT_FALSE(s.recusa.has_value()) << (s.recusa ? s.recusa->mensagem.toStdString() : s.erro.toStdString());
        EXPECT_TRUE(s.erro.isEmpty()) << s.erro.toStdString();
        EXPECT_DOUBLE_EQ(s.requisitada, caso.requisitada);
        EXPECT_DOUBLE_EQ(s.aprovada, caso.aprovada);
        EXPECT_EQ(s.resultado.autoAprovado, caso.autoAprovado);
        EXPECT_EQ(s.objetoCusto.toInt(), caso.objetoCusto.toInt());
        // The update made by a case is outside the transaction that verifica rolls back, so it has
        // to be undone here. Otherwise the cases that follow could pass without a real stock
        // check.
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.material set permite_estoque_negativo = 0"));
    }
}

TEST_F(RegrasItem, VerificacaoPrecisaDaTransacaoDaGravacao)
{
    Query q;
    q.setSql(sqlItem());
    q.open();
    // The very item that passes as the common one, so the missing transaction is the only thing
    // left to cause the exception.
    preenche(q, Item{}, 800);
    ValidacaoEstoque v;
    EXPECT_THROW(RegrasItemRequisicao::verificaItem(q, contexto(800), v), Exception);
}

TEST_F(RegrasItem, PadroesDoItemNovo)
{
    // A null expectation means the field stays empty; the comparison goes through toInt, where
    // null reads as 0.
    struct Caso {
        const char *nome;
        std::function<void(ContextoItem &)> ajusta;
        QVariant objetoCusto, almoxarifado, codigoBem;
    };
    const QList<Caso> casos = {
        {"do usuário", [](ContextoItem &) {}, 1, QVariant(), QVariant()},
        {"do funcionário escolhido",
         [](ContextoItem &c) {
             // Type F together with employee 12 brings cost object 2, the employee's, instead of
             // the user's own 1.
             c.tipoRequisicao = QStringLiteral("F");
             c.funcionario = 12;
         },
         2, QVariant(), QVariant()},
        {"transferência e bem da requisição",
         [](ContextoItem &c) {
             // Only the transfer fills the warehouse, with the origin 2; the other cases expect it
             // empty. The asset code 700 is copied from the requisition to the item.
             c.transferencia = true;
             c.almoxarifadoOrigem = 2;
             c.nomeAlmoxarifadoOrigem = QStringLiteral("OFICINA");
             c.codigoBem = 700;
             c.descricaoBem = QStringLiteral("PRENSA HIDRÁULICA");
         },
         1, 2, 700},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ContextoItem c = contexto(800);
        c.usuarioCriacao = QStringLiteral("POSTGRES");
        caso.ajusta(c);
        Query q;
        q.setSql(sqlItem());
        q.open();
        // The row must be in insert state first, because padroesNovoItem writes its defaults into
        // the current row.
        q.insert();
        RegrasItemRequisicao::padroesNovoItem(q, c);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toInt(), caso.objetoCusto.toInt());
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger(), 800);
        EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).asFloat(), 0);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value().toInt(), caso.almoxarifado.toInt());
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_BEM")).value().toInt(), caso.codigoBem.toInt());
        EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString(), QStringLiteral("POSTGRES"));
        // Drops the pending row; this test never writes an item to the database.
        q.cancel();
    }
}

// Two users at once ---------------------------------------------------------------------------

// One user's whole item save on a connection of its own: every check, then the
// write, in one transaction.
struct Usuario {
    // Each user needs a connection under an alias of its own, since two transactions can only
    // compete when they belong to different sessions. Both point to the same test server.
    explicit Usuario(const QString &alias) : alias(alias)
    {
        db = std::make_unique<Database>(alias);
        db->setParams({QStringLiteral("SERVER NAME=") + TestDatabase::instance().conninfo()});
        db->open();
    }
    // Returns an empty text when the item was saved and the refusal's message when it was not. Any
    // other exception is passed on after the rollback.
    QString grava(const Item &i, const ContextoItem &c, std::barrier<> &juntos)
    {
        ValidacaoEstoque v;
        // The checks and the query must use this user's alias, so that they work inside the
        // transaction opened below on the same connection.
        v.setDatabaseName(alias);
        Query q;
        q.setDatabaseName(alias);
        q.setSql(sqlItem());
        q.open();
        preenche(q, i, c.numero.toInt());
        // All preparation is done before this point, so both users leave the barrier together and
        // their transactions overlap as much as possible.
        juntos.arrive_and_wait();
        db->startTransaction();
        try {
            // Check and insert share one transaction: what the check secures has to hold until the
            // item is committed, or the other user could pass on the same units.
            RegrasItemRequisicao::verificaItem(q, c, v);
            // Writes the row directly instead of posting the query. The requested and approved
            // quantities come from q, where the checks have just put them; the rest is what the
            // user typed.
            db->exec(QStringLiteral("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao,"
                                    " codigo_material, codigo_almoxarifado, codigo_objeto_custo, quantidade_digitada,"
                                    " codigo_unidade_digitada, quantidade_requisitada, quantidade_aprovada, codigo_empenho)"
                                    " values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"),
                     {c.ano, c.numero, qlonglong(i.material), i.almoxarifado, i.objetoCusto, i.quantidade, i.unidade,
                      q.fieldByName(QStringLiteral("QUANTIDADE_REQUISITADA")).value(),
                      q.fieldByName(QStringLiteral("QUANTIDADE_APROVADA")).value(), i.conta});
            db->commit();
        } catch (const RecusaItem &r) {
            db->rollback();
            return r.recusa.mensagem;
        } catch (...) {
            db->rollback();
            throw;
        }
        return {};
    }
    QString alias;
    std::unique_ptr<Database> db;
};

TEST_F(RegrasItem, DoisUsuariosNaoLevamAsUltimasUnidadesNemOFimDaCota)
{
    // recusa is the message the loser must get, whichever user that is, and reservado the total
    // that must remain reserved afterwards.
    struct Corrida {
        const char *nome;
        Item item;
        QString recusa;
        QString reservado;
    };
    Item estoque;
    estoque.quantidade = 30; // 30 + 30 of 50
    Item cota;
    cota.material = 5002;
    cota.conta = 301;
    cota.quantidade = 5; // 5 + 5 of a quota of 8, with stock enough
    cota.cota = 1;
    const QList<Corrida> corridas = {
        {"últimas unidades", estoque,
         QStringLiteral("Quantidade de estoque insuficiente! (Saldo Estoque: 50,000; Reservado: 30,000; Disponível: 20,000)"),
         QStringLiteral("30")},
        {"fim da cota", cota, QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! "),
         QStringLiteral("5")},
    };
    for (const Corrida &c : corridas) {
        SCOPED_TRACE(c.nome);
        Usuario a(QStringLiteral("Data_Base_A")), b(QStringLiteral("Data_Base_B"));
        // Two different requisitions, so the items don't clash with each other and the users
        // compete only for the stock or the quota.
        const ContextoItem ca = contexto(800), cb = contexto(801);
        std::barrier juntos(2);
        QString ra, rb;
        std::thread ta([&] { ra = a.grava(c.item, ca, juntos); });
        std::thread tb([&] { rb = b.grava(c.item, cb, juntos); });
        // Both threads must end before ra and rb are read, as each is written by its own thread.
        ta.join();
        tb.join();
        // Exactly one of the two must be empty: this fails both when the two users save and when
        // both are refused.
        EXPECT_TRUE(ra.isEmpty() != rb.isEmpty()) << ra.toStdString() << " / " << rb.toStdString();
        // The winner's text is empty, so the joined text is the loser's message. For the stock it
        // says 30 reserved and 20 available, which shows that the loser's check already counted
        // the winner's committed item.
        EXPECT_EQ(ra + rb, c.recusa);
        // Only the winner's quantity may be reserved: 30 and not 60, or 5 and not 10.
        EXPECT_EQ(valor(QStringLiteral("select sum(quantidade)::int from vexor_mat.requisicao_reservado"
                                       " where codigo_material = %1")
                            .arg(c.item.material)),
                  c.reservado);
        // The winner's item was really committed, so it is removed to give the next race its full
        // stock and quota.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor_mat.item_requisicao"));
    }
}

} // namespace
