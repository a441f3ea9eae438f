/*
 * Tests the report preview, the print windows and the PDF and spreadsheet exports by driving real
 * windows from scripts. A script or an expected message is queued on dialogs first, then the call
 * that opens the window runs it while the window is modal, and verifyAllConsumed checks that
 * nothing queued is left over. Results are read from the viewer, the PDF pages or the parts of the
 * .xlsx file. The Guard handler, the language and the PATH outlast a single window, so a test that
 * changes one puts it back.
 */
#include "C_Print_Form.h"
#include "C_Print_Form5.h"
#include "Errors.h"
#include "Guard.h"
#include "ReportFixture.h"
#include "Report.h"
#include "ReportViewer.h"
#include "TNumEdit.h"
#include "Translations.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

namespace {

// A report of `linhas` rows, one name per line.
struct Listagem {
    // The report is given a pointer to a query it does not own; the tests declare the query before
    // the Listagem so that it is destroyed after the report.
    explicit Listagem(Query *dados)
    {
        rel.dataSet = dados;
        rel.title = QStringLiteral("Relatório de teste");
        rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15)
            ->addField(QStringLiteral("F_Nome"), {0, 0, 200, 14}, QStringLiteral("NOME"));
        // The footer prints page N of M, which lets a test recognise a page by its text, such as
        // "3 de 5".
        rel.addBand(ReportBand::Kind::PageFooter, QStringLiteral("Rodape"), 18)
            ->addSysData(QStringLiteral("S"), {0, 0, 200, 14}, ReportSysData::Kind::PageNofM);
    }
    Report rel;
};

// Adds nothing to the fixture; serie, arquivo, pasta, conecta and dialogs are inherited.
class PreviewTest : public ReportFixture {};

// Sends the press and the release straight to the widget given, so the key arrives there whichever
// widget has the focus.
void tecla(QWidget *w, int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QTest::keyClick(w, Qt::Key(key), mod);
}

// Page buttons, the page edit's keys, the zoom choices and the status.
TEST_F(PreviewTest, NavigationZoomAndStatus)
{
    auto dados = serie(300); // five pages
    Listagem l(dados.get());
    // Counted before the preview opens, as the number the window must show. With at least four
    // pages, page 3 is neither the first nor the last.
    const int total = l.rel.pageCount();
    ASSERT_GE(total, 4);

    TF_Preview preview;
    // Runs inside Execute below. It captures by reference, which holds because Execute returns
    // before the locals go away.
    dialogs->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
        auto *p = static_cast<TF_Preview *>(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de teste"));
        EXPECT_TRUE(p->Executed);
        EXPECT_EQ(p->CB_Zoom->currentText(), QStringLiteral("Largura da Página"));
        ReportViewer *v = p->ppViewer1;
        EXPECT_EQ(v->pageCount(), total);
        EXPECT_EQ(p->L_Status->text(), QStringLiteral("Página 1 de %1").arg(total));
        EXPECT_EQ(p->NumEdit1->value(), 1);

        // Setting the text alone is not the request for a page; Return is what must take the
        // viewer to page 3.
        p->NumEdit1->setFocus();
        p->NumEdit1->setText(QStringLiteral("3"));
        tecla(p->NumEdit1, Qt::Key_Return);
        EXPECT_EQ(v->currentPage(), 3);
        EXPECT_EQ(p->L_Status->text(), QStringLiteral("Página 3 de %1").arg(total));
        // pageTexts counts from 0, so index 2 is page 3, the one whose footer reads "3 de" and the
        // total.
        EXPECT_TRUE(v->document()->pageTexts(2).join(' ').contains(QStringLiteral("3 de %1").arg(total)));

        // With Ctrl, End and Home go to the last and first page; without it, further down, they
        // move inside the current page.
        tecla(p->NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), total);
        EXPECT_EQ(p->NumEdit1->value(), total);
        tecla(p->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v->currentPage(), 1);
        p->B_ProximaPagina->click();
        EXPECT_EQ(v->currentPage(), 2);
        // From page 2 the first click reaches page 1 and the second must stay there instead of
        // going to page 0.
        p->B_PaginaAnterior->click();
        p->B_PaginaAnterior->click();
        EXPECT_EQ(v->currentPage(), 1);
        p->B_UltimaPagina->click();
        EXPECT_EQ(v->currentPage(), total);
        p->B_PrimeiraPagina->click();
        EXPECT_EQ(v->currentPage(), 1);

        // At 150 % the page scrolls: Page Down scrolls, at the bottom it turns the page.
        p->CB_Zoom->setCurrentText(QStringLiteral("150%"));
        EXPECT_DOUBLE_EQ(v->scale(), 1.5);
        // Choosing a zoom must hand the focus back to the page edit, or the scrolling keys would
        // go to the combo box.
        EXPECT_EQ(QApplication::focusWidget(), p->NumEdit1);
        p->NumEdit1->setFocus();
        tecla(p->NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_FALSE(v->atTop());
        // Moves to the bottom first, because Page Down turns the page from there and otherwise
        // scrolls. The new page then starts at its top.
        tecla(p->NumEdit1, Qt::Key_End);
        EXPECT_TRUE(v->atBottom());
        tecla(p->NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(v->currentPage(), 2);
        EXPECT_TRUE(v->atTop());
        // Going back from the top of page 2 lands at the bottom of page 1, so that reading
        // backwards continues where the text does.
        tecla(p->NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(v->currentPage(), 1);
        EXPECT_TRUE(v->atBottom());
        tecla(p->NumEdit1, Qt::Key_Home);
        EXPECT_TRUE(v->atTop());
        tecla(p->NumEdit1, Qt::Key_Down);
        // Home has just put the bar at its start, so one Down leaves it exactly one single step
        // along.
        EXPECT_EQ(v->verticalScrollBar()->value(), v->verticalScrollBar()->singleStep());

        struct Zoom {
            const char *texto;
            double escala; // 0: fits
        };
        for (const Zoom &z : {Zoom{"10%", 0.1}, Zoom{"25%", 0.25}, Zoom{"50%", 0.5}, Zoom{"75%", 0.75}, Zoom{"100%", 1.0},
                              Zoom{"Tamanho Normal", 1.0}}) {
            p->CB_Zoom->setCurrentText(QString::fromUtf8(z.texto));
            EXPECT_DOUBLE_EQ(v->scale(), z.escala) << z.texto;
        }
        p->CB_Zoom->setCurrentText(QStringLiteral("Página Inteira"));
        // The scale that fits the whole page depends on the window's size, so it is measured here
        // and compared, not checked against a fixed number.
        const double inteira = v->scale();
        p->CB_Zoom->setCurrentText(QStringLiteral("Largura da Página"));
        EXPECT_GT(v->scale(), inteira);
        // The fitted page leaves 16 pixels of the viewport free: a paper 794 units wide in a
        // viewport of 810 gives a scale of 1.0. One pixel of rounding is allowed.
        EXPECT_NEAR(v->document()->paperSize.width() * v->scale(), v->viewport()->width() - 16, 1.0);
        // Closing ends the modal loop; without it Execute would not return.
        w->close();
    });
    preview.Execute(&l.rel);
    dialogs->verifyAllConsumed();
}

// The preview's print button asks for the printer and prints every page; a
// report sent to the printer is printed without the window.
TEST_F(PreviewTest, PrintFromThePreviewAndStraightToThePrinter)
{
    auto dados = serie(130);
    Listagem l(dados.get());
    const QString pdf = arquivo(QStringLiteral("preview.pdf"));
    // Sends the printer's output to a PDF file, whose pages can then be counted and read.
    Impressora().setOutputFormat(QPrinter::PdfFormat);
    Impressora().setOutputFileName(pdf);

    dialogs->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
        // Queued from inside the preview's script, before the click that opens the printer dialog.
        // The two windows are nested, so this script runs while the outer one waits in click().
        dialogs->onModal(QStringLiteral("PrintDialog1"), [&](QDialog *d) {
            Impressora().setOutputFormat(QPrinter::PdfFormat);
            Impressora().setOutputFileName(pdf);
            // Stands for the user's OK.
            d->done(QDialog::Accepted);
        });
        static_cast<TF_Preview *>(w)->B_Imprime->click();
        w->close();
    });
    VisualizaRelatorio(&l.rel);
    dialogs->verifyAllConsumed();
    const int paginas = l.rel.pageCount();
    ASSERT_EQ(pdfPaginas(pdf).size(), paginas);
    // Item 130 is the last row, so finding it on the last page shows that printing ran to the end
    // of the data.
    EXPECT_TRUE(pdfPaginas(pdf).last().contains(QStringLiteral("Item 130")));

    // The first print's file must go, or the last check would pass on it even if the second print
    // wrote nothing.
    QFile::remove(pdf);
    l.rel.device = Report::Device::Printer;
    l.rel.showPrintDialog = false;
    VisualizaRelatorio(&l.rel); // no modal window scripted: none may open
    dialogs->verifyAllConsumed();
    EXPECT_EQ(pdfPaginas(pdf).size(), paginas);
}

// Its print handler clicks its own button again while it runs. If BotaoClicado did not stop the
// inner clicks, each would enter the handler again and the recursion would not end.
class ImpressaoTeste : public TF_Print_Form5 {
public:
    int impressoes = 0;
    void B_ImprimeClick() override
    {
        ++impressoes;
        // The second click of a double click arrives while the first still prints.
        B_Imprime->click();
        QTest::mouseDClick(B_Imprime, Qt::LeftButton);
    }
};

class ImpressaoTeste1 : public TF_Print_Form {
public:
    // The rights test finds this window by its object name, which is compared with the tela
    // column.
    ImpressaoTeste1() { setObjectName(QStringLiteral("F_ImpressaoTeste1")); }
    int visualizacoes = 0;
    // Clicks again and then fails, so one run checks both that the inner click is ignored and that
    // an exception still clears the flag.
    void B_VisualizaClick() override
    {
        ++visualizacoes;
        B_Visualiza->click();
        throw Exception(QStringLiteral("falhou"));
    }
};

// A click while a print runs does nothing; the flag clears whatever happens.
TEST_F(PreviewTest, PrintWindowsIgnoreASecondClick)
{
    ImpressaoTeste janela;
    EXPECT_FALSE(janela.BotaoClicado);
    janela.B_Imprime->click();
    EXPECT_EQ(janela.impressoes, 1);
    EXPECT_FALSE(janela.BotaoClicado);
    // The second click has to count. A flag left set by the first print would keep the total at 1.
    janela.B_Imprime->click();
    EXPECT_EQ(janela.impressoes, 2);

    ImpressaoTeste1 janela1;
    // The handler is shared by the whole program and the new one refers to the local erros, so the
    // earlier one is kept and put back before the test ends.
    Guard::Handler anterior = Guard::handler();
    QStringList erros;
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            // Rethrowing is how the type behind an exception_ptr is found. A type other than
            // Exception is noted as "?", which makes the comparison below fail.
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            erros << x.message();
        } catch (...) {
            erros << QStringLiteral("?");
        }
    });
    // The handler's exception ends in the Guard handler and does not come out of click(), so the
    // test goes on from here.
    janela1.B_Visualiza->click();
    Guard::setHandler(anterior);
    EXPECT_EQ(janela1.visualizacoes, 1);
    EXPECT_EQ(erros, QStringList{QStringLiteral("falhou")});
    EXPECT_FALSE(janela1.BotaoClicado);
}

// The first print window enables its buttons by the "print" right of its name.
TEST_F(PreviewTest, PrintWindowFollowsThePrintRight)
{
    // The process number keeps two test runs on the same server from sharing a role and its rows.
    const QString usuario = QStringLiteral("REL_TESTE_%1").arg(getpid());
    // PostgreSQL has no "if not exists" for CREATE ROLE, hence the DO block. A single arg() fills
    // in every %1.
    TestDatabase::instance().exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                                                 "THEN CREATE ROLE \"%1\" LOGIN; END IF; END $$; GRANT vexor_user TO \"%1\"")
                                      .arg(usuario));
    conecta(usuario);
    struct Caso {
        const char *linhas;
        bool pode;
    };
    // A right counts when the window name matches without regard to case or is "*", the action is
    // "print" and permitido is 1. No row, a 0, another window or another action leaves the buttons
    // disabled.
    const Caso casos[] = {
        {"", false},
        {"('%1', 'F_IMPRESSAOTESTE1', 'print', 1)", true},
        {"('%1', 'F_ImpressaoTeste1', 'print', 0)", false},
        {"('%1', 'F_Outra', 'print', 1)", false},
        {"('%1', '*', 'print', 1)", true},
        {"('%1', 'F_ImpressaoTeste1', 'insert', 1)", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linhas);
        // Rows of the case before must not remain: the "*" row would enable the buttons in the
        // "insert" case that follows it.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor.permissao_tela where usuario = '%1'").arg(usuario));
        if (*c.linhas)
            TestDatabase::instance().exec(QStringLiteral("insert into vexor.permissao_tela (usuario, tela, acao, permitido) values ") +
                                          QString::fromUtf8(c.linhas).arg(usuario));
        // A new window for each case, made after the rows are in place, so that its buttons
        // reflect them.
        ImpressaoTeste1 janela;
        janela.show();
        EXPECT_EQ(janela.B_Visualiza->isEnabled(), c.pode);
        EXPECT_EQ(janela.B_Imprime->isEnabled(), c.pode);
        janela.close();
    }
}

// The second print window's texts in the three languages.
TEST_F(PreviewTest, PrintForm5Translations)
{
    struct Caso {
        int lingua;
        const char *titulo, *visualiza, *imprime, *sair, *dica;
    };
    for (const Caso &c : {Caso{1, "Relatorio", "&Visualiza", "&Imprime", "&Sair", "Exibir o relatório em vídeo"},
                          Caso{2, "Reporte", "&Ver", "&Imprime", "&Salir", "Vea el informe en video"},
                          Caso{3, "Report", "&View", "&Print", "E&xit", "View the report on video"}}) {
        // Set before the window is built, so that it is made with the texts of this language.
        Translations::setLanguage(c.lingua);
        TF_Print_Form5 janela;
        EXPECT_EQ(janela.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(janela.B_Visualiza->text(), QString::fromUtf8(c.visualiza));
        EXPECT_EQ(janela.B_Imprime->text(), QString::fromUtf8(c.imprime));
        EXPECT_EQ(janela.B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(janela.B_Visualiza->toolTip(), QString::fromUtf8(c.dica));
        // The window is never shown, so isVisible would be false for any button; isHidden tells
        // whether the button itself was hidden.
        EXPECT_TRUE(janela.B_Exportar->isHidden());
        EXPECT_TRUE(janela.B_Envia->isHidden());
    }
    // The language is shared state, and the other tests here compare Portuguese texts.
    Translations::setLanguage(1);
}

// The cells of the first worksheet of an .xlsx file, and the workbook's text.
QString parteXlsx(const QString &arquivo, const QString &parte)
{
    // An .xlsx file is a zip archive, so Python's zipfile reads the part. The names travel as
    // separate arguments and need no quoting. If the program fails, no text comes back and the
    // caller's checks on it fail.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import zipfile,sys; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"),
             arquivo, parte});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The same text arrives in two ways: as a warning box from AbrePlanilha and as the message of the
// Exception thrown by exportar_excel.
const QString kSemPlanilha = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                            "Verifique se algum destes softwares estão instalado!");

// Export window: the path is required; PDF appends ".pdf"; Excel writes the
// rows with the built-in writer and offers to open the sheet.
TEST_F(PreviewTest, ExportWindowPdfAndSpreadsheet)
{
    auto dados = serie(40);
    Listagem l(dados.get());
    TF_Print_Form5 impressao;

    const QString base = arquivo(QStringLiteral("export.pdf"));
    dialogs->onModal(QStringLiteral("F_RelatorioExportar"), [&](QDialog *w) {
        auto *e = static_cast<TF_RelatorioExportar *>(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Exportar"));
        EXPECT_EQ(e->cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        EXPECT_EQ(e->B_Localiza->text(), QStringLiteral("&Salvar"));
        EXPECT_TRUE(e->b_detalhe->isHidden());
        EXPECT_TRUE(e->b_imprime->isHidden());

        // Expected messages are queued before the click, since the box is answered while click()
        // is still running.
        dialogs->expectMessage(Dialogs::Kind::Warning,
                               QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), Dialogs::Ok);
        e->B_Localiza->click();

        // The path already ends in ".pdf": the file gets a second one.
        e->cxComboFormaExportar->setCurrentText(QStringLiteral("PDF"));
        e->caminho->setText(base);
        dialogs->expectMessage(Dialogs::Kind::Information, QStringLiteral("Relatório exportado com sucesso"), Dialogs::Ok);
        e->B_Localiza->click();
        ASSERT_TRUE(QFile::exists(base + QStringLiteral(".pdf")));
        EXPECT_TRUE(pdfPaginas(base + QStringLiteral(".pdf")).first().contains(QStringLiteral("Item 1")));

        // Again: the overwrite question; No leaves the file as it was.
        const auto antes = QFileInfo(base + QStringLiteral(".pdf")).lastModified();
        dialogs->expectMessage(Dialogs::Kind::Warning,
                               QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
                               Dialogs::No, Dialogs::Yes | Dialogs::No);
        e->B_Localiza->click();
        // An unchanged modification time shows that answering No wrote nothing.
        EXPECT_EQ(QFileInfo(base + QStringLiteral(".pdf")).lastModified(), antes);

        // Excel through the save dialog's file, then open it.
        const QString xlsx = arquivo(QStringLiteral("dados.xlsx"));
        dialogs->expectSaveFileName(xlsx);
        e->b_arquivo->click();
        EXPECT_EQ(e->caminho->text(), xlsx);
        e->cxComboFormaExportar->setCurrentText(QStringLiteral("Excel"));
        dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                               Dialogs::Yes, Dialogs::Yes | Dialogs::No);
        // Whether a spreadsheet program exists depends on the machine. With one the sheet is
        // opened; without one a further warning follows the Yes.
        const bool temPlanilha = !TF_Print_Form5::ProgramaPlanilha().isEmpty();
        if (!temPlanilha)
            dialogs->expectMessage(Dialogs::Kind::Warning, kSemPlanilha, Dialogs::Ok);
        e->B_Localiza->click();
        EXPECT_EQ(dialogs->openedFiles(), temPlanilha ? QStringList{xlsx} : QStringList{});
        // Finds the confirmation counting from the end: with four messages it is the last, index
        // 3; with the extra warning there are five and it is still index 3.
        EXPECT_EQ(dialogs->messages().value(dialogs->messages().size() - (temPlanilha ? 1 : 2)).caption,
                  QStringLiteral(".:: Processo Concluído ::."));
        const QString folha = parteXlsx(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(folha.contains(QStringLiteral("codigo")) || folha.contains(QStringLiteral("CODIGO")));
        EXPECT_TRUE(folha.contains(QStringLiteral("Item 40")));
        // One header row and 40 data rows make 41. The space after "<row" leaves out other
        // elements whose names begin the same way.
        EXPECT_EQ(folha.count(QStringLiteral("<row ")), 41);
        EXPECT_TRUE(parteXlsx(xlsx, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Relatório\"")));
        w->close();
    });
    impressao.exportar_relatorio(dados.get(), &l.rel, 0);
    dialogs->verifyAllConsumed();
}

// The built-in writer: an empty query gives the header row only, a failure
// its message; without a spreadsheet program opening and the automation
// export report its absence.
TEST_F(PreviewTest, SpreadsheetMessages)
{
    TF_Print_Form5 impressao;
    Query vazia;
    // The false condition yields the columns without rows, so the header can still be written.
    vazia.setSqlText(QStringLiteral("select 1 as codigo, 'x' as nome where false"));
    vazia.open();
    const QString xlsx = arquivo(QStringLiteral("vazia.xlsx"));
    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                           Dialogs::No);
    impressao.exportar_excel2(&vazia, xlsx);
    EXPECT_EQ(parteXlsx(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")).count(QStringLiteral("<row ")), 1);

    dialogs->expectMessage(Dialogs::Kind::Information,
                           QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                          "Office ou OpenOffice."),
                           Dialogs::Ok);
    // The folders in this path were never made, so the file cannot be created.
    impressao.exportar_excel2(&vazia, arquivo(QStringLiteral("nao/existe/x.xlsx")));

    const QByteArray path = qgetenv("PATH");
    // Pointing PATH at the test's own folder hides an installed spreadsheet program. parteXlsx
    // starts python3 through PATH, so it is used before this line.
    qputenv("PATH", pasta.path().toUtf8());
    dialogs->expectMessage(Dialogs::Kind::Warning, kSemPlanilha, Dialogs::Ok);
    TF_Print_Form5::AbrePlanilha(xlsx);
    EXPECT_EQ(dialogs->messages().last().caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_TRUE(dialogs->openedFiles().isEmpty());
    try {
        impressao.exportar_excel(&vazia, arquivo(QStringLiteral("auto.xlsx")), 0);
        // Records the failure without leaving the test, so PATH is still put back below.
        ADD_FAILURE() << "sem planilha a exportação deveria falhar";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), kSemPlanilha);
    }
    qputenv("PATH", path);
    dialogs->verifyAllConsumed();
}

// The automation-style export: typed cells and widened columns.
TEST_F(PreviewTest, SpreadsheetProgramExportTypesTheCells)
{
    if (TF_Print_Form5::ProgramaPlanilha().isEmpty())
        GTEST_SKIP() << "no spreadsheet program";
    TF_Print_Form5 impressao;
    auto dados = serie(3);
    const QString xlsx = arquivo(QStringLiteral("auto.xlsx"));
    dialogs->expectMessage(Dialogs::Kind::Information, QStringLiteral("Relatório exportado com sucesso"), Dialogs::Ok);
    // The last argument limits the export to two columns. Row 3 has the value 3 * 1.5 = 4.5, so
    // "4,50" would appear if the third column were written too.
    impressao.exportar_excel(dados.get(), xlsx, 2);
    const QString folha = parteXlsx(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Three data rows and the header.
    EXPECT_EQ(folha.count(QStringLiteral("<row ")), 4);
    EXPECT_TRUE(folha.contains(QStringLiteral("Item 3")));
    EXPECT_FALSE(folha.contains(QStringLiteral("4,50"))); // only two columns
    EXPECT_TRUE(folha.contains(QStringLiteral("<v>3</v>")));  // the code as a number
    dialogs->verifyAllConsumed();
}

} // namespace
