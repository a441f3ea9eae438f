// The purchase request raised from a requisition item, through the library as the
// host loads it: dlopen, DBSync with a suite user's session, the service order list,
// "&Requisição", "A&diciona", an item short of stock, the offered purchase request
// saved. The requisition and purchase request subsystems meet only through the
// library's start-up, so only this path shows whether they met.
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <functional>
#include <utility>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Searches the application's top-level windows by object name and returns the first match, shown
// or hidden, or null when there is none. Inside Roteiro the name means something else: its member
// janela registers a script and hides this function.
QWidget *janela(const QString &nome)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == nome)
            return w;
    return nullptr;
}

// Finds a descendant of w at any depth by type and object name. A null w or a missing child is
// recorded as a test failure naming the child, and null is returned. The check is an EXPECT
// because a fatal assertion can only stand in a function returning void, so the test runs on after
// it.
template <typename T>
T *filho(QWidget *w, const char *nome)
{
    T *c = w ? w->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Types into an entry and leaves it for `proximo`, as a user does.
void digita(QWidget *w, const char *entrada, const QString &texto, const char *proximo)
{
    auto *e = filho<QLineEdit>(w, entrada);
    auto *p = filho<QWidget>(w, proximo);
    if (!e || !p)
        return;
    e->setFocus();
    // The typed text must replace what the entry shows, not be added to it.
    e->selectAll();
    QTest::keyClicks(e, texto);
    // Losing the focus is what ends the edit in a line edit; without this step the text would be
    // typed but not yet taken over.
    p->setFocus();
}

// The suite's login for this process: an upper-case role of the suite, not the superuser.
QString usuario()
{
    // The static initialiser runs once per process, so the role is created on the first call and
    // later calls only return its name. Roles belong to the whole database server, not to one
    // database, and the process id keeps test programs running side by side from creating the same
    // one.
    static const QString nome = [] {
        const QString n = QStringLiteral("HOST_TESTE_%1").arg(getpid());
        TestDatabase::instance().exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN; GRANT vexor_user TO \"%1\"").arg(n));
        return n;
    }();
    return nome;
}

// Company 2's open order 901 with its movement type; material 5006, bought through
// purchase requests, 3 UN in warehouse 1, bought in boxes of 10 (CX).
void carrega()
{
    // The login replaces each %1, and asking for it here also creates the role before any row
    // names it. The numbers are chosen for the shortage: 3 UN in stock against the 5 the test
    // requests leaves 2 UN, which at 10 UN per CX is 0.2 CX. The login has both companies, while
    // employee, warehouse and order are in company 2.
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'ALFA'), (2, 'BETA');
insert into vexor.usuario_empresa (usuario, codigo_empresa) values ('%1', 1), ('%1', 2);
insert into vexor_mat.especie (codigo_especie, descricao) values ('REQ', 'REQUISIÇÃO'), ('NFE', 'NOTA DE ENTRADA');
insert into vexor_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao, codigo_especie,
    informar_ordem_servico, ordem_servico, informar_documento_integracao) values
  (20, 'REQUISIÇÃO OS MANUTENÇÃO', 'S', 'R', 'REQ', 1, 'I', 0), (21, 'REQUISIÇÃO GERAL', 'S', 'R', 'REQ', 0, null, 0);
insert into vexor_mat.parametro_materiais (codigo_empresa, cancelar_requisicao_automatic, dias_requisicao,
    requisicao_saida, tp_mov_os_manut_industrial) values (1, 0, null, 21, 20), (2, 0, null, 21, 20);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (1, 'MANUTENÇÃO', 2, 1);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, id_entidade, codigo_objeto_custo,
    alterar_empenho_solicit_compra) values (10, 'TESTADOR', '%1', 2, 100, 1, 1);
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, codigo_objeto_custo) values (1, 'CENTRAL', 2, 1);
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE'), ('CX', 'CAIXA');
insert into vexor_mat.identificacao (codigo_identificacao, descricao, confirma, compra) values (1, 'LIVRE', 0, 1);
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'MECÂNICA', 0);
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, tipo_empenho_financeiro, ativo) values
  (302, 'DESPESAS GERAIS', 2, 1, 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, permite_todas_contas_consumo, codigo_empenho,
    conta_contabil) values (1, 3, 'MOTORES', 1, 302, 302);
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo)
  values (1, 3, 302, 1);
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao,
    solicita_compra) values (1, 3, '%1', 1, 0, 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
    tipo_material, forma_compra, codigo_identificacao, codigo_almoxarifado, data_visto) values
  (5006, 'MOTOR ELÉTRICO', 'UN', 1, 3, 'M', 'PC', 1, 1, '2026-01-02');
insert into vexor_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao) values (5006, 'CX', 10);
insert into vexor_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default) values (5006, 'CX', 1);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo) values (5006, 1, 1);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
    quantidade, valor_unitario) values (5006, 1, localtimestamp(0) - interval '30 days', 'E', 'NFE', 3, 900);
insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,
    codigo_empresa, data_abertura, codigo_objeto_custo)
  values (901, 901, 'TROCA DO MOTOR', 2, localtimestamp(0) - interval '1 day', 1);
)SQL")
                                      .arg(usuario()));
}

// Answers the library's modal windows and message boxes by their names, one
// script per window, and keeps every message shown.
class Roteiro {
public:
    // A modal window runs its own event loop while the call that opened it waits, so the test
    // cannot act on it in sequence. The timer keeps firing in that inner loop and looks for a
    // window to answer every 30 ms.
    Roteiro()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { passo(); });
        m_timer.start(30);
    }
    // Scripts registered for the same window name queue up, and each opening uses the next one.
    void janela(const QString &nome, std::function<void(QWidget *)> script) { m_janelas[nome] << std::move(script); }
    // The message containing `trecho` is answered with the button of `papel`.
    void mensagem(const QString &trecho, QMessageBox::ButtonRole papel) { m_respostas << qMakePair(trecho, papel); }
    // Texts of the message boxes and error windows, in the order they were answered.
    QStringList mostradas;
    // Object names of the other modal windows, in order of opening, including those that had no
    // script.
    QStringList abertas;

private:
    // Handles at most one window per tick, the active modal one. Message boxes are tried first,
    // then error windows, then scripted windows, and a window whose script is pending or running
    // is left alone. A question asked on top of such a window is itself the active modal one, so
    // it still gets its answer.
    void passo()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || m_emCurso.contains(w))
            return;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            mostradas << box->text();
            QMessageBox::ButtonRole papel = QMessageBox::AcceptRole;
            // The loop does not stop at a match, so of several matching answers the last
            // registered wins. Without a match the accept role stands, which is the role of an OK
            // button.
            for (const auto &[trecho, p] : m_respostas)
                if (box->text().contains(trecho))
                    papel = p;
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == papel) {
                    b->click();
                    return;
                }
            // No button has the wanted role, as with a Yes/No question nobody registered; the
            // first button is pressed so that the box closes and the test does not hang.
            box->buttons().first()->click();
            return;
        }
        // An error window is recognised by its Memo1 child, not by its own name. A window with a
        // plain text edit of that name would be closed here before its script is looked up.
        if (auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))) {
            // The error window: keep its text and close it.
            mostradas << memo->toPlainText();
            w->close();
            return;
        }
        abertas << w->objectName();
        // Looking up an unknown name creates an empty list, so a window without a script and one
        // whose scripts are used up both end in the failure below. Closing the window lets the
        // waiting caller go on.
        QList<std::function<void(QWidget *)>> &scripts = m_janelas[w->objectName()];
        if (scripts.isEmpty()) {
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            w->close();
            return;
        }
        const auto script = scripts.takeFirst();
        // Run outside this timer's call: a timer is not called again while its call runs, and the
        // script may open windows of its own. This window is not handled again meanwhile.
        m_emCurso.insert(w);
        // With w as the context object the call is dropped if the window is destroyed first. The
        // script is captured by value because it has already left the queue.
        QTimer::singleShot(0, w, [this, w, script] {
            script(w);
            m_emCurso.remove(w);
        });
    }

    QTimer m_timer;
    // Windows whose script is scheduled or still running.
    QSet<QWidget *> m_emCurso;
    QHash<QString, QList<std::function<void(QWidget *)>>> m_janelas;
    // Answers are not used up: one entry serves each message that contains its text.
    QList<QPair<QString, QMessageBox::ButtonRole>> m_respostas;
};

} // namespace

// The click on btnRequisicao near the end sets off the whole chain and returns only when the
// windows it opened are closed. The scripts registered before it run nested in one another:
// requisition, item, purchase request. They store what they see in local variables, which are
// checked after the click.
TEST(SolicitacaoPeloHost, ItemSemEstoqueAbreASolicitacaoDeCompraNaEmpresaDaOrdem)
{
    carrega();
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of the test; RTLD_LOCAL
    // keeps the library's symbols from serving other libraries.
    void *lib = dlopen(MAINT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // dlsym knows no types, so these signatures must be kept equal to the library's exports by
    // hand.
    auto dbSync = reinterpret_cast<void (*)(std::intptr_t, void *, std::intptr_t)>(dlsym(lib, "DBSync"));
    auto abre = reinterpret_cast<void (*)(std::intptr_t, unsigned char)>(dlsym(lib, "Ex_F_Ordem_Servico"));
    auto sair = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && abre && sair);

    PGconn *host = TestDatabase::instance().connect(usuario());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    // The session's company is 1; the order is company 2's.
    valorSql(host, QStringLiteral("insert into vexor.vexor_session (name, c_value, n_value) values "
                                  "('*BDE*LANGUAGE', '1', 1), ('*BDE*DEFAULT COMPANY', '1', 2)"));
    // Must exist before DBSync, so that a message shown during the sync is answered and recorded.
    Roteiro roteiro;
    dbSync(0, host, 0);
    ASSERT_TRUE(roteiro.mostradas.isEmpty()) << roteiro.mostradas.join(QLatin1Char('\n')).toStdString();

    // 5 UN requested less 3 in stock gives the 2 UN of the question.
    const QString pergunta =
        QStringLiteral("A quantidade disponível em estoque é 3. Deseja solicitar a compra de 2 UN deste material ?");
    roteiro.mensagem(pergunta, QMessageBox::YesRole);
    // The item window is left with its typed values unsaved; if it asks about them, they are
    // discarded.
    roteiro.mensagem(QStringLiteral("Dados alterados"), QMessageBox::NoRole);
    QString quantidadeMostrada, unidadeMostrada, empresaDaRequisicao, requisicao;
    roteiro.janela(QStringLiteral("F_Requisicao_Novo_Detalhe"), [&](QWidget *det) {
        empresaDaRequisicao = filho<QLineEdit>(det, "DBEdit4")->text();
        if (auto *b = filho<QAbstractButton>(det, "SpeedButton3"))
            b->click(); // "A&diciona": the item window
        // The click above returns once the item window has closed. The requisition has to be read
        // now, before B_Sair closes it and it is removed for having no items.
        requisicao = valorSql(host, QStringLiteral("select count(*) || ' ' || min(codigo_empresa) || ' ' ||"
                                                   " min(sequencial_ordem_servico) from vexor_mat.requisicao"));
        if (auto *b = filho<QAbstractButton>(det, "B_Sair"))
            b->click();
    });
    roteiro.janela(QStringLiteral("F_Item_Requisicao_Novo2"), [&](QWidget *item) {
        digita(item, "DBEdit1", QStringLiteral("5006"), "DBEdit4");
        digita(item, "DBEdit2", QStringLiteral("5"), "DBEdit11");
        if (auto *b = filho<QAbstractButton>(item, "B_Grava"))
            b->click(); // the question, then the purchase request
        EXPECT_TRUE(item->isVisible()) << "the item itself is not saved";
        if (auto *b = filho<QAbstractButton>(item, "B_Sair"))
            b->click();
    });
    roteiro.janela(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QWidget *sc) {
        // Read before anything is typed, so this is the quantity the window was opened with.
        quantidadeMostrada = filho<QLineEdit>(sc, "DBEdit3")->text();
        if (auto *u = sc->findChild<QLineEdit *>(QStringLiteral("DBText_UNIDADE_MEDIDA")))
            unidadeMostrada = u->text();
        digita(sc, "DBEdit13", QStringLiteral("1"), "DBEdit5");
        if (auto *d = filho<QLineEdit>(sc, "AdrockDBDateTimeEdit2")) {
            d->setFocus();
            // The date goes in as digits without separators, 5 March 2026 as 05032026, and is
            // counted from today so that it stays in the future.
            QTest::keyClicks(d, QDate::currentDate().addDays(2).toString(QStringLiteral("ddMMyyyy")));
        }
        // Clicking a button from code does not move the focus, so the date entry has to be left
        // explicitly before saving.
        filho<QWidget>(sc, "DBEdit5")->setFocus();
        if (auto *b = filho<QAbstractButton>(sc, "B_Grava"))
            b->click();
        EXPECT_FALSE(sc->isVisible()) << "saved and closed";
    });

    abre(0, 0);
    QWidget *lista = janela(QStringLiteral("F_Ordem_Servico"));
    ASSERT_NE(lista, nullptr);
    auto *grade = filho<QAbstractItemView>(lista, "grdTableOrdemServico");
    // The session's company is 1, so this row also shows that the list is not limited to that
    // company.
    ASSERT_TRUE(grade && grade->model()->rowCount() == 1) << "the order of company 2 is listed";
    grade->setCurrentIndex(grade->model()->index(0, 1));
    filho<QAbstractButton>(lista, "btnRequisicao")->click();

    // Equality of the lists also rules out a window opened twice or in another order.
    EXPECT_EQ(roteiro.abertas, (QStringList{QStringLiteral("F_Requisicao_Novo_Detalhe"),
                                             QStringLiteral("F_Item_Requisicao_Novo2"),
                                             QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario")}));
    // Here the whole message must be equal, while the scripted answer needs only a part of it.
    EXPECT_TRUE(roteiro.mostradas.contains(pergunta)) << roteiro.mostradas.join(QLatin1Char('\n')).toStdString();
    for (const QString &m : roteiro.mostradas)
        EXPECT_FALSE(m.contains(QStringLiteral("não pode ser feita por esta tela"))) << "the seam was empty";
    EXPECT_EQ(empresaDaRequisicao, QStringLiteral("901")) << "the requisition names the order";
    // 2 UN missing are 0,2 boxes of 10.
    EXPECT_TRUE(quantidadeMostrada.startsWith(QStringLiteral("0,2"))) << quantidadeMostrada.toStdString();
    EXPECT_EQ(unidadeMostrada, QStringLiteral("CAIXA"));
    // The cast to float8 drops trailing zeros of the stored quantity, so it reads 0.2. With a
    // count of 1, each min is simply that row's value.
    EXPECT_EQ(valorSql(host, QStringLiteral("select count(*) || ' ' || min(quantidade)::float8 || ' ' || min(codigo_unidade_medida)"
                                            " || ' ' || min(codigo_material) || ' ' || min(codigo_empresa)"
                                            " from vexor_mat.solicitacao_compra")),
              QStringLiteral("1 0.2 CX 5006 2"))
        << "the request is for the requisition's company";
    // Stored by "A&diciona" (and gone again when it was closed without items).
    EXPECT_EQ(requisicao, QStringLiteral("1 2 901")) << "the order's requisition is the order's company's";
    EXPECT_EQ(valorSql(host, QStringLiteral("select count(*) from vexor_mat.item_requisicao")), QStringLiteral("0"));

    lista->close();
    QApplication::processEvents();
    // The library was handed this connection by DBSync, so it leaves before the connection is
    // closed.
    sair();
    PQfinish(host);
}
