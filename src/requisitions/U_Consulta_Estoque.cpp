/*
 * Shows where one material is stocked and what its key figures are, for the company the session
 * works in. A code arrives typed into the entry, picked in the search or passed by a caller, and
 * each of these paths ends in NumEdit1Exit, which looks the code up and hands it to reabre. There
 * the two queries behind the grids run again with the same material and company, so the grids
 * agree. The warehouse query also feeds the pie chart, whose button follows whether that query has
 * rows.
 */
#include "U_Consulta_Estoque.h"

#include "C_PesquisaGlobal2.h"
#include "DBGrid.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TNumEdit.h"
#include "ToolStrip.h"
#include "U_Grafico_Distribuicao_Estoque.h"
#include "WaitCursor.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

// The queries are created before the grids because setQuery ties each grid to one of them. Neither
// is opened here: both stay closed until reabre gives them a material and a company.
TF_Consulta_Estoque::TF_Consulta_Estoque(QWidget *parent) : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Consulta_Estoque"));
    setWindowTitle(QStringLiteral("Consulta de Estoque"));
    resize(1120, 560);

    SpeedButton2 = toolStrip().addButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Gráfico"),
                                         QStringLiteral("Gráfico de distribuição do estoque"));
    // There is nothing to chart before a material is loaded; reabre later switches the button on
    // or off by the rows it finds.
    SpeedButton2->setEnabled(false);
    Guard::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    Q_Almoxarifado = new Query(this, QStringLiteral("Q_Almoxarifado"));
    // :Empresa at 0 turns the company filter off. The address is a LEFT JOIN, so a warehouse whose
    // stock row has no address still appears, with an empty DESCRICAO. NOME and the quoted alias
    // "Estoque" are also read by name in the chart window, so renaming either one here breaks the
    // chart as well as the grid column.
    Q_Almoxarifado->setSql({
        QStringLiteral("SELECT ALMOXARIFADO.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       ALMOXARIFADO.NOME,"),
        QStringLiteral("       VEXOR_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(:Material, ALMOXARIFADO.CODIGO_ALMOXARIFADO, LOCALTIMESTAMP(0)) \"Estoque\","),
        QStringLiteral("       MATERIAL.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       ENDERECO.DESCRICAO"),
        QStringLiteral("  FROM VEXOR_MAT.ESTOQUE ESTOQUE"),
        QStringLiteral("  JOIN VEXOR_MAT.ALMOXARIFADO ALMOXARIFADO ON ALMOXARIFADO.CODIGO_ALMOXARIFADO = ESTOQUE.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL MATERIAL ON MATERIAL.CODIGO_MATERIAL = ESTOQUE.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.ENDERECO_ALMOXARIFADO ENDERECO"),
        QStringLiteral("         ON ENDERECO.ID_ENDERECO_ALMOXARIFADO = ESTOQUE.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral(" WHERE ESTOQUE.CODIGO_MATERIAL = :Material"),
        QStringLiteral("   AND (:Empresa = 0 OR ALMOXARIFADO.CODIGO_EMPRESA = :Empresa)"),
        QStringLiteral(" ORDER BY ALMOXARIFADO.CODIGO_ALMOXARIFADO"),
    });

    // One row: the figures over the material's warehouses of the company; the
    // coverage in weeks is 0 when nothing is consumed.
    Q_Informacoes = new Query(this, QStringLiteral("Q_Informacoes"));
    // The inner select exists because COBERTURA divides two of its aliases, which SQL cannot use
    // at the level that defines them. A balance of 120 with a weekly consumption of 30 gives 4
    // weeks; a null consumption fails the <> 0 test and also gives 0. The company is in the GROUP
    // BY because CUSTO_MEDIO takes it, so with :Empresa at 0 a material stocked in two companies
    // returns two rows. A material without stock rows returns none.
    Q_Informacoes->setSql({
        QStringLiteral("SELECT T.*,"),
        QStringLiteral("       CASE WHEN T.CONSUMO_MEDIO <> 0 THEN T.ESTOQUE_ATUAL / T.CONSUMO_MEDIO ELSE 0 END COBERTURA"),
        QStringLiteral("  FROM (SELECT MATERIAL.ESTOQUE_MINIMO,"),
        QStringLiteral("               MATERIAL.ESTOQUE_MAXIMO,"),
        QStringLiteral("               MATERIAL.XYZ,"),
        QStringLiteral("               MATERIAL.CODIGO_IDENTIFICACAO,"),
        QStringLiteral("               SUM(VEXOR_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(ESTOQUE.CODIGO_MATERIAL, ESTOQUE.CODIGO_ALMOXARIFADO, LOCALTIMESTAMP(0))) ESTOQUE_ATUAL,"),
        QStringLiteral("               VEXOR_MAT.CONSUMO_MEDIO(ESTOQUE.CODIGO_MATERIAL, LOCALTIMESTAMP(0)) CONSUMO_MEDIO,"),
        QStringLiteral("               VEXOR_MAT.CUSTO_MEDIO(ESTOQUE.CODIGO_MATERIAL, LOCALTIMESTAMP(0), ALMOXARIFADO.CODIGO_EMPRESA) CUSTO_MEDIO,"),
        QStringLiteral("               MATERIAL.PERIODO_UTILIZACAO,"),
        QStringLiteral("               MATERIAL.CODIGO_FAMILIA,"),
        QStringLiteral("               MATERIAL.CODIGO_GRUPO,"),
        QStringLiteral("               MATERIAL.CODIGO_MATERIAL,"),
        QStringLiteral("               FAMILIA.NOME FAMILIA,"),
        QStringLiteral("               GRUPO.NOME GRUPO,"),
        QStringLiteral("               IDENTIFICACAO.DESCRICAO IDENTIFICACAO"),
        QStringLiteral("          FROM VEXOR_MAT.ESTOQUE ESTOQUE"),
        QStringLiteral("          JOIN VEXOR_MAT.ALMOXARIFADO ALMOXARIFADO ON ALMOXARIFADO.CODIGO_ALMOXARIFADO = ESTOQUE.CODIGO_ALMOXARIFADO"),
        QStringLiteral("          JOIN VEXOR_MAT.MATERIAL MATERIAL ON MATERIAL.CODIGO_MATERIAL = ESTOQUE.CODIGO_MATERIAL"),
        QStringLiteral("          JOIN VEXOR_MAT.FAMILIA FAMILIA ON FAMILIA.CODIGO_FAMILIA = MATERIAL.CODIGO_FAMILIA"),
        QStringLiteral("          JOIN VEXOR_MAT.GRUPO GRUPO ON GRUPO.CODIGO_FAMILIA = MATERIAL.CODIGO_FAMILIA"),
        QStringLiteral("                                    AND GRUPO.CODIGO_GRUPO = MATERIAL.CODIGO_GRUPO"),
        QStringLiteral("          LEFT JOIN VEXOR_MAT.IDENTIFICACAO IDENTIFICACAO"),
        QStringLiteral("                 ON IDENTIFICACAO.CODIGO_IDENTIFICACAO = MATERIAL.CODIGO_IDENTIFICACAO"),
        QStringLiteral("         WHERE ESTOQUE.CODIGO_MATERIAL = :Material"),
        QStringLiteral("           AND (:Empresa = 0 OR ALMOXARIFADO.CODIGO_EMPRESA = :Empresa)"),
        QStringLiteral("         GROUP BY MATERIAL.ESTOQUE_MINIMO, MATERIAL.ESTOQUE_MAXIMO, MATERIAL.XYZ,"),
        QStringLiteral("                  MATERIAL.CODIGO_IDENTIFICACAO, ESTOQUE.CODIGO_MATERIAL, ALMOXARIFADO.CODIGO_EMPRESA,"),
        QStringLiteral("                  MATERIAL.PERIODO_UTILIZACAO, MATERIAL.CODIGO_FAMILIA, MATERIAL.CODIGO_GRUPO,"),
        QStringLiteral("                  MATERIAL.CODIGO_MATERIAL, FAMILIA.NOME, GRUPO.NOME, IDENTIFICACAO.DESCRICAO) T"),
    });

    // Material line.
    auto *linha = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Material:"), clientArea());
    rotulo->setObjectName(QStringLiteral("Label1"));
    linha->addWidget(rotulo);
    NumEdit1 = new TNumEdit(clientArea(), QStringLiteral("NumEdit1"));
    // The value is a code, not a quantity: without decimals and separator, 12345 stays 12345 on
    // the screen.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(false);
    NumEdit1->setValue(0);
    NumEdit1->setFixedWidth(110);
    // Leaving the entry is what starts the lookup; typing alone reloads nothing.
    NumEdit1->OnExit = [this](QWidget *) { NumEdit1Exit(); };
    linha->addWidget(NumEdit1);
    SpeedButton1 = new QToolButton(clientArea());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Pesquisa material (F3)"));
    // A click then leaves the focus where it is, so reaching for the search does not by itself run
    // the exit of NumEdit1 and its database lookup.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Guard::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    linha->addWidget(SpeedButton1);
    Label15 = new QLabel(clientArea());
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setMinimumWidth(300);
    QFont negrito = Label15->font();
    negrito.setBold(true);
    Label15->setFont(negrito);
    linha->addWidget(Label15, 1);
    clientLayout()->addLayout(linha);

    auto *grupoEstoque = new QGroupBox(QStringLiteral("Estoque por Almoxarifado"), clientArea());
    grupoEstoque->setObjectName(QStringLiteral("GroupBox1"));
    auto *l1 = new QVBoxLayout(grupoEstoque);
    DBGrid1 = new TDBGrid(grupoEstoque, QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Q_Almoxarifado);
    DBGrid1->setReadOnly(true);
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Código"), 70));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("NOME"), QStringLiteral("Almoxarifado"), 290));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("DESCRICAO"), QStringLiteral("Endereçamento"), 230));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("Estoque"), QStringLiteral("Quantidade"), 110, QStringLiteral("0.00")));
    DBGrid1->addColumn(GridColumn::of(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 45));
    l1->addWidget(DBGrid1);
    // The stretch factor gives spare height to the warehouse list, whose row count varies; the
    // figures group below gets none.
    clientLayout()->addWidget(grupoEstoque, 1);

    auto *grupoInfo = new QGroupBox(QStringLiteral("Informações"), clientArea());
    grupoInfo->setObjectName(QStringLiteral("GroupBox2"));
    auto *l2 = new QVBoxLayout(grupoInfo);
    DBGrid2 = new TDBGrid(grupoInfo, QStringLiteral("DBGrid2"));
    DBGrid2->setQuery(Q_Informacoes);
    DBGrid2->setReadOnly(true);
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("CUSTO_MEDIO"), QStringLiteral("Custo Médio"), 95, QStringLiteral("###,##0.000000")));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("ESTOQUE_ATUAL"), QStringLiteral("Saldo"), 75, QStringLiteral("0.00")));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("CONSUMO_MEDIO"), QStringLiteral("Consumo Médio por semana"), 175, QStringLiteral("0.00")));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("COBERTURA"), QStringLiteral("Cobertura semanas"), 125, QStringLiteral("0.00")));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("XYZ"), QStringLiteral("Classificação XYZ"), 120));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("PERIODO_UTILIZACAO"), QStringLiteral("Período Utilização"), 125));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("IDENTIFICACAO"), QStringLiteral("Identificação"), 115));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("FAMILIA"), QStringLiteral("Família"), 115));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("GRUPO"), QStringLiteral("Grupo"), 115));
    // Room for two rows, the header and 30 more pixels: with rows of 24 and a header of 22 this is
    // 24 * 2 + 22 + 30 = 100.
    DBGrid2->setFixedHeight(DBGrid2->verticalHeader()->defaultSectionSize() * 2 + DBGrid2->horizontalHeader()->sizeHint().height() + 30);
    l2->addWidget(DBGrid2);
    clientLayout()->addWidget(grupoInfo);
}

TF_Consulta_Estoque::~TF_Consulta_Estoque() = default;

// The material is loaded before ShowModal, so the window appears with its grids filled. With a
// null material the entry stays at 0 and the queries stay closed until the user enters a code.
void TF_Consulta_Estoque::Executa(QWidget *parent, const Value &material)
{
    TF_Consulta_Estoque janela(parent);
    if (!material.isNull())
        janela.ConsultaMaterial(material.toLongLong());
    janela.ShowModal();
}

// Calls the exit handler directly, because setting the value from code is not the user leaving the
// entry; the reload is finished when this returns. The entry holds a double, which is exact for
// whole codes up to 2^53.
void TF_Consulta_Estoque::ConsultaMaterial(qlonglong material)
{
    NumEdit1->setValue(double(material));
    NumEdit1Exit();
}

// F3 acts as a click on the search button when the focus is in the material entry and no modifier
// is held; other keys, and combinations such as Ctrl+F3, go on to the base form. Returning true
// reports the key as handled.
bool TF_Consulta_Estoque::FormKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier && focusWidget() == NumEdit1) {
        SpeedButton1->click();
        return true;
    }
    return TF_Single_Form::FormKeyPress(event);
}

void TF_Consulta_Estoque::SpeedButton1Click()
{
    NumEdit1->setFocus();
    const Value escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM VEXOR_MAT.MATERIAL"), 1, 2, 1,
        pgWordSearch);
    // Null means that nothing was chosen; returning here keeps the present material and its grids.
    if (escolhido.isNull())
        return;
    ConsultaMaterial(escolhido.toLongLong());
}

// Turns the typed number into a material found in the table. The code passed on is the one read
// back from the row; if 999 has no row, the name is blanked and the reload uses 0, so the previous
// material's stock is not left beside the new code. The number in the entry is not changed.
void TF_Consulta_Estoque::NumEdit1Exit()
{
    const double codigo = NumEdit1->value();
    // Zero, the starting value, and negative numbers count as no material and skip the lookup.
    if (codigo <= 0) {
        Label15->clear();
        // No material: nothing of the one shown before stays on the screen.
        reabre(0);
        return;
    }
    const qlonglong material = qlonglong(codigo);
    Query q;
    q.setSql({QStringLiteral("SELECT CODIGO_MATERIAL, NOME FROM VEXOR_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL")});
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsInteger(material);
    q.open();
    Label15->setText(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME")).asString());
    reabre(q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger());
}

// Code 0 stands for no material: the queries still run with it, so the old rows are replaced
// instead of being left in the grids.
void TF_Consulta_Estoque::reabre(qlonglong material)
{
    {
        WaitCursor espera;
        // Read at each reload and not stored in the window; one read serves both queries, so they
        // filter on the same company.
        const int empresa = EmpresaAtual();
        for (Query *q : {Q_Almoxarifado, Q_Informacoes}) {
            // Closed before the parameters change, so that open() runs the SQL with the new
            // values.
            q->close();
            q->paramByName(QStringLiteral("Material")).setAsInteger(material);
            q->paramByName(QStringLiteral("Empresa")).setAsInteger(empresa);
            q->open();
        }
    }
    // Must come after the queries are open. Rows decide, not quantities: a single warehouse with a
    // stock of 0 still enables the chart.
    SpeedButton2->setEnabled(!Q_Almoxarifado->isEmpty());
}

void TF_Consulta_Estoque::SpeedButton2Click()
{
    // The chart takes the open query itself and copies its rows while being constructed, which is
    // why the button is disabled when there are none.
    TF_Grafico_Distribuicao_Estoque grafico(Q_Almoxarifado, this);
    grafico.ShowModal();
}
