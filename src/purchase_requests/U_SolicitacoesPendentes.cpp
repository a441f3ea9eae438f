/*
 * Builds one query that lists a material's open purchase requests and shows its rows in a
 * read-only grid with a quantity total. The constructor joins three variants of the same select,
 * made by conjunto, and the configuration flag decides in the database which of them yield rows.
 * Mostra is the whole path: it creates the window, has atualiza_Grid bind the parameters and open
 * the query, and then runs the window modally.
 */
#include "U_SolicitacoesPendentes.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Query.h"
#include "WaitCursor.h"

#include <QBoxLayout>
#include <QToolButton>

namespace {
// One set of rows: the requests of the material still open to purchase, of the
// company and warehouse asked for (0: any), when the configuration row says the
// set applies. `semBaixar` and `baixada` are the two quantity columns.
QStringList conjunto(const QString &usaBaixa, const QString &semBaixar, const QString &baixada,
                     const QList<QStringList> &condicoes)
{
    // The join on the configuration flag works as a switch: with the flag at 1, the set built with
    // usaBaixa "0" joins to nothing and returns no rows, so the three sets can stay in one
    // statement. The left join to the stock table can repeat a request once per stock row of the
    // material; "distinct" folds the copies back into one, without which the sums outside would
    // count the quantity several times.
    QStringList s{
        QStringLiteral("        select distinct s.codigo_empresa, s.numero_solicitacao, s.ano_solicitacao, s.data,"),
        QStringLiteral("               ") + semBaixar + QStringLiteral(" quantidade_sem_baixar, ") + baixada
            + QStringLiteral(" quantidade_baixada"),
        QStringLiteral("          from vexor_mat.solicitacao_compra s"),
        QStringLiteral("          join vexor_mat.material m on m.codigo_material = s.codigo_material"),
        QStringLiteral("          left join vexor_mat.estoque e on e.codigo_material = m.codigo_material"),
        QStringLiteral("          join vexor.config_vexor c on c.utiliza_baixa_solicit_compra = ") + usaBaixa,
        QStringLiteral("         where s.codigo_material = :p_codigo_material"),
        QStringLiteral("           and s.aprovado in ('S','P')"),
        QStringLiteral("           and s.id_item_compra is null"),
        QStringLiteral("           and s.codigo_empresa = case when :p_codigo_empresa = 0 then s.codigo_empresa"),
        QStringLiteral("                                       else :p_codigo_empresa end"),
        QStringLiteral("           and s.codigo_almoxarifado = case when :p_codigo_almoxarifado = 0 then s.codigo_almoxarifado"),
        QStringLiteral("                                            else :p_codigo_almoxarifado end"),
    };
    // Each inner list is one condition split over lines: its first line gets the "and", the others
    // only indentation. The three-line "not exists" below therefore stays a single condition.
    for (const QStringList &c : condicoes)
        for (qsizetype i = 0; i < c.size(); ++i)
            s << (i == 0 ? QStringLiteral("           and ") : QStringLiteral("               ")) + c[i];
    return s;
}
} // namespace

TF_SolicitacoesPendentes::TF_SolicitacoesPendentes(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_SolicitacoesPendentes"));
    setWindowTitle(QStringLiteral("Solicitações Pendentes"));
    resize(620, 420);
    B_Localiza->hide();
    b_detalhe->hide();
    b_imprime->hide();

    // With the write-off in use: each request dated by the base date with its
    // quantity, less the same quantity once written off by then. Without it: the
    // requests whose purchase process has no purchase order, except this one.
    QStringList sql{
        QStringLiteral("select /*PRG #1598*/ x.codigo_empresa, x.data, x.ano_solicitacao, x.numero_solicitacao,"),
        QStringLiteral("       sum(nvl(x.quantidade_sem_baixar,0)) - sum(nvl(x.quantidade_baixada,0)) quantidade"),
        QStringLiteral("  from ("),
    };
    // The first two sets work as a pair under flag 1. A request of 10 dated 3 May and written off
    // on 8 May gives, for base date 10 May, 10 in the first set and 10 in the second, net 0.
    // Written off on 12 May, it is missing from the second set and still counts as 10.
    sql << conjunto(QStringLiteral("1"), QStringLiteral("s.quantidade"), QStringLiteral("0"),
                    {{QStringLiteral("trunc(s.data) <= :p_data_base")}});
    sql << QStringLiteral("        union all");
    sql << conjunto(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("s.quantidade"),
                    {{QStringLiteral("s.data_baixa is not null")}, {QStringLiteral("trunc(s.data_baixa) <= :p_data_base")}});
    // The third set stands alone under flag 0. Its null-aware comparison of year and number
    // matters for a new request: with both parameters null, a stored pair such as (2020, 15) is
    // distinct from them and stays listed, while a plain "<>" would give null and drop the row.
    sql << QStringLiteral("        union all");
    // The request being edited is left out even before it has a number.
    sql << conjunto(QStringLiteral("0"), QStringLiteral("s.quantidade"), QStringLiteral("0"),
                    {{QStringLiteral("trunc(s.data) <= :p_data_base")},
                     {QStringLiteral("not exists (select 1 from vexor_mat.ordem_compra o"),
                      QStringLiteral("             where o.ano_ordem_compra    = s.ano_processo"),
                      QStringLiteral("               and o.numero_ordem_compra = s.numero_processo)")},
                     {QStringLiteral("(s.ano_solicitacao, s.numero_solicitacao) is distinct from"),
                      QStringLiteral("    (:p_ano_solicitacao, :p_numero_solicitacao)")}});
    // Grouping by request brings its row from the first set and its row from the second together,
    // so that the outer subtraction can net them.
    sql << QStringLiteral("       ) x")
        << QStringLiteral(" group by x.codigo_empresa, x.numero_solicitacao, x.ano_solicitacao, x.data")
        << QStringLiteral(" order by x.codigo_empresa, x.data, x.numero_solicitacao, x.ano_solicitacao");
    Q_SolicitacoesPendentes = new Query(this, QStringLiteral("Q_SolicitacoesPendentes"));
    Q_SolicitacoesPendentes->setSql(sql);
    // Attached to the open event, so the format is applied again each time atualiza_Grid reopens
    // the query.
    Q_SolicitacoesPendentes->afterOpen = [](Query &q) {
        q.fieldByName(QStringLiteral("QUANTIDADE")).displayFormat = QStringLiteral("###,##0.00");
    };

    grdSolicitacoesPendentes = new TDBGrid(clientArea(), QStringLiteral("grdSolicitacoesPendentes"));
    grdSolicitacoesPendentes->setQuery(Q_SolicitacoesPendentes);
    grdSolicitacoesPendentes->setReadOnly(true);
    grdSolicitacoesPendentes->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 70);
    grdSolicitacoesPendentes->addColumn(
        GridColumn::of(QStringLiteral("DATA"), QStringLiteral("Data"), 90, QStringLiteral("dd/mm/yyyy")));
    grdSolicitacoesPendentes->addColumn(QStringLiteral("ANO_SOLICITACAO"), QStringLiteral("Ano"), 60);
    grdSolicitacoesPendentes->addColumn(QStringLiteral("NUMERO_SOLICITACAO"), QStringLiteral("Número"), 90);
    grdSolicitacoesPendentes->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 120);
    grdSolicitacoesPendentes->addFooterSummary({QStringLiteral("QUANTIDADE"), SummaryKind::Sum, QStringLiteral(" ,0.00;- ,0.00"), {}});
    clientLayout()->addWidget(grdSolicitacoesPendentes);
    LigaGrid(grdSolicitacoesPendentes);
}

TF_SolicitacoesPendentes::~TF_SolicitacoesPendentes() = default;

void TF_SolicitacoesPendentes::atualiza_Grid(const Value &p_numero_solicitacao, const Value &p_ano_solicitacao,
                                             const QDateTime &p_data_base, const Value &p_codigo_almoxarifado,
                                             const Value &p_codigo_empresa, const Value &p_codigo_material)
{
    WaitCursor espera;
    Query *q = Q_SolicitacoesPendentes;
    // The query is closed before its parameters change, so the same window can be filled again for
    // another request.
    q->close();
    // For the filters where 0 means no restriction: null becomes 0, which the "case" in the SQL
    // turns into a comparison of the column with itself.
    auto inteiro = [q](const QString &nome, const Value &v) {
        Param &p = q->paramByName(nome);
        p.setAsInteger(v.isNull() ? 0 : v.toLongLong());
    };
    // For the keys null has to stay null, since 0 would be an ordinary value to compare with. The
    // type is set explicitly because a cleared parameter has no value to take it from. A null
    // material equals no row, so the grid is then empty.
    auto chave = [q](const QString &nome, const Value &v) {
        Param &p = q->paramByName(nome);
        p.setDataType(FieldType::Integer);
        if (v.isNull())
            p.clear();
        else
            p.setAsInteger(v.toLongLong());
    };
    chave(QStringLiteral("p_numero_solicitacao"), p_numero_solicitacao);
    chave(QStringLiteral("p_ano_solicitacao"), p_ano_solicitacao);
    // An unknown warehouse or company means any, as 0 does.
    inteiro(QStringLiteral("p_codigo_almoxarifado"), p_codigo_almoxarifado);
    inteiro(QStringLiteral("p_codigo_empresa"), p_codigo_empresa);
    chave(QStringLiteral("p_codigo_material"), p_codigo_material);
    // Only the date is bound, and the SQL truncates the stored dates too, so a request entered at
    // 15:00 on the base date still counts.
    q->paramByName(QStringLiteral("p_data_base")).setAsDate(p_data_base.date());
    q->open();
}

void TF_SolicitacoesPendentes::Mostra(QWidget *parent, const Value &p_numero_solicitacao,
                                      const Value &p_ano_solicitacao, const QDateTime &p_data_base,
                                      const Value &p_codigo_almoxarifado, const Value &p_codigo_empresa,
                                      const Value &p_codigo_material)
{
    // The window lives on the stack: execModal holds this method until the user closes it, and
    // leaving the scope destroys it. It is filled before it is shown, so an error while the query
    // opens leaves without showing it.
    TF_SolicitacoesPendentes janela(parent);
    janela.atualiza_Grid(p_numero_solicitacao, p_ano_solicitacao, p_data_base, p_codigo_almoxarifado,
                         p_codigo_empresa, p_codigo_material);
    Dialogs::instance().execModal(&janela);
}
