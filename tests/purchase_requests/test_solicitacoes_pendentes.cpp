// The pending requests of a material: with the write-off of requests in use, a
// request counts until it is written off by the base date; without it, until its
// purchase process has a purchase order, and the request being edited never lists
// itself. Company and warehouse 0 mean any; the base date's time is ignored.
#include "FixtureAnexos.h"
#include "U_SolicitacoesPendentes.h"

#include <QToolButton>

namespace {

// Requests of material 7001 (year 2026) against the base date 15/03/2026:
//   1  10,00 on 01/03, written off on 10/03        4  4,00 on 16/03 (after the base date)
//   2  10,00 on 02/03, written off on 20/03        5  3,00 not approved
//   3   7,50 on 15/03 at 23:30                     6  2,00 already in a purchase item
//   10  9,00 on 03/03, its process has an order    7  5,00 of material 7002
//   11  1,25 on 04/03, its process has no order    8  6,00 company 2, warehouse 3, on 07/03
//   12 20,00 on 05/03, the request being edited    9  1.500,00 warehouse 2, on 06/03
const char *const sqlPendentes = R"SQL(
insert into vexor_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, codigo_fornecedor, data)
  values (2026, 900, 1, 1, '2026-03-04');
insert into vexor_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa, codigo_material,
       codigo_almoxarifado, data, quantidade, aprovado, data_baixa, id_item_compra, ano_processo, numero_processo) values
  (2026, 101, 1, 7001, 1, '2026-03-01 09:00', 10, 'S', '2026-03-10 17:00', null, null, null),
  (2026, 102, 1, 7001, 1, '2026-03-02', 10, 'P', '2026-03-20', null, null, null),
  (2026, 103, 1, 7001, 1, '2026-03-15 23:30', 7.5, 'S', null, null, null, null),
  (2026, 104, 1, 7001, 1, '2026-03-16', 4, 'S', null, null, null, null),
  (2026, 105, 1, 7001, 1, '2026-03-01', 3, 'N', null, null, null, null),
  (2026, 106, 1, 7001, 1, '2026-03-01', 2, 'S', null, 55, null, null),
  (2026, 107, 1, 7002, 1, '2026-03-01', 5, 'S', null, null, null, null),
  (2026, 108, 2, 7001, 3, '2026-03-07', 6, 'S', null, null, null, null),
  (2026, 109, 1, 7001, 2, '2026-03-06', 1500, 'S', null, null, null, null),
  (2026, 110, 1, 7001, 1, '2026-03-03', 9, 'S', null, null, 2026, 900),
  (2026, 111, 1, 7001, 1, '2026-03-04', 1.25, 'P', null, null, 2026, 901),
  (2026, 112, 1, 7001, 1, '2026-03-05', 20, 'P', null, null, null, null);
)SQL";

// Loads the requests once for the suite, since the tests only read them, and varies the
// configuration row that selects the rule. Expectations are compared as the text the grid
// displays, so number format and row order are tested along with the selection.
class SolicitacoesPendentes : public FixtureAnexos {
protected:
    static void SetUpTestSuite()
    {
        // The world goes in first: the pending requests name companies, materials and warehouses
        // that their own script does not insert.
        TestDatabase::instance().exec(sqlMundoSolicitacoes());
        TestDatabase::instance().exec(QString::fromUtf8(sqlPendentes));
    }
    void SetUp() override
    {
        FixtureAnexos::SetUp();
        // Leaves the configuration empty, so that each test chooses its rule through usaBaixa or,
        // by not calling it, runs without a row.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor.config_vexor"));
    }
    // Adds a row and does not replace one. Calling it twice without a delete in between would
    // leave two configuration rows.
    void usaBaixa(int valor)
    {
        TestDatabase::instance().exec(
            QStringLiteral("insert into vexor.config_vexor (utiliza_baixa_solicit_compra) values (%1)").arg(valor));
    }
    // "número quantidade" per listed row, in the grid's order.
    static QStringList linhas(TF_SolicitacoesPendentes &w)
    {
        // Reads through the grid's model and not the query, so request 109 comes out as "109
        // 1.500,00", with the separators the user sees.
        QStringList out;
        TDBGrid *g = w.grdSolicitacoesPendentes;
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << celula(g, r, QStringLiteral("NUMERO_SOLICITACAO")) + QLatin1Char(' ')
                       + celula(g, r, QStringLiteral("QUANTIDADE"));
        return out;
    }
};

TEST_F(SolicitacoesPendentes, WindowShowsOneReadOnlyGridWithItsColumnsAndNoExtraButtons)
{
    usaBaixa(0);
    TF_SolicitacoesPendentes w;
    EXPECT_EQ(w.objectName(), QStringLiteral("F_SolicitacoesPendentes"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Solicitações Pendentes"));
    EXPECT_EQ(w.findChild<Query *>(QStringLiteral("Q_SolicitacoesPendentes")), w.Q_SolicitacoesPendentes);
    EXPECT_EQ(w.findChild<TDBGrid *>(QStringLiteral("grdSolicitacoesPendentes")), w.grdSolicitacoesPendentes);
    for (const char *nome : {"B_Localiza", "b_detalhe", "b_imprime"}) {
        auto *b = w.findChild<QToolButton *>(QString::fromLatin1(nome));
        // Stops here if a button is missing, since the next line dereferences the pointer.
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_TRUE(b->isHidden()) << nome;
    }
    w.atualiza_Grid(112, 2026, QDateTime(QDate(2026, 3, 15), QTime(8, 0)), 1, 1, 7001);
    EXPECT_EQ(titulos(w.grdSolicitacoesPendentes),
              (QStringList{"Empresa", "Data", "Ano", "Número", "Quantidade"}));
    EXPECT_TRUE(w.grdSolicitacoesPendentes->isReadOnly());
    // The first row is request 101, stored with the time 09:00, of which the column shows only the
    // date.
    EXPECT_EQ(celula(w.grdSolicitacoesPendentes, 0, QStringLiteral("DATA")), QStringLiteral("01/03/2026"));
    EXPECT_EQ(celula(w.grdSolicitacoesPendentes, 0, QStringLiteral("CODIGO_EMPRESA")), QStringLiteral("1"));
    EXPECT_EQ(celula(w.grdSolicitacoesPendentes, 0, QStringLiteral("ANO_SOLICITACAO")), QStringLiteral("2026"));
}

// Runs the same requests through both rules and several filters, comparing the listed rows and the
// total in the footer.
TEST_F(SolicitacoesPendentes, ListsWhatIsStillPendingUnderEitherRule)
{
    // Request 103 was made at 23:30 on this day, after the 08:00 given here, and is expected in
    // the lists for its warehouse all the same.
    const QDateTime base(QDate(2026, 3, 15), QTime(8, 0));
    // With write-off, 101 shows 0,00 because 10/03 is before the base date, while 102, written off
    // on 20/03, still counts 10: 0 + 10 + 9 + 1,25 + 20 + 7,50 = 47,75. Without it, 101 counts 10
    // again, while 110 drops out for its order and 112 as the edited request: 10 + 10 + 1,25 +
    // 7,50 = 28,75. With no number given, 112 returns and the total is 48,75.
    const struct {
        const char *caso;
        int baixa;
        Value numero, empresa, almoxarifado;
        QStringList linhas;
        // The footer text starts with a space when there is a total, and is entirely empty when no
        // row is listed.
        QString total;
    } casos[] = {
        {"with write-off: written off by the base date shows 0, later 10, the edited request is listed", 1, 112, 1, 1,
         {"101 0,00", "102 10,00", "110 9,00", "111 1,25", "112 20,00", "103 7,50"}, " 47,75"},
        {"without write-off: no request with a purchase order, never the edited one", 0, 112, 1, 1,
         {"101 10,00", "102 10,00", "111 1,25", "103 7,50"}, " 28,75"},
        {"without write-off, any company and warehouse, ordered by company then date", 0, 112, 0, 0,
         {"101 10,00", "102 10,00", "111 1,25", "109 1.500,00", "103 7,50", "108 6,00"}, " 1.534,75"},
        {"without write-off, a request not yet numbered leaves none out", 0, Value(), 1, 1,
         {"101 10,00", "102 10,00", "111 1,25", "112 20,00", "103 7,50"}, " 48,75"},
        {"with write-off, warehouse 2 of company 1", 1, 112, 1, 2, {"109 1.500,00"}, " 1.500,00"},
        {"with write-off, company 2 has nothing in warehouse 1: no total either", 1, 112, 2, 1, {}, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Removes the row of the previous case, as usaBaixa only inserts.
        TestDatabase::instance().exec(QStringLiteral("delete from vexor.config_vexor"));
        usaBaixa(c.baixa);
        TF_SolicitacoesPendentes w;
        // The warehouse comes before the company in this call, the reverse of the order in the
        // struct. Both are plain numbers, so swapping them would go unnoticed by the compiler.
        w.atualiza_Grid(c.numero, 2026, base, c.almoxarifado, c.empresa, 7001);
        EXPECT_EQ(linhas(w), c.linhas);
        // The total sits in the footer of the first column, not under the quantities.
        EXPECT_EQ(w.grdSolicitacoesPendentes->footerText(0), c.total);
    }
}

// No call to usaBaixa, so the table stays as SetUp emptied it. The same request, warehouse,
// company and day list rows under either setting, which leaves the missing row as the reason for
// the empty result. A null QTime beside a valid date counts as midnight.
TEST_F(SolicitacoesPendentes, WithoutAConfigurationRowNothingIsListed)
{
    TF_SolicitacoesPendentes w;
    w.atualiza_Grid(112, 2026, QDateTime(QDate(2026, 3, 15), QTime()), 1, 1, 7001);
    EXPECT_TRUE(w.Q_SolicitacoesPendentes->isEmpty());
}

TEST_F(SolicitacoesPendentes, ShownModallyByTheRecordWindowsButton)
{
    usaBaixa(1);
    QString visto;
    // Registered before the window is opened, because a modal call does not return until the
    // dialog is closed, which the reject in this handler does. The footer is copied out here,
    // while the window is certain to exist.
    dialogs->onModal(QStringLiteral("F_SolicitacoesPendentes"), [&](QDialog *d) {
        auto *w = qobject_cast<TF_SolicitacoesPendentes *>(d);
        ASSERT_NE(w, nullptr);
        visto = w->grdSolicitacoesPendentes->footerText(0);
        d->reject();
    });
    TF_SolicitacoesPendentes::Mostra(nullptr, 112, 2026, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), 1, 1, 7001);
    // With 02/03 as base date, only requests 101 and 102 are early enough. Both were written off
    // later, on 10/03 and 20/03, so each still counts in full: 10 + 10 = 20.
    EXPECT_EQ(visto, QStringLiteral(" 20,00"));
}

} // namespace
