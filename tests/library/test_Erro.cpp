// The error window: the server's readable message for an escaped exception, the
// technical text on the clipboard, and the accounting path that lists the
// inconsistencies of a rejected posting instead of the message.
#include "../framework/ReportFixture.h"
#include "DBGrid.h"
#include "Errors.h"
#include "Guard.h"
#include "Report.h"
#include "U_Erro.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <stdexcept>

namespace {

using Kind = Dialogs::Kind;

// Adds to the report fixture an error window and two small tables. erro_filho holds a row pointing
// at row 1 of erro_pai, so deleting from erro_pai fails with a real foreign key error. The tables
// stay in the database, and the statements are written so that running them again changes nothing.
class ErroTest : public ReportFixture {
protected:
    void SetUp() override
    {
        // The base goes first, and TearDown runs the other way round, so the window lives entirely
        // within the base fixture's set-up.
        ReportFixture::SetUp();
        TestDatabase::instance().exec(QStringLiteral(
            "insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'METALÚRGICA ALFA LTDA') "
            "on conflict do nothing;"
            "create table if not exists public.erro_pai (id integer primary key);"
            "create table if not exists public.erro_filho (id integer references public.erro_pai);"
            "insert into public.erro_pai values (1) on conflict do nothing;"
            "insert into public.erro_filho select 1 where not exists (select 1 from public.erro_filho);"));
        erro = std::make_unique<TF_Erro>();
    }
    void TearDown() override
    {
        erro.reset();
        ReportFixture::TearDown();
    }

    // The exception a statement raises on the server, as a handler would let it escape.
    static std::exception_ptr falhaDe(const QString &sql)
    {
        Query q(nullptr, QStringLiteral("Q_Falha"));
        q.setSqlText(sql);
        try {
            q.execSql();
        } catch (...) {
            // Keeps the exception with its real type, so Translate sees what it would see from a
            // handler. A statement that succeeds is reported as a failure and gives a null
            // pointer.
            return std::current_exception();
        }
        ADD_FAILURE() << "statement did not fail: " << sql.toStdString();
        return {};
    }

    // What the user saw in the error window for each error, in order.
    QStringList mostra(const QList<std::exception_ptr> &erros)
    {
        QStringList vistos;
        // The answer is registered before any error is translated, for as many windows as there
        // are errors. Translate shows the window modally, so the handler must close it or the call
        // would not return. The text is read before the click that closes it.
        dialogs->onModal(
            QStringLiteral("F_Erro"),
            [&](QDialog *w) {
                vistos << w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
                w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
            },
            int(erros.size()));
        for (const auto &e : erros)
            erro->Translate(nullptr, e);
        return vistos;
    }

    // onde is pasted into the statement as an SQL condition; the default "true" counts the whole
    // table.
    int inconsistencias(const QString &onde = QStringLiteral("true"))
    {
        Query q;
        q.setSqlText(QStringLiteral("select count(*) n from vexor_fis.inconsistencia_contabilizacao where ") + onde);
        q.open();
        return q.fieldByName(QStringLiteral("n")).asInteger();
    }

    // Notes made by a posting of this session before the server rejected it.
    void postagemInconsistente()
    {
        // Registers the later note first, CH-2 of 2 March before CH-1 of 1 March, so a list that
        // starts with DOC-1 must have been sorted. The functions are called from a select, hence
        // open and not execSql.
        Query q;
        q.setSqlText(QStringLiteral(
            "select vexor_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp '2026-03-02 00:00:00', "
            "'CH-2', 'REQ', 'DOC-2', 'Centro de custo inválido'), "
            "vexor_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp '2026-03-01 00:00:00', "
            "'CH-1', 'NFE', 'DOC-1', 'Conta contábil não encontrada')"));
        q.open();
    }

    std::unique_ptr<TF_Erro> erro;
};

TEST_F(ErroTest, ShowsTheServersReadableMessage)
{
    struct Caso {
        const char *nome;
        std::exception_ptr erro;
        QString esperado;
    };
    // The server errors are raised while this list is built, before a window is shown. The cases
    // expect the ORA-20001 prefix to be cut off, the foreign key error to become a sentence with
    // the table in capitals, and a lower-case ctb_online to be shown like other text, since the
    // accounting marker is matched by case. A standard exception shows its what().
    const QList<Caso> casos = {
        {"application error raised by the server",
         falhaDe(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'ORA-20001: Equipamento em manutenção!'; END $$")),
         QStringLiteral("Equipamento em manutenção!")},
        {"row still used elsewhere", falhaDe(QStringLiteral("delete from public.erro_pai")),
         QStringLiteral("Registro não pode ser excluído: está sendo utilizado por outros registros.\nTabela: ERRO_FILHO")},
        {"marker in lower case is an ordinary error",
         std::make_exception_ptr(Exception(QStringLiteral("lançamento rejeitado ctb_online"))),
         QStringLiteral("lançamento rejeitado ctb_online")},
        {"exception that is not ours",
         std::make_exception_ptr(std::runtime_error("falha de leitura")), QStringLiteral("falha de leitura")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(mostra({c.erro}), QStringList{c.esperado});
        // The window keeps the technical text beside the readable one; for the server's errors the
        // two differ.
        EXPECT_EQ(erro->sMensagemTecnica, TF_Erro::mensagemDe(c.erro));
    }
    dialogs->verifyAllConsumed();
}

TEST_F(ErroTest, SecondErrorReplacesTheFirst)
{
    // Both errors go through the same window object, so text left over from the first would show
    // up in the second.
    const QStringList vistos =
        mostra({falhaDe(QStringLiteral("delete from public.erro_pai")),
                std::make_exception_ptr(Exception(QStringLiteral("Segunda falha")))});
    // Stops the test here, because the next line reads the second element.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[1], QStringLiteral("Segunda falha"));
    EXPECT_EQ(erro->Memo1->toPlainText(), QStringLiteral("Segunda falha"));
    EXPECT_EQ(erro->sMensagemTecnica, QStringLiteral("Segunda falha"));
}

TEST_F(ErroTest, TechnicalInformationGoesToTheClipboardInSevenLines)
{
    const std::exception_ptr e = falhaDe(QStringLiteral("delete from public.erro_pai"));
    // The copy action runs while the window is open, and Fechar1 then closes it, a different way
    // out from the button used by mostra.
    dialogs->onModal(QStringLiteral("F_Erro"), [&](QDialog *w) {
        w->findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
        w->findChild<QAction *>(QStringLiteral("Fechar1"))->trigger();
    });
    erro->Translate(nullptr, e);
    dialogs->verifyAllConsumed();

    const QString texto = dialogs->clipboardText();
    ASSERT_TRUE(texto.endsWith(QLatin1Char('\n')));
    // The final line break is cut first, otherwise split would add an empty last element.
    const QStringList linhas = texto.chopped(1).split(QLatin1Char('\n'));
    // Eight elements: a heading, the message's two lines, two blank lines, the second heading, the
    // error line and its DETAIL. A one-line message would shift what follows it.
    ASSERT_EQ(linhas.size(), 8) << texto.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("****** Mensagem Exibida ******"));
    EXPECT_EQ(linhas[1], QStringLiteral("Registro não pode ser excluído: está sendo utilizado por outros registros."));
    EXPECT_EQ(linhas[2], QStringLiteral("Tabela: ERRO_FILHO"));
    EXPECT_EQ(linhas[3], QString());
    EXPECT_EQ(linhas[4], QString());
    EXPECT_EQ(linhas[5], QStringLiteral("****** Mensagem Técnica ******"));
    // 23503 is PostgreSQL's code for a foreign key violation. The line is checked in two pieces
    // because the name of the constraint follows in the same line, and the words expected are
    // those of a server with English messages.
    EXPECT_TRUE(linhas[6].startsWith(QStringLiteral("23503: update or delete on table"))) << linhas[6].toStdString();
    EXPECT_TRUE(linhas[6].contains(QStringLiteral("violates foreign key constraint"))) << linhas[6].toStdString();
    EXPECT_EQ(linhas[7], QStringLiteral("DETAIL:  Key (id)=(1) is still referenced from table \"erro_filho\"."));
}

// The readable messages made from the server's detail (which key, which value) and
// the error code reach the user and the copied technical text.
TEST_F(ErroTest, DetailAndCodeOfAConstraintReachTheMessageAndTheClipboard)
{
    struct Caso {
        const char *nome;
        QString sql, esperado, codigo, detalhe;
    };
    // Inserting 99 gives the same code, 23503, as deleting a parent row, yet needs another
    // sentence: here the value is missing from erro_pai, there the row is still in use. The detail
    // tells the two apart and supplies the column and the value. 23505 is the code of a duplicate
    // key.
    const QList<Caso> casos = {
        {"value not registered", QStringLiteral("insert into public.erro_filho values (99)"),
         QStringLiteral("Registro não pode ser gravado: o valor 99 informado em ID não está cadastrado (tabela ERRO_PAI)."),
         QStringLiteral("23503"), QStringLiteral("DETAIL:  Key (id)=(99) is not present in table \"erro_pai\".")},
        {"key already used", QStringLiteral("insert into public.erro_pai values (1)"),
         QStringLiteral("Registro já cadastrado: já existe um registro com ID = 1."), QStringLiteral("23505"),
         QStringLiteral("DETAIL:  Key (id)=(1) already exists.")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const std::exception_ptr e = falhaDe(c.sql);
        QString visto;
        dialogs->onModal(QStringLiteral("F_Erro"), [&](QDialog *w) {
            visto = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            w->findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"))->trigger();
            w->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
        });
        erro->Translate(nullptr, e);
        EXPECT_EQ(visto, c.esperado);
        // Counted from the end, since the technical part is last and its place does not depend on
        // how many lines the readable message has.
        const QStringList linhas = dialogs->clipboardText().chopped(1).split(QLatin1Char('\n'));
        ASSERT_GE(linhas.size(), 2);
        EXPECT_TRUE(linhas[linhas.size() - 2].startsWith(c.codigo + QStringLiteral(": "))) << linhas[linhas.size() - 2].toStdString();
        EXPECT_EQ(linhas.last(), c.detalhe);
    }
    dialogs->verifyAllConsumed();
}

TEST_F(ErroTest, EscapedHandlerExceptionReachesTheErrorWindowAndAbortStaysSilent)
{
    // The handler is shared by the whole process and captures this fixture. It is reset after the
    // clicks, before the checks, so that a later exception cannot reach a destroyed window.
    Guard::setHandler([this](QObject *sender, std::exception_ptr e) { erro->Translate(sender, e); });
    QPushButton falha, recusa;
    // Guard::connect catches what the slot throws and passes it to the handler; a plain connect
    // would let the exception run into Qt's event code.
    Guard::connect(&falha, &QPushButton::clicked, &falha, [](bool) {
        Query q;
        q.setSqlText(QStringLiteral("delete from public.erro_pai"));
        q.execSql();
    });
    // Abort means a deliberate stop, already dealt with, so it must end the click without a
    // window.
    Guard::connect(&recusa, &QPushButton::clicked, &recusa, [](bool) { throw Abort(); });

    QString visto;
    dialogs->onModal(QStringLiteral("F_Erro"), [&](QDialog *w) {
        visto = w->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        w->accept();
    });
    falha.click();
    recusa.click();
    Guard::setHandler({});
    dialogs->verifyAllConsumed();
    EXPECT_EQ(visto, QStringLiteral("Registro não pode ser excluído: está sendo utilizado por outros registros.\nTabela: ERRO_FILHO"));
    // Two clicks threw but one window was shown, the one for the delete.
    EXPECT_EQ(dialogs->modalsShown(), QStringList{QStringLiteral("F_Erro")});
}

TEST_F(ErroTest, AccountingRejectionWithoutInconsistenciesShowsNothing)
{
    // The marker sends the error down the accounting path. With no inconsistencies noted there is
    // nothing to list, and the rejection is not shown as an ordinary message either.
    erro->Translate(nullptr, std::make_exception_ptr(Exception(QStringLiteral("CTB_ONLINE"))));
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErroTest, AccountingRejectionListsTheInconsistenciesPrintsThemAndClearsThem)
{
    postagemInconsistente();
    const QString pdf = arquivo(QStringLiteral("inconsistencias.pdf"));
    // The printer is shared, so setting it here makes the window's print button write a PDF that
    // the test can read back.
    Impressora().setOutputFormat(QPrinter::PdfFormat);
    Impressora().setOutputFileName(pdf);

    QStringList documentos;
    QString titulo, rodape;
    // Everything that depends on the notes happens inside this handler, printing included, because
    // they are expected to be gone once Translate returns.
    dialogs->onModal(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](QDialog *w) {
        titulo = w->windowTitle();
        auto *grade = w->findChild<TDBGrid *>(QStringLiteral("cxGrid1"));
        auto *q = w->findChild<Query *>(QStringLiteral("Q_Inconsistencia"));
        for (q->first(); !q->eof(); q->next())
            documentos << q->fieldByName(QStringLiteral("DOCUMENTO")).asString();
        // The footer of the first column counts the rows: two notes give "Total:2".
        rodape = grade->footerText(0);
        w->findChild<QToolButton *>(QStringLiteral("B_Imprime"))->click();
        w->close();
    });
    // Here the marker stands in the middle of a longer server message, so it is searched for
    // within the text and need not be the whole of it.
    erro->Translate(nullptr, std::make_exception_ptr(EDatabaseError(
                                 QStringLiteral("ERROR:  ORA-20100: CTB_ONLINE - lançamento rejeitado"))));
    dialogs->verifyAllConsumed();

    EXPECT_EQ(titulo, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(documentos, (QStringList{QStringLiteral("DOC-1"), QStringLiteral("DOC-2")}));
    EXPECT_EQ(rodape, QStringLiteral("Total:2"));
    EXPECT_EQ(inconsistencias(), 0);
    EXPECT_TRUE(erro->Memo1->toPlainText().isEmpty()) << "the rejection's own message is not shown";

    const QStringList paginas = pdfPaginas(pdf);
    // Stops unless there is exactly one page, since the checks below read paginas[0].
    ASSERT_EQ(paginas.size(), 1);
    // The report's title, the company's name, both documents and one reason. fromUtf8 is needed
    // because the accented letters are stored as UTF-8 bytes.
    for (const char *texto : {"Relação Inconsistências Contabilização", "METALÚRGICA ALFA LTDA", "DOC-1", "DOC-2",
                              "Centro de custo inválido"})
        EXPECT_TRUE(paginas[0].contains(QString::fromUtf8(texto))) << texto;
}

TEST_F(ErroTest, InconsistenciesAreClearedEvenWhenTheirWindowFails)
{
    postagemInconsistente();
    // The handler runs while the window is being shown, so its exception stands for a window that
    // breaks partway.
    dialogs->onModal(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"),
                     [](QDialog *) { throw std::runtime_error("janela falhou"); });
    // The window's own exception must come out of Translate with its type kept, and the notes must
    // still be deleted on the way.
    EXPECT_THROW(erro->Translate(nullptr, std::make_exception_ptr(Exception(QStringLiteral("CTB_ONLINE")))),
                 std::runtime_error);
    EXPECT_EQ(inconsistencias(), 0);
    // Nothing is left pending either: a later rejection starts from an empty list.
    erro->Translate(nullptr, std::make_exception_ptr(Exception(QStringLiteral("CTB_ONLINE"))));
    // Still one: the window that failed. The second rejection found no notes and opened none.
    EXPECT_EQ(dialogs->modalsShown().size(), 1);
}

} // namespace
