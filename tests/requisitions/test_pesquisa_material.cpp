// The material search of the requisition item window: the stock list follows
// the highlighted material (active stock records of one company's warehouses,
// most available first), and OK hands back the material, the warehouse and the
// available quantity as a whole number; an empty stock list and Cancel hand
// back nothing.
#include "FixtureEstoqueCota.h"
#include "Query.h"
#include "U_PesquisaMaterial.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// As the item window asks: materials of type 'M' that are not blocked.
const QString SqlMateriais = QStringLiteral(
    "SELECT M.Codigo_Material \"Material\", M.Nome \"Nome\" FROM VEXOR_MAT.Material M"
    " WHERE M.TIPO_MATERIAL = 'M'"
    "   AND 'B' <> COALESCE((SELECT H.TIPO FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
    "                         WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL ORDER BY H.DATA DESC LIMIT 1), 'D')");

// A requisition of company 1 whose open item reserves `quantidade` of 5001 in warehouse 1.
QString sqlReserva(int quantidade)
{
    return QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, codigo_empresa)"
                          " values (2026, 900, localtimestamp(0), 1);"
                          "insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material,"
                          " codigo_almoxarifado, quantidade_requisitada) values (2026, 900, 5001, 1, %1)")
        .arg(quantidade);
}

class PesquisaMaterial : public FixtureEstoqueCota {
protected:
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundoEstoque()); }

    void TearDown() override
    {
        valorSql(conn, QStringLiteral("rollback"));
        FixtureEstoqueCota::TearDown();
    }

    // Opens the dialog as the item window does; `script` drives it while it shows.
    Value abre(TF_PesquisaMaterial &d, const std::function<void(TF_PesquisaMaterial *)> &script)
    {
        dialogs->onModal(QStringLiteral("F_PesquisaMaterial"),
                         [&](QDialog *w) { script(static_cast<TF_PesquisaMaterial *>(w)); });
        const Value v = d.Open(SqlMateriais, 1, 2, 1, pgWordSearch);
        dialogs->verifyAllConsumed();
        return v;
    }
    static void procura(TF_PesquisaMaterial *d, const QString &palavra)
    {
        d->Word_Search->setText(palavra);
        d->B_Pesquisa->click();
    }
    // Clicks the row of `grid` whose `campo` shows `texto`, as the user does.
    static void clica(TDBGrid *grid, const QString &campo, const QString &texto)
    {
        const int coluna = grid->columnOfField(campo);
        ASSERT_GE(coluna, 0) << campo.toStdString();
        for (int r = 0; r < grid->gridModel()->rowCount(); ++r) {
            const QModelIndex i = grid->gridModel()->index(r, coluna);
            if (grid->gridModel()->data(i).toString() == texto) {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
                return;
            }
        }
        FAIL() << "no row " << texto.toStdString();
    }
    // The stock list as "warehouse:available" in the order shown.
    static QStringList estoque(TF_PesquisaMaterial *d)
    {
        QStringList l;
        for (int r = 0; r < d->DBGrid2->gridModel()->rowCount(); ++r)
            l << celula(d->DBGrid2, r, QStringLiteral("CODIGO_ALMOXARIFADO")) + QLatin1Char(':')
                     + celula(d->DBGrid2, r, QStringLiteral("ESTOQUE_DISPONIVEL"));
        return l;
    }
};

TEST_F(PesquisaMaterial, EscolheMaterialComOAlmoxarifadoDeMaisEstoqueDisponivel)
{
    struct Caso {
        const char *nome, *sql;
        QStringList lista;
        const char *almoxarifado;
        int quantidade;
    };
    const Caso casos[] = {
        {"76 in the central warehouse, 30 in maintenance's", nullptr, {"1:76,00", "2:30,00"}, "1", 76},
        {"60 reserved in the central one: maintenance's first", "reserva", {"2:30,00", "1:16,00"}, "2", 30},
        {"inactive stock record left out", "update vexor_mat.estoque set ativo = 0 where codigo_material = 5001"
                                            " and codigo_almoxarifado = 2", {"1:76,00"}, "1", 76},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        valorSql(conn, QStringLiteral("begin"));
        // A reservation is the suite user's own item; the stock record is the stock module's.
        if (c.sql && qstrcmp(c.sql, "reserva") == 0)
            valorSql(conn, sqlReserva(60));
        else if (c.sql)
            TestDatabase::instance().exec(QString::fromUtf8(c.sql));
        TF_PesquisaMaterial d;
        d.CodigoEmpresa = 1;
        const Value v = abre(d, [&](TF_PesquisaMaterial *p) {
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Pesquisa Material"));
            EXPECT_EQ(p->GroupBox1->title(), QStringLiteral("Estoque Disponível"));
            EXPECT_EQ(titulos(p->DBGrid2), (QStringList{"Código", "Almoxarifado", "Disponível"}));
            EXPECT_EQ(p->ComboBox1->currentText(), QStringLiteral("Nome"));
            EXPECT_EQ(p->ComboBox2->currentText(), QStringLiteral("Contendo"));
            EXPECT_EQ(QApplication::focusWidget(), p->Word_Search);
            procura(p, QStringLiteral("rolamento"));
            ASSERT_EQ(p->Query->recordCount(), 1);
            EXPECT_EQ(estoque(p), c.lista);
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            p->grab().save(QStringLiteral("/tmp/shots/pesquisa_material.png"));
            EXPECT_EQ(celula(p->DBGrid2, 0, QStringLiteral("NOME")),
                      c.almoxarifado[0] == '1' ? QStringLiteral("ALMOXARIFADO CENTRAL")
                                               : QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
            p->B_OK->click();
        });
        EXPECT_EQ(v.toLongLong(), 5001);
        EXPECT_EQ(d.CodigoMaterial, QStringLiteral("5001"));
        EXPECT_EQ(d.CodigoAlmoxarifado, QString::fromUtf8(c.almoxarifado));
        EXPECT_EQ(d.QuantidadeMaterial, c.quantidade);
        EXPECT_FALSE(d.EstoqueVazio());
        valorSql(conn, QStringLiteral("rollback"));
        TestDatabase::instance().exec(QStringLiteral("update vexor_mat.estoque set ativo = 1"));
    }
}

// Moving through the materials moves the stock list; a click on a stock row
// chooses that warehouse at once, the best one or not.
TEST_F(PesquisaMaterial, ListaDeEstoqueSegueOMaterialDestacadoECliqueEscolhe)
{
    TF_PesquisaMaterial d;
    const Value v = abre(d, [&](TF_PesquisaMaterial *p) {
        // All materials at opening: the stock list is the first one's.
        ASSERT_EQ(p->Query->recordCount(), 3);
        struct Passo {
            const char *nome;
            QStringList lista;
        };
        const Passo passos[] = {
            {"GRAXA LÍTIO", {"1:40,00"}},
            {"CORREIA EM V", {}},
            {"ROLAMENTO 6205", {"1:76,00", "2:30,00"}},
        };
        for (const Passo &s : passos) {
            SCOPED_TRACE(s.nome);
            clica(p->DBGrid1, QStringLiteral("Nome"), QString::fromUtf8(s.nome));
            EXPECT_EQ(estoque(p), s.lista);
        }
        // A second search replaces the first, and the list follows it.
        procura(p, QStringLiteral("graxa"));
        EXPECT_EQ(estoque(p), QStringList{"1:40,00"});
        procura(p, QStringLiteral("6205"));
        EXPECT_EQ(estoque(p), (QStringList{"1:76,00", "2:30,00"}));
        clica(p->DBGrid2, QStringLiteral("NOME"), QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
        EXPECT_FALSE(p->isVisible());
    });
    EXPECT_EQ(v.toLongLong(), 5001);
    EXPECT_EQ(d.CodigoAlmoxarifado, QStringLiteral("2"));
    EXPECT_EQ(d.QuantidadeMaterial, 30);
    EXPECT_FALSE(d.EstoqueVazio());
}

// Without stock records of the company (or any), OK hands back the material
// with no warehouse and nothing available; Cancel hands back nothing.
TEST_F(PesquisaMaterial, EstoqueVazioECancela)
{
    struct Caso {
        const char *palavra;
        int empresa;
        const char *material;
    };
    const Caso casos[] = {
        {"correia", 1, "5003"}, // no stock record anywhere
        {"graxa", 2, "5002"},   // stocked only in the other company
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.palavra);
        TF_PesquisaMaterial d;
        d.CodigoEmpresa = c.empresa;
        const Value v = abre(d, [&](TF_PesquisaMaterial *p) {
            procura(p, QString::fromUtf8(c.palavra));
            ASSERT_EQ(p->Query->recordCount(), 1);
            EXPECT_EQ(p->DBGrid2->gridModel()->rowCount(), 0);
            p->B_OK->click();
        });
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.material));
        EXPECT_EQ(d.CodigoMaterial, QString::fromUtf8(c.material));
        EXPECT_TRUE(d.EstoqueVazio());
        EXPECT_TRUE(d.CodigoAlmoxarifado.isEmpty());
        EXPECT_EQ(d.QuantidadeMaterial, 0);
    }

    // Cancel, by button and by Esc, after a material with stock was highlighted.
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancela");
        TF_PesquisaMaterial d;
        const Value v = abre(d, [&](TF_PesquisaMaterial *p) {
            procura(p, QStringLiteral("rolamento"));
            EXPECT_EQ(p->DBGrid2->gridModel()->rowCount(), 2);
            if (esc) {
                p->DBGrid1->setFocus();
                QTest::keyClick(p->DBGrid1, Qt::Key_Escape);
            } else {
                p->B_Cancela->click();
            }
        });
        EXPECT_TRUE(v.isNull());
        EXPECT_TRUE(d.CodigoMaterial.isEmpty());
        EXPECT_TRUE(d.CodigoAlmoxarifado.isEmpty());
        EXPECT_EQ(d.QuantidadeMaterial, 0);
        EXPECT_TRUE(d.EstoqueVazio());
    }
}

// Only the warehouses of the caller's company, or of the session's when the
// caller gives none.
TEST_F(PesquisaMaterial, SoAlmoxarifadosDaEmpresa)
{
    struct Caso {
        int empresa, sessao;
        QStringList lista;
    };
    const Caso casos[] = {
        {0, 1, {"1:76,00", "2:30,00"}},
        {0, 2, {"3:500,00"}},
        {2, 1, {"3:500,00"}},
        {1, 2, {"1:76,00", "2:30,00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.empresa << " in session of " << c.sessao);
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(%1)").arg(c.sessao));
        TF_PesquisaMaterial d;
        d.CodigoEmpresa = c.empresa;
        abre(d, [&](TF_PesquisaMaterial *p) {
            procura(p, QStringLiteral("rolamento"));
            EXPECT_EQ(estoque(p), c.lista);
            p->B_OK->click();
        });
        EXPECT_EQ(d.CodigoAlmoxarifado, c.lista.first().section(QLatin1Char(':'), 0, 0));
    }
}

// The available quantity comes back as a whole number, halves to the even one.
TEST_F(PesquisaMaterial, QuantidadeDisponivelArredondadaAoParNasMetades)
{
    struct Caso {
        const char *disponivel;
        int quantidade;
    };
    const Caso casos[] = {
        {"0.4", 0}, {"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"3.5", 4},
        {"2.49", 2}, {"2.51", 3}, {"0", 0}, {"-0.5", 0}, {"-1.5", -2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.disponivel);
        // 40 in stock: an issue leaves what the case needs.
        // The issue is the stock module's: written as the superuser, taken back below.
        TestDatabase::instance().exec(QStringLiteral("insert into vexor_mat.conta_corrente_estoque (codigo_material,"
                                                     " codigo_almoxarifado, data_saldo, operacao, especie, quantidade)"
                                                     " values (5002, 1, '2024-02-01', 'S', 'REQ', 40 - %1)")
                                          .arg(QString::fromUtf8(c.disponivel)));
        TF_PesquisaMaterial d;
        abre(d, [&](TF_PesquisaMaterial *p) {
            procura(p, QStringLiteral("graxa"));
            ASSERT_EQ(p->DBGrid2->gridModel()->rowCount(), 1);
            p->B_OK->click();
        });
        EXPECT_EQ(d.QuantidadeMaterial, c.quantidade);
        EXPECT_EQ(d.CodigoAlmoxarifado, QStringLiteral("1"));
        TestDatabase::instance().exec(QStringLiteral("delete from vexor_mat.conta_corrente_estoque where"
                                                     " codigo_material = 5002 and data_saldo = '2024-02-01'"));
    }
    // Figures no int holds stay within its range.
    EXPECT_EQ(TF_PesquisaMaterial::QuantidadeInteira(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(TF_PesquisaMaterial::QuantidadeInteira(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(TF_PesquisaMaterial::QuantidadeInteira(std::nan("")), 0);
}

} // namespace
