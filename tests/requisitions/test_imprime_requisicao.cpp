// The printed requisition read back from PDF: the header (title, date,
// requester, attendance; the employee line only for employees' requisitions),
// the item lines with both quantities and units and the value, the item count
// once at the end, the column header on every page, and nothing previewed for a
// requisition without items.
#include "FixtureEstoqueCota.h"
#include "PdfTexto.h"
#include "Query.h"
#include "Report.h"
#include "ReportViewer.h"
#include "U_Imprime_Requisicao.h"
#include "U_Preview.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Requisitions of 2024 (company 1):
//   101  materials, 05/03/2024, JSILVA, open: 5001 typed 2 CX (24 UN), 5002 1,5 KG,
//        5003 3 UN (never bought: value 0)
//   102  JOSÉ DA SILVA's (employee 10), attended, one item
//   103  no items
//   104  150 items (materials 6001..6150), several pages
QString sqlRequisicoes()
{
    return QStringLiteral(R"SQL(
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, tipo_requisicao,
                                  codigo_funcionario, codigo_empresa, atendida) values
  (2024, 101, '2024-03-05 10:30', 'JSILVA', 'A', null, 1, 0),
  (2024, 102, '2024-03-06', 'MSOUZA', 'F', 10, 1, 1),
  (2024, 103, '2024-03-07', 'JSILVA', 'A', null, 1, 0),
  (2024, 104, '2024-03-08', 'JSILVA', 'A', null, 1, null);
insert into vexor_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao) values (5001, 'CX', 12);
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
    codigo_objeto_custo, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada) values
  (2024, 101, 5001, 1, 55, 2, 'CX', 24),
  (2024, 101, 5002, 1, 55, 1.5, 'KG', 1.5),
  (2024, 101, 5003, 2, 60, 3, 'UN', 3),
  (2024, 102, 5002, 1, 55, 4, 'KG', 4);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo)
  select 6000 + g, 'PARAFUSO SEXTAVADO M' || g, 'UN', 1, 1 from generate_series(1, 150) g;
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
    codigo_objeto_custo, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada)
  select 2024, 104, 6000 + g, 1, 55, g, 'UN', g from generate_series(1, 150) g;
)SQL");
}

class ImprimeRequisicao : public FixtureEstoqueCota {
protected:
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundoEstoque() + sqlRequisicoes()); }

    // The next preview, printed to a PDF through its print button; the pages as text.
    void esperaVisualizacao(const QString &nome, int *vezes = nullptr)
    {
        const QString pdf = pasta.filePath(nome);
        auto paginas = std::make_shared<QStringList>();
        dialogs->onModal(QStringLiteral("F_Preview"), [this, pdf, paginas, vezes](QDialog *w) {
            if (vezes)
                ++*vezes;
            auto *p = static_cast<TF_Preview *>(w);
            dialogs->onModal(QStringLiteral("PrintDialog1"), [pdf](QDialog *d) {
                Impressora().setOutputFormat(QPrinter::PdfFormat);
                Impressora().setOutputFileName(pdf);
                d->done(QDialog::Accepted);
            });
            p->B_Imprime->click();
            *paginas = pdfPaginas(pdf);
            w->close();
        });
        m_ultimas = paginas;
    }
    QStringList ultimas() const { return m_ultimas ? *m_ultimas : QStringList(); }

    static QString linha(const QString &pagina, const QString &parte)
    {
        for (const QString &l : pagina.split(QLatin1Char('\n')))
            if (l.contains(parte))
                return l.simplified();
        return {};
    }

    QTemporaryDir pasta;
    std::shared_ptr<QStringList> m_ultimas;
};

TEST_F(ImprimeRequisicao, SoOsTitulosDasQuantidadesAlinhamADireita)
{
    TF_Imprime_Requisicao r;
    QStringList direita, esquerda;
    for (ReportLabel *l : r.ColumnHeaderBand1->findChildren<ReportLabel *>())
        if (l->top() >= 20) // the column titles, under the line
            ((l->alignment & Qt::AlignRight) ? direita : esquerda) << l->caption;
    std::sort(direita.begin(), direita.end());
    EXPECT_EQ(direita, (QStringList{QStringLiteral("Quantidade"), QStringLiteral("Quantidade Principal")}));
    for (const char *t : {"Obj. Custo", "Almox.", "Valor", "Código", "Material"})
        EXPECT_TRUE(esquerda.contains(QString::fromUtf8(t))) << t;
}

TEST_F(ImprimeRequisicao, CabecalhoLinhasDosItensETotal)
{
    int vezes = 0;
    esperaVisualizacao(QStringLiteral("101.pdf"), &vezes);
    EXPECT_TRUE(TF_Imprime_Requisicao::Imprime(nullptr, 2024, 101));
    dialogs->verifyAllConsumed();
    ASSERT_EQ(vezes, 1);
    const QStringList paginas = ultimas();
    ASSERT_EQ(paginas.size(), 1);
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QFile::remove(QStringLiteral("/tmp/shots/requisicao_101.pdf"));
    QFile::copy(pasta.filePath(QStringLiteral("101.pdf")), QStringLiteral("/tmp/shots/requisicao_101.pdf"));
    const QString &p = paginas[0];
    EXPECT_EQ(linha(p, QStringLiteral("Requisição :")), QStringLiteral("Requisição : 2024 / 000000101"));
    EXPECT_FALSE(p.contains(QStringLiteral("Funcionário")));
    EXPECT_EQ(linha(p, QStringLiteral("Data :")),
              QStringLiteral("Data : 05/03/2024 Solicitante : JSILVA Atendida : Não"));
    EXPECT_EQ(linha(p, QStringLiteral("Código")),
              QStringLiteral("Código Material Obj. Custo Almox. Quantidade Un. Quantidade Principal Un. Valor"));
    // Typed quantity and unit, then in the stock unit; value at the average cost of the date.
    EXPECT_EQ(linha(p, QStringLiteral("5001")), QStringLiteral("5001 ROLAMENTO 6205 55 1 2,000 CX 24,000 UN 262,15"));
    EXPECT_EQ(linha(p, QStringLiteral("5002")), QStringLiteral("5002 GRAXA LÍTIO 55 1 1,500 KG 1,500 KG 7,50"));
    EXPECT_EQ(linha(p, QStringLiteral("5003")), QStringLiteral("5003 CORREIA EM V 60 2 3,000 UN 3,000 UN 0,00"));
    EXPECT_EQ(linha(p, QStringLiteral("Total de Itens")), QStringLiteral("Total de Itens : 3"));
    EXPECT_TRUE(p.contains(QStringLiteral("Emissão:")));
    EXPECT_TRUE(p.contains(QStringLiteral("Página:")));
    // The lines in the item query's order, the total under them.
    EXPECT_LT(p.indexOf(QStringLiteral("5001 ")), p.indexOf(QStringLiteral("5002 ")));
    EXPECT_LT(p.indexOf(QStringLiteral("5003 ")), p.indexOf(QStringLiteral("Total de Itens")));
}

// An employee's requisition names the employee under the title; the caller's
// view decides, not the requisition alone.
TEST_F(ImprimeRequisicao, LinhaDoFuncionarioSoNaVisaoDeFuncionarios)
{
    esperaVisualizacao(QStringLiteral("102.pdf"));
    EXPECT_TRUE(TF_Imprime_Requisicao::Imprime(nullptr, 2024, 102));
    dialogs->verifyAllConsumed();
    QString p = ultimas().value(0);
    EXPECT_EQ(linha(p, QStringLiteral("Funcionário:")), QStringLiteral("Funcionário: JOSÉ DA SILVA"));
    EXPECT_TRUE(linha(p, QStringLiteral("Data :")).endsWith(QStringLiteral("Atendida : Sim")));
    EXPECT_LT(p.indexOf(QStringLiteral("Requisição :")), p.indexOf(QStringLiteral("Funcionário:")));
    EXPECT_LT(p.indexOf(QStringLiteral("Funcionário:")), p.indexOf(QStringLiteral("Data :")));

    // The record window's own datasets, the list showing materials: no employee line.
    TF_Imprime_Requisicao r;
    ASSERT_TRUE(r.CarregaRequisicao(2024, 102));
    Query cabecalho, itens;
    cabecalho.setSql(r.Q_Requisicao->sql());
    itens.setSql(r.Q_Item_Requisicao->sql());
    for (Query *q : {&cabecalho, &itens}) {
        q->paramByName(QStringLiteral("ANO_REQUISICAO")).setAsInteger(2024);
        q->paramByName(QStringLiteral("NUMERO_REQUISICAO")).setAsInteger(102);
        q->open();
    }
    esperaVisualizacao(QStringLiteral("102m.pdf"));
    EXPECT_TRUE(TF_Imprime_Requisicao::Imprime(nullptr, &cabecalho, &itens, false));
    dialogs->verifyAllConsumed();
    p = ultimas().value(0);
    EXPECT_FALSE(p.contains(QStringLiteral("Funcionário")));
    EXPECT_FALSE(p.contains(QStringLiteral("JOSÉ DA SILVA")));
    EXPECT_EQ(linha(p, QStringLiteral("Total de Itens")), QStringLiteral("Total de Itens : 1"));
    // The datasets are back where they were.
    EXPECT_EQ(itens.currentRow(), 0);
}

// Without items nothing is previewed (an unscripted preview would fail the test).
TEST_F(ImprimeRequisicao, SemItensNadaEMostrado)
{
    EXPECT_FALSE(TF_Imprime_Requisicao::Imprime(nullptr, 2024, 103));
    EXPECT_FALSE(TF_Imprime_Requisicao::Imprime(nullptr, 2024, 999));
    TF_Imprime_Requisicao r;
    ASSERT_TRUE(r.CarregaRequisicao(2024, 103));
    EXPECT_FALSE(TF_Imprime_Requisicao::Imprime(nullptr, r.Q_Requisicao, r.Q_Item_Requisicao, false));
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());
}

// 150 items: every page repeats the title and the column header and numbers
// itself; the count prints once, on the last page, after the last item.
TEST_F(ImprimeRequisicao, MuitosItensCabecalhoEmCadaPaginaTotalUmaVez)
{
    esperaVisualizacao(QStringLiteral("104.pdf"));
    EXPECT_TRUE(TF_Imprime_Requisicao::Imprime(nullptr, 2024, 104));
    dialogs->verifyAllConsumed();
    const QStringList paginas = ultimas();
    ASSERT_GE(paginas.size(), 3);
    int itens = 0, totais = 0;
    for (int i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString &p = paginas[i];
        EXPECT_EQ(linha(p, QStringLiteral("Requisição :")), QStringLiteral("Requisição : 2024 / 000000104"));
        EXPECT_TRUE(linha(p, QStringLiteral("Data :")).startsWith(QStringLiteral("Data : 08/03/2024")));
        EXPECT_FALSE(linha(p, QStringLiteral("Quantidade Principal")).isEmpty());
        EXPECT_TRUE(linha(p, QStringLiteral("Página:")).contains(QStringLiteral("Página: %1").arg(i + 1)));
        itens += int(p.count(QRegularExpression(QStringLiteral("PARAFUSO SEXTAVADO M\\d+"))));
        totais += int(p.count(QStringLiteral("Total de Itens")));
        // The titles come before the first line of the page.
        EXPECT_LT(p.indexOf(QStringLiteral("Quantidade Principal")), p.indexOf(QStringLiteral("PARAFUSO")));
    }
    EXPECT_EQ(itens, 150);
    EXPECT_EQ(totais, 1);
    EXPECT_EQ(linha(paginas.last(), QStringLiteral("Total de Itens")), QStringLiteral("Total de Itens : 150"));
    EXPECT_GT(paginas.last().indexOf(QStringLiteral("Total de Itens")),
              paginas.last().indexOf(QStringLiteral("PARAFUSO SEXTAVADO M150")));
}

// Each run counts again: a report printed twice shows the same total.
TEST_F(ImprimeRequisicao, TotalNaoAcumulaEntreImpressoes)
{
    TF_Imprime_Requisicao r;
    ASSERT_TRUE(r.CarregaRequisicao(2024, 101));
    for (int i = 0; i < 2; ++i) {
        const QString pdf = pasta.filePath(QStringLiteral("vez%1.pdf").arg(i));
        r.QuickRep1->exportPdf(pdf);
        EXPECT_EQ(linha(pdfPaginas(pdf).value(0), QStringLiteral("Total de Itens")), QStringLiteral("Total de Itens : 3"));
    }
}

} // namespace
