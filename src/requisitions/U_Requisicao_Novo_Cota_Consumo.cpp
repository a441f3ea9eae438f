/*
 * Lists in one grid the rows behind a quota figure, using two queries prepared in the constructor
 * that share the same parameter names and the same six column names. Mostra is the way in: it
 * stops on a null figure, otherwise builds the window, calls Abre and shows it modally. Abre picks
 * one of the queries, rebuilds the columns, binds the quota and opens it. Closing the window
 * closes both queries, whichever one was shown.
 */
#include "U_Requisicao_Novo_Cota_Consumo.h"

#include "DBGrid.h"
#include "Query.h"
#include "WaitCursor.h"

#include <QBoxLayout>

// Prepares the SQL and an empty grid but reads nothing; the grid gets its query and columns in
// Abre, so Abre has to run before the window has anything to show.
TF_Requisicao_Novo_Cota_Consumo::TF_Requisicao_Novo_Cota_Consumo(QWidget *parent) : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Requisicao_Novo_Cota_Consumo"));
    setWindowTitle(QStringLiteral("Detalhes Cota Consumo"));
    resize(720, 400);

    // Issues to requisitions in the period, for a quota that exists. The period
    // runs to the end of its last day, as the quota's own figure counts it.
    Q_Consumido = new Query(this, QStringLiteral("Q_Consumido"));
    // With ano 2024, mes_inicial 1 and mes_final 3 the range is from 1 January up to, but not
    // including, 1 April, so a movement late on 31 March still counts. The quota is tested with
    // EXISTS rather than joined, so several quota rows for the year cannot repeat a movement.
    Q_Consumido->setSql({
        QStringLiteral("SELECT /*PRG# 1482*/ R.NUMERO_REQUISICAO, R.ANO_REQUISICAO, C.DATA_SALDO, C.QUANTIDADE,"),
        QStringLiteral("       R.SOLICITANTE, R.DATA"),
        QStringLiteral("  FROM VEXOR_MAT.CONTA_CORRENTE_ESTOQUE C"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = C.CODIGO_MATERIAL AND M.TIPO_MATERIAL = 'M'"),
        QStringLiteral("  JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = C.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  JOIN VEXOR_MAT.REQUISICAO R ON C.DOCUMENTO = R.NUMERO_REQUISICAO"),
        QStringLiteral("                             AND R.ANO_REQUISICAO = NVL(C.ANO_DOCUMENTO, R.ANO_REQUISICAO)"),
        QStringLiteral(" WHERE A.CODIGO_EMPRESA = :codigo_empresa"),
        QStringLiteral("   AND C.ESPECIE = 'REQ'"),
        QStringLiteral("   AND C.OPERACAO = 'S'"),
        QStringLiteral("   AND C.CODIGO_OBJETO_CUSTO IS NOT NULL"),
        QStringLiteral("   AND C.CODIGO_OBJETO_CUSTO = :codigo_objeto_custo"),
        QStringLiteral("   AND C.CODIGO_MATERIAL = :codigo_material"),
        QStringLiteral("   AND C.DATA_SALDO >= MAKE_DATE(CAST(:ano AS INTEGER), CAST(:mes_inicial AS INTEGER), 1)"),
        QStringLiteral("   AND C.DATA_SALDO < MAKE_DATE(CAST(:ano AS INTEGER), CAST(:mes_final AS INTEGER), 1) + INTERVAL '1 month'"),
        QStringLiteral("   AND EXISTS (SELECT 1"),
        QStringLiteral("                 FROM VEXOR_MAT.COTA_CONSUMO Q"),
        QStringLiteral("                WHERE Q.CODIGO_MATERIAL = C.CODIGO_MATERIAL"),
        QStringLiteral("                  AND Q.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("                  AND Q.CODIGO_EMPRESA = A.CODIGO_EMPRESA"),
        QStringLiteral("                  AND Q.ANO = CAST(:ano AS INTEGER))"),
        QStringLiteral(" ORDER BY C.DATA_SALDO, R.ANO_REQUISICAO, R.NUMERO_REQUISICAO"),
    });

    // Reservations of items of requisitions dated in the period.
    Q_NaoRetirado = new Query(this, QStringLiteral("Q_NaoRetirado"));
    // A reservation has no consumption date, so DATA_SALDO is a typed null that keeps the column
    // list equal to the other query. The quantity is the one requested on the item, and the months
    // are compared with the requisition's own date instead of a stock movement's.
    Q_NaoRetirado->setSql({
        QStringLiteral("SELECT /*PRG# 1482*/ R.NUMERO_REQUISICAO, R.ANO_REQUISICAO, CAST(NULL AS TIMESTAMP(0)) DATA_SALDO,"),
        QStringLiteral("       I.QUANTIDADE_REQUISITADA QUANTIDADE, RE.SOLICITANTE, RE.DATA"),
        QStringLiteral("  FROM VEXOR_MAT.REQUISICAO_RESERVADO R"),
        QStringLiteral("  JOIN VEXOR_MAT.ITEM_REQUISICAO I ON I.ANO_REQUISICAO = R.ANO_REQUISICAO"),
        QStringLiteral("                                  AND I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO"),
        QStringLiteral("                                  AND I.CODIGO_MATERIAL = R.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN VEXOR_MAT.REQUISICAO RE ON RE.ANO_REQUISICAO = R.ANO_REQUISICAO"),
        QStringLiteral("                              AND RE.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO"),
        QStringLiteral("  JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = R.CODIGO_ALMOXARIFADO"),
        QStringLiteral(" WHERE A.CODIGO_EMPRESA = :codigo_empresa"),
        QStringLiteral("   AND I.CODIGO_OBJETO_CUSTO = :codigo_objeto_custo"),
        QStringLiteral("   AND R.CODIGO_MATERIAL = :codigo_material"),
        QStringLiteral("   AND RE.DATA >= MAKE_DATE(CAST(:ano AS INTEGER), CAST(:mes_inicial AS INTEGER), 1)"),
        QStringLiteral("   AND RE.DATA < MAKE_DATE(CAST(:ano AS INTEGER), CAST(:mes_final AS INTEGER), 1) + INTERVAL '1 month'"),
        QStringLiteral(" ORDER BY RE.DATA, R.ANO_REQUISICAO, R.NUMERO_REQUISICAO"),
    });

    DBGrid1 = new TDBGrid(clientArea(), QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    clientLayout()->addWidget(DBGrid1, 1);
}

TF_Requisicao_Novo_Cota_Consumo::~TF_Requisicao_Novo_Cota_Consumo() = default;

Query *TF_Requisicao_Novo_Cota_Consumo::consulta() const
{
    return DBGrid1->query();
}

void TF_Requisicao_Novo_Cota_Consumo::Abre(Detalhe detalhe, const Cota &cota)
{
    Query *q = detalhe == Detalhe::Consumido ? Q_Consumido : Q_NaoRetirado;
    // The addColumn calls below append, so without this a second Abre on the same window would
    // show the six columns twice.
    DBGrid1->clearColumns();
    DBGrid1->setQuery(q);
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("NUMERO_REQUISICAO"), QStringLiteral("Requisição"), 90));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("ANO_REQUISICAO"), QStringLiteral("Ano"), 50));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("DATA_SALDO"), QStringLiteral("Data Consumo"), 110, QStringLiteral("dd/mm/yyyy")));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 100, QStringLiteral(",0.00")));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("SOLICITANTE"), QStringLiteral("Solicitante"), 160));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("DATA"), QStringLiteral("Data Requisição"), 110, QStringLiteral("dd/mm/yyyy")));

    WaitCursor espera;
    // Closed before binding so that open runs the statement again with the new values instead of
    // keeping rows of an earlier quota.
    q->close();
    q->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(cota.codigoEmpresa);
    q->paramByName(QStringLiteral("ano")).setAsInteger(cota.ano);
    q->paramByName(QStringLiteral("codigo_objeto_custo")).setAsInteger(cota.codigoObjetoCusto);
    q->paramByName(QStringLiteral("codigo_material")).setAsInteger(cota.codigoMaterial);
    // The SQL turns both months into dates with MAKE_DATE, so they must lie between 1 and 12. A
    // final month before the first one, such as 5 to 3, gives an empty range and an empty grid.
    q->paramByName(QStringLiteral("mes_inicial")).setAsInteger(cota.mesInicial);
    q->paramByName(QStringLiteral("mes_final")).setAsInteger(cota.mesFinal);
    q->open();
}

bool TF_Requisicao_Novo_Cota_Consumo::Mostra(QWidget *parent, const Value &figura, Detalhe detalhe, const Cota &cota)
{
    if (figura.isNull())
        return false;
    // A local object: ShowModal holds this function until the window closes, and the window and
    // the queries it owns are destroyed on return.
    TF_Requisicao_Novo_Cota_Consumo janela(parent);
    janela.Abre(detalhe, cota);
    janela.ShowModal();
    return true;
}

void TF_Requisicao_Novo_Cota_Consumo::FormClose()
{
    TF_Single_Form::FormClose();
    Q_Consumido->close();
    Q_NaoRetirado->close();
}
