// Long work that the user watches and stops: the progress window, a statement cancelled
// on the server, an export and a printout stopped without leaving a file.
#include "DBGrid.h"
#include "Errors.h"
#include "Report.h"
#include "ReportFixture.h"
#include "RotinasTela.h"
#include "TrabalhoLongo.h"
#include "U_Preview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

class TrabalhoLongoTest : public ReportFixture {
protected:
    void TearDown() override
    {
        TrabalhoLongo::setAtrasoMs(1000);
        dialogs->verifyAllConsumed();
        ReportFixture::TearDown();
    }
    // The user presses "Cancelar" as soon as the progress window shows.
    void cancelaAoMostrar()
    {
        dialogs->onProgress([this](QDialog *w) {
            textoAoMostrar = w->findChild<QLabel *>(QStringLiteral("L_Progresso"))->text();
            w->findChild<QPushButton *>(QStringLiteral("B_Cancelar"))->click();
        });
    }
    QStringList arquivosDaPasta() const { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden); }
    // The backend of our connection is idle again (not still sleeping on the server).
    QString estadoDoServidor()
    {
        Query q;
        q.setSqlText(QStringLiteral("select count(*) from pg_stat_activity"
                                    " where query like 'select pg_sleep(30)%' and state = 'active'"));
        q.open();
        return q.field(0).asString();
    }

    QString textoAoMostrar;
};

TEST_F(TrabalhoLongoTest, ComandoLongoMostraProgressoECancelarOInterrompeNoServidor)
{
    cancelaAoMostrar();
    QWidget janela;
    janela.show();
    QElapsedTimer t;
    t.start();
    {
        TrabalhoLongo trabalho(&janela, QStringLiteral("Localizar"));
        Query q;
        q.setSqlText(QStringLiteral("select pg_sleep(30)"));
        EXPECT_THROW(q.open(), Cancelled);
        EXPECT_FALSE(q.active());
        // The window is the work's, over the window that started it.
        EXPECT_EQ(janela.findChildren<QDialog *>().size(), 1);
    }
    // About a second until the window shows, then the server stops at once.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(dialogs->progressShown(), QStringList{QStringLiteral("F_Progresso")});
    EXPECT_TRUE(textoAoMostrar.startsWith(QStringLiteral("Aguardando o servidor"))) << textoAoMostrar.toStdString();
    EXPECT_TRUE(janela.findChildren<QDialog *>().isEmpty()) << "the window goes with the work";
    // The connection is usable and nothing runs on the server any more.
    EXPECT_EQ(estadoDoServidor(), QStringLiteral("0"));
}

TEST_F(TrabalhoLongoTest, TrabalhoCurtoNaoMostraJanelaELongoSemCancelarTerminaComOsDados)
{
    {
        TrabalhoLongo trabalho(nullptr, QStringLiteral("Localizar"));
        auto q = serie(10);
        EXPECT_EQ(q->recordCount(), 10);
    }
    EXPECT_TRUE(dialogs->progressShown().isEmpty());
    {
        TrabalhoLongo trabalho(nullptr, QStringLiteral("Localizar"));
        Query q;
        q.setSqlText(QStringLiteral("select 42 as resposta from pg_sleep(1.3)"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 42);
    }
    EXPECT_EQ(dialogs->progressShown(), QStringList{QStringLiteral("F_Progresso")});
    // Outside long work a step is nothing and statements block as always.
    EXPECT_NO_THROW(TrabalhoLongo::passo(1, 2, QStringLiteral("linhas")));
    EXPECT_FALSE(Database::hasWaitHook());
}

class ExportacaoCancelada : public TrabalhoLongoTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ExportacaoCancelada, NaoDeixaArquivoNemApagaOQueJaExistia)
{
    TrabalhoLongo::setAtrasoMs(0);
    auto q = serie(100000);
    TDBGrid grid(nullptr, QStringLiteral("grdTeste"));
    grid.setQuery(q.get());
    grid.addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
    grid.addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
    grid.addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    grid.addColumn(QStringLiteral("DATA"), QStringLiteral("Data"));
    const QString extensao = QString::fromLatin1(GetParam());

    // A new file: nothing is left, not even a part.
    const QString novo = arquivo(QStringLiteral("ordens") + extensao);
    cancelaAoMostrar();
    dialogs->expectSaveFileName(novo);
    EXPECT_THROW(ExportaGridExcel(&grid), Cancelled);
    EXPECT_TRUE(arquivosDaPasta().isEmpty()) << arquivosDaPasta().join(u' ').toStdString();
    EXPECT_TRUE(textoAoMostrar.endsWith(QStringLiteral("de 100000 linhas gravadas"))) << textoAoMostrar.toStdString();

    // Replacing a file: the old one stays as it was.
    {
        QFile f(novo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("planilha anterior");
    }
    cancelaAoMostrar();
    dialogs->expectSaveFileName(novo);
    dialogs->expectMessage(Dialogs::Kind::Confirmation, QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                           Dialogs::Yes);
    EXPECT_THROW(ExportaGridExcel(&grid), Cancelled);
    EXPECT_EQ(arquivosDaPasta(), QStringList{QFileInfo(novo).fileName()});
    QFile f(novo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("planilha anterior"));
}

INSTANTIATE_TEST_SUITE_P(Formatos, ExportacaoCancelada, ::testing::Values(".xlsx", ".xls"));

// A listing of one row per line, many pages.
struct Listagem {
    std::unique_ptr<Query> dados;
    Report rel;
    explicit Listagem(std::unique_ptr<Query> q) : dados(std::move(q))
    {
        rel.dataSet = dados.get();
        rel.addBand(ReportBand::Kind::Detail, QStringLiteral("Detalhe"), 15)
            ->addField(QStringLiteral("F_Nome"), {0, 0, 200, 14}, QStringLiteral("NOME"));
    }
};

TEST_F(TrabalhoLongoTest, ImpressaoCanceladaNaoGravaPdfNemAbreAVisualizacao)
{
    TrabalhoLongo::setAtrasoMs(0);
    Listagem l(serie(30000));
    const QString pdf = arquivo(QStringLiteral("ordens.pdf"));
    cancelaAoMostrar();
    {
        TrabalhoLongo trabalho(nullptr, QStringLiteral("Exportar"));
        EXPECT_THROW(l.rel.exportPdf(pdf), Cancelled);
    }
    EXPECT_TRUE(arquivosDaPasta().isEmpty()) << arquivosDaPasta().join(u' ').toStdString();
    EXPECT_TRUE(textoAoMostrar.endsWith(QStringLiteral("páginas geradas"))) << textoAoMostrar.toStdString();
    // The dataset is back on its row for the window that owns it.
    EXPECT_EQ(l.dados->recNo(), 1);

    // Stopped while the preview makes its pages: no preview opens (an unexpected modal
    // window would fail the test).
    cancelaAoMostrar();
    EXPECT_THROW(VisualizaRelatorio(&l.rel, nullptr), Cancelled);
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());

    // Not cancelled, the preview opens with every page.
    dialogs->onModal(QStringLiteral("F_Preview"), [](QDialog *w) { w->close(); });
    VisualizaRelatorio(&l.rel, nullptr);
    EXPECT_EQ(dialogs->modalsShown(), QStringList{QStringLiteral("F_Preview")});
}

} // namespace
