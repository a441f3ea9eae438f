/*
 * Drives the requisition detail window through real widgets against a test database and checks
 * both what the window shows and what the tables hold. The list window owns the header query, and
 * the detail window edits that query's current row, so a test reads its state through q().
 * Expected dialogs are queued before the action that raises them, because they open and are
 * answered inside that action. Changes by another user are written through TestDatabase while the
 * window still holds the row it read earlier. Database conflicts are collected in erros rather
 * than shown as expected messages.
 */
#include "C_PesquisaGlobal.h"
#include "DBGrid.h"
#include "FixtureRequisicoes.h"
#include "TDBDateEdit.h"
#include "PdfTexto.h"
#include "Report.h"
#include "TDBEdit.h"
#include "TNumEdit.h"
#include "U_Consulta_Estoque.h"
#include "U_Preview.h"
#include "U_Item_Requisicao_Novo2.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QPalette>
#include <QToolButton>

using namespace FixtureRequisicoes;
using Kind = Dialogs::Kind;

namespace {

// Asked when a window is left with unsaved changes. The tests answer No, which drops the edits and
// lets the window close.
const QString Alterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Reported through erros when the stored row no longer matches the one the window read. Tests
// compare the whole list with this one text, so a second error in the same action also fails them.
const QString Conflito =
    QStringLiteral("Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");

// Keeps the list window open for the whole test and reaches the detail window through it. The
// helpers act as the user does, by focus, keys and clicks, while SQL helpers read the tables to
// confirm what was really stored.
class DetalheRequisicao : public Sessao {
protected:
    void SetUp() override
    {
        Sessao::SetUp();
        lista = new TF_Requisicao_Novo;
        lista->show();
        // Typing and focus checks need a window that is on screen, so nothing is clicked before it
        // is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista.data()));
        // Clicked once here so that all searches made through abre() run with the same setting of
        // this box.
        lista->CheckAtendidas->click();
    }
    void TearDown() override
    {
        // The list goes before the base fixture is torn down, since its queries belong to that
        // session. If the window was already destroyed, the QPointer is null and the delete does
        // nothing.
        delete lista.data();
        Sessao::TearDown();
    }

    // The header row shared by the list and the detail window. Its state tells whether the
    // requisition is still a new row (Insert) or one already stored and being edited (Edit).
    Query &q() const { return *lista->Q_Requisicao; }
    TF_Requisicao_Novo_Detalhe *det() const { return lista->F_Requisicao_Novo_Detalhe; }

    // Types into a data-bound edit and leaves it, as a user does.
    void digita(TDBEdit *e, const QString &texto)
    {
        // Selecting everything makes the typed text replace the old value instead of being added
        // to it.
        e->setFocus();
        e->selectAll();
        // keyClicks() with an empty text sends no key at all, so clearing the edit takes a
        // Backspace on the selected text. The focus then moves to another control, because leaving
        // the edit is what passes the value on and starts lookups and their warnings. DBEdit1 is
        // the usual target, and when it is the edit being typed into, the date edit takes its
        // place.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        (e == det()->DBEdit1 ? static_cast<QWidget *>(det()->DBDateEdit1) : det()->DBEdit1)->setFocus();
    }
    // Opens a new requisition (or the listed one `numero`) and runs `script` in its window.
    void abre(int numero, const std::function<void(TF_Requisicao_Novo_Detalhe *)> &script)
    {
        bool rodou = false;
        // The handler is registered before the click below, because that click does not return
        // until the modal window has closed.
        s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *) {
            rodou = true;
            script(det());
            // A script may have closed the window itself, for instance by a successful save.
            // Otherwise it is left here by B_Sair, so a message expected on the script's last line
            // is answered by this click and not inside the script.
            if (det()->isVisible())
                det()->B_Sair->click();
        });
        if (numero == 0) {
            lista->B_Novo->click();
        } else {
            // The search reloads the list, so rows a test inserted after SetUp can be located
            // before they are opened.
            lista->B_Pesquisa->click();
            ASSERT_TRUE(q().locate(QStringLiteral("NUMERO_REQUISICAO"), {numero}));
            lista->B_Altera->click();
        }
        // Without this flag a window that never opened would skip all the checks in the script and
        // the test would still pass.
        EXPECT_TRUE(rodou);
        s->verifyAllConsumed();
    }
    // The add button stores the header and opens the item window, left here without an item.
    void adicionaSemItem(TF_Requisicao_Novo_Detalhe *d)
    {
        // The confirmation is queued inside the handler because it is raised by leaving the item
        // window, after that window has opened. Answering No drops the item but keeps the header,
        // which was stored before the window appeared.
        s->onModal(QStringLiteral("F_Item_Requisicao_Novo2"), [this](QDialog *w) {
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
            static_cast<TRecordWindow *>(w)->B_Sair->click();
        });
        d->SpeedButton3->click();
    }
    void selecionaItem(int material)
    {
        // Makes the item current, which is the row the approve, edit, delete and stock buttons
        // work on. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(det()->Q_Item_Requisicao->locate(QStringLiteral("CODIGO_MATERIAL"), {material}));
    }
    QString doItem(int numero, int material, const QString &coluna) const
    {
        // The column may be any SQL expression: count(*) gives "1" while the item exists and "0"
        // once it is deleted. The year is not part of the condition, so the requisition number
        // must be unique within a test.
        return valor(QStringLiteral("select %1 from vexor_mat.item_requisicao where numero_requisicao = %2 and codigo_material = %3")
                         .arg(coluna)
                         .arg(numero)
                         .arg(material));
    }

    // A QPointer, so it turns null by itself if the window is destroyed before TearDown.
    QPointer<TF_Requisicao_Novo> lista;
};

// ---- header checks ----------------------------------------------------------------------

TEST_F(DetalheRequisicao, GravacaoRecusadaComCadaMensagem)
{
    const QString verifique = QStringLiteral("\n Por favor verifique!");
    struct Caso {
        QString tipo, origem, destino;
        Kind kind;
        QString mensagem;
        QString titulo;
    };
    // The cases are told apart by the movement type typed. Type 22 appears three times to walk
    // through its checks in order: no origin, then origin 1 without a destination, then 1 and 1,
    // which is refused because both are the same. Error cases leave the title out, so it is an
    // empty text and the caption must be empty too.
    const QList<Caso> casos = {
        {QStringLiteral("99"), {}, {}, Kind::Error, QStringLiteral("Tipo Movimentação não cadastrada ! ")},
        {QStringLiteral("23"), {}, {}, Kind::Error,
         QStringLiteral("ATENÇÃO: Deve ser informada um tipo de movimentação de operação = \"Saída\" ! ")},
        {QStringLiteral("24"), {}, {}, Kind::Error,
         QStringLiteral("ATENÇÃO: Deve ser informada um tipo de movimentação com classificação = \"Requisição\" ou "
                        "\"Transferência\" ! ")},
        {QStringLiteral("25"), {}, {}, Kind::Error, QStringLiteral("ATENÇÃO: Deve ser informado o Documento Integração! ")},
        {QStringLiteral("22"), {}, {}, Kind::Warning,
         QStringLiteral("Para Requisições com o Tipo de Movimentação Configurado como Transferência é Obrigatório "
                        "Informar o Almoxarifado Origem.") + verifique, QStringLiteral("Atenção")},
        {QStringLiteral("22"), QStringLiteral("1"), {}, Kind::Warning,
         QStringLiteral("Para Requisições com o Tipo de Movimentação Configurado como Transferência é Obrigatório "
                        "Informar o Almoxarifado Destino.") + verifique, QStringLiteral("Atenção")},
        {QStringLiteral("22"), QStringLiteral("1"), QStringLiteral("1"), Kind::Warning,
         QStringLiteral("O Almoxarifado origem não pode ser o mesmo do Almoxaridado destino.") + verifique,
         QStringLiteral("Atenção")},
        {QStringLiteral("20"), {}, {}, Kind::Warning,
         QStringLiteral("Atenção!\nOrdem de Serviço não Informada!\nInforme a Ordem de Serviço, ou escolha uma "
                        "Movimentação que não exija esta informação!"),
         QStringLiteral("Atenção")},
    };
    for (const Caso &c : casos) {
        abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
            EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("21")) << "the company's default type";
            digita(d->DBEdit2, c.tipo);
            // Leaving the type edit is enough to switch the panels: 22 shows the destination
            // warehouse, 20 the industrial service order and 25 the integration document. For the
            // other types in the table all three stay hidden.
            EXPECT_EQ(d->PnlAlmoxaridadoDestino->isVisible(), c.tipo == u"22");
            EXPECT_EQ(d->PnlOrdemServicoManutencaoIndustrial->isVisible(), c.tipo == u"20");
            EXPECT_EQ(d->pnlDocumentoIntegracao->isVisible(), c.tipo == u"25");
            if (!c.origem.isEmpty())
                digita(d->DBEdtAlmoxOrigem, c.origem);
            if (!c.destino.isEmpty())
                digita(d->DBEdit3, c.destino);
            s->expectMessage(c.kind, c.mensagem, Dialogs::Ok);
            d->B_Grava->click();
            // Checked right after the click, so the message is tied to this save and cannot be
            // supplied by leaving the window later.
            s->verifyAllConsumed();
            EXPECT_EQ(s->messages().last().caption, c.titulo) << c.tipo.toStdString();
            // Refused: the window, the new row and what was typed stay.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(q().state(), DataSetState::Insert);
            EXPECT_EQ(d->DBEdit2->text(), c.tipo);
            if (!c.origem.isEmpty())
                EXPECT_EQ(d->NomeAlmoxarifadoOrigem->text(), QStringLiteral("CENTRAL"));
        });
        // Counted after the window has closed, so neither the refused save nor the exit left a
        // header behind.
        EXPECT_EQ(requisicoes(), 0) << c.tipo.toStdString();
    }
    // A refusal must not leave a transaction open, or later statements on this connection would
    // run inside it.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DetalheRequisicao, NovaRequisicaoRecebePadroesEGravaSoOQueOTipoPede)
{
    // The user's preferred type wins over the company's.
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor.usuario_preferencias (id_entidade, tipo_mov_requisicao_default) values (100, 26)"));
    // Starts with type 26 from the user's preference, although the company's default is 21. Typing
    // 21 then hides the fleet order panel, which shows that the panels follow the current type and
    // not the one the row began with.
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("26"));
        EXPECT_TRUE(d->PnlOrdemServicoFrotas->isVisible());
        digita(d->DBEdit2, QStringLiteral("21"));
        EXPECT_FALSE(d->PnlOrdemServicoFrotas->isVisible());
        EXPECT_EQ(d->DescricaoTipoMovimentacao->text(), QStringLiteral("REQUISIÇÃO GERAL"));
        digita(d->DBEdit1, QStringLiteral("PARA A PARADA DE JUNHO"));
        // Left over from an earlier type: cleared on save because type 21 asks for neither.
        q().fieldByName(QStringLiteral("DOCUMENTO_INTEGRACAO")).setValue(QStringLiteral("DOC-7"));
        q().fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setValue(801);
        // The number and the key are read before anything is stored. The queries below find the
        // row by that number, so they also prove that the save kept the values assigned when the
        // row was created.
        const int numero = int(q().fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger());
        const QString id = q().fieldByName(QStringLiteral("ID_REQUISICAO")).asString();
        // Adding the first item stores the header first.
        adicionaSemItem(d);
        // Edit instead of Insert shows that the header now exists in the table and that the window
        // goes on editing the same row.
        EXPECT_EQ(q().state(), DataSetState::Edit);
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("observacoes")), QStringLiteral("PARA A PARADA DE JUNHO"));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("documento_integracao")), QString());
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("sequencial_ordem_servico")), QString());
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("tipo_requisicao")), QStringLiteral("A"));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("codigo_funcionario")), QStringLiteral("10"));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("codigo_empresa")), QStringLiteral("1"));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("solicitante")), QStringLiteral("POSTGRES"));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("ano_requisicao")), QString::number(QDate::currentDate().year()));
        EXPECT_EQ(daRequisicao(numero, QStringLiteral("id_requisicao")), id) << "the key shown is the key stored";
    });
    // The header was stored only to give the item a parent. As the item was dropped, leaving the
    // window takes the header out again and the count returns to 0.
    EXPECT_EQ(requisicoes(), 0) << "closed without items: the header is removed again";
}

TEST_F(DetalheRequisicao, AlmoxarifadoDestinoNaoMudaComItens)
{
    // The last value asks for one item, and that item is what blocks the change of destination.
    // The warehouses are set by a separate statement: origin 1, destination 2.
    insere({{600, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 22, QStringLiteral("null"), 1}});
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.requisicao set codigo_almoxarifado_origem = 1,"
                                                 " codigo_almoxarifado_destino = 2 where numero_requisicao = 600"));
    abre(600, [&](TF_Requisicao_Novo_Detalhe *d) {
        EXPECT_TRUE(d->PnlAlmoxaridadoDestino->isVisible());
        EXPECT_EQ(d->NomeAlmoxarifadoDestino->text(), QStringLiteral("OFICINA"));
        // A permitted change is made together with the forbidden one, so the refusal can be seen
        // to hold back the whole save. The stored destination stays 2 while the edit keeps the
        // typed 1.
        digita(d->DBEdit1, QStringLiteral("OUTRA OBSERVAÇÃO"));
        digita(d->DBEdit3, QStringLiteral("1"));
        s->expectMessage(Kind::Warning,
                         QStringLiteral("O Almoxarifado destino não pode ser modificado, pois existem itens nesta "
                                        "Requisição.\nPara alterar o Almoxarifado Destino é necessário excluir os Itens"),
                         Dialogs::Ok);
        d->B_Grava->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->DBEdit3->text(), QStringLiteral("1"));
        EXPECT_EQ(daRequisicao(600, QStringLiteral("codigo_almoxarifado_destino")), QStringLiteral("2"));
        // Other header fields may change.
        digita(d->DBEdit3, QStringLiteral("2"));
        // With the destination back at its stored value 2, the same save passes and closes the
        // window, so abre() has nothing left to close.
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(daRequisicao(600, QStringLiteral("observacoes")), QStringLiteral("OUTRA OBSERVAÇÃO"));
}

TEST_F(DetalheRequisicao, OrdemIndustrialInvalidaAvisaEMantemOFoco)
{
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        digita(d->DBEdit2, QStringLiteral("20"));
        // Queued before the typing, because the order is looked up when the edit loses focus,
        // which happens inside digita().
        s->expectMessage(Kind::Warning, QStringLiteral("Ordem de Serviço inválida ou não cadastrada!"), Dialogs::Ok);
        digita(d->DBEdit4, QStringLiteral("123456"));
        // digita() has just moved the focus to DBEdit1, so finding it here means the failed lookup
        // brought it back. The user cannot leave the edit with an unknown order number.
        EXPECT_EQ(QApplication::focusWidget(), d->DBEdit4);
        EXPECT_EQ(d->DescOsManutencao->text(), QString());
        digita(d->DBEdit4, QStringLiteral("9802"));
        EXPECT_EQ(d->DescOsManutencao->text(), QStringLiteral("REVISÃO DA BOMBA"));
        adicionaSemItem(d);
        // The user types the order number 9802, but the header stores the order's key, 802. The
        // query needs no condition because this requisition is the only row in the table.
        EXPECT_EQ(valor(QStringLiteral("select sequencial_ordem_servico from vexor_mat.requisicao")), QStringLiteral("802"))
            << "the order's key is found from its number";
    });
}

// ---- two users ----------------------------------------------------------------------------

TEST_F(DetalheRequisicao, SegundoUsuarioNaoSobrescreveAlteracaoDoPrimeiro)
{
    insere({{700, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    abre(700, [&](TF_Requisicao_Novo_Detalhe *d) {
        digita(d->DBEdit1, QStringLiteral("MINHA OBSERVAÇÃO"));
        // Stored behind the window's back: the row on screen was read before this update, so the
        // save below compares against outdated values.
        TestDatabase::instance().exec(
            QStringLiteral("update vexor_mat.requisicao set observacoes = 'DO OUTRO' where numero_requisicao = 700"));
        d->B_Grava->click();
        // The save must fail with exactly this one error. The list is emptied afterwards so the
        // expected conflict is not taken for a new error later.
        EXPECT_EQ(erros, QStringList{Conflito});
        erros.clear();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->DBEdit1->text(), QStringLiteral("MINHA OBSERVAÇÃO")) << "the user's values stay";
        EXPECT_EQ(daRequisicao(700, QStringLiteral("observacoes")), QStringLiteral("DO OUTRO"));
        // The failed save has to end its transaction too, or the row could stay locked for the
        // other user while the window remains open.
        EXPECT_FALSE(db->inTransaction());
        // Answered when abre() leaves the window, since the typed text is still unsaved. With No
        // it is dropped and the other user's text survives.
        s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
    });
    EXPECT_EQ(daRequisicao(700, QStringLiteral("observacoes")), QStringLiteral("DO OUTRO"));
}

TEST_F(DetalheRequisicao, DoisUsuariosCriandoRecebemNumerosDistintos)
{
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        // The new row takes its number when the window opens, not when it is saved. The other
        // workstation draws the next one from the sequence in between, so two distinct numbers
        // must be stored; a number worked out from the highest stored one could be handed out
        // twice.
        const qlonglong meu = q().fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger();
        // Another workstation starts and stores its requisition meanwhile.
        TestDatabase::instance().exec(QStringLiteral(
            "insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa,"
            " codigo_tipo_movimentacao) values (2026, nextval('vexor_mat.sq_numero_requisicao'), localtimestamp(0),"
            " 'OUTRO', 1, 21)"));
        adicionaSemItem(d);
        EXPECT_TRUE(erros.isEmpty());
        EXPECT_EQ(valor(QStringLiteral("select count(distinct numero_requisicao) from vexor_mat.requisicao")),
                  QStringLiteral("2"));
        EXPECT_EQ(daRequisicao(int(meu), QStringLiteral("solicitante")), QStringLiteral("POSTGRES"));
    });
}

// ---- items -----------------------------------------------------------------------------------

// "Es&toque" shows the current item's material; "&Imprime" previews the requisition.
TEST_F(DetalheRequisicao, EstoqueEImpressaoDoItemAtual)
{
    insere({{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("requisicao.pdf"));
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        selecionaItem(5002);
        double material = 0;
        // The start value 0 matches no material, so the check below fails if the stock window
        // never opens or shows another item.
        s->onModal(QStringLiteral("F_Consulta_Estoque"), [&](QDialog *w) {
            material = static_cast<TF_Consulta_Estoque *>(w)->NumEdit1->value();
            w->reject();
        });
        d->b_estoque->click();
        EXPECT_EQ(material, 5002);

        s->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
            // The dialogs are nested: the print dialog opens from within the preview, so its
            // handler is registered there, before the print button is clicked. Sending the output
            // to a PDF file lets the test read the printed text without a real printer.
            s->onModal(QStringLiteral("PrintDialog1"), [&](QDialog *p) {
                Impressora().setOutputFormat(QPrinter::PdfFormat);
                Impressora().setOutputFileName(pdf);
                p->done(QDialog::Accepted);
            });
            static_cast<TF_Preview *>(w)->B_Imprime->click();
            w->close();
        });
        d->B_Print->click();
    });
    // Read while the temporary folder still exists, as it is deleted with its contents at the end
    // of the test. Both names are expected although only 5002 was selected: the printout covers
    // the requisition, not the current item.
    const QString texto = pdfPaginas(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(texto.contains(QStringLiteral("ROLAMENTO 6205"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FILTRO DE AR"))) << texto.toStdString();
}

// Items that pass the item checks: an account of their groups, a cost object of the
// user's, stock in their warehouse. Tests of the suite share its database: once is enough.
void itensValidos()
{
    // Call it after insere(), because the update of item_requisicao reaches only items that
    // already exist. The inserts skip rows already present, and the stock entry of 10 is made only
    // for a material without movements, so a second call does not turn 10 into 20.
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_rh.funcionario set codigo_objeto_custo = 1 where codigo_funcionario = 10;"
        " insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa) values (300, 'MATERIAL DE MANUTENÇÃO', 1)"
        " on conflict do nothing;"
        " update vexor_mat.grupo set codigo_empenho = 300;"
        " update vexor_mat.item_requisicao set codigo_empenho = 300;"
        " insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado) values (5001, 1), (5002, 1) on conflict do nothing;"
        " insert into vexor_mat.especie (codigo_especie, descricao) values ('NFE', 'NOTA DE ENTRADA') on conflict do nothing;"
        " insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,"
        " quantidade) select m, 1, localtimestamp(0) - interval '5 days', 'E', 'NFE', 10 from unnest(array[5001, 5002]) m"
        " where not exists (select 1 from vexor_mat.conta_corrente_estoque c where c.codigo_material = m)"));
}

TEST_F(DetalheRequisicao, AprovaEExcluiItensUmAUm)
{
    insere({{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    itensValidos();
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        ASSERT_EQ(d->Q_Item_Requisicao->recordCount(), 2);
        EXPECT_EQ(d->DBGrid1->footerText(1), QStringLiteral("Itens: 2"));

        // A quota-controlled material without a quota row is refused and nothing is stored.
        selecionaItem(5002);
        // The refusal must leave both levels untouched: the item's approved quantity stays 0 and
        // the header gets no approver.
        s->expectMessage(Kind::Error,
                         QStringLiteral("Atençäo! Este material não possui cota para o Objeto de Custo informado! "),
                         Dialogs::Ok);
        d->SpeedButton2->click();
        EXPECT_EQ(doItem(800, 5002, QStringLiteral("quantidade_aprovada")), QStringLiteral("0.00000"));
        EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QString());

        // A quota whose balance is too small is refused too.
        TestDatabase::instance().exec(QStringLiteral(
            "insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, quantidade)"
            " values (1, 1, 5002, 2026, 2)"));
        selecionaItem(5002);
        s->expectMessage(Kind::Error,
                         QStringLiteral("Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! "),
                         Dialogs::Ok);
        d->SpeedButton2->click();
        EXPECT_EQ(doItem(800, 5002, QStringLiteral("quantidade_aprovada")), QStringLiteral("0.00000"));

        selecionaItem(5001);
        // Approving 5001 stores its quantity of 4 as approved and writes the user into the header
        // as approver. The two refusals before it left that field empty, so it is filled by this
        // success alone.
        s->expectMessage(Kind::Information, QStringLiteral("Item Aprovado!"), Dialogs::Ok);
        d->SpeedButton2->click();
        EXPECT_EQ(doItem(800, 5001, QStringLiteral("quantidade_aprovada")), QStringLiteral("4.00000"));
        EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QStringLiteral("POSTGRES"));

        // Deleting needs the group's right.
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set requisitar = 0 where codigo_grupo = 2"));
        selecionaItem(5002);
        // Two dialogs in this order: the right to delete is looked at only after the user has
        // confirmed. The item must still be there although the answer was Yes.
        s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja realmente excluir o registro ?"), Dialogs::Yes);
        s->expectMessage(Kind::Error,
                         QStringLiteral("Operação não permitida. O usuário atual não possui permissão de excluir este produto !"),
                         Dialogs::Ok);
        d->SpeedButton5->click();
        EXPECT_EQ(doItem(800, 5002, QStringLiteral("count(*)")), QStringLiteral("1"));
        // The right is given back for the deletion that follows and for the other tests, which
        // share this database.
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set requisitar = 1 where codigo_grupo = 2"));
        selecionaItem(5002);
        s->expectMessage(Kind::Confirmation, QStringLiteral("Deseja realmente excluir o registro ?"), Dialogs::Yes);
        d->SpeedButton5->click();
        EXPECT_EQ(doItem(800, 5002, QStringLiteral("count(*)")), QStringLiteral("0"));
        EXPECT_EQ(d->Q_Item_Requisicao->recordCount(), 1);
        EXPECT_FALSE(db->inTransaction());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // One item is left, so leaving the window keeps the header, unlike a requisition closed
    // without items.
    EXPECT_EQ(requisicoes(), 1);
}

TEST_F(DetalheRequisicao, ItensAprovadosSoOAutorizanteOuQuemPodeExcluir)
{
    insere({{900, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 2}});
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.item_requisicao set quantidade_aprovada = 4"
                                                 " where numero_requisicao = 900 and codigo_material = 5001;"
                                                 " update vexor_mat.requisicao set autorizante = 'OUTRO' where numero_requisicao = 900"));
    abre(900, [&](TF_Requisicao_Novo_Detalhe *d) {
        EXPECT_FALSE(d->SpeedButton3->isEnabled()) << "an approved requisition takes no new items";
        s->expectMessage(Kind::Error,
                         QStringLiteral("Não é possível adicionar novo item pois essa requisição pode estar aprovada ou atendida!"),
                         Dialogs::Ok);
        // The handler is called directly because a disabled button ignores click(). This shows
        // that the handler refuses by itself and does not rely on the button being off.
        d->SpeedButton3Click();
        // Without EXCLUIR_REQUISICAO the delete button of an approved requisition is off.
        EXPECT_FALSE(d->SpeedButton5->isEnabled());
    });
    TestDatabase::instance().exec(QStringLiteral("update vexor_rh.funcionario set excluir_requisicao = 1 where codigo_funcionario = 10"));
    // The employee's rights come from a row this query has already read, so it is reopened to see
    // the change just made in the table.
    lista->Q_Funcionario->close();
    lista->Q_Funcionario->open();
    abre(900, [&](TF_Requisicao_Novo_Detalhe *d) {
        ASSERT_TRUE(d->SpeedButton5->isEnabled());
        selecionaItem(5001);
        d->SpeedButton5->click(); // approved by someone else: deleted without a question
        EXPECT_EQ(doItem(900, 5001, QStringLiteral("count(*)")), QStringLiteral("0"));
    });
}

// ---- two users on the items -----------------------------------------------------------------

// The requester saves an item another user approved after the window read it.
TEST_F(DetalheRequisicao, GravarItemNaoApagaAprovacaoDeOutroUsuario)
{
    insere({{810, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    itensValidos();
    // The user saving here may not approve, so this is purely a requester's save meeting someone
    // else's approval.
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set autoriza_requisicao = 0"));
    abre(810, [&](TF_Requisicao_Novo_Detalhe *d) {
        selecionaItem(5001);
        s->onModal(QStringLiteral("F_Item_Requisicao_Novo2"), [&](QDialog *w) {
            auto *item = static_cast<TF_Item_Requisicao_Novo2 *>(w);
            // Runs once the item window is open, so the window's copy of the row does not know
            // about the approval of 4.
            TestDatabase::instance().exec(QStringLiteral("update vexor_mat.item_requisicao set quantidade_aprovada = 4"
                                                         " where numero_requisicao = 810"));
            item->DBEdit2->setFocus();
            item->DBEdit2->selectAll();
            QTest::keyClicks(item->DBEdit2, QStringLiteral("3"));
            // Moving the focus away hands the typed 3 to the field before the save, as in
            // digita().
            item->DBEdit3->setFocus();
            item->B_Grava->click();
            EXPECT_EQ(erros, QStringList{Conflito});
            erros.clear();
            EXPECT_TRUE(item->isVisible()) << "the user's values stay in the window";
            EXPECT_EQ(item->DBEdit2->text().toDouble(), 3);
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
            item->B_Sair->click();
        });
        d->SpeedButton4->click();
    });
    // The approval of 4 survives and the typed quantity stays at 4, so nothing of the refused 3
    // was stored. The second check compares numbers, so trailing decimals do not matter.
    EXPECT_EQ(doItem(810, 5001, QStringLiteral("quantidade_aprovada")), QStringLiteral("4.00000"));
    EXPECT_EQ(doItem(810, 5001, QStringLiteral("quantidade_digitada")).toDouble(), 4);
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set autoriza_requisicao = 1"));
}

// "&Aprovar" on a row read before the requester raised its quantity.
TEST_F(DetalheRequisicao, AprovarNaoVoltaAQuantidadeAlteradaPorOutroUsuario)
{
    insere({{820, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    itensValidos();
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set autoriza_requisicao = 1"));
    abre(820, [&](TF_Requisicao_Novo_Detalhe *d) {
        selecionaItem(5001);
        // The window still holds the quantity it read before this update. Approving from that copy
        // would write the old figure over the 9, so the click must end in a conflict. The 9 is
        // within the 10 that itensValidos() puts in stock.
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.item_requisicao set quantidade_digitada = 9,"
                                                     " quantidade_requisitada = 9 where numero_requisicao = 820"));
        d->SpeedButton2->click(); // no "Item Aprovado!"
        EXPECT_EQ(erros, QStringList{Conflito});
        erros.clear();
        s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
    });
    // The other user's 9 is kept, and nothing is approved in either table: the item's approved
    // quantity is 0 and the header has no approver.
    EXPECT_EQ(doItem(820, 5001, QStringLiteral("quantidade_requisitada")).toDouble(), 9);
    EXPECT_EQ(doItem(820, 5001, QStringLiteral("quantidade_aprovada")).toDouble(), 0);
    EXPECT_EQ(daRequisicao(820, QStringLiteral("autorizante")), QString());
}

// An item approved by someone else after the window read it is not deleted by the requester.
TEST_F(DetalheRequisicao, ItemAprovadoDepoisDaLeituraNaoEExcluidoPeloRequisitante)
{
    insere({{830, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    abre(830, [&](TF_Requisicao_Novo_Detalhe *d) {
        selecionaItem(5001);
        // The button reflects what was read at opening, so it stays enabled after the approval
        // below. The click therefore has to check the stored approval again, and it refuses before
        // asking for confirmation.
        ASSERT_TRUE(d->SpeedButton5->isEnabled());
        TestDatabase::instance().exec(QStringLiteral(
            "update vexor_mat.item_requisicao set quantidade_aprovada = 4 where numero_requisicao = 830;"
            " update vexor_mat.requisicao set autorizante = 'OUTRO', situacao = 'A' where numero_requisicao = 830"));
        s->expectMessage(Kind::Error,
                         QStringLiteral("Este material já foi aprovado, e só poderá ser excluído pelo seu autorizante !"),
                         Dialogs::Ok);
        d->SpeedButton5->click();
    });
    EXPECT_EQ(doItem(830, 5001, QStringLiteral("count(*)")), QStringLiteral("1"));
}

// ---- leaving, the printed number, the integration document, the item grid ----------------------

TEST_F(DetalheRequisicao, RequisicaoAtendidaEAprovadaSempreDeixaSairPorSairOuEsc)
{
    insere({{900, QStringLiteral("POSTGRES"), 1, QStringLiteral("1"), false, 21, QStringLiteral("null"), 1}});
    TestDatabase::instance().exec(QStringLiteral("update vexor_mat.requisicao set autorizante = 'OUTRO' where numero_requisicao = 900;"
                                                 " update vexor_rh.funcionario set excluir_requisicao = 1 where codigo_funcionario = 10"));
    lista->Q_Funcionario->close();
    lista->Q_Funcionario->open();
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Sair");
        bool fechou = false;
        // abre() is not used here because it leaves the window by B_Sair itself and would hide
        // whether Esc works.
        s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *) {
            EXPECT_FALSE(det()->B_Grava->isEnabled()) << "locked: attended and approved";
            EXPECT_TRUE(det()->B_Sair->isEnabled());
            if (esc)
                QTest::keyClick(det(), Qt::Key_Escape);
            else
                det()->B_Sair->click();
            // The result is noted first and the window is then closed by force if it is still
            // open. A failed exit thus shows up in the check after the loop instead of leaving the
            // test stuck in the modal window.
            fechou = !det()->isVisible();
            if (det()->isVisible())
                det()->close();
        });
        lista->B_Pesquisa->click();
        ASSERT_TRUE(q().locate(QStringLiteral("NUMERO_REQUISICAO"), {900}));
        lista->B_Altera->click();
        s->verifyAllConsumed();
        EXPECT_TRUE(fechou);
    }
}

TEST_F(DetalheRequisicao, NovaRequisicaoJaTemONumeroQueAImpressaoLe)
{
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        adicionaSemItem(d);
        // What the list statement gives the same row, as the printout reads it.
        const QString esperado = valor(QStringLiteral("select ano_requisicao || ' / ' || to_char(numero_requisicao, '000000000')"
                                                      " from vexor_mat.requisicao"));
        ASSERT_FALSE(esperado.isEmpty());
        // PostgreSQL's to_char() keeps a leading place for the sign, so number 900 of 2026 reads
        // "2026 /  000000900" with two spaces after the slash. The new row must already carry that
        // exact text without being read again from the list.
        EXPECT_EQ(q().fieldByName(QStringLiteral("Requisição")).asString(), esperado);
    });
}

TEST_F(DetalheRequisicao, F3NoDocumentoDeIntegracaoPesquisaEGradeDestacaOPedido)
{
    // The search window is a global shared with other code, so it is created only if none exists
    // and is kept after the test.
    if (!F_PesquisaGlobal)
        F_PesquisaGlobal = new TF_PesquisaGlobal();
    insere({{900, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 25, QStringLiteral("null"), 1}});
    abre(900, [&](TF_Requisicao_Novo_Detalhe *d) {
        ASSERT_FALSE(d->pnlDocumentoIntegracao->isHidden());
        bool pesquisou = false;
        s->onModal(QStringLiteral("F_PesquisaGlobal"), [&](QDialog *w) {
            pesquisou = true;
            w->reject();
        });
        d->edtDocumentoIntegracao->setFocus();
        // The key goes to the edit itself, since F3 searches for the control that has the focus.
        // The search is rejected, so the document field is left as it was.
        QTest::keyClick(d->edtDocumentoIntegracao, Qt::Key_F3);
        EXPECT_TRUE(pesquisou) << "F3 shares the asset's search";

        // The asked quantity and unit on the info-tip colour, the rest plain.
        QAbstractItemModel *m = d->DBGrid1->model();
        const QColor dica = QPalette().color(QPalette::ToolTipBase);
        for (const char *c : {"quantidade_digitada", "codigo_unidade_digitada"})
            EXPECT_EQ(m->data(m->index(0, d->DBGrid1->columnOfField(QString::fromLatin1(c))), Qt::BackgroundRole).value<QColor>(),
                      dica)
                << c;
        // An invalid value means the model sets no background of its own, so the grid draws this
        // column in its normal colour.
        EXPECT_FALSE(m->data(m->index(0, d->DBGrid1->columnOfField(QStringLiteral("codigo_material"))), Qt::BackgroundRole)
                         .isValid());
    });
}

TEST_F(DetalheRequisicao, OrdemIndustrialProcuradaNaEmpresaDaRequisicao)
{
    // Company 2 has an order numbered 9802 too.
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,"
        " codigo_empresa) values (803, 9802, 'ORDEM DA BETA', 2)"));
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        digita(d->DBEdit2, QStringLiteral("20"));
        digita(d->DBEdit4, QStringLiteral("9802"));
        // Two orders now share the number 9802, and only the company tells them apart: 802 belongs
        // to company 1 and 803 to company 2. The description must be that of 802.
        EXPECT_EQ(d->DescOsManutencao->text(), QStringLiteral("REVISÃO DA BOMBA"));
    });
    // Moves the remaining match away as well, so 9802 exists twice in company 2 and not at all in
    // company 1. A lookup by number alone would still find an order here.
    TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set codigo_empresa = 2 where sequencial_ordem_servico = 802"));
    abre(0, [&](TF_Requisicao_Novo_Detalhe *d) {
        digita(d->DBEdit2, QStringLiteral("20"));
        s->expectMessage(Kind::Warning, QStringLiteral("Ordem de Serviço inválida ou não cadastrada!"), Dialogs::Ok);
        digita(d->DBEdit4, QStringLiteral("9802"));
        EXPECT_EQ(d->DescOsManutencao->text(), QString()) << "company 2's order is not company 1's";
        // Empties the rejected number before leaving, because no further warning is expected when
        // abre() closes the window.
        digita(d->DBEdit4, QString());
    });
    // Puts order 802 back in company 1 and removes 803, as other tests in this database look up
    // 9802 and expect to find 802.
    TestDatabase::instance().exec(QStringLiteral("update vexor_man.ordem_servico set codigo_empresa = 1 where sequencial_ordem_servico = 802;"
                                                 " delete from vexor_man.ordem_servico where sequencial_ordem_servico = 803"));
}

} // namespace
