// The quota details: the requisitions behind "Consumido" (issues in the
// quota's months, to the end of the last day, of the company's warehouses)
// and "Não Retirado" (reservations of requisitions dated in those months), and
// nothing opened when the figure is null.
#include "FixtureEstoqueCota.h"
#include "Query.h"
#include "U_Requisicao_Novo_Cota_Consumo.h"

#include <QDialog>
#include <QToolButton>

namespace {

using Cota = TF_Requisicao_Novo_Cota_Consumo::Cota;
using Detalhe = TF_Requisicao_Novo_Cota_Consumo::Detalhe;

// A quarterly quota of 5001 for cost object 55 in 2024; November's period is
// October and November. Requisitions:
//   200 (30/09) issued 5 before the period; 201 (15/10) issued 4; 202 (30/11)
//   issued 3 at 23:00 of the period's last day; 203 issued 7 in the other
//   company's warehouse; 204 issued 2 to cost object 60; 201 of 2023 exists too
//   (same number, another year);
//   210 (05/11) reserves 6 of its 6; 211 (01/08) reserves 2, before the period;
//   212 (10/11) reserves 9 in the other company's warehouse.
QString sqlCota()
{
    return QStringLiteral(R"SQL(
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
  values (1, 55, 5001, 2024, 'T', 50);
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa) values
  (2024, 200, '2024-09-28', 'JSILVA', 1), (2024, 201, '2024-10-14', 'MSOUZA', 1),
  (2024, 202, '2024-11-29', 'JSILVA', 1), (2024, 203, '2024-10-20', 'PALVES', 2),
  (2024, 204, '2024-10-21', 'JSILVA', 1), (2023, 201, '2023-10-14', 'ANTIGO', 1),
  (2024, 210, '2024-11-05', 'MSOUZA', 1), (2024, 211, '2024-08-01', 'JSILVA', 1),
  (2024, 212, '2024-11-10', 'PALVES', 2);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              ano_documento, documento, quantidade, codigo_objeto_custo) values
  (5001, 1, '2024-09-30 10:00', 'S', 'REQ', 2024, 200, 5, 55),
  (5001, 1, '2024-10-15 09:00', 'S', 'REQ', 2024, 201, 4, 55),
  (5001, 2, '2024-11-30 23:00', 'S', 'REQ', 2024, 202, 3, 55),
  (5001, 3, '2024-10-20 08:00', 'S', 'REQ', 2024, 203, 7, 55),
  (5001, 1, '2024-10-21 08:00', 'S', 'REQ', 2024, 204, 2, 60);
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
                                       codigo_objeto_custo, quantidade_requisitada) values
  (2024, 210, 5001, 1, 55, 6), (2024, 211, 5001, 1, 55, 2), (2024, 212, 5001, 3, 55, 9);
)SQL");
}

const Cota kNovembro{1, 2024, 55, 5001, 10, 11};

class CotaConsumo : public FixtureEstoqueCota {
protected:
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundoEstoque() + sqlCota()); }

    struct Linha {
        QString requisicao, ano, dataConsumo, quantidade, solicitante, data;
        bool operator==(const Linha &o) const = default;
    };
    static QList<Linha> linhas(TF_Requisicao_Novo_Cota_Consumo &w)
    {
        QList<Linha> l;
        for (int i = 0; i < w.DBGrid1->gridModel()->rowCount(); ++i)
            l << Linha{celula(w.DBGrid1, i, "NUMERO_REQUISICAO"), celula(w.DBGrid1, i, "ANO_REQUISICAO"),
                       celula(w.DBGrid1, i, "DATA_SALDO"), celula(w.DBGrid1, i, "QUANTIDADE"),
                       celula(w.DBGrid1, i, "SOLICITANTE"), celula(w.DBGrid1, i, "DATA")};
        return l;
    }
    // The quota routine's figure for November, as the approval window shows it.
    QString figura(const char *funcao)
    {
        return valorSql(conn, QStringLiteral("select vexor_mat_pkg_cota_consumo.%1(1, 55, 5001, 2024, 11)")
                                  .arg(QLatin1String(funcao)));
    }
};

TEST_F(CotaConsumo, ConsumidoListaAsSaidasDoPeriodoDaEmpresa)
{
    TF_Requisicao_Novo_Cota_Consumo w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Detalhes Cota Consumo"));
    w.Abre(Detalhe::Consumido, kNovembro);
    EXPECT_EQ(w.consulta(), w.Q_Consumido);
    EXPECT_EQ(titulos(w.DBGrid1),
              (QStringList{"Requisição", "Ano", "Data Consumo", "Quantidade", "Solicitante", "Data Requisição"}));
    // 200 is before the period, 203 another company's, 204 another cost object;
    // 202 counts up to the end of the last day; 201 of 2023 is not this issue's.
    const QList<Linha> esperadas = {{"201", "2024", "15/10/2024", "4,00", "MSOUZA", "14/10/2024"},
                                    {"202", "2024", "30/11/2024", "3,00", "JSILVA", "29/11/2024"}};
    EXPECT_EQ(linhas(w), esperadas);
    // The list adds up to the figure it explains.
    EXPECT_EQ(figura("consumido").toDouble(), 7);
}

TEST_F(CotaConsumo, NaoRetiradoListaAsReservasDoPeriodo)
{
    TF_Requisicao_Novo_Cota_Consumo w;
    w.Abre(Detalhe::NaoRetirado, kNovembro);
    EXPECT_EQ(w.consulta(), w.Q_NaoRetirado);
    const QList<Linha> esperadas = {{"210", "2024", "", "6,00", "MSOUZA", "05/11/2024"}};
    EXPECT_EQ(linhas(w), esperadas);
    EXPECT_EQ(figura("requisitado").toDouble(), 6);

    // The same window for the other list shows that one.
    w.Abre(Detalhe::Consumido, kNovembro);
    EXPECT_EQ(linhas(w).size(), 2);
    // A monthly period of August: only 211's reservation.
    w.Abre(Detalhe::NaoRetirado, Cota{1, 2024, 55, 5001, 8, 8});
    ASSERT_EQ(linhas(w).size(), 1);
    EXPECT_EQ(linhas(w)[0].requisicao, QStringLiteral("211"));
}

// The quota labels: a null figure opens nothing; a figure opens the list modally.
TEST_F(CotaConsumo, RotuloComFiguraNulaNaoAbreNada)
{
    EXPECT_FALSE(TF_Requisicao_Novo_Cota_Consumo::Mostra(nullptr, Value(), Detalhe::Consumido, kNovembro));
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());

    int linhasVistas = -1;
    dialogs->onModal(QStringLiteral("F_Requisicao_Novo_Cota_Consumo"), [&](QDialog *d) {
        auto *w = static_cast<TF_Requisicao_Novo_Cota_Consumo *>(d);
        linhasVistas = w->DBGrid1->gridModel()->rowCount();
        w->B_Sair->click();
    });
    EXPECT_TRUE(TF_Requisicao_Novo_Cota_Consumo::Mostra(nullptr, Value(6.0), Detalhe::NaoRetirado, kNovembro));
    dialogs->verifyAllConsumed();
    EXPECT_EQ(linhasVistas, 1);
}

} // namespace
