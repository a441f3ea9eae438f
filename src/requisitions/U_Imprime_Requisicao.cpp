/*
 * Prints one requisition: a header with its data, a line per item and a closing item count. The
 * constructor lays out the bands and sets the SQL of two queries, but binds no data. Prepara does
 * the binding, either to queries the caller already has open or to the report's own pair, which
 * CarregaRequisicao opens by year and number. The two Imprime overloads cover these two cases, and
 * both end in the preview or return false when there are no items.
 */
#include "U_Imprime_Requisicao.h"

#include "Query.h"
#include "U_Preview.h"
#include "WaitCursor.h"

namespace {

// Columns, left to right: title, field, left, width, right-aligned, mask.
struct Coluna {
    const char *titulo;
    const char *campo;
    double esquerda, largura;
    bool direita;        // the value
    bool tituloDireita;  // the title: only the two quantities'
    const char *mascara;
};
// One table drives both the titles and the item fields, so the two rows stay aligned. Each column
// starts 5 units after the previous one ends: Código takes 0 to 50 and Material starts at 55. Keep
// that gap when changing a width, by moving the columns to its right.
const Coluna kColunas[] = {
    {"Código", "CODIGO_MATERIAL", 0, 50, false, false, ""},
    {"Material", "Nome Material", 55, 175, false, false, ""},
    {"Obj. Custo", "CODIGO_OBJETO_CUSTO", 235, 60, true, false, ""},
    {"Almox.", "CODIGO_ALMOXARIFADO", 300, 40, true, false, ""},
    {"Quantidade", "QUANTIDADE_DIGITADA", 345, 75, true, true, ",0.000"},
    {"Un.", "CODIGO_UNIDADE_DIGITADA", 425, 28, false, false, ""},
    {"Quantidade Principal", "QUANTIDADE_REQUISITADA", 458, 115, true, true, ",0.000"},
    {"Un.", "CODIGO_UNIDADE_MEDIDA", 578, 28, false, false, ""},
    {"Valor", "VALOR_SAIDA", 611, 105, true, false, ",0.00"},
};

constexpr double kCabecalhoComFuncionario = 80;
constexpr double kCabecalhoSemFuncionario = 62;

} // namespace

TF_Imprime_Requisicao::TF_Imprime_Requisicao(QWidget *parent) : TF_Relatorio_Default(parent)
{
    setObjectName(QStringLiteral("F_Imprime_Requisicao"));
    QuickRep1->title = QStringLiteral("Requisição");

    QRLabel17 = PageHeaderBand1->addLabel(QStringLiteral("QRLabel17"), {130, 58, 70, 14}, QStringLiteral("Funcionário:"));
    QRLabel17->setBold(true);
    QRLabel18 = PageHeaderBand1->addLabel(QStringLiteral("QRLabel18"), {200, 58, 400, 14}, QString());
    QRLabel18->autoSize = false;

    montaCabecalho();
    montaDetalhe();

    SummaryBand1 = QuickRep1->addBand(ReportBand::Kind::Summary, QStringLiteral("SummaryBand1"), 24);
    SummaryBand1->addLine(QStringLiteral("QRShape4"), {0, 2, QuickRep1->pageWidth(), 0}, 0.75);
    QRLabel19 = SummaryBand1->addLabel(QStringLiteral("QRLabel19"), {0, 6, 90, 14}, QStringLiteral("Total de Itens :"));
    QRLabel19->setBold(true);
    QRExpr1 = SummaryBand1->addLabel(QStringLiteral("QRExpr1"), {95, 6, 80, 14}, QStringLiteral("0"));
    QRExpr1->autoSize = false;
    QRExpr1->setBold(true);
    // Filled in just before the summary prints, when the detail bands have been counted.
    SummaryBand1->beforePrint = [this](ReportBand &) { QRExpr1->setCaption(QString::number(m_itens)); };
    DetailBand1->beforePrint = [this](ReportBand &) { ++m_itens; };

    // The count starts again with every run (a preview's print runs the report anew).
    auto base = QuickRep1->beforePrint;
    // Assigning the handler replaces the one set by the base class, so that one is saved first and
    // called after the reset.
    QuickRep1->beforePrint = [this, base](Report &r) {
        m_itens = 0;
        if (base)
            base(r);
    };

    Q_Requisicao = new Query(this, QStringLiteral("Q_Requisicao"));
    // The display number joins year and number padded to nine digits; TO_CHAR keeps a leading
    // blank for the sign, so 2024 and 57 give "2024 /  000000057" with two blanks. A cancelled
    // requisition shows 'Cancelada' when ATENDIDA is 1 and 'Não' otherwise.
    Q_Requisicao->setSql({
        QStringLiteral("SELECT R.ANO_REQUISICAO, R.NUMERO_REQUISICAO,"),
        QStringLiteral("       R.ANO_REQUISICAO || ' / ' || TO_CHAR(R.NUMERO_REQUISICAO, '000000000') \"Requisição\","),
        QStringLiteral("       R.DATA, R.SOLICITANTE,"),
        QStringLiteral("       CASE WHEN R.DATA_CANCELAMENTO IS NOT NULL"),
        QStringLiteral("            THEN CASE WHEN R.ATENDIDA = 1 THEN 'Cancelada' ELSE 'Não' END"),
        QStringLiteral("            WHEN R.ATENDIDA = 1 THEN 'Sim' ELSE 'Não' END ATENDIDA,"),
        QStringLiteral("       R.TIPO_REQUISICAO, R.CODIGO_FUNCIONARIO"),
        QStringLiteral("  FROM VEXOR_MAT.REQUISICAO R"),
        QStringLiteral(" WHERE R.ANO_REQUISICAO = :ANO_REQUISICAO"),
        QStringLiteral("   AND R.NUMERO_REQUISICAO = :NUMERO_REQUISICAO"),
    });

    Q_Item_Requisicao = new Query(this, QStringLiteral("Q_Item_Requisicao"));
    // The average cost is taken at the requisition's own date and company, not at the day of
    // printing. The outer select multiplies it by the quantity in the material's own unit, not by
    // the typed one: a cost of 2.50 and a QUANTIDADE_REQUISITADA of 12 give 30.00.
    Q_Item_Requisicao->setSql({
        QStringLiteral("SELECT T.*, T.CUSTO_MEDIO * T.QUANTIDADE_REQUISITADA VALOR_SAIDA"),
        QStringLiteral("  FROM (SELECT I.CODIGO_MATERIAL, M.NOME \"Nome Material\", I.ANO_REQUISICAO, I.NUMERO_REQUISICAO,"),
        QStringLiteral("               I.CODIGO_OBJETO_CUSTO, I.CODIGO_ALMOXARIFADO, I.QUANTIDADE_DIGITADA,"),
        QStringLiteral("               I.CODIGO_UNIDADE_DIGITADA, I.QUANTIDADE_REQUISITADA, M.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("               VEXOR_MAT.CUSTO_MEDIO(M.CODIGO_MATERIAL, R.DATA, R.CODIGO_EMPRESA) CUSTO_MEDIO"),
        QStringLiteral("          FROM VEXOR_MAT.ITEM_REQUISICAO I"),
        QStringLiteral("          JOIN VEXOR_MAT.REQUISICAO R ON R.ANO_REQUISICAO = I.ANO_REQUISICAO"),
        QStringLiteral("                                     AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO"),
        QStringLiteral("          JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("         WHERE I.ANO_REQUISICAO = :ANO_REQUISICAO"),
        QStringLiteral("           AND I.NUMERO_REQUISICAO = :NUMERO_REQUISICAO) T"),
        QStringLiteral(" ORDER BY T.CODIGO_MATERIAL"),
    });
}

TF_Imprime_Requisicao::~TF_Imprime_Requisicao() = default;

// Date, requester and attendance over the column titles, on every page.
void TF_Imprime_Requisicao::montaCabecalho()
{
    ReportBand *b = ColumnHeaderBand1;
    b->height = 44;
    const double largura = QuickRep1->pageWidth();
    auto rotulo = [b](const char *nome, double x, const QString &texto) {
        ReportLabel *l = b->addLabel(QLatin1String(nome), {x, 2, 10, 14}, texto);
        l->setBold(true);
        return l;
    };
    auto campo = [this, b](const char *nome, double x, double w, const char *f) {
        ReportField *c = b->addField(QLatin1String(nome), {x, 2, w, 14}, QLatin1String(f));
        // Collected because these fields read the requisition while the report runs over the
        // items; Prepara sets their dataset later.
        m_camposCabecalho << c;
        return c;
    };
    rotulo("QRLabel3", 0, QStringLiteral("Data :"));
    campo("QRDBText1", 38, 90, "DATA")->displayFormat = QStringLiteral("dd/mm/yyyy");
    rotulo("QRLabel4", 150, QStringLiteral("Solicitante :"));
    campo("QRDBText2", 218, 220, "SOLICITANTE");
    rotulo("QRLabel7", 460, QStringLiteral("Atendida :"));
    campo("QRDBText3", 518, 120, "ATENDIDA");
    b->addLine(QStringLiteral("QRShape3"), {0, 20, largura, 0}, 1);

    // The nine titles become QRLabel8 to QRLabel16, just below the QRLabel17 to QRLabel19 made in
    // the constructor. A tenth column would repeat an existing name.
    int n = 8;
    for (const Coluna &c : kColunas) {
        ReportLabel *t = b->addLabel(QStringLiteral("QRLabel%1").arg(n++), {c.esquerda, 25, c.largura, 14},
                                     QString::fromUtf8(c.titulo));
        t->setBold(true);
        t->autoSize = false;
        t->alignment = (c.tituloDireita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }
}

void TF_Imprime_Requisicao::montaDetalhe()
{
    // Numbering goes on after QRDBText1 to QRDBText3, which the header uses.
    int n = 4;
    for (const Coluna &c : kColunas) {
        ReportField *f = DetailBand1->addField(QStringLiteral("QRDBText%1").arg(n++), {c.esquerda, 1, c.largura, 13},
                                               QString::fromUtf8(c.campo));
        f->displayFormat = QString::fromUtf8(c.mascara);
        f->alignment = (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    }
}

// Binds the layout to its data and must run before the preview. The items drive the detail lines.
// `requisicao` may be null: the caption then has no number and no employee is looked up. Otherwise
// it must have a "Requisição" column, and CODIGO_FUNCIONARIO too when `funcionarios` is set.
void TF_Imprime_Requisicao::Prepara(Query *requisicao, Query *itens, bool funcionarios)
{
    QuickRep1->dataSet = itens;
    for (ReportField *c : std::as_const(m_camposCabecalho))
        c->dataSet = requisicao;
    QRLabel1->setCaption(QStringLiteral("Requisição : ") +
                         (requisicao ? requisicao->fieldByName(QStringLiteral("Requisição")).asString() : QString()));

    QString nome;
    if (funcionarios && requisicao) {
        Query q;
        q.setSql({QStringLiteral("SELECT /*PRG# 2055*/ NOME "), QStringLiteral("  FROM VEXOR_RH.FUNCIONARIO "),
                  QStringLiteral(" WHERE CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ")});
        q.paramByName(QStringLiteral("CODIGO_FUNCIONARIO"))
            .setValue(requisicao->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).value());
        q.open();
        // An employee code without a row leaves the name empty; the label still shows, because
        // visibility follows `funcionarios` alone.
        if (!q.isEmpty())
            nome = q.fieldByName(QStringLiteral("NOME")).asString();
    }
    QRLabel18->setCaption(nome);
    QRLabel17->visible = funcionarios;
    QRLabel18->visible = funcionarios;
    // The header makes room for the employee line only when it shows.
    PageHeaderBand1->height = funcionarios ? kCabecalhoComFuncionario : kCabecalhoSemFuncionario;
    // The rule sits 4 units above the band's end. With the employee line that is 80 - 4 = 76,
    // below the text that ends at 58 + 14 = 72; without it the rule moves up to 58.
    QRShape1->setTop(PageHeaderBand1->height - 4);
}

// Returns false when the requisition does not exist. One without items still returns true, so the
// caller has to test the items itself.
bool TF_Imprime_Requisicao::CarregaRequisicao(int ano, qlonglong numero)
{
    for (Query *q : {Q_Requisicao, Q_Item_Requisicao}) {
        q->close();
        q->paramByName(QStringLiteral("ANO_REQUISICAO")).setAsInteger(ano);
        q->paramByName(QStringLiteral("NUMERO_REQUISICAO")).setAsInteger(numero);
        q->open();
    }
    if (Q_Requisicao->isEmpty())
        return false;
    // Type F is what makes the employee line appear; in the other overload of Imprime the caller
    // decides this.
    const bool funcionarios = Q_Requisicao->fieldByName(QStringLiteral("TIPO_REQUISICAO")).asString() == u"F";
    Prepara(Q_Requisicao, Q_Item_Requisicao, funcionarios);
    return true;
}

// Prints from the caller's queries without running them again. Missing, closed or empty items
// return false before a report is built.
bool TF_Imprime_Requisicao::Imprime(QWidget *dono, Query *requisicao, Query *itens, bool funcionarios)
{
    if (!itens || !itens->active() || itens->isEmpty())
        return false;
    TF_Imprime_Requisicao relatorio(dono);
    {
        WaitCursor espera;
        relatorio.Prepara(requisicao, itens, funcionarios);
    }
    // The wait cursor's block has ended, so the preview does not open under it. The report is a
    // local object and lives until this method returns.
    VisualizaRelatorio(relatorio.QuickRep1, dono);
    return true;
}

bool TF_Imprime_Requisicao::Imprime(QWidget *dono, int ano, qlonglong numero)
{
    TF_Imprime_Requisicao relatorio(dono);
    {
        WaitCursor espera;
        // The load comes first in the condition, because the item query has no rows to test until
        // it has been opened.
        if (!relatorio.CarregaRequisicao(ano, numero) || relatorio.Q_Item_Requisicao->isEmpty())
            return false;
    }
    VisualizaRelatorio(relatorio.QuickRep1, dono);
    return true;
}
