// The requisition item window driven as a user does: through the record
// window's item buttons, its named entries and the scripted dialogs.
#include "FixtureItens.h"
#include "SolicitacaoDoItem.h"
#include "TDBEdit.h"
#include "TNumEdit.h"
#include "U_Item_Requisicao_Novo2.h"
#include "U_PesquisaMaterial.h"
#include "U_Requisicao_Novo.h"
#include "U_Requisicao_Novo_Detalhe.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using Kind = Dialogs::Kind;
using Janela = TF_Item_Requisicao_Novo2;

namespace {

// The question the item window asks when it is left with unsaved entries. Every test here that
// meets it answers No, so the item is dropped and the database counts that follow can expect
// nothing stored.
const QString Alterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Fixture for the whole chain of windows: the list window lives for one test, abre opens the
// record window from it, and noItem opens the item window from that. Each level is modal, so its
// script is queued first and runs inside the click that opens the window. Scripts therefore nest,
// and checks on stored data can stand either inside them or after abre returns.
class JanelaItem : public FixtureItens::Sessao {
protected:
    // The base session comes first, because the list window works on its database. Showing the
    // window and waiting for exposure matters since the tests depend on real focus changes. The
    // checkbox is toggled last; tests that call FormShow again repeat this click.
    void SetUp() override
    {
        FixtureItens::Sessao::SetUp();
        lista = new TF_Requisicao_Novo;
        lista->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista.data()));
        lista->CheckAtendidas->click();
    }
    // The purchase hook is global state and may hold a lambda that refers to a test's local list,
    // so it is cleared before the next test. The window goes before the base session is taken
    // down, as its queries belong to that session.
    void TearDown() override
    {
        AbreSolicitacaoDoItem() = nullptr;
        delete lista.data();
        FixtureItens::Sessao::TearDown();
    }

    // Read through the list window at each call, so a script gets the record window that exists at
    // that moment and not a pointer taken before B_Altera was clicked.
    TF_Requisicao_Novo_Detalhe *det() const { return lista->F_Requisicao_Novo_Detalhe; }

    // Opens the listed requisition `numero` in its record window and runs `script` there.
    void abre(int numero, const std::function<void(TF_Requisicao_Novo_Detalhe *)> &script)
    {
        // Proves that the script ran. Without this flag a record window that never opened would
        // skip all the checks inside the script and the test would still pass.
        bool rodou = false;
        // Queued before the click on B_Altera, because that click does not return until the modal
        // window has closed. Capturing locals by reference works for the same reason: they are
        // still alive while the script runs.
        s->onModal(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QDialog *) {
            rodou = true;
            script(det());
            // A script may already have closed the window. If it has not, it must be closed here,
            // or the modal loop would go on and the click in abre would not return.
            if (det()->isVisible())
                det()->B_Sair->click();
        });
        // The search is run again on each call because the tests insert their requisitions after
        // SetUp has shown the list. locate then puts the dataset on the wanted row, which is the
        // one B_Altera opens.
        lista->B_Pesquisa->click();
        ASSERT_TRUE(lista->Q_Requisicao->locate(QStringLiteral("NUMERO_REQUISICAO"), {numero}));
        lista->B_Altera->click();
        EXPECT_TRUE(rodou);
        // Anything the test queued that was never shown fails here, so a message expected inside
        // abre is proved to have appeared even if the script does not check it.
        s->verifyAllConsumed();
    }
    // Clicks an item button of the record window and runs `script` in the item window it opens.
    void noItem(QToolButton *botao, const std::function<void(Janela *)> &script)
    {
        // Works as in abre, one level deeper: the handler is queued, the button is clicked and the
        // flag shows that the item window really opened. A disabled button ignores the click,
        // which would leave rodou false.
        bool rodou = false;
        s->onModal(QStringLiteral("F_Item_Requisicao_Novo2"), [&](QDialog *w) {
            rodou = true;
            auto *j = static_cast<Janela *>(w);
            script(j);
            // Saving with B_Grava closes the window, so there is nothing left to do then. A script
            // that leaves changed entries behind must queue the answer to Alterados and click
            // B_Sair itself, as this click would otherwise meet an unanswered question.
            if (j->isVisible())
                j->B_Sair->click();
        });
        botao->click();
        EXPECT_TRUE(rodou);
    }
    // Types into an entry and leaves it for `proximo`, as a user does.
    static void digita(TDBEdit *e, const QString &texto, QWidget *proximo)
    {
        // Selecting everything makes the typed text replace the old value instead of being added
        // to it: "2" over a default "1" gives "2", not "12".
        e->setFocus();
        e->selectAll();
        // keyClicks with an empty text sends no key at all, so clearing a field needs a Backspace
        // on the selection.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        // Moving the focus is what runs the field's exit, where codes are looked up, defaults
        // filled and warnings shown. A message raised by that exit must therefore be queued before
        // digita is called.
        proximo->setFocus();
    }
    // Material, account, cost object, quantity and unit in tab order.
    static void preenche(Janela *j, const QString &material, const QString &conta, const QString &objetoCusto,
                         const QString &quantidade, const QString &unidade = {})
    {
        // The material goes first because its exit fills in the warehouse and the unit, and for
        // some materials the account. An empty account or cost object is skipped, not cleared, so
        // the default stays. Material 5001 needs this for the account, since its group sets 300
        // and disables the field.
        digita(j->DBEdit1, material, j->DBEdit4);
        if (!conta.isEmpty())
            digita(j->DBEdit5, conta, j->DBEdit3);
        if (!objetoCusto.isEmpty())
            digita(j->DBEdit3, objetoCusto, j->DBEdit2);
        // Leaving the quantity for the unit field runs the quantity's exit even when no unit is
        // given. When one is given, the focus goes back to the quantity so that the unit's exit
        // runs too.
        digita(j->DBEdit2, quantidade, j->DBEdit11);
        if (!unidade.isEmpty())
            digita(j->DBEdit11, unidade, j->DBEdit2);
    }
    QString doItem(int numero, int material, const QString &coluna) const
    {
        // The column text is put into the SQL as it stands, so callers can pass a whole expression
        // and compare several columns as one string, such as "1/CX/10/10". It must not hold
        // markers like %1, which the later arg calls would fill. A null in a || chain makes the
        // whole result null, hence the coalesce in some callers. The year is not filtered, so
        // requisition numbers must be unique within a test.
        return valor(QStringLiteral("select %1 from vexor_mat.item_requisicao where numero_requisicao = %2"
                                    " and codigo_material = %3")
                         .arg(coluna)
                         .arg(numero)
                         .arg(material));
    }
    QString itens(int numero) const
    {
        // Counts in the table and not in the window's dataset, so it shows what was really stored.
        // The result is text, compared with "0", "1" and so on.
        return valor(QStringLiteral("select count(*) from vexor_mat.item_requisicao where numero_requisicao = %1").arg(numero));
    }
    QString reservado(int material) const
    {
        // Sums the reservations of the material over all requisitions. The coalesce turns the null
        // sum of no rows into "0", and the cast drops the decimals so that 4.00000 reads "4".
        return valor(QStringLiteral("select coalesce(sum(quantidade), 0)::int from vexor_mat.requisicao_reservado"
                                    " where codigo_material = %1")
                         .arg(material));
    }

    // A QPointer turns null if the window is destroyed elsewhere, which keeps the delete in
    // TearDown harmless.
    QPointer<TF_Requisicao_Novo> lista;
};

using FixtureRequisicoes::insere;
using FixtureRequisicoes::Requisicao;

// ---- new item: defaults, panels, save ----------------------------------------------------------

TEST_F(JanelaItem, ItemNovoComPadroesPaineisEGravacao)
{
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            EXPECT_EQ(j->windowTitle(), QStringLiteral("Itens da Requisição"));
            EXPECT_EQ(j->Label8->text(), QStringLiteral("Empenho"));
            EXPECT_TRUE(j->Label5->isHidden()) << "not a requisition for an employee";
            EXPECT_TRUE(j->pnlEquipamento->isHidden());
            EXPECT_FALSE(j->pnlDicaEstoque->isHidden());
            EXPECT_EQ(j->DBEdit3->text(), QStringLiteral("1")) << "the user's own cost object";
            EXPECT_EQ(j->DescricaoObjetoCusto->text(), QStringLiteral("MANUTENÇÃO"));
            EXPECT_TRUE(j->GB_CotaConsumo->title().startsWith(QStringLiteral("Cota Consumo ")));
            EXPECT_TRUE(j->GB_CotaConsumo->title().endsWith(QStringLiteral("/%1").arg(QDate::currentDate().year())));

            // One exit fills the name, warehouse, unit and stock figures together. The available
            // stock is the physical stock less the reserved: 50,000 - 0,000 = 50,000.
            digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit4);
            EXPECT_EQ(j->NomeMaterial->text(), QStringLiteral("ÓLEO HIDRÁULICO"));
            EXPECT_EQ(j->DBEdit4->text(), QStringLiteral("1")) << "the default warehouse";
            EXPECT_EQ(j->DescricaoAlmoxarifado->text(), QStringLiteral("CENTRAL"));
            EXPECT_EQ(j->DBEdit11->text(), QStringLiteral("UN")) << "the default unit";
            EXPECT_TRUE(j->pnlDicaEstoque->isHidden());
            EXPECT_EQ(j->lblEstoqueFisico->text(), QStringLiteral("50,000"));
            EXPECT_EQ(j->lblReservado->text(), QStringLiteral("0,000"));
            EXPECT_EQ(j->lblDisponivel->text(), QStringLiteral("50,000"));
            EXPECT_TRUE(j->GB_CotaConsumo->isHidden()) << "the family has no quota";
            EXPECT_TRUE(j->DBEdit5->isEnabled()) << "the group has no account of its own";

            digita(j->DBEdit5, QStringLiteral("302"), j->DBEdit3);
            EXPECT_EQ(j->DescricaoEmpenho->text(), QStringLiteral("DESPESAS GERAIS"));
            // The unit is the stock unit, so the quantity in stock units is the typed 4, and the
            // total is 4 x 1,50 = 6,00. Both are already shown before saving.
            digita(j->DBEdit2, QStringLiteral("4"), j->DBEdit11);
            EXPECT_EQ(j->QuantidadePrincipal->text(), QStringLiteral("4,00000"));
            EXPECT_EQ(j->CustoMedio->text(), QStringLiteral("1,50"));
            EXPECT_EQ(j->ValorTotal->text(), QStringLiteral("6,00"));
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
        // Read in the record window after the item window has closed, so it also proves that the
        // item list was refreshed by the save.
        EXPECT_EQ(d->Q_Item_Requisicao->recordCount(), 1);
    });
    // The order is requested, approved, account, cost object, warehouse. The approved part is 0
    // and the authoriser below stays empty, so this save did not approve the item, unlike the one
    // with material 5001 further down.
    EXPECT_EQ(doItem(800, 5003, QStringLiteral("quantidade_requisitada::int || '/' || quantidade_aprovada::int || '/' ||"
                                               " codigo_empenho || '/' || codigo_objeto_custo || '/' || codigo_almoxarifado")),
              QStringLiteral("4/0/302/1/1"));
    EXPECT_EQ(reservado(5003), QStringLiteral("4"));
    EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QString());
}

// ---- the material search ------------------------------------------------------------------

TEST_F(JanelaItem, PesquisaDeMaterialTrazMaterialEAlmoxarifado)
{
    struct Caso {
        const char *nome;
        QString palavra, material, erro;
    };
    // Both words find exactly one material. The second one has no stock record, so the choice is
    // refused with a message and the item window must keep neither the material nor a warehouse.
    const QList<Caso> casos = {
        {"com estoque", QStringLiteral("óleo"), QStringLiteral("5003"), {}},
        {"sem registro de estoque", QStringLiteral("correia"), {},
         QStringLiteral("Não existe materiais disponível para esse Almoxarifado, por favor, Verifique!")},
    };
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.nome);
            noItem(d->SpeedButton3, [&](Janela *j) {
                // A third modal level: the search window opens from the item window, so its script
                // is queued inside that window's script and runs during the click on b_material.
                s->onModal(QStringLiteral("F_PesquisaMaterial"), [&](QDialog *w) {
                    auto *p = static_cast<TF_PesquisaMaterial *>(w);
                    p->Word_Search->setText(c.palavra);
                    p->B_Pesquisa->click();
                    // With a single row the dataset already stands on the wanted material, so B_OK
                    // needs no selection. ASSERT leaves just this lambda, not the whole test.
                    ASSERT_EQ(p->Query->recordCount(), 1);
                    p->B_OK->click();
                });
                if (!c.erro.isEmpty())
                    s->expectMessage(Kind::Error, c.erro, Dialogs::Ok);
                j->b_material->click();
                s->verifyAllConsumed();
                EXPECT_EQ(j->DBEdit1->text(), c.material);
                if (c.material.isEmpty()) {
                    EXPECT_TRUE(j->DBEdit4->text().isEmpty());
                } else {
                    EXPECT_EQ(j->DBEdit4->text(), QStringLiteral("1"));
                    EXPECT_EQ(j->NomeMaterial->text(), QStringLiteral("ÓLEO HIDRÁULICO"));
                    EXPECT_EQ(j->lblDisponivel->text(), QStringLiteral("50,000"));
                }
                // Asked in both cases, even after the refused material left the field empty.
                s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
                j->B_Sair->click();
            });
        }
    });
}

// ---- the approver's own items -----------------------------------------------------------------

TEST_F(JanelaItem, QuemAprovaGravaAprovadoENadaFicaSeARecusaVem)
{
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            digita(j->DBEdit1, QStringLiteral("5001"), j->DBEdit4);
            EXPECT_EQ(j->DBEdit5->text(), QStringLiteral("300")) << "the group's own account";
            EXPECT_FALSE(j->DBEdit5->isEnabled());
            // A cost object the user may not use: refused after the approval was decided.
            digita(j->DBEdit3, QStringLiteral("2"), j->DBEdit2);
            digita(j->DBEdit2, QStringLiteral("1"), j->DBEdit11);
            // Typed in small letters on purpose: the field must turn it into CX before the unit is
            // looked up and stored.
            digita(j->DBEdit11, QStringLiteral("cx"), j->DBEdit2);
            EXPECT_EQ(j->DBEdit11->text(), QStringLiteral("CX"));
            s->expectMessage(Kind::Error,
                             QStringLiteral("ATENÇÃO: O usuário corrente não tem permissão para utilizar o objeto custo informado !"),
                             Dialogs::Ok);
            j->B_Grava->click();
            EXPECT_TRUE(j->isVisible());
            EXPECT_EQ(j->DBEdit3->text(), QStringLiteral("2")) << "the user's entries stay";
            // The refusal must leave no trace in any place the approval could have reached: the
            // item table, the authoriser in the requisition's row, the same field in the list's
            // dataset, and an open transaction. The window stays open so that the user can correct
            // the entry.
            EXPECT_EQ(itens(800), QStringLiteral("0"));
            EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QString());
            EXPECT_TRUE(lista->Q_Requisicao->fieldByName(QStringLiteral("AUTORIZANTE")).asString().isEmpty());
            EXPECT_FALSE(db->inTransaction());

            // Correcting the cost object alone is enough. The other entries were kept, and the
            // second save runs the whole path again, this time to the end.
            digita(j->DBEdit3, QStringLiteral("1"), j->DBEdit2);
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
        // The list's own dataset shows the authoriser without a new search, so the save updates
        // that row as well as the database.
        EXPECT_EQ(lista->Q_Requisicao->fieldByName(QStringLiteral("AUTORIZANTE")).asString(), QStringLiteral("POSTGRES"));
    });
    // One box is ten units, approved as saved, with the requisition's authoriser.
    EXPECT_EQ(doItem(800, 5001, QStringLiteral("quantidade_digitada::int || '/' || codigo_unidade_digitada || '/' ||"
                                               " quantidade_requisitada::int || '/' || quantidade_aprovada::int")),
              QStringLiteral("1/CX/10/10"));
    EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QStringLiteral("POSTGRES"));
}

// Here the window's own checks pass and the database rejects the insert, so the approval has to be
// undone after the server's error, not before the write.
TEST_F(JanelaItem, GravacaoQueFalhaNoServidorNaoDeixaAutorizante)
{
    // The requisition already holds the material: the second insert fails on the server.
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            // No account and no cost object are given: 5001 brings account 300 from its group, and
            // the user's own cost object is the default.
            preenche(j, QStringLiteral("5001"), {}, {}, QStringLiteral("2"));
            j->B_Grava->click();
            EXPECT_TRUE(j->isVisible());
            // Exactly one error is expected. The list is then emptied, so that the failure
            // provoked here is not taken for a later one.
            ASSERT_EQ(erros.size(), 1);
            erros.clear();
            EXPECT_FALSE(db->inTransaction());
            EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QString());
            EXPECT_TRUE(lista->Q_Requisicao->fieldByName(QStringLiteral("AUTORIZANTE")).asString().isEmpty());
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
            j->B_Sair->click();
        });
    });
    // The item that was there before must not have been approved by the failed save. The coalesce
    // accepts both null and 0 as not approved.
    EXPECT_EQ(doItem(800, 5001, QStringLiteral("coalesce(quantidade_aprovada, 0)::int")), QStringLiteral("0"));
}

// ---- what the exits say ----------------------------------------------------------------------

TEST_F(JanelaItem, SaidasDosCamposAvisamComSuasMensagens)
{
    // faz does the typing that provokes the message, and confere checks the state afterwards:
    // whether the field was cleared, kept its value or got the focus back.
    struct Caso {
        const char *nome;
        std::function<void(Janela *)> faz;
        Kind tipo;
        QString mensagem, titulo;
        std::function<void(Janela *)> confere;
    };
    // The rows differ in what happens after the message. A blocked or forbidden material is
    // cleared, while one without available stock stays in the field. A wrong unit or account takes
    // the focus back, although digita had already moved it on.
    const QList<Caso> casos = {
        {"material bloqueado", [](Janela *j) { digita(j->DBEdit1, QStringLiteral("5004"), j->DBEdit4); }, Kind::Warning,
         QStringLiteral("Não é possível realizar esta operação com um Material Bloqueado"), QStringLiteral("Material Bloqueado"),
         [](Janela *j) { EXPECT_TRUE(j->DBEdit1->text().isEmpty()); }},
        {"nada disponível", [](Janela *j) { digita(j->DBEdit1, QStringLiteral("5005"), j->DBEdit4); }, Kind::Information,
         QStringLiteral("Quantidade de estoque insuficiente! (Saldo Estoque: 0,000; Reservado: 0,000; Disponível: 0,000)"), {},
         [](Janela *j) { EXPECT_EQ(j->DBEdit1->text(), QStringLiteral("5005")); }},
        {"sem direito de requisitar",
         [](Janela *j) {
             // The right is taken away inside the case, with the item window already open, so the
             // exit must read it at that moment. The loop gives it back after each case.
             TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set requisitar = 0 where codigo_grupo = 3"));
             digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit4);
         },
         Kind::Error, QStringLiteral("O usuário não possui permissão de requisitar este produto !"), {},
         [](Janela *j) {
             EXPECT_TRUE(j->DBEdit1->text().isEmpty());
             EXPECT_FALSE(j->pnlDicaEstoque->isHidden()) << "no material, no stock figures";
         }},
        {"almoxarifado desativado para o material",
         [](Janela *j) {
             // The material must come first, because the warehouse is judged against it: warehouse
             // 2 is refused for material 5001.
             digita(j->DBEdit1, QStringLiteral("5001"), j->DBEdit4);
             digita(j->DBEdit4, QStringLiteral("2"), j->DBEdit3);
         },
         Kind::Error,
         QStringLiteral("Operação não permitida! Almoxarifado 2 desativado para o Material 5001! Verifique o cadastro de Materiais!"),
         {}, [](Janela *j) { EXPECT_TRUE(j->DescricaoAlmoxarifado->text().isEmpty()); }},
        {"objeto de custo inativo", [](Janela *j) { digita(j->DBEdit3, QStringLiteral("4"), j->DBEdit2); }, Kind::Warning,
         QStringLiteral("Objeto de Custo não esta Ativo!!"), {}, [](Janela *) {}},
        {"unidade que não converte",
         [](Janela *j) {
             digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit4);
             digita(j->DBEdit2, QStringLiteral("2"), j->DBEdit11);
             digita(j->DBEdit11, QStringLiteral("KG"), j->DBEdit2);
         },
         Kind::Error, QStringLiteral("Unidade medida inválida para o material informado !"), {},
         [](Janela *j) { EXPECT_TRUE(j->DBEdit11->hasFocus()); }},
        {"conta de fora do grupo",
         [](Janela *j) {
             // Account 302 is accepted for 5003 in other tests. It is the group of 5002 that does
             // not allow it, so the material decides the result here.
             digita(j->DBEdit1, QStringLiteral("5002"), j->DBEdit4);
             digita(j->DBEdit5, QStringLiteral("302"), j->DBEdit3);
         },
         Kind::Warning,
         QStringLiteral("Empenho não cadastrado no grupo de família do material, não visível no módulo financeiro ou não "
                        "permitido para o usuário!"),
         {}, [](Janela *j) { EXPECT_TRUE(j->DBEdit5->hasFocus()); }},
        {"conta desativada",
         [](Janela *j) {
             digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit4);
             digita(j->DBEdit5, QStringLiteral("303"), j->DBEdit3);
         },
         Kind::Warning, QStringLiteral("Empenho Desativado!!"), {}, [](Janela *j) { EXPECT_TRUE(j->DBEdit5->hasFocus()); }},
        {"almoxarifado sem material",
         [](Janela *j) { j->b_almoxarifado->click(); }, Kind::Warning, QStringLiteral("É Necessário Informar o Material!"), {},
         [](Janela *) {}},
    };
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.nome);
            noItem(d->SpeedButton3, [&](Janela *j) {
                // Queued before faz, since the message comes up while the focus moves, inside
                // digita or the click.
                s->expectMessage(c.tipo, c.mensagem, Dialogs::Ok, 0);
                c.faz(j);
                s->verifyAllConsumed();
                c.confere(j);
                // Leaving asks whether to keep what was typed: nothing is kept.
                s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
                j->B_Sair->click();
            });
            // Runs after every case and for all groups, so the one case that removes the right
            // cannot affect those after it.
            TestDatabase::instance().exec(QStringLiteral("update vexor_mat.grupo_usuario set requisitar = 1"));
        }
    });
    EXPECT_EQ(itens(800), QStringLiteral("0"));
}

// ---- abandon, save-and-new ---------------------------------------------------------------------

TEST_F(JanelaItem, AbandonoNaoGravaNadaESalvaENovoMantemOAlmoxarifado)
{
    // First the same entries are abandoned and then saved with B_Novo, so the two halves differ
    // just in how the window is left.
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            preenche(j, QStringLiteral("5003"), QStringLiteral("302"), {}, QStringLiteral("3"));
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
            j->B_Sair->click();
            EXPECT_FALSE(j->isVisible());
        });
        // Checked in the item table, in the reservations and in the record window's list, as a
        // save would have changed all three.
        EXPECT_EQ(itens(800), QStringLiteral("0"));
        EXPECT_EQ(reservado(5003), QStringLiteral("0"));
        EXPECT_EQ(d->Q_Item_Requisicao->recordCount(), 0);

        noItem(d->SpeedButton3, [&](Janela *j) {
            preenche(j, QStringLiteral("5003"), QStringLiteral("302"), {}, QStringLiteral("3"));
            // Saves like B_Grava but keeps the window open for the next item: the material is
            // emptied and the warehouse carried over, with setouAlmoxarifado marking that it was.
            j->B_Novo->click();
            EXPECT_TRUE(j->isVisible());
            EXPECT_EQ(itens(800), QStringLiteral("1"));
            EXPECT_TRUE(j->setouAlmoxarifado);
            EXPECT_TRUE(j->DBEdit1->text().isEmpty());
            EXPECT_EQ(j->DBEdit4->text(), QStringLiteral("1"));
            EXPECT_EQ(j->DescricaoAlmoxarifado->text(), QStringLiteral("CENTRAL"));
            EXPECT_TRUE(j->DBEdit1->isEnabled());
            // The default warehouse rule stays off: the carried warehouse is kept.
            preenche(j, QStringLiteral("5006"), QStringLiteral("302"), {}, QStringLiteral("1"));
            EXPECT_EQ(j->DBEdit4->text(), QStringLiteral("1"));
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
    });
    // One item came from B_Novo and one from B_Grava. The reservation below is 3 and not 6, so the
    // abandoned item left nothing behind.
    EXPECT_EQ(itens(800), QStringLiteral("2"));
    EXPECT_EQ(reservado(5003), QStringLiteral("3"));
}

// ---- purchase request offer -----------------------------------------------------------------

TEST_F(JanelaItem, FaltaDeEstoqueOfereceCompraEONaoGravaOItem)
{
    // The figures follow from the entries below: 5 are asked for and 3 are available, so 2 are
    // missing.
    const QString pergunta =
        QStringLiteral("A quantidade disponível em estoque é 3. Deseja solicitar a compra de 2 UN deste material ?");
    struct Caso {
        const char *nome;
        Dialogs::Button resposta;
        // Says whether AbreSolicitacaoDoItem holds a function. With none, a Yes cannot lead to a
        // purchase request and the user is told so instead.
        bool ganchoInstalado;
        QString aviso; // empty: nothing more is said
    };
    const QList<Caso> casos = {
        {"não", Dialogs::No, true, {}},
        {"sim, sem solicitação de compra aqui", Dialogs::Yes, false,
         QStringLiteral("O item não foi gravado: a solicitação de compra não pode ser feita por esta tela. Reduza a "
                        "quantidade ao estoque disponível ou peça a compra ao setor de compras.")},
        {"sim, com solicitação de compra", Dialogs::Yes, true,
         QStringLiteral("O item não foi gravado: a quantidade em falta segue pela solicitação de compra. Para requisitar "
                        "o que há em estoque, ajuste a quantidade e grave novamente.")},
    };
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.nome);
            // Declared inside the loop so that each case starts with an empty list. The hook
            // refers to it, and so is set again at the start of each case.
            QList<SolicitacaoDoItem> pedidas;
            if (c.ganchoInstalado)
                AbreSolicitacaoDoItem() = [&](QWidget *, const SolicitacaoDoItem &si) { pedidas << si; };
            else
                AbreSolicitacaoDoItem() = nullptr;
            noItem(d->SpeedButton3, [&](Janela *j) {
                preenche(j, QStringLiteral("5006"), QStringLiteral("302"), {}, QStringLiteral("5"));
                // The question comes first and the notice follows the answer. With No there is no
                // notice, and the item is left unsaved in all three cases.
                s->expectMessage(Kind::Confirmation, pergunta, c.resposta, Dialogs::Yes | Dialogs::No);
                if (!c.aviso.isEmpty())
                    s->expectMessage(Kind::Information, c.aviso, Dialogs::Ok);
                j->B_Grava->click();
                EXPECT_TRUE(j->isVisible()) << "the item stays in the window, unsaved";
                EXPECT_EQ(j->DBEdit2->text(), QStringLiteral("5"));
                s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
                j->B_Sair->click();
            });
            // The hook must be called once, and just after a Yes. It gets the missing quantity, 5
            // - 3 = 2, and not the 5 that were typed, together with the employee, cost object and
            // material of the item.
            if (c.ganchoInstalado && c.resposta == Dialogs::Yes) {
                ASSERT_EQ(pedidas.size(), 1);
                EXPECT_EQ(pedidas[0].solicitante.toInt(), 10);
                EXPECT_EQ(pedidas[0].objetoCusto.toInt(), 1);
                EXPECT_DOUBLE_EQ(pedidas[0].quantidade, 2);
                EXPECT_EQ(pedidas[0].material.toInt(), 5006);
            } else {
                EXPECT_TRUE(pedidas.isEmpty());
            }
        }
    });
    EXPECT_EQ(itens(800), QStringLiteral("0"));
}

// ---- attended requisitions, asset, approval from the record window ----------------------------

TEST_F(JanelaItem, RequisicaoAtendidaSoCorrigeContaEObjetoDeCusto)
{
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("1"), false, 21, QStringLiteral("null"), 1}});
    // The stored item gets an account, and employee 10 gets the right to change requisitions. Both
    // are set before abre, so the windows open on this state.
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.item_requisicao set codigo_empenho = 300;"
        " update vexor_rh.funcionario set permite_alterar_requisicao = 1 where codigo_funcionario = 10"));
    // Queued outside the script because the script itself does not wait for it. The check at the
    // end of abre proves that it was shown.
    s->expectMessage(Kind::Error, QStringLiteral("Esta requisição já foi atendida"), Dialogs::Ok);
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        ASSERT_TRUE(d->SpeedButton4->isEnabled());
        noItem(d->SpeedButton4, [&](Janela *j) {
            // A field counts as locked when it is disabled or read-only, as either keeps the user
            // from changing it. The cast is reached just for enabled widgets, and all three are
            // TDBEdit.
            for (QWidget *w : std::initializer_list<QWidget *>{j->DBEdit2, j->DBEdit11, j->edtBem})
                EXPECT_TRUE(!w->isEnabled() || static_cast<TDBEdit *>(w)->isReadOnly()) << w->objectName().toStdString();
            for (QWidget *w : std::initializer_list<QWidget *>{j->b_unidade, j->b_material, j->b_almoxarifado, j->B_Novo})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            for (QWidget *w : std::initializer_list<QWidget *>{j->B_Sair, j->B_Grava, j->b_objeto_custo, j->SpeedButton1})
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_FALSE(j->DBEdit3->isReadOnly());
            EXPECT_FALSE(j->DBEdit5->isReadOnly());
            // The cost object is one of the two entries still open on an attended requisition. The
            // save must get through although the quantity and the material are locked.
            digita(j->DBEdit3, QStringLiteral("3"), j->DBEdit5);
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
    });
    EXPECT_EQ(doItem(800, 5001, QStringLiteral("codigo_objeto_custo")), QStringLiteral("3"));
}

TEST_F(JanelaItem, TipoQuePedeBemMostraOPainelEOBemDaOObjetoDeCusto)
{
    // The 27 stands where other tests pass 21, and it is what makes the asset panel appear. In the
    // first test, with the default type, the panel is hidden.
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 27}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            EXPECT_FALSE(j->pnlEquipamento->isHidden());
            digita(j->DBEdit1, QStringLiteral("5001"), j->DBEdit4);
            // The asset is typed after the material, and its exit replaces the default cost object
            // 1 with the asset's own, 3.
            digita(j->edtBem, QStringLiteral("700"), j->DBEdit2);
            EXPECT_EQ(j->DescricaoBem->text(), QStringLiteral("PRENSA HIDRÁULICA"));
            EXPECT_EQ(j->DBEdit3->text(), QStringLiteral("3")) << "the asset's cost object";
            digita(j->DBEdit2, QStringLiteral("1"), j->DBEdit11);
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
    });
    // The typed 700 is the asset's code, while the row keeps its id, 1. The cost object stored is
    // the one the asset brought.
    EXPECT_EQ(doItem(800, 5001, QStringLiteral("id_bem || '/' || codigo_objeto_custo")), QStringLiteral("1/3"));
}

TEST_F(JanelaItem, AprovarNaJanelaDaRequisicaoPassaPelasVerificacoesDoItem)
{
    // An item stored without an account.
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("null"), false, 21, QStringLiteral("null"), 1}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        // Approving from the record window runs the item's checks without opening the item window.
        // The missing account stops it, and neither the approved quantity, the authoriser nor a
        // transaction may remain.
        s->expectMessage(Kind::Error, QStringLiteral("Empenho inválido !"), Dialogs::Ok);
        d->SpeedButton2->click();
        EXPECT_EQ(doItem(800, 5001, QStringLiteral("coalesce(quantidade_aprovada, 0)::int")), QStringLiteral("0"));
        EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QString());
        EXPECT_FALSE(db->inTransaction());

        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.item_requisicao set codigo_empenho = 300"));
        // The account was written straight to the table, so the record window must read its items
        // again. Otherwise the second approval would still work on the row without an account.
        d->abreItens();
        s->expectMessage(Kind::Information, QStringLiteral("Item Aprovado!"), Dialogs::Ok);
        d->SpeedButton2->click();
    });
    EXPECT_EQ(doItem(800, 5001, QStringLiteral("quantidade_aprovada::int")), QStringLiteral("4"));
    EXPECT_EQ(daRequisicao(800, QStringLiteral("autorizante")), QStringLiteral("POSTGRES"));
}

TEST_F(JanelaItem, JanelaCabeNumaTelaDe1366x768)
{
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            // Takes the larger of the real frame and the layout's minimum in each direction, so a
            // window squeezed below what its contents need is still measured at the full size. The
            // limit of 740 leaves 28 pixels of the 768 free.
            const QSize tamanho = j->frameGeometry().size().expandedTo(j->minimumSizeHint());
            EXPECT_LE(tamanho.width(), 1366);
            EXPECT_LE(tamanho.height(), 740);
            // Nothing was typed, yet leaving a new item still asks the question.
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
            j->B_Sair->click();
        });
    });
}

// ---- requisitions for employees ------------------------------------------------------------

TEST_F(JanelaItem, RequisicaoDoProprioFuncionarioMantemOFuncionarioEAbertaAceitaItens)
{
    FixtureRequisicoes::configura(0, 1);
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("0")}});
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.requisicao set tipo_requisicao = 'F', codigo_funcionario = 10 where numero_requisicao = 800"));
    // SetUp showed the list before the settings and the requisition were changed, so FormShow is
    // run again by hand. The checkbox is then clicked again, and the radio button switches the
    // list to employees' requisitions, where this one now belongs.
    lista->FormShow();
    lista->CheckAtendidas->click();
    lista->rbReqMatFunc->click();
    const QString insuficiente =
        QStringLiteral("Quantidade de estoque insuficiente! (Saldo Estoque: 50,000; Reservado: 0,000; Disponível: 50,000)");
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        EXPECT_TRUE(d->SpeedButton3->isEnabled()) << "an open requisition takes items";
        noItem(d->SpeedButton3, [&](Janela *j) {
            EXPECT_FALSE(j->Label5->isHidden());
            EXPECT_EQ(j->Edit1->value(), 10) << "the requisition's employee, the user's own";
            EXPECT_EQ(j->Label6->text(), QStringLiteral("TESTADOR"));
            EXPECT_TRUE(j->B_Grava->isEnabled());
            EXPECT_TRUE(j->b_material->isEnabled());
            // A refused item leaves the header as it was.
            preenche(j, QStringLiteral("5003"), QStringLiteral("302"), {}, QStringLiteral("60"));
            // 60 are asked for and 50 are available. In this setup the window gives a plain
            // refusal, without the offer to buy that another test expects.
            s->expectMessage(Kind::Information, insuficiente, Dialogs::Ok);
            j->B_Grava->click();
            EXPECT_TRUE(j->isVisible());
            // The employee is compared in the table and in the list's dataset, because a refused
            // save could have changed one and not the other.
            EXPECT_EQ(daRequisicao(800, QStringLiteral("codigo_funcionario")), QStringLiteral("10"));
            EXPECT_EQ(lista->Q_Requisicao->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asInteger(), 10);
            // Saved, it keeps the employee too.
            digita(j->DBEdit2, QStringLiteral("4"), j->DBEdit11);
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
    });
    EXPECT_EQ(itens(800), QStringLiteral("1"));
    EXPECT_EQ(daRequisicao(800, QStringLiteral("codigo_funcionario")), QStringLiteral("10"));
}

TEST_F(JanelaItem, FuncionarioEscolhidoVaiAoCabecalhoSoComOItem)
{
    FixtureRequisicoes::configura(0, 1);
    insere({Requisicao{800, QStringLiteral("POSTGRES"), 1, QStringLiteral("0")}});
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_mat.requisicao set tipo_requisicao = 'F', codigo_funcionario = 10 where numero_requisicao = 800"));
    lista->FormShow();
    lista->CheckAtendidas->click();
    lista->rbReqMatFunc->click();
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            // Edit1 is a TNumEdit, which digita does not take, so the same steps are written out.
            // The focus change at the end looks up the employee's name.
            j->Edit1->setFocus();
            j->Edit1->selectAll();
            QTest::keyClicks(j->Edit1, QStringLiteral("12"));
            j->DBEdit1->setFocus();
            EXPECT_EQ(j->Label6->text(), QStringLiteral("OUTRO"));
            // The employee brings his cost object; the user takes one of his own.
            digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit3);
            digita(j->DBEdit3, QStringLiteral("1"), j->DBEdit5);
            digita(j->DBEdit5, QStringLiteral("302"), j->DBEdit2);
            digita(j->DBEdit2, QStringLiteral("4"), j->DBEdit11);
            // Abandoned: nothing reaches the header.
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
            j->B_Sair->click();
        });
        // The chosen 12 was visible in the window, but the requisition still has 10: the employee
        // is written together with the item and not when he is picked.
        EXPECT_EQ(daRequisicao(800, QStringLiteral("codigo_funcionario")), QStringLiteral("10"));
        noItem(d->SpeedButton3, [&](Janela *j) {
            j->Edit1->setFocus();
            j->Edit1->selectAll();
            QTest::keyClicks(j->Edit1, QStringLiteral("12"));
            j->DBEdit1->setFocus();
            // The employee brings his cost object; the user takes one of his own.
            digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit3);
            digita(j->DBEdit3, QStringLiteral("1"), j->DBEdit5);
            digita(j->DBEdit5, QStringLiteral("302"), j->DBEdit2);
            digita(j->DBEdit2, QStringLiteral("4"), j->DBEdit11);
            j->B_Grava->click();
            EXPECT_FALSE(j->isVisible());
        });
    });
    EXPECT_EQ(itens(800), QStringLiteral("1"));
    // Same entries as the abandoned attempt, but saved: now the header carries employee 12.
    EXPECT_EQ(daRequisicao(800, QStringLiteral("codigo_funcionario")), QStringLiteral("12"));
}

// ---- bad input -------------------------------------------------------------------------------

TEST_F(JanelaItem, LetrasNaoEntramQuantidadeGrandeERecusadaEPequenaNaoViraExpoente)
{
    insere({Requisicao{800}});
    abre(800, [&](TF_Requisicao_Novo_Detalhe *d) {
        noItem(d->SpeedButton3, [&](Janela *j) {
            digita(j->DBEdit1, QStringLiteral("5003"), j->DBEdit4);
            // Letters never reach a code or a quantity.
            for (TDBEdit *e : {j->DBEdit4, j->DBEdit3, j->DBEdit5, j->DBEdit2}) {
                e->selectAll(); // typed without leaving: no exit runs
                // The digit before the letters shows that the field does accept input: "9XYZ" must
                // leave "9", not an empty field.
                QTest::keyClicks(e, QStringLiteral("9XYZ"));
                EXPECT_EQ(e->text(), QStringLiteral("9")) << e->objectName().toStdString();
            }
            // The loop left a 9 in four fields, so the warehouse, account and cost object are
            // typed again with valid codes before the quantity is tried.
            digita(j->DBEdit4, QStringLiteral("1"), j->DBEdit5);
            digita(j->DBEdit5, QStringLiteral("302"), j->DBEdit3);
            digita(j->DBEdit3, QStringLiteral("1"), j->DBEdit2);
            // A tiny quantity is shown back as typed.
            digita(j->DBEdit2, QStringLiteral("0,000001"), j->DBEdit11);
            // Coming back to the field shows the value as the window formats it. The usual short
            // number format would turn 0,000001 into 1e-06.
            j->DBEdit2->setFocus();
            EXPECT_EQ(j->DBEdit2->text(), QStringLiteral("0,000001"));
            // Beyond the column: said in words, nothing stored.
            digita(j->DBEdit2, QStringLiteral("99999999999999"), j->DBEdit11);
            // 99999999999999 has 14 digits and the limit has 13 before the comma. The message is
            // queued after the typing, so leaving the field is expected to be silent and the
            // refusal to come with the save.
            s->expectMessage(Kind::Error, QStringLiteral("A quantidade informada é maior que a permitida (9.999.999.999.999,99999)."),
                             Dialogs::Ok);
            j->B_Grava->click();
            EXPECT_TRUE(j->isVisible());
            // The refusal also puts the cursor back in the quantity, the entry to be corrected.
            EXPECT_EQ(QApplication::focusWidget(), j->DBEdit2);
            s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No, Dialogs::Yes | Dialogs::No | Dialogs::Cancel);
            j->B_Sair->click();
        });
    });
    EXPECT_EQ(itens(800), QStringLiteral("0"));
    // No server error may have been collected: the oversized quantity has to be stopped by the
    // window itself and not by a failed insert.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

} // namespace
