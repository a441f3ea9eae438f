/*
 * Drives the purchase request window through its controls, as a user would, and checks the
 * messages, the focus, the state of the entries and the rows that end up in the database. A list
 * window that the tests do not show supplies both the record window and the data set they share.
 * Opening the record window blocks until it closes, so each test hands its steps over as a script
 * that runs inside the modal window. Messages, file choices and further windows are queued before
 * the action that raises them, and verifyAllConsumed() shows that all of them came.
 */
#include "C_PesquisaGlobal5.h"
#include "FixtureSolicitacoes.h"
#include "Rotinas.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBMemo.h"
#include "TDBRadioGroup.h"
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "U_Solicitacao_Compra_Usuario.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace FixtureSolicitacoes;
using Kind = Dialogs::Kind;

namespace {

// Asked when the window is left with changes not yet saved.
const QString Alterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Reported through the list of errors, not as a message box, when the stored row differs from the
// one that was read.
const QString Conflito =
    QStringLiteral("Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");

// The record window as a user meets it: opened by the hidden list, driven
// through its named controls.
class Detalhe : public Sessao {
protected:
    void SetUp() override
    {
        Sessao::SetUp();
        lista = std::make_unique<TF_Solicitacao_Compra_Usuario>();
        // Called once here, before a test opens a request; cria() and altera() rely on it having
        // run.
        lista->AbreEmpresas();
    }
    void TearDown() override
    {
        // The list goes before the session is taken down, so its windows and queries are closed
        // while what they use still exists.
        lista.reset();
        Sessao::TearDown();
    }

    // Taken from the list at each call, so the helpers and the scripts speak of the same window.
    TF_Detalhe_Solicitacao_Compra_Usuario *det() const { return lista->F_Detalhe_Solicitacao_Compra_Usuario; }
    // The list's main table, which the record window edits directly. A test can therefore read the
    // record's state and its unsaved values from here, even for entries that show them in another
    // form.
    Query &q() const { return *lista->MainTable; }
    template <class T = TDBEdit>
    T *controle(const QString &nome) const
    {
        // Searches the whole window by object name. When nothing is found the test is marked as
        // failed and null is returned, since a fatal assertion cannot stand in a function that
        // returns a value.
        T *c = det()->findChild<T *>(nome);
        EXPECT_NE(c, nullptr) << nome.toStdString();
        return c;
    }

    // Types into an edit and leaves it for the brand entry (or the quantity), as a user does.
    void digita(QLineEdit *e, const QString &texto)
    {
        // The checks of an entry run when it loses the focus, so typing alone would test nothing:
        // the last step moves the focus to DBEdit5, or to DBEdit3 when DBEdit5 is itself the entry
        // being typed in.
        e->setFocus();
        e->selectAll();
        // Typing an empty text would send no key and leave the selected content standing, so the
        // selection is deleted with a key of its own.
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        (e == det()->DBEdit5 ? static_cast<QWidget *>(det()->DBEdit3) : det()->DBEdit5)->setFocus();
    }
    // The date goes in as eight digits without separators: 5 March 2026 is typed as 05032026.
    void entrega(const QDate &d) { digita(det()->AdrockDBDateTimeEdit2, d.toString(QStringLiteral("ddMMyyyy"))); }

    // A new request raised for `material`, with `script` run in its window.
    void cria(double material, double quantidade, const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario *)> &script)
    {
        // Shows that the window really opened. Without it, a window that did not appear would skip
        // the script and all its checks, and the test would pass.
        bool rodou = false;
        // Registered before the window is asked for, because CriaSolicitacao() does not return
        // until the window has closed.
        s->onModal(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QDialog *) {
            rodou = true;
            script(det());
            // A script may end with the window still open, for instance after a refused save. It
            // has to be closed here, or the modal call would not return.
            if (det()->isVisible()) {
                // An unsaved request brings up the question, and the answer No discards it, so a
                // script that does not save leaves no request behind.
                if (q().isEditing())
                    s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
                det()->B_Sair->click();
            }
        });
        // The 10 is the requester, which the window shows in DBEdit11.
        det()->CriaSolicitacao(lista->MainTable, 10, 1, quantidade, material);
        EXPECT_TRUE(rodou);
        s->verifyAllConsumed();
    }

    // Opens the stored request `numero` in change mode.
    void altera(int numero, const std::function<void(TF_Detalhe_Solicitacao_Compra_Usuario *)> &script)
    {
        // The list is read again, so that a request stored by SQL or by an earlier window is found
        // in it. The period runs from yesterday to the start of the day after tomorrow and so
        // holds all of today.
        q().close();
        q().paramByName(QStringLiteral("codigo_empresa")).setValue(qlonglong(1));
        q().paramByName(QStringLiteral("data_inicial")).setValue(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
        q().paramByName(QStringLiteral("data_final")).setValue(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)));
        q().open();
        // Leaves altera() at once when the request is not listed; a window opened then would show
        // some other record.
        ASSERT_TRUE(q().locate(QStringLiteral("NUMERO_SOLICITACAO"), {numero}));
        bool rodou = false;
        s->onModal(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QDialog *) {
            rodou = true;
            script(det());
            // Unlike cria(), no question is queued here: a script that leaves changes behind must
            // queue the question and its answer itself.
            if (det()->isVisible())
                det()->B_Sair->click();
        });
        det()->AlteraRegistro(lista->MainTable);
        EXPECT_TRUE(rodou);
    }

    QString daSolicitacao(const QString &colunas, qlonglong numero) const
    {
        // The first argument is any SQL expression over the row, so several columns can be joined
        // into one text. Asking for count(*) gives 0 for a request that was not stored.
        return valor(QStringLiteral("select %1 from vexor_mat.solicitacao_compra where numero_solicitacao = %2")
                         .arg(colunas)
                         .arg(numero));
    }

    std::unique_ptr<TF_Solicitacao_Compra_Usuario> lista;
};

TEST_F(Detalhe, RaisedRequestIsPrefilledRefusedStepByStepAndSavedApproved)
{
    // Declared outside the script because the stored row is read after the window has closed.
    qlonglong numero = 0;
    cria(6001, 4, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        // The number is there as soon as the window opens, before anything is saved.
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        EXPECT_EQ(d->AdrockDBRadioGroup1->value(), QStringLiteral("1")) << "Estoque";
        EXPECT_TRUE(d->AdrockDBRadioGroup1->isEnabled());
        EXPECT_EQ(d->DBEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(controle(QStringLiteral("DBText_RAZAO_SOCIAL"))->text(), QStringLiteral("ALFA"));
        EXPECT_EQ(d->DBEdit7->text(), QString::number(numero));
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("6001"));
        EXPECT_EQ(controle(QStringLiteral("DBText_MATERIAL"))->text(), QStringLiteral("ROLAMENTO 6205"));
        EXPECT_EQ(controle(QStringLiteral("DBText_UNIDADE_MEDIDA"))->text(), QStringLiteral("CAIXA")) << "the purchase unit";
        EXPECT_EQ(q().fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 4.0);
        // The window proposes cost object 1. The stored row ends up with 2, the one of the
        // warehouse, in both of its columns, because this is a request for stock.
        EXPECT_EQ(d->DBEdit12->text(), QStringLiteral("1"));
        EXPECT_EQ(controle(QStringLiteral("DBText_DESC_OBJETO_CUSTO_ORCAMENTO"))->text(), QStringLiteral("MANUTENÇÃO"));
        EXPECT_EQ(d->DBEdit11->text(), QStringLiteral("10"));
        EXPECT_EQ(controle(QStringLiteral("DBText_NOME_FUNCIONARIO"))->text(), QStringLiteral("TESTADOR"));
        EXPECT_EQ(d->PageControl1->currentWidget(), d->TabGeral);
        EXPECT_FALSE(d->edtOrdemServico->isEnabled()) << "no service order for a stock request";

        // No delivery date yet: refused, the delivery date takes the focus.
        s->expectMessage(Kind::Warning,
                         QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega ().")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
                         Dialogs::Ok);
        // The first of three attempts, each stopped by the next missing value. The delivery date
        // is still null, which is why the parentheses in the message are empty.
        d->B_Grava->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d->AdrockDBDateTimeEdit2);

        // No warehouse: refused, the warehouse takes the focus.
        entrega(QDate::currentDate().addDays(3));
        s->expectMessage(Kind::Error,
                         QStringLiteral("ATENÇÃO: Almoxarifado não Cadastrado para este Material, Verifique o cadastro de Materiais!"),
                         Dialogs::Ok);
        d->B_Grava->click();
        // The date is now accepted, so the save gets as far as the next check.
        EXPECT_EQ(QApplication::focusWidget(), d->DBEdit13);

        digita(d->DBEdit13, QStringLiteral("1"));
        EXPECT_EQ(controle(QStringLiteral("DBText_NOME_ALMOXARIFADO"))->text(), QStringLiteral("CENTRAL"));
        // Nothing is queued any more: this attempt has to go through without a message and close
        // the window.
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    // Material 6001 needs no confirmation, so its request is approved by the save itself, with the
    // current user as approver and today's date.
    EXPECT_EQ(daSolicitacao(QStringLiteral("aprovado || ' ' || autorizante || ' ' || (data_aprovacao = current_date)"), numero),
              QStringLiteral("S ") + UsuarioAtual() + QStringLiteral(" true"));
    // A stock request: the group's stock account and the warehouse's cost object, in both cost object columns.
    EXPECT_EQ(daSolicitacao(QStringLiteral("codigo_empenho || ' ' || codigo_objeto_custo_orcamento || ' ' || codigo_objeto_custo"
                                           " || ' ' || quantidade::float8 || ' ' || codigo_unidade_medida || ' ' || forma"
                                           " || ' ' || tipo || ' ' || codigo_funcionario"),
                            numero),
              QStringLiteral("900 2 2 4 CX 1 1 10"));
}

TEST_F(Detalhe, MaterialNeedingConfirmationIsSavedWaiting)
{
    qlonglong numero = 0;
    cria(6002, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        digita(d->DBEdit13, QStringLiteral("1"));
        // Delivery on the day of the request is accepted: the check refuses a request date later
        // than the delivery date, not an equal one.
        entrega(QDate::currentDate());
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    // Stored waiting, without approver or approval date. Both are null and would turn the joined
    // text null, hence the dashes.
    EXPECT_EQ(daSolicitacao(QStringLiteral("aprovado || ' ' || coalesce(autorizante, '-') || ' ' || coalesce(data_aprovacao::text, '-')"),
                            numero),
              QStringLiteral("P - -"));
}

TEST_F(Detalhe, PendingPurchasesAreShownAndAskedBeforeSaving)
{
    solicitacao(40, 6002, 12, QStringLiteral("S"));
    // Counted after the request above was stored, so the comparison at the end covers what the
    // window itself adds.
    const qlonglong antes = valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra")).toLongLong();
    cria(6002, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        EXPECT_EQ(d->lblSolicitacoesPendentes->text(), QStringLiteral("12,00"));
        EXPECT_EQ(d->lblOrdensPendentes->text(), QStringLiteral("0,00"));
        // Asks whether the button would show inside the window, whatever is in front of it on the
        // screen; a plain visibility check would also depend on the page and the window being
        // shown.
        EXPECT_TRUE(d->btnSolicitacoesPendentes->isVisibleTo(d));
        digita(d->DBEdit13, QStringLiteral("1"));
        entrega(QDate::currentDate().addDays(1));

        // The button lists them, the request being typed not among them.
        s->onModal(QStringLiteral("F_SolicitacoesPendentes"), [&](QDialog *w) {
            Query *p = w->findChild<Query *>(QStringLiteral("Q_SolicitacoesPendentes"));
            ASSERT_NE(p, nullptr);
            // The window's own request, also for 6002, is still in insertion and not in the table,
            // so request 40 is the one row found.
            EXPECT_EQ(p->recordCount(), 1);
            EXPECT_EQ(p->fieldByName(QStringLiteral("numero_solicitacao")).asInteger(), 40);
            EXPECT_EQ(p->fieldByName(QStringLiteral("quantidade")).asFloat(), 12.0);
            w->close();
        });
        d->btnSolicitacoesPendentes->click();
        s->verifyAllConsumed();

        s->expectMessage(Kind::Confirmation,
                         QStringLiteral("Já existem Solicitações de Compra/Ordens de Compra pendentes deste material. Realmente "
                                        "deseja continuar? "),
                         Dialogs::No);
        // The entries are all valid, so the pending purchases are what stops this save. With the
        // answer No the record stays in insertion and can still be changed.
        d->B_Grava->click();
        EXPECT_TRUE(d->isVisible()) << "No abandons the save";
        EXPECT_EQ(q().state(), DataSetState::Insert);
    });
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra")).toLongLong(), antes);

    // Without pending purchases the figures read zero and the button hides.
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        EXPECT_EQ(d->lblSolicitacoesPendentes->text(), QStringLiteral("0,00"));
        EXPECT_FALSE(d->btnSolicitacoesPendentes->isVisibleTo(d));
    });
}

TEST_F(Detalhe, StoredRequestsAreLockedByTheirState)
{
    solicitacao(41, 6001, 3, QStringLiteral("S"));
    // The last argument is SQL run after the insert, hence the semicolon it starts with; it puts
    // request 42 into a purchase process.
    solicitacao(42, 6001, 3, QStringLiteral("P"), QStringLiteral(";update vexor_mat.solicitacao_compra set ano_processo = 2026,"
                                                                 " numero_processo = 77 where numero_solicitacao = 42"));
    solicitacao(43, 6001, 3, QStringLiteral("P"));
    // With this setting the request date cannot be changed, which is checked for all three
    // requests.
    configura(QStringLiteral("data_solicitacao_compra = 0"));
    struct Caso {
        int numero;
        bool aprovada, processo;
    };
    // One request for each state: 41 is approved, 42 is waiting but already in a purchase process,
    // 43 is waiting and free.
    for (const Caso &c : {Caso{41, true, false}, Caso{42, false, true}, Caso{43, false, false}}) {
        SCOPED_TRACE(c.numero);
        altera(c.numero, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
            EXPECT_FALSE(d->AdrockDBRadioGroup1->isEnabled()) << "the type is fixed";
            EXPECT_TRUE(d->DBEdit7->isReadOnly());
            EXPECT_TRUE(d->DBEdit8->isReadOnly());
            EXPECT_TRUE(d->AdrockDBDateTimeEdit1->isReadOnly()) << "request date fixed by the configuration";
            // Approval alone takes the save away. Request 42 can still be saved, for its remark,
            // although its material and quantity are fixed.
            EXPECT_EQ(d->B_Grava->isEnabled(), !c.aprovada);
            // An entry may be locked by being disabled or by being read-only; the test accepts
            // either way and asks whether the user could type in it.
            EXPECT_EQ(d->DBEdit2->isEnabled() && !d->DBEdit2->isReadOnly(), !c.aprovada && !c.processo);
            EXPECT_EQ(d->DBEdit3->isEnabled() && !d->DBEdit3->isReadOnly(), !c.aprovada && !c.processo);
            EXPECT_EQ(d->SpeedButton6->isEnabled(), !c.aprovada && !c.processo);
            EXPECT_EQ(d->DBMemo1->isReadOnly() || !d->DBMemo1->isEnabled(), c.aprovada);
        });
    }
}

TEST_F(Detalhe, EntryExitsRefuseWhatCannotBeRequested)
{
    struct Caso {
        const char *nome;
        const char *edit;
        QString texto;
        Kind tipo;
        QString mensagem;
        QString volta; // a value the entry accepts, typed back afterwards
    };
    // Materials 999 and 6005 give the same message for different reasons: the first does not
    // exist, the second is for direct application and so is not found while the request is for
    // stock.
    const QList<Caso> casos = {
        {"blocked material", "DBEdit2", QStringLiteral("6009"), Kind::Error,
         QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"), QStringLiteral("6001")},
        {"unknown material", "DBEdit2", QStringLiteral("999"), Kind::Error, QStringLiteral("Material não Existente !"),
         QStringLiteral("6001")},
        {"direct material as stock", "DBEdit2", QStringLiteral("6005"), Kind::Error, QStringLiteral("Material não Existente !"),
         QStringLiteral("6001")},
        {"material without the purchase right", "DBEdit2", QStringLiteral("6008"), Kind::Error,
         QStringLiteral("Usuário conectado não tem permissão para solicitar compra deste Material. Verificar permissão "
                        "\"Solicitar Compra\" no cadastro de grupos de Família!"),
         QStringLiteral("6001")},
        {"identification not bought", "DBEdit2", QStringLiteral("6004"), Kind::Error,
         QStringLiteral("ATENÇÃO: De acordo com a identificação deste material, ele não está liberado para compra ! "),
         QStringLiteral("6001")},
        {"warehouse of another company", "DBEdit13", QStringLiteral("3"), Kind::Warning,
         QStringLiteral("Almoxarifado inexistente ou não pertence a empresa selecionada!"), QStringLiteral("1")},
        {"unknown requester", "DBEdit11", QStringLiteral("99"), Kind::Error, QStringLiteral("Funcionário Inexistente !"),
         QStringLiteral("10")},
        {"unknown cost object", "DBEdit12", QStringLiteral("99"), Kind::Error, QStringLiteral("Objeto de Custo Inexistente !"),
         QStringLiteral("1")},
        {"inactive cost object", "DBEdit12", QStringLiteral("4"), Kind::Warning, QStringLiteral("Objeto de Custo não esta Ativo!!"),
         QStringLiteral("1")},
    };
    // All cases run in one window, so each has to put its entry back in order before the next one
    // starts.
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.nome);
            auto *e = controle(QString::fromLatin1(c.edit));
            s->expectMessage(c.tipo, c.mensagem, Dialogs::Ok);
            // Typing ends by moving the focus away, which sets off the check; the message queued
            // above answers it. The focus found on the entry afterwards was therefore brought back
            // by the window.
            digita(e, c.texto);
            EXPECT_EQ(QApplication::focusWidget(), e) << "the focus goes back to the entry";
            EXPECT_EQ(e->text(), c.texto) << "what was typed stays";
            s->verifyAllConsumed();
            // An accepted value is typed back, with no message queued: this shows that the entry
            // recovers, and it keeps the refusal from coming up again when the focus moves on.
            digita(e, c.volta);
            s->verifyAllConsumed();
        }
        // A closed service order is refused on a direct application request.
        d->AdrockDBRadioGroup1->button(1)->click();
        s->expectMessage(Kind::Error, QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), Dialogs::Ok);
        // Order 802 is refused and leaves the description empty; 801, typed into the same entry,
        // is accepted and described.
        digita(d->edtOrdemServico, QStringLiteral("802"));
        EXPECT_TRUE(d->txtOrdemServico->text().isEmpty());
        digita(d->edtOrdemServico, QStringLiteral("801"));
        EXPECT_EQ(d->txtOrdemServico->text(), QStringLiteral("TROCA DE ROLAMENTO"));
    });
}

TEST_F(Detalhe, TypeFollowsTheMaterialAndShapesTheWindow)
{
    cria(6005, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        EXPECT_EQ(d->height(), 660) << "separate chart: the classification is always there";
        d->AdrockDBRadioGroup1->button(1)->click();
        // The buttons count from 0 and the stored types from 1, so button 1 is type 2, direct
        // application.
        EXPECT_EQ(q().fieldByName(QStringLiteral("TIPO")).asInteger(), 2);
        EXPECT_TRUE(d->edtOrdemServico->isEnabled());
        EXPECT_EQ(d->DBEdit14->text(), QStringLiteral("500")) << "the group's only account";
        EXPECT_EQ(controle(QStringLiteral("DBText_DESCRICAO_EMPENHO"))->text(), QStringLiteral("CONSUMO"));

        s->expectMessage(Kind::Warning, QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta."),
                         Dialogs::Ok);
        // Going back to stock is refused for this material, and both sides have to return to type
        // 2: the field, and the button the user has just clicked.
        d->AdrockDBRadioGroup1->button(0)->click();
        EXPECT_EQ(q().fieldByName(QStringLiteral("TIPO")).asInteger(), 2);
        EXPECT_EQ(d->AdrockDBRadioGroup1->value(), QStringLiteral("2"));
    });

    // Changed between two windows, so that the second one opens under the unified chart of
    // accounts.
    configura(QStringLiteral("plano_contas_unificado = 1"));
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        EXPECT_FALSE(d->GroupBoxClassificacao->isVisibleTo(d)) << "unified chart, stock request";
        // Hiding the classification makes the window shorter; choosing direct application shows it
        // again and brings the height to exactly 685.
        EXPECT_LT(d->height(), 685);
        EXPECT_EQ(d->LabelConta->text(), QStringLiteral("Conta Contábil"));
        d->AdrockDBRadioGroup1->button(1)->click();
        EXPECT_TRUE(d->GroupBoxClassificacao->isVisibleTo(d));
        EXPECT_EQ(d->height(), 685);
    });
}

TEST_F(Detalhe, CompanyWithoutRightLosesItsNameAndKeepsTheCode)
{
    // From here on the connection has the rights of this role, and it keeps them until the role is
    // reset at the end of the test.
    valorSql(conn, QStringLiteral("set role vexor_user"));
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        s->expectMessage(Kind::Warning, QStringLiteral("Usuário não tem Permissão para esta Empresa! - Verifique!"), Dialogs::Ok);
        digita(d->DBEdit1, QStringLiteral("2"));
        EXPECT_EQ(QApplication::focusWidget(), d->DBEdit1);
        EXPECT_TRUE(controle(QStringLiteral("DBText_RAZAO_SOCIAL"))->text().isEmpty());
        // The refused company stays in the record as typed while its name is emptied, so the
        // window does not show the name of one company beside the code of another.
        EXPECT_EQ(q().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        digita(d->DBEdit1, QStringLiteral("1"));
        EXPECT_EQ(controle(QStringLiteral("DBText_RAZAO_SOCIAL"))->text(), QStringLiteral("ALFA"));
    });
    valorSql(conn, QStringLiteral("reset role"));
}

TEST_F(Detalhe, UnifiedChartAccountWithOneCostObjectDecidesIt)
{
    configura(QStringLiteral("plano_contas_unificado = 1"));
    cria(6011, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        // Free while the request is for stock; compared with the locked state after the type has
        // changed.
        EXPECT_TRUE(d->DBEdit12->isEnabled());
        // One click sets off a chain: the type becomes direct application, the group's only
        // account 504 is filled in, and that account's only cost object, 2, follows and is locked
        // together with its search button.
        d->AdrockDBRadioGroup1->button(1)->click();
        EXPECT_EQ(d->DBEdit14->text(), QStringLiteral("504")) << "the group's only account";
        EXPECT_EQ(d->DBEdit12->text(), QStringLiteral("2"));
        EXPECT_EQ(controle(QStringLiteral("DBText_DESC_OBJETO_CUSTO_ORCAMENTO"))->text(), QStringLiteral("ESTOQUE CENTRAL"));
        EXPECT_FALSE(d->DBEdit12->isEnabled());
        EXPECT_FALSE(d->SpeedButton4->isEnabled());

        // An account outside the group's configured ones is refused by name.
        s->expectMessage(Kind::Warning,
                         QStringLiteral("Conta contábil inválida para o material informado (Material: BOMBA).\nSó serão "
                                        "permitidas o uso das contas contábeis configuradas na aba \"Consumo\" do cadastro "
                                        "do grupo deste material(Grupo: BOMBAS)."),
                         Dialogs::Ok);
        // The account 500 is accepted for material 6005 elsewhere in these tests, so the refusal
        // comes from the group of this material and not from the account itself.
        digita(d->DBEdit14, QStringLiteral("500"));
        EXPECT_EQ(QApplication::focusWidget(), d->DBEdit14);
        EXPECT_TRUE(controle(QStringLiteral("DBText_DESCRICAO_EMPENHO"))->text().isEmpty());
        // The valid account is put back so that leaving the window does not raise the refusal
        // again.
        digita(d->DBEdit14, QStringLiteral("504"));
    });
}

TEST_F(Detalhe, F3OnTheMaterialOffersOnlyWhatTheUserMayRequest)
{
    // The search window is a global that the F3 key relies on. It is created when no earlier test
    // has done so, and it is not deleted here.
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        QStringList codigos;
        s->onModal(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog *w) {
            EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->currentText(), QStringLiteral("Contendo"));
            EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("Descrição"));
            auto *consulta = w->findChild<Query *>(QStringLiteral("Query"));
            // Collects the first column, the material code, of every row offered, before one of
            // them is chosen.
            for (consulta->first(); !consulta->eof(); consulta->next())
                codigos << consulta->field(0).asString();
            // The assertion leaves the script before OK is pressed when 6002 is not offered.
            ASSERT_TRUE(consulta->locate(consulta->field(0).fieldName(), {6002}));
            w->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
        // F3 acts on the entry that has the focus, so the focus is set before the key is sent.
        d->DBEdit2->setFocus();
        QTest::keyClick(d->DBEdit2, Qt::Key_F3);
        s->verifyAllConsumed();
        // The order of the search is not what is tested. The codes all have four digits, so
        // sorting them as text gives the order of their numbers.
        codigos.sort();
        // Not the direct-application, inactive-group, restricted or blocked ones.
        EXPECT_EQ(codigos, (QStringList{QStringLiteral("6001"), QStringLiteral("6002"), QStringLiteral("6003"),
                                        QStringLiteral("6004"), QStringLiteral("6006"), QStringLiteral("6010"),
                                        QStringLiteral("6011")}));
        // The chosen code goes into the entry and its description follows, as if it had been
        // typed.
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("6002"));
        EXPECT_EQ(controle(QStringLiteral("DBText_MATERIAL"))->text(), QStringLiteral("FILTRO DE AR"));
    });
}

TEST_F(Detalhe, AttachingToANewRequestSavesItFirst)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("orçamento.pdf"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // Holds a zero byte and a high byte, whose length has to be given explicitly. The sizes add up
    // to 9 + 10 + 2 = 21 bytes, the ç taking two, so the stored row should read "orçamento.pdf
    // 21".
    const QByteArray conteudo = QByteArray("%PDF-1.4 ") + QStringLiteral("orçamento").toUtf8() + QByteArray("\0\xff", 2);
    arquivo.write(conteudo);
    // Closed before the window opens, so that the content is on disk when the page reads it.
    arquivo.close();
    qlonglong numero = 0;
    cria(6001, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        auto *adiciona = d->findChild<QToolButton *>(QStringLiteral("B_AdicionaAnexo"));
        ASSERT_NE(adiciona, nullptr);
        EXPECT_TRUE(d->TabAnexos->isAncestorOf(adiciona));

        // Its checks refuse it: nothing is saved and no file is asked for.
        d->PageControl1->setCurrentWidget(d->TabAnexos);
        s->expectMessage(Kind::Warning,
                         QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega ().")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
                         Dialogs::Ok);
        // No file choice is queued, only the message of the refused save: the attachment stops
        // before the file dialog.
        adiciona->click();
        s->verifyAllConsumed();
        // The request already has its number but no row yet.
        EXPECT_EQ(daSolicitacao(QStringLiteral("count(*)"), numero), QStringLiteral("0"));
        EXPECT_EQ(q().state(), DataSetState::Insert);

        // The entries lie on the general page, and a widget on a hidden page cannot take the
        // focus, so the page has to be changed before typing.
        d->PageControl1->setCurrentWidget(d->TabGeral);
        entrega(QDate::currentDate().addDays(1));
        digita(d->DBEdit13, QStringLiteral("1"));
        d->PageControl1->setCurrentWidget(d->TabAnexos);
        s->expectOpenFileName(caminho);
        adiciona->click();
        s->verifyAllConsumed();
        EXPECT_EQ(daSolicitacao(QStringLiteral("aprovado"), numero), QStringLiteral("S")) << "saved before the file";
        // The request was inserted by the save and is now edited as a stored row, so a later save
        // changes it and does not insert it again.
        EXPECT_EQ(q().state(), DataSetState::Edit) << "and back in editing";
        EXPECT_EQ(valor(QStringLiteral("select nome_arquivo || ' ' || length(anexo) from vexor_mat.solicitacao_compra_anexos"
                                       " where numero_solicitacao = %1")
                            .arg(numero)),
                  QStringLiteral("orçamento.pdf %1").arg(conteudo.size()));
        // No question is queued: the record is in editing but unchanged, and the window has to
        // close straight away. As it is then no longer visible, cria() has nothing left to close.
        d->B_Sair->click();
        EXPECT_FALSE(d->isVisible()) << "nothing left to save";
    });
}

TEST_F(Detalhe, LeadTimeSetsTheDeliveryDate)
{
    configura(QStringLiteral("utiliza_lead_time = 1"));
    cria(6001, 1, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        // With lead time in use, entering this material sets the delivery to ten days after the
        // request date, so 2 March gives 12 March, and the entry is locked against another date.
        digita(d->DBEdit2, QStringLiteral("6010"));
        EXPECT_EQ(q().fieldByName(QStringLiteral("PREVISAO_ENTREGA")).asDateTime().date(),
                  q().fieldByName(QStringLiteral("DATA")).asDateTime().date().addDays(10));
        EXPECT_FALSE(d->AdrockDBDateTimeEdit2->isEnabled());
    });
}

// ---- two users ----------------------------------------------------------------------------

// Purchasing takes a waiting request over while its window is open: the window's
// later save does not write the process, approver and remark back to what it read.
TEST_F(Detalhe, PurchasingsWorkIsNotOverwrittenByALaterSave)
{
    qlonglong numero = 0;
    // Stored first through the window itself. Material 6002 needs confirmation, so the request is
    // left waiting and can still be changed in the second window.
    cria(6002, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        digita(d->DBEdit13, QStringLiteral("1"));
        entrega(QDate::currentDate().addDays(1));
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    altera(int(numero), [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        // Runs with the window already open, after it has read the row; an update made before
        // altera() would simply be read and there would be no conflict.
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.solicitacao_compra set ano_processo = 2026,"
                                                     " numero_processo = 77, autorizante = 'COMPRADOR',"
                                                     " uso_interno = 'EM COTAÇÃO' where numero_solicitacao = %1")
                                          .arg(numero));
        digita(d->DBEdit5, QStringLiteral("OUTRA MARCA"));
        d->B_Grava->click();
        // The conflict arrives as an error and not as a message box. It is compared as a whole
        // list, so a second error would fail the test too, and then removed.
        EXPECT_EQ(erros, QStringList{Conflito});
        erros.clear();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->DBEdit5->text(), QStringLiteral("OUTRA MARCA")) << "the user's values stay";
        // The change is still unsaved, so the click by which altera() closes the window brings up
        // the question.
        s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
    });
    // The other user's three values are in place, and the brand is still null: nothing of the
    // refused save was written.
    EXPECT_EQ(daSolicitacao(QStringLiteral("numero_processo || ' ' || autorizante || ' ' || uso_interno || ' '"
                                           " || coalesce(marca, '-')"),
                            numero),
              QStringLiteral("77 COMPRADOR EM COTAÇÃO -"));
}

// The approval a refused attempt computed does not ride along into the next save:
// the request of a material that needs confirmation is stored waiting.
TEST_F(Detalhe, ARefusedSaveLeavesNoApprovalBehind)
{
    qlonglong numero = 0;
    cria(6001, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        digita(d->DBEdit13, QStringLiteral("1"));
        // No delivery date: refused after the approval was decided.
        s->expectMessage(Kind::Warning,
                         QStringLiteral("A data de solicitação (%1)\rnão pode ser maior do que a\rdata prevista para entrega ().")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
                         Dialogs::Ok);
        // Material 6001 would be approved by this save, but the missing delivery date stops it
        // after that was decided.
        d->B_Grava->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(q().fieldByName(QStringLiteral("APROVADO")).isNull()) << "the refused attempt left no approval";
        // Changed to a material that needs confirmation. An approval kept from the first attempt
        // would now be stored with it; the row must read P, without an approver.
        digita(d->DBEdit2, QStringLiteral("6002"));
        entrega(QDate::currentDate().addDays(1));
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(daSolicitacao(QStringLiteral("codigo_material || ' ' || aprovado || ' ' || coalesce(autorizante, '-')"), numero),
              QStringLiteral("6002 P -"));
}

// ---- the purchase unit, the service order, requester 0, locks, the refused field's page ----------------

TEST_F(Detalhe, TheShortfallIsConvertedToThePurchaseUnit)
{
    // Gives the two materials different ways to their factor: 6001 gets a conversion of its own,
    // 6002 has none and falls back on that of the purchase unit.
    exec(QStringLiteral("insert into vexor_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao)"
                        " values (6001, 'CX', 10);"
                        " update vexor_mat.conversao_unidade set fator_conversao = 100 where codigo_material = 6002"));
    struct Caso {
        int material;
        double quantidade; // in boxes
    };
    // The item's own conversion first (10 UN a box), else the purchase unit's factor (100).
    for (const Caso &c : {Caso{6001, 0.4}, Caso{6002, 0.04}}) {
        SCOPED_TRACE(c.material);
        cria(c.material, 4, [&](TF_Detalhe_Solicitacao_Compra_Usuario *) {
            // Compared with a small tolerance, since neither 0.4 nor 0.04 has an exact binary
            // value.
            EXPECT_DOUBLE_EQ(q().fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), c.quantidade);
            EXPECT_EQ(controle(QStringLiteral("DBText_UNIDADE_MEDIDA"))->text(), QStringLiteral("CAIXA"));
        });
    }
    // Puts the conversions back, because other tests raise requests for the same two materials and
    // expect their quantities unconverted.
    exec(QStringLiteral("delete from vexor_mat.unidade_equivalente where codigo_material = 6001;"
                        " update vexor_mat.conversao_unidade set fator_conversao = 1 where codigo_material = 6002"));
}

TEST_F(Detalhe, AClosedServiceOrderIsRefusedOnSavingAndTheFieldsPageIsShown)
{
    // A direct application request of order 802, closed since.
    solicitacao(44, 6001, 3, QStringLiteral("P"),
                QStringLiteral(";update vexor_mat.solicitacao_compra set tipo = 2, sequencial_ordem_servico = 802,"
                               " codigo_empenho = 500 where numero_solicitacao = 44"));
    altera(44, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        // A change in another entry, so that there is something to save; the closed order itself
        // is not touched.
        digita(d->DBEdit5, QStringLiteral("OUTRA MARCA"));
        // Saved from the attachments' page: refused, and the order's entry is shown with the focus.
        d->PageControl1->setCurrentWidget(d->TabAnexos);
        s->expectMessage(Kind::Error, QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), Dialogs::Ok);
        d->B_Grava->click();
        s->verifyAllConsumed();
        EXPECT_TRUE(d->isVisible());
        // The refused entry lies on another page than the one the save was started from. The page
        // has to be brought forward, or the focus would go to an entry the user cannot see.
        EXPECT_EQ(d->PageControl1->currentWidget(), d->TabGeral);
        EXPECT_EQ(QApplication::focusWidget(), d->edtOrdemServico);
        EXPECT_EQ(daSolicitacao(QStringLiteral("coalesce(marca, '-')"), 44), QStringLiteral("-"));
        // Leaving: the order's entry says it once more, then the question.
        s->expectMessage(Kind::Error, QStringLiteral("Ordem de Serviço Inexistente ou Encerrada!"), Dialogs::Ok);
        // Queued in the order in which they come: the click on the exit button first takes the
        // focus from the order's entry, whose check speaks up, and then asks about the unsaved
        // brand.
        s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
    });
    // altera() does not check this itself, and both messages are raised after the script has
    // ended.
    s->verifyAllConsumed();
    EXPECT_EQ(daSolicitacao(QStringLiteral("coalesce(marca, '-') || ' ' || sequencial_ordem_servico"), 44), QStringLiteral("- 802"));
}

TEST_F(Detalhe, AUserWithoutAnEmployeeRecordChoosesTheRequesterAndTheShowStepRunsOn)
{
    configura(QStringLiteral("data_solicitacao_compra = 0"));
    bool rodou = false;
    // Written out here because cria() passes requester 10 each time, and this test needs 0.
    s->onModal(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QDialog *) {
        rodou = true;
        EXPECT_TRUE(det()->DBEdit11->text().isEmpty()) << "no requester 0";
        // The lock is a later step of showing the window, so finding it in place shows that the
        // missing requester did not cut the sequence short.
        EXPECT_TRUE(det()->AdrockDBDateTimeEdit1->isReadOnly()) << "the request date lock ran";
        s->expectMessage(Kind::Confirmation, Alterados, Dialogs::No);
        det()->B_Sair->click();
    });
    // The 0 stands for a user without an employee record; the entry must come up empty and not
    // show it as a code.
    det()->CriaSolicitacao(lista->MainTable, 0, 1, 2, 6001);
    EXPECT_TRUE(rodou);
    s->verifyAllConsumed();
}

TEST_F(Detalhe, AnApprovedRequestStaysLockedAfterAnAttachmentAndNoKeySavesIt)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("cotação.pdf"));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("%PDF-1.4 cotação");
    arquivo.close();
    qlonglong numero = 0;
    cria(6001, 2, [&](TF_Detalhe_Solicitacao_Compra_Usuario *d) {
        numero = q().fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).asInteger();
        entrega(QDate::currentDate().addDays(1));
        digita(d->DBEdit13, QStringLiteral("1"));
        d->PageControl1->setCurrentWidget(d->TabAnexos);
        s->expectOpenFileName(caminho);
        d->findChild<QToolButton *>(QStringLiteral("B_AdicionaAnexo"))->click();
        s->verifyAllConsumed();
        // The attachment saved the request, and for material 6001 that save is also its approval.
        // The checks that follow make sense only for an approved request, so the test stops here
        // otherwise.
        ASSERT_EQ(daSolicitacao(QStringLiteral("aprovado"), numero), QStringLiteral("S"));
        // Approved at its first save: locked as when it is opened again.
        EXPECT_FALSE(d->AdrockDBRadioGroup1->isEnabled());
        EXPECT_FALSE(d->DBEdit3->isEnabled() && !d->DBEdit3->isReadOnly()) << "the quantity is fixed";
        // The list mixes buttons and menu actions, which share no class with an isEnabled() of its
        // own, so the state is read through the property both of them have.
        for (QObject *o : std::initializer_list<QObject *>{d->B_Grava, d->B_Novo, d->Grava1, d->Novo1})
            EXPECT_FALSE(o->property("enabled").toBool()) << o->objectName().toStdString();
        // Neither the menu item nor its key saves it.
        q().fieldByName(QStringLiteral("QUANTIDADE")).setValue(9.0);
        d->Novo1->trigger();
        QTest::keyClick(d, Qt::Key_Insert);
        EXPECT_EQ(daSolicitacao(QStringLiteral("quantidade::float8"), numero), QStringLiteral("2"));
        // Drops the 9 and takes up editing again, so that the window can be left without the
        // question about changes, for which nothing is queued.
        q().cancel();
        q().edit();
        d->B_Sair->click();
    });
    // One row with the quantity 2: the attempts neither changed the request nor stored a second
    // one under its number.
    EXPECT_EQ(daSolicitacao(QStringLiteral("count(*) || ' ' || min(quantidade)::float8"), numero), QStringLiteral("1 2"));
}

} // namespace
