/*
 * Prints service orders in one of three layouts. The constructor creates the queries first and
 * then draws three reports over them. A run starts at executarRelatorioOrdemServico, which picks
 * the layout from a configuration value; executa then opens the main query and shows the report.
 * While pages are made, the group header handlers reopen the dependent queries for the current
 * order, so that sub-reports and labels show its data. The keys of the orders to print must be in
 * VEXOR.CLAUSULA_IN under CHAVE 1 before the run.
 */
#include "U_ROrdemServicoNovo.h"

#include "Dialogs.h"
#include "Field.h"
#include "FieldFormat.h"
#include "Query.h"
#include "Rotinas.h"
#include "U_Preview.h"
#include "TrabalhoLongo.h"
#include "WaitCursor.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <array>
#include <cmath>
#include <utility>

const QString TF_ROrdemServicoNovo::MensagemSemDados =
    QStringLiteral("Não Existem dados para  a Impressão do Relatório de Ordem de Serviço!");

namespace {

const QColor kFaixa(222, 222, 222); // background of a block's title

// Text width in report units, measured as the report measures (96 dpi).
double larguraTexto(const QFont &fonte, const QString &texto)
{
    // Made once and kept for the life of the program, as the function runs for caption after
    // caption. The metrics are taken for this image as the paint device, not for a screen or a
    // printer.
    static QImage *referencia = new QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    return QFontMetricsF(fonte, referencia).horizontalAdvance(texto);
}

// Draws into one band. Elements get the designer's numbered names (ppLabel12,
// ppDBText7, ...), counted per report, so each one can be found by name. Values
// are placed after the width their captions really take with the installed
// fonts, so a caption never runs into its value.
class Pincel {
public:
    // The counter is held by reference and passed on from band to band of one report, so the
    // numbering continues through all of them. The variable behind it has to outlive this object.
    Pincel(ReportBand *banda, int &contador) : b(banda), n(contador) {}

    ReportLabel *rotulo(double x, double y, const QString &texto, bool negrito = false, double tamanho = 8)
    {
        // The width of 10 is only a starting value. Bold and size are set before the text is
        // measured, because both change the font that larguraTexto is given. A text that measures
        // 40.2 ends up ceil(40.2) + 1 = 42 wide.
        auto *l = b->addLabel(nome("ppLabel"), {x, y, 10, altura(tamanho)}, texto);
        l->setBold(negrito);
        l->setFontSize(tamanho);
        l->setWidth(std::ceil(larguraTexto(l->font, texto)) + 1);
        return l;
    }
    // A label of fixed width, aligned inside it.
    ReportLabel *rotulo(double x, double y, double w, const QString &texto, Qt::Alignment a, bool negrito = false,
                        double tamanho = 8)
    {
        // The other overload has just sized the label to its text. That is undone here: automatic
        // sizing goes off, and the given width replaces the measured one so that the alignment has
        // room to work in.
        ReportLabel *l = rotulo(x, y, texto, negrito, tamanho);
        l->autoSize = false;
        l->setWidth(w);
        l->alignment = a | Qt::AlignTop;
        return l;
    }
    // Unlike a caption, a value keeps the width it is given, because its text is known only when
    // the row prints.
    ReportField *campo(double x, double y, double w, const QString &f, const QString &formato = {}, bool negrito = false,
                       double tamanho = 8)
    {
        auto *c = b->addField(nome("ppDBText"), {x, y, w, altura(tamanho)}, f);
        c->displayFormat = formato;
        c->setBold(negrito);
        c->setFontSize(tamanho);
        return c;
    }
    // A field whose text wraps and makes its band grow.
    ReportField *texto(double x, double y, double w, const QString &f)
    {
        ReportField *c = campo(x, y, w, f);
        c->stretch = true;
        c->wordWrap = true;
        return c;
    }
    // Where the value of a caption may start.
    static double fim(const ReportLabel *l) { return l->left() + std::ceil(larguraTexto(l->font, l->caption)) + 5; }
    // The value column of captions written one under the other: after the widest.
    static double coluna(std::initializer_list<const ReportLabel *> rotulos, double minimo = 0)
    {
        // Captions whose values could start at 80, 112 and 95 give 112, so the values line up and
        // none touches its caption. Without captions the result is minimo. The captions must
        // already have their final text and font, as fim measures both.
        double x = minimo;
        for (const ReportLabel *l : rotulos)
            x = std::max(x, fim(l));
        return x;
    }
    // A value right after its caption; the value ends at `ate`.
    ReportField *depois(const ReportLabel *l, double ate, const QString &f, const QString &formato = {},
                        double tamanho = 8)
    {
        // The value gets the room left up to ate, but at least 10. With a start at 100, an ate of
        // 180 gives a width of 80, while an ate of 90 gives 10 instead of a negative width.
        const double x = fim(l);
        return campo(x, l->top(), std::max(10.0, ate - x), f, formato, false, tamanho);
    }
    // "code - description" from x; the description ends at `ate`.
    void codigoDescricao(double x, double y, double wCodigo, const QString &codigo, const QString &descricao, double ate,
                         const QString &formatoCodigo = {})
    {
        // For x = 100 and wCodigo = 40 the code takes 100 to 140, the dash stands at 143 and the
        // description starts at 153. The dash is a plain label, so it prints even when both fields
        // are empty.
        campo(x, y, wCodigo, codigo, formatoCodigo);
        rotulo(x + wCodigo + 3, y, QStringLiteral("-"));
        campo(x + wCodigo + 13, y, std::max(10.0, ate - x - wCodigo - 13), descricao);
    }
    ReportLine *linha(double x, double y, double w, double espessura = 0.75)
    {
        return b->addLine(nome("ppLine"), {x, y, w, 0}, espessura);
    }
    ReportLine *vertical(double x, double y, double h, double espessura = 0.75)
    {
        return b->addLine(nome("ppLine"), {x, y, 0, h}, espessura);
    }
    ReportBox *caixa(double x, double y, double w, double h, double espessura = 0.75)
    {
        return b->addBox(nome("ppShape"), {x, y, w, h}, espessura);
    }
    // A frame around the whole band that follows it when it grows.
    ReportBox *moldura(double w)
    {
        // The frame takes the band's height as it is at this call, so the height has to be settled
        // before; stretchWithBand only deals with growth during printing.
        ReportBox *c = caixa(0, 0, w, b->height);
        c->stretchWithBand = true;
        return c;
    }
    // A block's title on a grey strip across the width.
    ReportLabel *faixa(double y, double w, const QString &titulo)
    {
        ReportBox *fundo = caixa(0, y, w, 16);
        fundo->fill = kFaixa;
        return rotulo(4, y + 2, titulo, true, 8.5);
    }
    // An empty tick box with its caption at the right; returns the box.
    ReportCheckBox *marca(double x, double y, const QString &legenda = {}, double tamanho = 8)
    {
        // The box sits 2 below the caption's top: its middle is then at y + 6.5, next to the
        // middle of a caption 14 high at y + 7. The caption starts at x + 12, which leaves 3 after
        // a box 9 wide.
        ReportCheckBox *c = b->addCheckBox(nome("ppCheckBox"), {x, y + 2, 9, 9});
        if (!legenda.isEmpty())
            rotulo(x + 12, y, legenda, false, tamanho);
        return c;
    }

    ReportBand *b;

private:
    // Size 8 gives exactly 8 * 1.75 = 14, so smaller sizes also get 14, while size 12 gives 21 and
    // size 16 gives 28.
    static double altura(double tamanho) { return std::max(14.0, tamanho * 1.75); }
    // One counter serves all the prefixes and is raised before use, so a label, a field and a line
    // made in turn are ppLabel1, ppDBText2 and ppLine3. An element inserted in a layout therefore
    // renumbers those made after it, which matters to code that finds one by name.
    QString nome(const char *prefixo) { return QString::fromLatin1(prefixo) + QString::number(++n); }
    int &n;
};

// A4 portrait with 6.35 mm margins, as every layout prints.
void preparaPagina(Report *r)
{
    r->pageSize = QPageSize(QPageSize::A4);
    r->orientation = QPageLayout::Portrait;
    r->marginsMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->title = QStringLiteral("Relatório de Ordem de Serviços");
}

// Sets the parameters and reopens.
void reabre(Query *q, std::initializer_list<std::pair<const char *, Value>> parametros)
{
    // The query is closed before its parameters change, and the open then runs it with the new
    // values. A null Value is passed on as it is; an SQL comparison such as = or < with it holds
    // for no row.
    q->close();
    for (const auto &[nome, valor] : parametros)
        q->paramByName(QString::fromLatin1(nome)).setValue(valor);
    q->open();
}

// The owner matters: executa closes the queries it finds among the form's direct children, so a
// query given another owner would stay open after a run. The query is left closed here, since its
// parameters are known only at print time.
Query *consulta(QObject *dono, const char *nome, const QStringList &sql)
{
    auto *q = new Query(dono, QString::fromLatin1(nome));
    q->setSql(sql);
    return q;
}

// The footer of every layout; the user is a label (A) or a field of the main query (B, C).
ReportBand *rodape(Report *r, int &contador, double w, ReportLabel **rotuloUsuario)
{
    ReportBand *b = r->addBand(ReportBand::Kind::PageFooter, QStringLiteral("ppFooterBand1"), 20);
    Pincel p(b, contador);
    p.linha(0, 1, w, 0.75);
    p.rotulo(0, 4, QStringLiteral("QUENTARO Software"), true);
    ReportLabel *usuario = p.rotulo(160, 4, QStringLiteral("Usuário:"), true);
    const double xUsuario = Pincel::fim(usuario);
    // Layout A passes a pointer to receive the label, because its main query selects all columns
    // of the view, where USUARIO is the person who opened the order; ppHeaderBand1BeforePrint
    // writes the label's text. Layouts B and C pass nullptr and read the USUARIO column that their
    // own SELECT computes.
    if (rotuloUsuario) {
        *rotuloUsuario = b->addLabel(QStringLiteral("pplblNomeUsuarioSintetico"), {xUsuario, 4, 150, 14}, QString());
    } else {
        p.campo(xUsuario, 4, 370 - xUsuario, QStringLiteral("USUARIO"));
    }
    ReportLabel *emissao = p.rotulo(380, 4, QStringLiteral("Emissão:"), true);
    b->addSysData(QStringLiteral("ppSystemVariableEmissao"), {Pincel::fim(emissao), 4, 130, 14}, ReportSysData::Kind::DateTime);
    // The box runs from w - 140 to w and is aligned to the right, so the page text ends at the
    // margin however many digits it has.
    ReportSysData *pagina = b->addSysData(QStringLiteral("ppSystemVariablePagina"), {w - 140, 4, 140, 14},
                                          ReportSysData::Kind::PageNofM);
    pagina->prefix = QStringLiteral("Página ");
    pagina->alignment = Qt::AlignRight | Qt::AlignTop;
    return b;
}

// A sub-report whose child starts with a grey title strip.
ReportSubReport *subRelatorio(Report *r, ReportGroup *g, const char *nome, Query *dados, int &contador, double w,
                              const QString &titulo, double espacoAntes = 6)
{
    // The sub-report hangs in the group's footer, so it prints once per order, after the group's
    // header bands. Its query has to be open for that order by then, which
    // ppGroupHeaderBand1BeforePrint sees to.
    ReportSubReport *s = r->addSubReport(ReportBand::Kind::GroupFooter, QString::fromLatin1(nome), g);
    s->height = espacoAntes;
    Report *filho = s->child();
    filho->dataSet = dados;
    ReportBand *t = filho->addBand(ReportBand::Kind::Title, QString::fromLatin1(nome) + QStringLiteral("Titulo"), 18);
    // The child's elements are numbered from the parent's counter, so a name stays unique across
    // the report and its sub-reports.
    Pincel(t, contador).faixa(0, w, titulo);
    return s;
}

// Column heads of a sub-report's table, with a line under them.
ReportBand *cabecalhoColunas(Report *filho, const QString &nome, int &contador, double w,
                             const QList<std::tuple<double, double, QString, Qt::Alignment>> &colunas)
{
    ReportBand *b = filho->addBand(ReportBand::Kind::ColumnHeader, nome, 16);
    Pincel p(b, contador);
    // Each tuple holds left edge, width, title and alignment. The detail band of the same child
    // places its fields with the same figures written out again, so a column moved in one has to
    // be moved in the other.
    for (const auto &[x, largura, titulo, alinhamento] : colunas)
        p.rotulo(x, 1, largura, titulo, alinhamento, true);
    p.linha(0, 15, w, 0.5);
    return b;
}

QString semHoraVazia(const Field &f)
{
    // A stop time never typed reads ":"; the form shows nothing for it.
    const QString t = f.asString();
    return t == u":" ? QString() : t;
}

} // namespace

// ---- creation -------------------------------------------------------------------------

TF_ROrdemServicoNovo::TF_ROrdemServicoNovo(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_ROrdemServicoNovo"));
    setWindowTitle(QStringLiteral("Relatório de Ordem de Serviços"));
    // The queries come first because the layouts store pointers to them; a layout built earlier
    // would take pointers not yet set.
    criaQueries();

    ppRelatorio = new Report(this, QStringLiteral("ppRelatorio"));
    ppRelatorio->dataSet = qryRelatorio;
    montaLayoutA();

    ppReportLayoutB = new Report(this, QStringLiteral("ppReportLayoutB"));
    // One method draws both reports and the flag selects the blocks and titles that differ. Each
    // report has its own main query and its own title label, so a run of one leaves the other
    // alone.
    montaLayoutB(ppReportLayoutB, Q_RelatorioLayoutB, true);
    ppReportLayoutC = new Report(this, QStringLiteral("ppReportLayoutC"));
    montaLayoutB(ppReportLayoutC, Q_RelatorioLayoutC, false);

    // The logo and the user do not change during a run: they are read at its first page.
    for (Report *r : {ppRelatorio, ppReportLayoutB, ppReportLayoutC})
        r->beforePrint = [this](Report &) { m_cabecalhoCarregado = false; };
}

TF_ROrdemServicoNovo::~TF_ROrdemServicoNovo() = default;

void TF_ROrdemServicoNovo::criaQueries()
{
    // The columns of the order every layout prints, with the preventive plan that
    // generated it. Orders of one number stay together (the report groups by key).
    const QStringList plano = {
        QStringLiteral("       CONCAT(OS.CODIGO_RESPONSAVEL_MANUTENCAO, ' - ', OS.NOME_RESPONSAVEL) DESCRICAO_FUNCIONARIO,"),
        QStringLiteral("       CONCAT(OS.CODIGO_RESPONSAVEL2_MANUTENCAO, ' - ', OS.NOME_RESPONSAVEL2) DESCRICAO_FUNCIONARIO2,"),
        QStringLiteral("       P.SEQUENCIAL_PREVENTIVA_EQUIPAME,"),
        QStringLiteral("       P.DESCRICAO DESCRICAO_PREVENTIVA,"),
        QStringLiteral("       OS.DATA_ABERTURA + P.ALERTA * INTERVAL '1 day' PREVISAO_ENTREGA"),
    };
    // The LEFT JOINs keep an order that no preventive plan generated, with the P columns null. An
    // order tied to two plans comes out as two rows; the report group on SEQUENCIAL_ORDEM_SERVICO
    // still prints it as one order, which works only while the ORDER BY keeps rows of one key next
    // to each other.
    const QStringList origem = {
        QStringLiteral("  FROM VEXOR_MAN.V_ORDEM_SERVICO OS"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.PREVENTIVA_OS POS ON POS.SEQUENCIAL_ORDEM_SERVICO = OS.SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.PREVENTIVA_EQUIPAMENTO P ON P.SEQUENCIAL_PREVENTIVA_EQUIPAME = POS.SEQUENCIAL_PREVENTIVA_EQUIPAME"),
        QStringLiteral(" WHERE OS.SEQUENCIAL_ORDEM_SERVICO IN (SELECT NUMERO FROM VEXOR.CLAUSULA_IN WHERE CHAVE = 1)"),
        QStringLiteral(" ORDER BY OS.NUMERO_ORDEM_SERVICO, OS.SEQUENCIAL_ORDEM_SERVICO"),
    };
    // The three pieces form one statement: plano supplies the last columns and ends without a
    // comma, as FROM follows it. PREVISAO_ENTREGA adds ALERTA days to the opening, so an order
    // opened on 10 May with ALERTA 5 gives 15 May; without a plan it is null.
    qryRelatorio = consulta(this, "qryRelatorio", QStringList{QStringLiteral("SELECT OS.*,")} + plano + origem);

    // B and C name their columns: the view's USUARIO (who opened the order) would
    // hide the printing user the footer shows.
    QStringList layoutB = {
        QStringLiteral("SELECT OS.SEQUENCIAL_ORDEM_SERVICO, OS.NUMERO_ORDEM_SERVICO, OS.DESCRICAO_ORDEM_SERVICO,"),
        QStringLiteral("       OS.DATA_ABERTURA, OS.DATA_ENCERRAMENTO, OS.CODIGO_EMPRESA, OS.RAZAO_SOCIAL,"),
        QStringLiteral("       OS.CODIGO_FUNCIONARIO, OS.NOME_FUNCIONARIO, OS.CODIGO_OBJETO_CUSTO, OS.DESCRICAO_OBJETO_CUSTO,"),
        QStringLiteral("       OS.SEQUENCIAL_OBJETO_INDUSTRIA, OS.CODIGO_OBJETO_INDUSTRIA, OS.DESCRICAO_OBJETO_INDUSTRIA,"),
        QStringLiteral("       OS.NUMERO_TAG, OS.NUMERO_TAG_PAI, OS.CODIGO_RISCO, OS.DESCRICAO_RISCO,"),
        QStringLiteral("       OS.CODIGO_PROVIDENCIA, OS.CODIGO_SEGURANCA, OS.DESCRICAO_SEGURANCA,"),
        QStringLiteral("       OS.CODIGO_PRIORIDADE, OS.CODIGO_TIPO_MANUTENCAO, OS.PROCEDIMENTO_PADRAO,"),
        QStringLiteral("       OS.CODIGO_RESPONSAVEL_MANUTENCAO, OS.NOME_RESPONSAVEL, OS.CODIGO_RESPONSAVEL2_MANUTENCAO,"),
        QStringLiteral("       OS.NOME_RESPONSAVEL2, OS.OBSERVACAO, OS.DESC_HORARIO_PARADA_TOTAL, OS.DESC_HORARIO_PARADA_PARCIAL,"),
    };
    layoutB += plano;
    // In qryRelatorio the FROM clause follows plano directly, so its last line has no comma. Here
    // more columns follow and one must be added, or the statement does not parse.
    layoutB.last() += QLatin1Char(',');
    // The alias HARARIO_PARCIAL is read by name in montaLayoutB, so its spelling has to stay the
    // same in both places. For the two flags a stop of "01:30" gives 1, and a null gives 0,
    // because NVL turns it into ":" first.
    layoutB << QStringLiteral("       OS.TIPO_MANUTENCAO, OS.DESCRICAO_TIPO_MANUTENCAO, OS.DESCRICAO_PROVIDENCIA,")
            << QStringLiteral("       OS.DESCRICAO_PRIORIDADE, P.PERIODO, OS.EXIGE_ATR,")
            << QStringLiteral("       TRIM(VEXOR.USUARIO_ATUAL()) USUARIO,")
            // A stop time never typed reads ":" and counts as no stop, like "00:00".
            << QStringLiteral("       CASE WHEN NVL(OS.DESC_HORARIO_PARADA_PARCIAL, ':') IN ('00:00', ':') THEN 0 ELSE 1 END HARARIO_PARCIAL,")
            << QStringLiteral("       CASE WHEN NVL(OS.DESC_HORARIO_PARADA_TOTAL, ':') IN ('00:00', ':') THEN 0 ELSE 1 END HORARIO_TOTAL");
    layoutB += origem;
    // Both layouts use the same text but separate Query objects. Each report keeps its own
    // dataset, and executa opens only that of the layout being printed.
    Q_RelatorioLayoutB = consulta(this, "Q_RelatorioLayoutB", layoutB);
    Q_RelatorioLayoutC = consulta(this, "Q_RelatorioLayoutC", layoutB);

    // The parent equipment is known here by code and cost object and not by key, hence the
    // subquery; IN also copes with more than one match. The inner joins give one row per
    // characteristic, so a sub-equipment without any does not appear. Sorting by its key first
    // keeps its rows together for ppGroupComposicao.
    qryComposicao = consulta(this, "qryComposicao", {
        QStringLiteral("SELECT o.codigo_cte, o.descricao, o.sequencial_objeto_industria, o.codigo_objeto_custo,"),
        QStringLiteral("       cg.descricao descricao_caracteristica, oc.valor valor_caracteristica,"),
        QStringLiteral("       c.unidade_medida unidade_caracteristica, oct.descricao descricao_objeto_custo"),
        QStringLiteral("  FROM VEXOR_MAN.Objeto_industria o"),
        QStringLiteral("  JOIN vexor_man.objeto_industria_caracteristic oc ON oc.sequencial_objeto_industria = o.sequencial_objeto_industria"),
        QStringLiteral("  JOIN vexor_man.caracteristica c ON c.sequencial_caracteristica = oc.sequencial_caracteristica"),
        QStringLiteral("  JOIN vexor_man.Caracteristica_geral cg ON cg.sequencial_caracteristica_geral = c.sequencial_caracteristica_geral"),
        QStringLiteral("  JOIN vexor_ger.objeto_custo oct ON oct.codigo_objeto_custo = o.codigo_objeto_custo"),
        QStringLiteral(" WHERE o.sequencial_objeto_pai IN (SELECT pai.sequencial_objeto_industria"),
        QStringLiteral("                                     FROM VEXOR_MAN.Objeto_industria pai"),
        QStringLiteral("                                    WHERE pai.codigo_cte = :Codigo_Objeto_Industria"),
        QStringLiteral("                                      AND pai.codigo_objeto_custo = :Codigo_Objeto_Custo)"),
        QStringLiteral(" ORDER BY o.sequencial_objeto_industria, cg.descricao"),
    });
    // The same chain of joins as in qryComposicao, but starting at the order's own equipment. Key
    // and cost object must both match, so an order booked on a cost object other than the
    // equipment's gets no rows.
    qryCaracteristica = consulta(this, "qryCaracteristica", {
        QStringLiteral("SELECT cg.Descricao, oc.Valor, c.unidade_medida"),
        QStringLiteral("  FROM VEXOR_MAN.Objeto_industria o"),
        QStringLiteral("  JOIN vexor_man.objeto_industria_caracteristic oc ON oc.sequencial_objeto_industria = o.sequencial_objeto_industria"),
        QStringLiteral("  JOIN vexor_man.caracteristica c ON c.sequencial_caracteristica = oc.sequencial_caracteristica"),
        QStringLiteral("  JOIN vexor_man.Caracteristica_geral cg ON cg.sequencial_caracteristica_geral = c.sequencial_caracteristica_geral"),
        QStringLiteral(" WHERE o.sequencial_objeto_industria = :sequencial_objeto_industria"),
        QStringLiteral("   AND o.codigo_objeto_custo = :codigo_objeto_custo"),
        QStringLiteral(" ORDER BY cg.Descricao"),
    });
    // No report element is bound to this query: ppGroupHeaderBand1BeforePrint joins its rows into
    // one memo. The sorting by bulletin and item therefore decides the order of the sentences in
    // that text.
    qryObservacoesBIS = consulta(this, "qryObservacoesBIS", {
        QStringLiteral("SELECT BS.NUMERO_BOLETIM_SERVICO, IBS.OBSERVACAO"),
        QStringLiteral("  FROM VEXOR_MAN.ITEM_BOLETIM_SERVICO IBS"),
        QStringLiteral("  JOIN VEXOR_MAN.BOLETIM_SERVICO BS ON IBS.SEQUENCIAL_BOLETIM_SERVICO = BS.SEQUENCIAL_BOLETIM_SERVICO"),
        QStringLiteral(" WHERE IBS.SEQUENCIAL_ORDEM_SERVICO = :sequencial_ordem_servico"),
        QStringLiteral(" ORDER BY BS.NUMERO_BOLETIM_SERVICO, IBS.SEQUENCIAL_ITEM_BOLETIM_SERVIC"),
    });
    // Minutes as hours-and-minutes numbers: 90 minutes give 1.30.
    qryResumoHoras = consulta(this, "qryResumoHoras", {
        QStringLiteral("SELECT bis.codigo_funcionario, fun.nome,"),
        QStringLiteral("       ROUND(TRUNC(SUM(IBS.HS_NORMAIS) / 60) + ((SUM(IBS.HS_NORMAIS) / 60 - TRUNC(SUM(IBS.HS_NORMAIS) / 60)) * 60 / 100), 2) TOTAL_HORA,"),
        QStringLiteral("       ROUND(TRUNC(SUM(IBS.HS_EXTRAS) / 60) + ((SUM(IBS.HS_EXTRAS) / 60 - TRUNC(SUM(IBS.HS_EXTRAS) / 60)) * 60 / 100), 2) TOTAL_EXTRA"),
        QStringLiteral("  FROM VEXOR_MAN.ITEM_BOLETIM_SERVICO IBS"),
        QStringLiteral("  JOIN VEXOR_MAN.BOLETIM_SERVICO bis ON IBS.SEQUENCIAL_BOLETIM_SERVICO = bis.SEQUENCIAL_BOLETIM_SERVICO"),
        QStringLiteral("  LEFT JOIN VEXOR_RH.FUNCIONARIO fun ON fun.codigo_funcionario = bis.codigo_funcionario"),
        QStringLiteral(" WHERE IBS.SEQUENCIAL_ORDEM_SERVICO = :sequencial_ordem_servico"),
        QStringLiteral(" GROUP BY bis.codigo_funcionario, fun.nome"),
        QStringLiteral(" ORDER BY fun.nome, bis.codigo_funcionario"),
    });
    // Amount and unit fall back from withdrawn to requested, each on its own null. A null
    // withdrawn amount with 5 requested gives 5, while a withdrawn amount of 0 is kept as 0.
    qryResumoItemRequisicao = consulta(this, "qryResumoItemRequisicao", {
        QStringLiteral("SELECT i.codigo_material, m.Nome, r.solicitante,"),
        QStringLiteral("       NVL(i.quantidade_retirada, i.quantidade_requisitada) quantidade,"),
        QStringLiteral("       nvl(i.codigo_unidade_digitada_ret, i.codigo_unidade_digitada) codigo_unidade"),
        QStringLiteral("  FROM vexor_mat.material m, vexor_mat.item_requisicao i, vexor_mat.requisicao r"),
        QStringLiteral(" WHERE i.codigo_material = m.codigo_material"),
        QStringLiteral("   AND r.ano_requisicao = i.ano_requisicao"),
        QStringLiteral("   AND r.numero_requisicao = i.numero_requisicao"),
        QStringLiteral("   AND r.sequencial_ordem_servico = :sequencial_ordem_servico"),
        QStringLiteral(" ORDER BY r.ano_requisicao, r.numero_requisicao, i.codigo_material"),
    });
    // A step typed as a number prints with two digits ("1" as "01"); others as typed.
    qryProcedimentos = consulta(this, "qryProcedimentos", {
        QStringLiteral("SELECT CASE WHEN vexor.so_numero(PPI.ORDEM) IS NOT NULL"),
        QStringLiteral("            THEN TO_CHAR(vexor.so_numero(PPI.ORDEM), 'FM00') ELSE PPI.ORDEM END ORDEM,"),
        QStringLiteral("       PPI.DESCRICAO"),
        QStringLiteral("  FROM VEXOR_MAN.PROCEDIMENTO_PADRAO_ITEM PPI"),
        QStringLiteral(" WHERE PPI.SEQUENCIAL_PROCEDIMENTO_PADRAO = :SEQUENCIAL_PROCEDIMENTO_PADRAO"),
        QStringLiteral(" ORDER BY 1"),
    });
    // Both parameters are needed: the plan's key selects the components, and the EXISTS lets them
    // through only if PREVENTIVA_OS ties that plan to this order. An order without a plan passes a
    // null key and gets no components.
    Q_Componentes = consulta(this, "Q_Componentes", {
        QStringLiteral("SELECT CP.CODIGO_MATERIAL, M.NOME, M.CODIGO_UNIDADE_MEDIDA, CP.QUANTIDADE"),
        QStringLiteral("  FROM VEXOR_MAN.COMPONENTE_PREVENTIVA CP"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = CP.CODIGO_MATERIAL"),
        QStringLiteral(" WHERE CP.SEQUENCIAL_PREVENTIVA_EQUIPAME = :PREVENTIVA_EQUIPAME"),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM VEXOR_MAN.PREVENTIVA_OS POS"),
        QStringLiteral("                WHERE POS.SEQUENCIAL_PREVENTIVA_EQUIPAME = CP.SEQUENCIAL_PREVENTIVA_EQUIPAME"),
        QStringLiteral("                  AND POS.SEQUENCIAL_ORDEM_SERVICO = :ORDEM_SERVICO)"),
        QStringLiteral(" ORDER BY CP.ID_COMPONENTE_PREVENTIVA"),
    });
    qryLubrificacoes = consulta(this, "qryLubrificacoes", {
        QStringLiteral("SELECT L.TIPO, L.QUANTIDADE, L.DATA_BASE, L.PERIODO, L.ULTIMA, L.ALERTA, L.PROXIMA,"),
        QStringLiteral("       L.DESC_LUBRIFICANTE, L.DESC_PONTO_LUBRIFICACAO, L.DESC_EQUIPAMENTO, L.DESC_OBJETO_CUSTO"),
        QStringLiteral("  FROM VEXOR_MAN.V_LUBRIFICACAO_OS L"),
        QStringLiteral(" WHERE L.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral(" ORDER BY L.DATA_BASE, L.DESC_EQUIPAMENTO, L.TIPO"),
    });
    // The handler reads the description as column 0, so a column added to this SELECT has to come
    // after it.
    qryFerramentas = consulta(this, "qryFerramentas", {
        QStringLiteral("SELECT f.descricao"),
        QStringLiteral("  FROM vexor_man.ferramenta_objeto fo"),
        QStringLiteral("  JOIN vexor_man.ferramenta f ON fo.sequencial_ferramenta = f.sequencial_ferramenta"),
        QStringLiteral(" WHERE fo.sequencial_objeto_industria = :Sequencial_Objeto_Industria"),
        QStringLiteral(" ORDER BY fo.sequencial_ferramenta"),
    });
    // The order of the same equipment opened last before this one (full date and
    // time); of several opened at that moment, the one with the highest key. Read
    // from the tables the view V_ORDEM_SERVICO joins, as it runs once per order.
    qryUltimaIntervencao = consulta(this, "qryUltimaIntervencao", {
        QStringLiteral("SELECT TM.DESCRICAO DESCRICAO_TIPO_MANUTENCAO, U.NUMERO_ORDEM_SERVICO, U.DATA_ABERTURA"),
        QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERVICO U"),
        QStringLiteral("  LEFT JOIN VEXOR_MAN.TIPO_MANUTENCAO_OS TM ON TM.SEQUENCIAL_TIPO_MANUTENCAO = U.SEQUENCIAL_TIPO_MANUTENCAO"),
        QStringLiteral(" WHERE U.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
        QStringLiteral("   AND U.SEQUENCIAL_ORDEM_SERVICO <> :SEQUENCIAL_ORDEM_SERVICO"),
        QStringLiteral("   AND U.DATA_ABERTURA < :DATA_ABERTURA"),
        QStringLiteral(" ORDER BY U.DATA_ABERTURA DESC, U.SEQUENCIAL_ORDEM_SERVICO DESC"),
        QStringLiteral(" LIMIT 1"),
    });
    // The equipment's first plan (lowest key), when it is the one due next after
    // the opening day; one pass over the equipment's plans.
    qryProximaPreventiva = consulta(this, "qryProximaPreventiva", {
        QStringLiteral("SELECT P.DESCRICAO_TIPO, P.PROXIMA_REVISAO"),
        QStringLiteral("  FROM (SELECT V.DESCRICAO_TIPO, V.PROXIMA_REVISAO, V.SEQUENCIAL_PREVENTIVA_EQUIPAME,"),
        QStringLiteral("               MIN(V.SEQUENCIAL_PREVENTIVA_EQUIPAME) OVER () PRIMEIRO_PLANO,"),
        QStringLiteral("               MIN(CASE WHEN V.PROXIMA_REVISAO > :DATA THEN V.PROXIMA_REVISAO END) OVER () PROXIMA"),
        QStringLiteral("          FROM VEXOR_MAN.V_PREVENTIVA_EQUIPAMENTO V"),
        QStringLiteral("         WHERE V.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA) P"),
        QStringLiteral(" WHERE P.SEQUENCIAL_PREVENTIVA_EQUIPAME = P.PRIMEIRO_PLANO"),
        QStringLiteral("   AND P.PROXIMA_REVISAO = P.PROXIMA"),
    });
    // One empty row when the order has none, so the form keeps its lines to fill by hand.
    Q_Falhas = consulta(this, "Q_Falhas", {
        QStringLiteral("WITH ANALISE AS ("),
        QStringLiteral("  SELECT CF.DESCRICAO DESCRICAO_CAUSA, LF.DESCRICAO DESCRICAO_LOCAL, F.DESCRICAO DESCRICAO_FALHAS,"),
        QStringLiteral("         T.ID_ANALISE_FALHA"),
        QStringLiteral("    FROM VEXOR_MAN.ANALISE_FALHA T"),
        QStringLiteral("    JOIN VEXOR_MAN.FALHAS F ON F.ID_FALHAS = T.ID_FALHAS"),
        QStringLiteral("    JOIN VEXOR_MAN.CAUSA_FALHAS CF ON CF.ID_CAUSA_FALHAS = T.ID_CAUSA_FALHAS"),
        QStringLiteral("    JOIN VEXOR_MAN.LOCAL_FALHAS LF ON LF.ID_LOCAL_FALHAS = T.ID_LOCAL_FALHAS"),
        QStringLiteral("   WHERE T.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO)"),
        QStringLiteral("SELECT DESCRICAO_CAUSA, DESCRICAO_LOCAL, DESCRICAO_FALHAS, ID_ANALISE_FALHA FROM ANALISE"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT NULL, NULL, NULL, NULL FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM ANALISE)"),
        QStringLiteral(" ORDER BY 4"),
    });
    // The two halves of the UNION ALL exclude each other: either the order's transfers or a single
    // row of nulls. That row makes the detail band print once, with its captions and rules. The
    // inner joins leave out a transfer whose removed or installed equipment is not found. ORDER BY
    // 6 names the transfer's key by its position, as the sorting applies to the columns of the
    // whole union.
    Q_ControlePatrimonio = consulta(this, "Q_ControlePatrimonio", {
        QStringLiteral("WITH TRANSFERENCIA AS ("),
        QStringLiteral("  SELECT EQ_R.DESCRICAO DESCRICAO_RETIRADA, SUBSTR(EQ_R.NUMERO_TAG, 1, 20) CODIGO_OBJETO_RETIRADA,"),
        QStringLiteral("         EQ_INST.DESCRICAO DESCRICAO_INSTALADO, SUBSTR(EQ_INST.NUMERO_TAG, 1, 20) CODIGO_OBJETO_INSTALADO,"),
        QStringLiteral("         T.OBSERVACAO, T.ID_TRANSFERENCIA_ATIVO"),
        QStringLiteral("    FROM VEXOR_MAN.TRANSFERENCIA_ATIVO T"),
        QStringLiteral("    JOIN VEXOR_MAN.OBJETO_INDUSTRIA EQ_R ON EQ_R.SEQUENCIAL_OBJETO_INDUSTRIA = T.CODIGO_EQUIPAMENTO_RET"),
        QStringLiteral("    JOIN VEXOR_MAN.OBJETO_INDUSTRIA EQ_INST ON EQ_INST.SEQUENCIAL_OBJETO_INDUSTRIA = T.CODIGO_EQUIPAMENTO_INST"),
        QStringLiteral("   WHERE T.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO)"),
        QStringLiteral("SELECT DESCRICAO_RETIRADA, CODIGO_OBJETO_RETIRADA, DESCRICAO_INSTALADO, CODIGO_OBJETO_INSTALADO,"),
        QStringLiteral("       OBSERVACAO, ID_TRANSFERENCIA_ATIVO FROM TRANSFERENCIA"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT NULL, NULL, NULL, NULL, NULL, NULL FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM TRANSFERENCIA)"),
        QStringLiteral(" ORDER BY 6"),
    });
}

// ---- layout A -------------------------------------------------------------------------------

void TF_ROrdemServicoNovo::montaLayoutA()
{
    Report *r = ppRelatorio;
    // The page has to be set up before pageWidth() is read, since the width depends on paper and
    // margins. floor() drops the fraction, so elements that end at w stay inside the page.
    preparaPagina(r);
    const double w = std::floor(r->pageWidth());
    int n = 0;

    ReportBand *cabecalho = r->addBand(ReportBand::Kind::PageHeader, QStringLiteral("ppHeaderBand1"), 62);
    // Kept in a member because ppHeaderBand1BeforePrint loads the picture when a run prints its
    // first page.
    ppLogoEmpresaSintetico = cabecalho->addImage(QStringLiteral("ppLogoEmpresaSintetico"), {0, 2, 140, 52});
    {
        Pincel p(cabecalho, n);
        // The label leaves 150 free on each side, so the title is centred on the page and stays
        // clear of the logo, which ends at 140.
        p.rotulo(150, 14, w - 300, QStringLiteral("Ordem de Serviço"), Qt::AlignHCenter, true, 16);
        p.linha(0, 58, w, 1.5);
    }
    cabecalho->beforePrint = [this](ReportBand &) { ppHeaderBand1BeforePrint(); };
    rodape(r, n, w, &pplblNomeUsuarioSintetico);

    ReportGroup *g = r->addGroup(QStringLiteral("ppGroup1"), {QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")});
    // The group is on the order's key, so each order starts a page of its own, even if two orders
    // should carry the same number.
    g->newPage = true;

    // Order heading.
    ReportBand *gh = r->addBand(ReportBand::Kind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 28, g);
    // This is the first band of the group. The bands and sub-reports after it rely on the labels,
    // memos, queries and visibility that the handler sets for the order, so the handler has to
    // stay on the band that prints first.
    gh->beforePrint = [this](ReportBand &) { ppGroupHeaderBand1BeforePrint(); };
    {
        Pincel p(gh, n);
        p.moldura(w);
        ReportLabel *tipo = p.rotulo(6, 7, QStringLiteral("Tipo Manutenção:"), true);
        p.codigoDescricao(Pincel::fim(tipo), 7, 24, QStringLiteral("CODIGO_TIPO_MANUTENCAO"),
                          QStringLiteral("DESCRICAO_TIPO_MANUTENCAO"), 500);
        ReportLabel *os = p.rotulo(520, 3, QStringLiteral("O.S:"), true, 12);
        // The number takes the room from the end of its caption to 6 before the right edge, and
        // the mask fills it up with leading zeros.
        p.campo(Pincel::fim(os), 3, w - 6 - Pincel::fim(os), QStringLiteral("NUMERO_ORDEM_SERVICO"),
                QStringLiteral("00000000000"), true, 12);
    }

    // "Abertura": dates, priority and who and what the order is about.
    ReportBand *abertura = r->addBand(ReportBand::Kind::GroupHeader, QStringLiteral("ppGroupHeaderBandAbertura"), 152, g);
    {
        Pincel p(abertura, n);
        p.moldura(w);
        p.faixa(0, w, QStringLiteral("Abertura"));
        // The rows start under the 16 high strip and are 16 apart; those after the description
        // stand 2 lower. The last is at 20 + 7 * 16 + 2 = 134 and ends at 148 in a band 152 high,
        // so another row would need a taller band.
        const double y0 = 20, passo = 16;
        ReportLabel *data = p.rotulo(6, y0, QStringLiteral("Data Abertura:"), true);
        ReportField *dataAbertura =
            p.depois(data, Pincel::fim(data) + 112, QStringLiteral("DATA_ABERTURA"), QStringLiteral("dd/mm/yyyy hh:nn"));
        // The priority stands at 215 as a rule. If the installed font makes the date caption so
        // wide that its value ends beyond 205, it moves to 10 after that value.
        ReportLabel *prioridade = p.rotulo(std::max(215.0, dataAbertura->right() + 10), y0, QStringLiteral("Prioridade:"), true);
        p.codigoDescricao(Pincel::fim(prioridade), y0, 24, QStringLiteral("CODIGO_PRIORIDADE"),
                          QStringLiteral("DESCRICAO_PRIORIDADE"), 500);
        ReportLabel *previsao = p.rotulo(510, y0, QStringLiteral("Previsão de Entrega:"), true);
        p.depois(previsao, w - 4, QStringLiteral("PREVISAO_ENTREGA"), QStringLiteral("dd/mm/yyyy"));

        ReportLabel *solicitante = p.rotulo(6, y0 + passo, QStringLiteral("Solicitante:"), true);
        ReportLabel *equipamento = p.rotulo(6, y0 + 2 * passo, QStringLiteral("Equipamento:"), true);
        ReportLabel *custo = p.rotulo(6, y0 + 3 * passo, QStringLiteral("Objeto Custo:"), true);
        ReportLabel *descricao = p.rotulo(6, y0 + 4 * passo, QStringLiteral("Descrição:"), true);
        ReportLabel *resp1 = p.rotulo(6, y0 + 5 * passo + 2, QStringLiteral("Resp. Manutenção 1:"), true);
        ReportLabel *resp2 = p.rotulo(6, y0 + 6 * passo + 2, QStringLiteral("Resp. Manutenção 2:"), true);
        ReportLabel *preventiva = p.rotulo(6, y0 + 7 * passo + 2, QStringLiteral("Preventiva:"), true);
        // The seven captions are all created before the first value, because the value column
        // starts after the widest of them.
        const double c = Pincel::coluna({solicitante, equipamento, custo, descricao, resp1, resp2, preventiva});
        p.codigoDescricao(c, solicitante->top(), 40, QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME_FUNCIONARIO"), w - 6);
        p.codigoDescricao(c, equipamento->top(), 80, QStringLiteral("CODIGO_OBJETO_INDUSTRIA"),
                          QStringLiteral("DESCRICAO_OBJETO_INDUSTRIA"), 500);
        ReportLabel *tag = p.rotulo(510, equipamento->top(), QStringLiteral("TAG:"), true);
        p.depois(tag, w - 4, QStringLiteral("NUMERO_TAG"));
        p.codigoDescricao(c, custo->top(), 40, QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"), w - 6);
        // This field wraps and can make the band grow, which is why the block is framed with
        // moldura and not with a fixed box.
        p.texto(c, descricao->top(), w - 6 - c, QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
        p.codigoDescricao(c, resp1->top(), 40, QStringLiteral("CODIGO_RESPONSAVEL_MANUTENCAO"),
                          QStringLiteral("NOME_RESPONSAVEL"), w - 6);
        p.codigoDescricao(c, resp2->top(), 40, QStringLiteral("CODIGO_RESPONSAVEL2_MANUTENCAO"),
                          QStringLiteral("NOME_RESPONSAVEL2"), w - 6);
        p.campo(c, preventiva->top(), w - 6 - c, QStringLiteral("DESCRICAO_PREVENTIVA"));
    }

    // "Recomendações": the safety measures, with the side caption.
    ReportBand *recomendacoes = r->addBand(ReportBand::Kind::GroupHeader, QStringLiteral("ppGroupHeaderBandRecomendacoes"), 86, g);
    {
        Pincel p(recomendacoes, n);
        p.moldura(w);
        p.faixa(0, w, QStringLiteral("Recomendações"));
        // The side caption is three labels, one per line, each centred in the 76 left of the rule
        // at 78. The rule starts where the strip ends and runs to the band's bottom: 16 + 70 = 86.
        p.rotulo(0, 30, 76, QStringLiteral("Medidas"), Qt::AlignHCenter, true);
        p.rotulo(0, 44, 76, QStringLiteral("de"), Qt::AlignHCenter, true);
        p.rotulo(0, 58, 76, QStringLiteral("Segurança"), Qt::AlignHCenter, true);
        p.vertical(78, 16, 70);
        ReportLabel *risco = p.rotulo(86, 20, QStringLiteral("Risco:"), true);
        ReportLabel *providencia = p.rotulo(86, 36, QStringLiteral("Providência:"), true);
        ReportLabel *epi = p.rotulo(86, 52, QStringLiteral("EPI'S:"), true);
        ReportLabel *pop = p.rotulo(86, 68, QStringLiteral("Procedimentos (POP):"), true);
        const double c = Pincel::coluna({risco, providencia, epi, pop});
        p.codigoDescricao(c, risco->top(), 30, QStringLiteral("CODIGO_RISCO"), QStringLiteral("DESCRICAO_RISCO"), w - 6);
        p.codigoDescricao(c, providencia->top(), 30, QStringLiteral("CODIGO_PROVIDENCIA"),
                          QStringLiteral("DESCRICAO_PROVIDENCIA"), w - 6);
        p.codigoDescricao(c, epi->top(), 30, QStringLiteral("CODIGO_SEGURANCA"), QStringLiteral("DESCRICAO_SEGURANCA"), w - 6);
        p.campo(c, pop->top(), w - 6 - c, QStringLiteral("PROCEDIMENTO_PADRAO"));
    }

    // "Informações": tools, last intervention and next preventive of the equipment.
    ReportBand *informacoes = r->addBand(ReportBand::Kind::GroupHeader, QStringLiteral("ppGroupHeaderBandInformacoes"), 70, g);
    {
        Pincel p(informacoes, n);
        p.moldura(w);
        p.faixa(0, w, QStringLiteral("Informações"));
        ReportLabel *ferramentas = p.rotulo(6, 20, QStringLiteral("Ferramentas:"), true);
        ReportLabel *ultima = p.rotulo(6, 36, QStringLiteral("Última Intervenção:"), true);
        ReportLabel *programacao = p.rotulo(6, 52, QStringLiteral("Programação:"), true);
        const double c = Pincel::coluna({ferramentas, ultima, programacao});
        // The memo and the five labels have no field behind them. ppGroupHeaderBand1BeforePrint
        // writes their text for each order, so they are kept in members and carry fixed names
        // instead of numbered ones.
        ppMemoFerramentas = informacoes->addMemo(QStringLiteral("ppMemoFerramentas"), {c, 20, w - 6 - c, 14}, QStringLiteral(" "));
        lblUltimaIntervencao = informacoes->addLabel(QStringLiteral("lblUltimaIntervencao"), {c, 36, 360 - c, 14}, QString());
        ReportLabel *data1 = p.rotulo(370, 36, QStringLiteral("Data:"), true);
        lblDataUltima = informacoes->addLabel(QStringLiteral("lblDataUltima"), {Pincel::fim(data1), 36, 130, 14}, QString());
        ReportLabel *os = p.rotulo(560, 36, QStringLiteral("O.S.:"), true);
        lblOSUltima = informacoes->addLabel(QStringLiteral("lblOSUltima"), {Pincel::fim(os), 36, 110, 14}, QString());
        lblProximaPreventiva = informacoes->addLabel(QStringLiteral("lblProximaPreventiva"), {c, 52, 360 - c, 14}, QString());
        ReportLabel *data2 = p.rotulo(370, 52, QStringLiteral("Data:"), true);
        lblDataProxima = informacoes->addLabel(QStringLiteral("lblDataProxima"), {Pincel::fim(data2), 52, 130, 14}, QString());
        // Their captions change from order to order. Without automatic sizing they keep the widths
        // given above, so a long description that starts at c stops at 360 and does not run into
        // "Data:" at 370.
        for (ReportLabel *l : {lblUltimaIntervencao, lblDataUltima, lblOSUltima, lblProximaPreventiva, lblDataProxima})
            l->autoSize = false;
    }

    // Order footer. 1: the sub-equipment with their characteristics.
    ppSubRptComposicao = subRelatorio(r, g, "ppSubRptComposicao", qryComposicao, n, w, QStringLiteral("Composição"));
    {
        Report *c = ppSubRptComposicao->child();
        // qryComposicao returns one row per characteristic. The group turns consecutive rows with
        // the same key into one block with a single heading and a single transfer footer.
        ReportGroup *sub = c->addGroup(QStringLiteral("ppGroupComposicao"), {QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")});
        sub->keepTogether = true;
        ReportBand *h = c->addBand(ReportBand::Kind::GroupHeader, QStringLiteral("ppGroupHeaderBandComposicao"), 50, sub);
        Pincel p(h, n);
        ReportLabel *equipamento = p.rotulo(6, 4, QStringLiteral("Equipamento:"), true);
        p.codigoDescricao(Pincel::fim(equipamento), 4, 80, QStringLiteral("CODIGO_CTE"), QStringLiteral("DESCRICAO"), w - 6);
        p.rotulo(20, 20, QStringLiteral("Características"), true);
        p.rotulo(40, 34, QStringLiteral("Descrição"), true);
        p.rotulo(340, 34, QStringLiteral("Unidade"), true);
        p.rotulo(440, 34, QStringLiteral("Valor"), true);
        p.linha(40, 48, w - 80, 0.5);
        ReportBand *d = c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandComposicao"), 15);
        Pincel pd(d, n);
        pd.campo(40, 0, 290, QStringLiteral("DESCRICAO_CARACTERISTICA"));
        pd.campo(340, 0, 90, QStringLiteral("UNIDADE_CARACTERISTICA"));
        pd.campo(440, 0, w - 480, QStringLiteral("VALOR_CARACTERISTICA"));
        ReportBand *f = c->addBand(ReportBand::Kind::GroupFooter, QStringLiteral("ppGroupFooterBandComposicao"), 54, sub);
        Pincel pf(f, n);
        pf.rotulo(20, 4, QStringLiteral("Transferência"), true);
        ReportLabel *atual = pf.rotulo(40, 20, QStringLiteral("Setor Atual equipamento:"), true);
        ReportLabel *novo = pf.rotulo(40, 36, QStringLiteral("Novo Setor:"), true);
        const double col = Pincel::coluna({atual, novo});
        // The cost object here is that of the sub-equipment, from qryComposicao, not that of the
        // order. The rule below it is left empty for the new sector to be written in by hand.
        pf.codigoDescricao(col, 20, 40, QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("DESCRICAO_OBJETO_CUSTO"), w - 6);
        pf.linha(col, 48, 400, 0.5);
        pf.linha(0, 53, w, 0.5);
    }

    // 2: the equipment's own characteristics.
    ppSubRptCaracteristica = subRelatorio(r, g, "ppSubRptCaracteristica", qryCaracteristica, n, w,
                                          QStringLiteral("Características"));
    {
        Report *c = ppSubRptCaracteristica->child();
        cabecalhoColunas(c, QStringLiteral("ppColumnHeaderBandCaracteristica"), n, w,
                         {{6, 320, QStringLiteral("Descrição"), Qt::AlignLeft},
                          {340, 90, QStringLiteral("Unidade"), Qt::AlignLeft},
                          {440, 200, QStringLiteral("Valor"), Qt::AlignLeft}});
        Pincel pd(c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandCaracteristica"), 15), n);
        pd.campo(6, 0, 320, QStringLiteral("DESCRICAO"));
        pd.campo(340, 0, 90, QStringLiteral("UNIDADE_MEDIDA"));
        pd.campo(440, 0, w - 446, QStringLiteral("VALOR"));
    }

    // 3: the blank grid the crew fills in.
    {
        ReportBand *b = r->addBand(ReportBand::Kind::GroupFooter, QStringLiteral("ppGroupFooterBandLancamento"), 196, g);
        Pincel p(b, n);
        p.faixa(6, w, QStringLiteral("Lançamento dos Serviços"));
        const double y0 = 22, alto = 18;
        const int linhas = 8;
        // Data | Realizado (Início, Fim) | Pendência | Funcionário | Resumo.
        const double xs[] = {0, 70, 135, 200, 280, 370, w};
        // The head takes 32, two lines of 16, and eight rows of 18 take 144. The sum of 176 is the
        // height of the frame and of the rules that run from top to bottom.
        const double fundo = 32 + linhas * alto;
        p.caixa(0, y0, w, fundo);
        p.rotulo(xs[0], y0 + 9, xs[1] - xs[0], QStringLiteral("Data"), Qt::AlignHCenter, true);
        // Column i spans xs[i] to xs[i + 1], with w closing the last one. "Realizado" covers two
        // columns, 70 to 200, and has "Início" and "Fim" under it.
        p.rotulo(xs[1], y0 + 1, xs[3] - xs[1], QStringLiteral("Realizado"), Qt::AlignHCenter, true);
        p.rotulo(xs[1], y0 + 17, xs[2] - xs[1], QStringLiteral("Início"), Qt::AlignHCenter, true);
        p.rotulo(xs[2], y0 + 17, xs[3] - xs[2], QStringLiteral("Fim"), Qt::AlignHCenter, true);
        p.rotulo(xs[3], y0 + 1, xs[4] - xs[3], QStringLiteral("Pendência"), Qt::AlignHCenter, true);
        p.rotulo(xs[3], y0 + 17, xs[4] - xs[3], QStringLiteral("Código"), Qt::AlignHCenter, true);
        p.rotulo(xs[4], y0 + 1, xs[5] - xs[4], QStringLiteral("Funcionário"), Qt::AlignHCenter, true);
        p.rotulo(xs[4], y0 + 17, xs[5] - xs[4], QStringLiteral("Código"), Qt::AlignHCenter, true);
        p.rotulo(xs[5], y0 + 9, w - xs[5], QStringLiteral("Resumo do Serviço Executado"), Qt::AlignHCenter, true);
        // Splits the head only from "Realizado" to "Funcionário". "Data" and "Resumo do Serviço
        // Executado" have a head in one piece, with the title at half its height.
        p.linha(xs[1], y0 + 16, xs[5] - xs[1], 0.5);
        for (int i = 0; i < linhas; ++i)
            p.linha(0, y0 + 32 + i * alto, w, 0.5);
        // The rule between "Início" and "Fim" is index 2. It starts 16 lower and is 16 shorter
        // than the others (38 and 160 instead of 22 and 176), so it does not cut through the
        // shared title "Realizado".
        for (int i = 1; i < 6; ++i)
            p.vertical(xs[i], i == 2 ? y0 + 16 : y0, i == 2 ? fundo - 16 : fundo, 0.5);
    }

    // 4: closing.
    {
        ReportBand *b = r->addBand(ReportBand::Kind::GroupFooter, QStringLiteral("ppGroupFooterBandEncerramento"), 86, g);
        Pincel p(b, n);
        p.faixa(6, w, QStringLiteral("Encerramento"));
        ReportLabel *conclusao = p.rotulo(6, 26, QStringLiteral("Data / Hora Conclusão:"), true);
        // Kept in a member because the handler hides the value while the order has no closing
        // date; caption and signature lines print in both cases.
        ppDBTextDataEncerramento = b->addField(QStringLiteral("ppDBTextDataEncerramento"),
                                               {Pincel::fim(conclusao), 26, 120, 14}, QStringLiteral("DATA_ENCERRAMENTO"));
        ppDBTextDataEncerramento->displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
        // Three lines with two gaps of 20 fill the width. With w = 745 each is (745 - 40) / 3 =
        // 235 wide, and they start at 0, 255 and 510.
        const double largura = (w - 40) / 3;
        const QStringList assinaturas = {QStringLiteral("Assinatura Inspetor"), QStringLiteral("Assinatura Solicitante"),
                                         QStringLiteral("Assinatura Responsável Manutenção")};
        for (int i = 0; i < 3; ++i) {
            const double x = i * (largura + 20);
            p.linha(x, 66, largura, 0.75);
            p.rotulo(x, 68, largura, assinaturas[i], Qt::AlignHCenter);
        }
    }

    // 5: the order's observations and those of its bulletins.
    {
        ReportBand *b = r->addBand(ReportBand::Kind::GroupFooter, QStringLiteral("ppGroupFooterBandObservacoes"), 58, g);
        Pincel p(b, n);
        p.faixa(6, w, QStringLiteral("Observações Adicionais"));
        p.texto(6, 24, w - 12, QStringLiteral("OBSERVACAO"));
        ppMemoObservacoesBIS = b->addMemo(QStringLiteral("ppMemoObservacoesBIS"), {6, 40, w - 12, 14});
    }

    // 6: hours booked on the bulletins, per employee.
    ppSubRptResumoHoras = subRelatorio(r, g, "ppSubRptResumoHoras", qryResumoHoras, n, w, QStringLiteral("Resumo Horas BIS"));
    {
        Report *c = ppSubRptResumoHoras->child();
        cabecalhoColunas(c, QStringLiteral("ppColumnHeaderBandResumoHoras"), n, w,
                         {{6, 320, QStringLiteral("Nome"), Qt::AlignLeft},
                          {340, 130, QStringLiteral("Horas Consumidas"), Qt::AlignRight},
                          {490, 130, QStringLiteral("Horas Extras"), Qt::AlignRight}});
        Pincel pd(c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandResumoHoras"), 15), n);
        pd.campo(6, 0, 320, QStringLiteral("NOME"));
        // The query packs hours and minutes into one number: 125 minutes give 2 + 5 / 100 = 2.05,
        // and the digits after the point never mean a decimal part of an hour. Such values must
        // not be added up: 1.30 and 1.40 make 2.70, while 90 and 100 minutes make 3.10. A total
        // over employees has to be taken from the minutes.
        ReportField *horas = pd.campo(340, 0, 130, QStringLiteral("TOTAL_HORA"), QStringLiteral("#,0.00;(#,0.00)"));
        horas->alignment = Qt::AlignRight | Qt::AlignTop;
        ReportField *extras = pd.campo(490, 0, 130, QStringLiteral("TOTAL_EXTRA"), QStringLiteral("#,0.00;(#,0.00)"));
        extras->alignment = Qt::AlignRight | Qt::AlignTop;
    }

    // 7: material requisitioned for the order.
    ppSubRptResumoItemRequisicao = subRelatorio(r, g, "ppSubRptResumoItemRequisicao", qryResumoItemRequisicao, n, w,
                                                QStringLiteral("Resumo Item Requisição"));
    {
        Report *c = ppSubRptResumoItemRequisicao->child();
        cabecalhoColunas(c, QStringLiteral("ppColumnHeaderBandResumoItemRequisicao"), n, w,
                         {{6, 60, QStringLiteral("Código"), Qt::AlignLeft},
                          {70, 280, QStringLiteral("Material"), Qt::AlignLeft},
                          {360, 100, QStringLiteral("Solicitante"), Qt::AlignLeft},
                          {470, 140, QStringLiteral("Quantidade Retirada"), Qt::AlignRight},
                          {620, w - 620, QStringLiteral("Unidade Medida"), Qt::AlignHCenter}});
        Pincel pd(c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandResumoItemRequisicao"), 15), n);
        pd.campo(6, 0, 60, QStringLiteral("CODIGO_MATERIAL"));
        pd.campo(70, 0, 280, QStringLiteral("NOME"));
        pd.campo(360, 0, 100, QStringLiteral("SOLICITANTE"));
        // Amount and unit come from the same fallback in the query, so under "Quantidade Retirada"
        // a line with no recorded withdrawal shows the requested amount.
        pd.campo(470, 0, 140, QStringLiteral("QUANTIDADE"), QStringLiteral("#,0.00"))->alignment = Qt::AlignRight | Qt::AlignTop;
        pd.campo(620, 0, w - 620, QStringLiteral("CODIGO_UNIDADE"))->alignment = Qt::AlignHCenter | Qt::AlignTop;
    }

    // 8: the steps of the order's procedure, each to tick and time.
    ppSubRptEtapas = subRelatorio(r, g, "ppSubRptEtapas", qryProcedimentos, n, w, QStringLiteral("Etapas"));
    {
        Report *c = ppSubRptEtapas->child();
        cabecalhoColunas(c, QStringLiteral("ppColumnHeaderBandEtapas"), n, w,
                         {{6, 50, QStringLiteral("Ordem"), Qt::AlignLeft},
                          {60, 460, QStringLiteral("Descrição"), Qt::AlignLeft},
                          {530, 70, QStringLiteral("Situação:"), Qt::AlignHCenter},
                          {610, w - 610, QStringLiteral("Tempo:"), Qt::AlignLeft}});
        ReportBand *d = c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandEtapas"), 17);
        Pincel pd(d, n);
        // The query gives numeric steps two digits and sorts by that text, so steps typed as 2 and
        // 10 come as 02 and 10, in that order. As bare text, 10 would come before 2.
        pd.campo(6, 1, 50, QStringLiteral("ORDEM"));
        pd.texto(60, 1, 460, QStringLiteral("DESCRICAO"));
        // The brackets at 552 and 574 leave a gap for a handwritten mark, inside the column
        // "Situação:" that runs from 530 to 600. The rule at 610 is for the time.
        pd.rotulo(552, 1, QStringLiteral("["));
        pd.rotulo(574, 1, QStringLiteral("]"));
        pd.linha(610, 14, w - 616, 0.5);
    }

    // 9: material the preventive plan foresees.
    ppSubRptComponentes = subRelatorio(r, g, "ppSubRptComponentes", Q_Componentes, n, w, QStringLiteral("Componentes"));
    {
        Report *c = ppSubRptComponentes->child();
        cabecalhoColunas(c, QStringLiteral("ppColumnHeaderBandComponentes"), n, w,
                         {{6, 60, QStringLiteral("Código"), Qt::AlignLeft},
                          {70, 330, QStringLiteral("Descrição"), Qt::AlignLeft},
                          {405, 45, QStringLiteral("Und"), Qt::AlignHCenter},
                          {455, 140, QStringLiteral("Quantidade Prevista"), Qt::AlignRight},
                          {605, w - 605, QStringLiteral("Quantidade Utilizada"), Qt::AlignHCenter}});
        Pincel pd(c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandComponentes"), 16), n);
        pd.campo(6, 1, 60, QStringLiteral("CODIGO_MATERIAL"));
        pd.campo(70, 1, 330, QStringLiteral("NOME"));
        pd.campo(405, 1, 45, QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->alignment = Qt::AlignHCenter | Qt::AlignTop;
        pd.campo(455, 1, 140, QStringLiteral("QUANTIDADE"), QStringLiteral("#,0.00"))->alignment = Qt::AlignRight | Qt::AlignTop;
        // The brackets stand around the middle of the last column. With w = 745 that is 605 + 140
        // / 2 = 675, which puts them at 659 and 685.
        const double meio = 605 + (w - 605) / 2;
        pd.rotulo(meio - 16, 1, QStringLiteral("["));
        pd.rotulo(meio + 10, 1, QStringLiteral("]"));
    }

    // 10: lubrications executed under the order, one block each, days to mark by hand.
    ppSubRptLubrificacoes = subRelatorio(r, g, "ppSubRptLubrificacoes", qryLubrificacoes, n, w, QStringLiteral("Lubrificações"));
    {
        Report *c = ppSubRptLubrificacoes->child();
        ReportBand *d = c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBandLubrificacoes"), 112);
        Pincel p(d, n);
        p.caixa(0, 2, w, 106);
        // Four rows of captions and values, the columns after the widest caption of each.
        const double y1 = 6, y2 = 22, y3 = 38, y4 = 54;
        ReportLabel *equipamento = p.rotulo(6, y1, QStringLiteral("Equipamento:"), true);
        ReportLabel *periodo = p.rotulo(6, y2, QStringLiteral("Período:"), true);
        ReportLabel *servico = p.rotulo(6, y3, QStringLiteral("Serviço:"), true);
        ReportLabel *funcionario = p.rotulo(6, y4, QStringLiteral("Funcionário:"), true);
        // Only the captions of the first column count here. The captions further right are placed
        // from their own positions and their values follow with depois.
        const double c1 = Pincel::coluna({equipamento, periodo, servico, funcionario});
        p.campo(c1, y1, 400 - c1, QStringLiteral("DESC_EQUIPAMENTO"));
        p.campo(c1, y2, 40, QStringLiteral("PERIODO"));
        p.campo(c1, y3, 70, QStringLiteral("TIPO"));
        ReportField *responsavel = p.campo(c1, y4, 230 - c1, QStringLiteral("DESCRICAO_FUNCIONARIO"));
        // qryLubrificacoes has no column for the responsible person. This one field is therefore
        // read from the main query, which stands on the order being printed, while the rest of the
        // block reads the sub-report's rows.
        responsavel->dataSet = qryRelatorio;

        ReportLabel *inicio = p.rotulo(410, y1, QStringLiteral("Início:"), true);
        p.rotulo(Pincel::fim(inicio), y1, QStringLiteral("_____ : _____"));
        ReportLabel *fimServico = p.rotulo(580, y1, QStringLiteral("Fim:"), true);
        p.rotulo(Pincel::fim(fimServico), y1, QStringLiteral("_____ : _____"));

        // The dates one after the other, each as wide as a date.
        double x = c1 + 36;
        for (const auto &[rotulo, campo] : {std::pair{QStringLiteral("Data Base:"), QStringLiteral("DATA_BASE")},
                                            std::pair{QStringLiteral("Data Última Lubrificação:"), QStringLiteral("ULTIMA")},
                                            std::pair{QStringLiteral("Data Próx. Lubrificação:"), QStringLiteral("PROXIMA")}}) {
            ReportLabel *l = p.rotulo(x, y2, rotulo, true);
            // Each date gets 76 whatever the length of its caption, and x moves to 8 after its
            // right edge. The next caption starts there, so the three pairs follow one another
            // without overlapping under a wider font.
            x = p.depois(l, Pincel::fim(l) + 76, campo, QStringLiteral("dd/mm/yyyy"))->right() + 8;
        }

        ReportLabel *custo = p.rotulo(c1 + 76, y3, QStringLiteral("Objeto Custo:"), true);
        p.depois(custo, 450, QStringLiteral("DESC_OBJETO_CUSTO"));
        ReportLabel *lubrificante = p.rotulo(460, y3, QStringLiteral("Lubrificante:"), true);
        p.depois(lubrificante, w - 4, QStringLiteral("DESC_LUBRIFICANTE"));

        ReportLabel *ponto = p.rotulo(240, y4, QStringLiteral("Ponto Lubrificação:"), true);
        p.depois(ponto, 530, QStringLiteral("DESC_PONTO_LUBRIFICACAO"));
        ReportLabel *alerta = p.rotulo(540, y4, QStringLiteral("Alerta:"), true);
        p.depois(alerta, alerta->left() + 70, QStringLiteral("ALERTA"));
        ReportLabel *qtde = p.rotulo(630, y4, QStringLiteral("Qtde:"), true);
        p.depois(qtde, w - 4, QStringLiteral("QUANTIDADE"));

        const double y5 = 74;
        // The 31 cells share the width between margins of 6. With w = 745 a cell is 733 / 31,
        // about 23.6 wide; day 1 starts at 6 and day 31 ends at 739. All 31 are drawn whatever the
        // month.
        const double celula = (w - 12) / 31;
        for (int dia = 1; dia <= 31; ++dia) {
            const double x = 6 + (dia - 1) * celula;
            p.caixa(x, y5, celula, 28, 0.5);
            p.rotulo(x, y5 + 1, celula, QString::number(dia), Qt::AlignHCenter, false, 7);
        }
    }
}

// ---- layouts B and C -----------------------------------------------------------------------

void TF_ROrdemServicoNovo::montaLayoutB(Report *r, Query *principal, bool layoutB)
{
    preparaPagina(r);
    r->dataSet = principal;
    const double w = std::floor(r->pageWidth());
    int n = 0;

    // B and C print their own heading per order; the page header only runs the handler.
    ReportBand *cabecalho = r->addBand(ReportBand::Kind::PageHeader, QStringLiteral("ppHeaderBand1"), 0);
    // The band has no height and draws nothing, but it is still a page header, so the handler is
    // called for these layouts as well.
    cabecalho->beforePrint = [this](ReportBand &) { ppHeaderBand1BeforePrint(); };
    rodape(r, n, w, nullptr);

    ReportGroup *g = r->addGroup(QStringLiteral("ppGroup3"), {QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")});
    g->newPage = true;
    // Blocks 1 to 7 below go into the header of the order's group and blocks 8 to 12 into its
    // footer. A block moved across that border needs the other helper.
    auto cabecalhoGrupo = [&](const char *nome, double altura) {
        return r->addBand(ReportBand::Kind::GroupHeader, QString::fromLatin1(nome), altura, g);
    };
    auto rodapeGrupo = [&](const char *nome, double altura) {
        return r->addBand(ReportBand::Kind::GroupFooter, QString::fromLatin1(nome), altura, g);
    };

    // 1. Heading.
    ReportBand *gh = cabecalhoGrupo("ppGroupHeaderBand3", 70);
    // The handler reopens Q_Falhas and Q_ControlePatrimonio, which the sub-reports in the footer
    // of layout B print later. It therefore belongs on the group's first band.
    gh->beforePrint = [this](ReportBand &) { ppGroupHeaderBand3BeforePrint(); };
    {
        Pincel p(gh, n);
        p.caixa(0, 0, w, 66, 1);
        // The label is kept in the member of its layout because executa adds the company name to
        // it before each run. Its fixed width ends at 8 + 440 = 448, short of the rule at 458.
        ReportLabel *titulo = gh->addLabel(layoutB ? QStringLiteral("ppLblTituloB") : QStringLiteral("ppLblTituloC"),
                                           {8, 4, 440, 18}, QStringLiteral("MANUTENÇÃO INDUSTRIAL"));
        titulo->setBold(true);
        titulo->setFontSize(10);
        titulo->autoSize = false;
        (layoutB ? ppLblTituloB : ppLblTituloC) = titulo;
        p.rotulo(8, 22, QStringLiteral("ORDEM DE SERVIÇO"), true, 14);
        ReportLabel *numero = p.rotulo(8, 46, QStringLiteral("N.º"), true, 11);
        p.campo(Pincel::fim(numero), 46, 160, QStringLiteral("NUMERO_ORDEM_SERVICO"), QStringLiteral("00000000000"), true, 11);
        p.vertical(458, 0, 66, 1);
        // The cell at the right of the rule starts at 466 and is w - 474 wide, so its values end 8
        // before the edge.
        p.campo(466, 4, w - 474, QStringLiteral("NUMERO_TAG"), {}, true, 10)->alignment = Qt::AlignRight | Qt::AlignTop;
        p.campo(466, 26, w - 474, QStringLiteral("DESCRICAO_OBJETO_INDUSTRIA"))->alignment = Qt::AlignRight | Qt::AlignTop;
        p.campo(466, 44, w - 474, QStringLiteral("NUMERO_TAG_PAI"))->alignment = Qt::AlignRight | Qt::AlignTop;
    }

    // 2. When and where.
    {
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandSolicitacao", 22);
        Pincel p(b, n);
        p.caixa(0, 0, w, 20, 0.75);
        ReportLabel *data = p.rotulo(6, 3, QStringLiteral("DATA DA SOLICITAÇÃO:"), true, 7.5);
        // The captions and values of this line are chained: each caption starts 8 after the value
        // before it. The opening date is used twice, once with a date mask and once with a time
        // mask, in which nn stands for the minutes.
        ReportField *dia = p.depois(data, Pincel::fim(data) + 64, QStringLiteral("DATA_ABERTURA"), QStringLiteral("dd/mm/yyyy"), 7.5);
        ReportLabel *hora = p.rotulo(dia->right() + 8, 3, QStringLiteral("HORA:"), true, 7.5);
        ReportField *horas = p.depois(hora, Pincel::fim(hora) + 56, QStringLiteral("DATA_ABERTURA"), QStringLiteral("hh:nn:ss"), 7.5);
        ReportLabel *setor = p.rotulo(horas->right() + 8, 3, QStringLiteral("SETOR:"), true, 7.5);
        ReportField *codigo = p.depois(setor, Pincel::fim(setor) + 44, QStringLiteral("CODIGO_OBJETO_CUSTO"), {}, 7.5);
        ReportLabel *descricao = p.rotulo(codigo->right() + 8, 3, QStringLiteral("DESCRIÇÃO SETOR:"), true, 7.5);
        p.depois(descricao, w - 4, QStringLiteral("DESCRICAO_OBJETO_CUSTO"), {}, 7.5);
    }

    // 3. Six columns: kind of work and who asked for it.
    {
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandTipos", 38);
        Pincel p(b, n);
        const QList<QPair<QString, QString>> colunas = {
            {QStringLiteral("TIPO DE ATIVIDADE"), QStringLiteral("Descricao_Prioridade")},
            {QStringLiteral("TIPO DE MANUTENÇÃO"), QStringLiteral("DESCRICAO_TIPO_MANUTENCAO")},
            {QStringLiteral("TIPO DE ORDEM"), QStringLiteral("Descricao_Prioridade")},
            {QStringLiteral("PERIODICIDADE"), QStringLiteral("PERIODO")},
            {QStringLiteral("SOLICITANTE"), QStringLiteral("NOME_FUNCIONARIO")},
            {QStringLiteral("ATR"), QStringLiteral("EXIGE_ATR")},
        };
        // Taken from the size of the list, so an entry added to colunas narrows the other columns
        // instead of running off the page.
        const double largura = w / colunas.size();
        p.caixa(0, 0, w, 36, 0.75);
        p.linha(0, 16, w, 0.5);
        for (int i = 0; i < colunas.size(); ++i) {
            const double x = i * largura;
            if (i > 0)
                p.vertical(x, 0, 36, 0.5);
            p.rotulo(x, 2, largura, colunas[i].first, Qt::AlignHCenter, true, 7);
            p.campo(x + 2, 19, largura - 4, colunas[i].second)->alignment = Qt::AlignHCenter | Qt::AlignTop;
        }
    }

    // 4. The request.
    {
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandDescricao", 40);
        Pincel p(b, n);
        // moldura and not caixa, because a long description makes this band grow and the frame has
        // to grow with it.
        p.moldura(w);
        p.rotulo(6, 3, QStringLiteral("DESCRIÇÃO DA ORDEM DE SERVIÇO:"), true);
        p.texto(6, 19, w - 12, QStringLiteral("DESCRICAO_ORDEM_SERVICO"));
    }

    // 5. Risk analysis and lock-out card.
    {
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandATR", 42);
        Pincel p(b, n);
        p.caixa(0, 0, w, 40, 0.75);
        p.linha(0, 20, w, 0.5);
        ReportLabel *atr = p.rotulo(6, 4, QStringLiteral("ATR:"), true, 7);
        p.rotulo(Pincel::fim(atr), 4,
                 QStringLiteral("TRABALHO COM A NECESSIDADE DE ATR É OBRIGATÓRIO A LIBERAÇÃO COM A SEGURANÇA DO TRABALHO"),
                 false, 7);
        p.vertical(w - 110, 0, 20, 0.5);
        p.rotulo(w - 104, 4, QStringLiteral("ATR Nº"), true, 7);
        ReportLabel *cartao = p.rotulo(6, 24, QStringLiteral("PREENCHIMENTO DO CARTÃO DE BLOQUEIO:"), true, 7);
        // The boxes and the card number are placed from x, after the caption's measured end, so a
        // wider font moves them together and keeps their distances.
        const double x = Pincel::fim(cartao) + 6;
        p.marca(x, 24, QStringLiteral("SIM"), 7);
        p.marca(x + 44, 24, QStringLiteral("NÃO"), 7);
        ReportLabel *numero = p.rotulo(x + 110, 24, QStringLiteral("NÚMERO DO CARTÃO:"), true, 7);
        p.linha(Pincel::fim(numero), 35, 160, 0.5);
    }

    // 6. Personal protective equipment.
    {
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandEPI", 22);
        Pincel p(b, n);
        p.caixa(0, 0, w, 20, 0.75);
        ReportLabel *epi = p.rotulo(6, 3, QStringLiteral("EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL"), true);
        p.depois(epi, w - 4, QStringLiteral("DESCRICAO_SEGURANCA"));
    }

    // 7. Blank grid for the work done.
    {
        const double alto = 18;
        const int linhas = 6;
        // A head of 18 and six rows of 18 make 126, the height of the frame; the other 4 separate
        // it from the next block, which gives 130.
        ReportBand *b = cabecalhoGrupo("ppGroupHeaderBandServicos", 18 + linhas * alto + 4);
        Pincel p(b, n);
        const QList<QPair<double, QString>> colunas = {
            {0, QStringLiteral("NOME")},           {160, QStringLiteral("CÓDIGO")},
            {215, QStringLiteral("DATA")},         {280, QStringLiteral("HORA INÍCIO")},
            {355, QStringLiteral("HORA TÉRMINO")}, {440, QStringLiteral("RESUMO DOS SERVIÇOS REALIZADOS")},
        };
        p.caixa(0, 0, w, 18 + linhas * alto, 0.75);
        for (int i = 0; i < colunas.size(); ++i) {
            const double x = colunas[i].first;
            // A column ends where the next one starts, and the last ends at w: "CÓDIGO" spans 160
            // to 215, and "RESUMO DOS SERVIÇOS REALIZADOS" runs from 440 to the edge.
            const double fim = i + 1 < colunas.size() ? colunas[i + 1].first : w;
            if (i > 0)
                p.vertical(x, 0, 18 + linhas * alto, 0.5);
            p.rotulo(x, 3, fim - x, colunas[i].second, Qt::AlignHCenter, true, 7);
        }
        for (int i = 0; i < linhas; ++i)
            p.linha(0, 18 + i * alto, w, 0.5);
    }

    // Puts a value and the rule under it, 13 lower: a value at 18 has its rule at 31. The rule
    // prints with or without a value, so the empty row that Q_Falhas and Q_ControlePatrimonio
    // return still leaves lines to write on.
    auto linhaDeValor = [&](Pincel &p, double y, double coluna, const QString &campo, bool cresce = false) {
        if (cresce)
            p.texto(coluna, y, w - 6 - coluna, campo);
        else
            p.campo(coluna, y, w - 6 - coluna, campo);
        p.linha(coluna, y + 13, w - 6 - coluna, 0.3);
    };
    // A layout B block: its title with the occurrence line, then three captioned values a row.
    struct Valor {
        QString legenda, campo;
        bool cresce;
    };
    // nome becomes part of the names of the sub-report and its bands, so it has to differ between
    // the blocks of one report. The title band prints once, and the detail band once for each row
    // of dados.
    auto blocoB = [&](const QString &nome, Query *dados, const QString &titulo, double alturaDetalhe,
                      const std::array<Valor, 3> &valores) {
        ReportSubReport *s = r->addSubReport(ReportBand::Kind::GroupFooter, QStringLiteral("ppSubRpt") + nome, g);
        s->height = 4;
        Report *c = s->child();
        c->dataSet = dados;
        Pincel t(c->addBand(ReportBand::Kind::Title, QStringLiteral("ppTitleBand") + nome, 36), n);
        t.faixa(0, w, titulo);
        ReportLabel *ocorrencia = t.rotulo(6, 20, QStringLiteral("OCORRÊNCIA:"), true);
        t.linha(Pincel::fim(ocorrencia), 32, w - 6 - Pincel::fim(ocorrencia), 0.5);
        Pincel d(c->addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBand") + nome, alturaDetalhe), n);
        ReportLabel *primeiro = d.rotulo(6, 2, valores[0].legenda, true);
        ReportLabel *segundo = d.rotulo(6, 18, valores[1].legenda, true);
        ReportLabel *terceiro = d.rotulo(6, 34, valores[2].legenda, true);
        const double col = Pincel::coluna({primeiro, segundo, terceiro});
        // The rows stand at 2, 18 and 34, and the last rule at 34 + 13 = 47. alturaDetalhe has to
        // be greater than that; the two calls pass 50 and 52.
        for (int i = 0; i < 3; ++i)
            linhaDeValor(d, 2 + 16 * i, col, valores[i].campo, valores[i].cresce);
        return s;
    };

    // 8. Layout B: failure analysis, one block per analysis (an empty one when none).
    if (layoutB) {
        ppSubRptFalhas = blocoB(QStringLiteral("Falhas"), Q_Falhas, QStringLiteral("ANÁLISE DE FALHA"), 50,
                                {{{QStringLiteral("FALHA:"), QStringLiteral("DESCRICAO_FALHAS"), false},
                                  {QStringLiteral("LOCAL DA FALHA:"), QStringLiteral("DESCRICAO_LOCAL"), false},
                                  {QStringLiteral("CAUSA DA FALHA:"), QStringLiteral("DESCRICAO_CAUSA"), false}}});
        Report *c = ppSubRptFalhas->child();
        // The summary comes once, after the last analysis, so its observation lines serve all the
        // analyses of the order together.
        Pincel s(c->addBand(ReportBand::Kind::Summary, QStringLiteral("ppSummaryBandFalhas"), 36), n);
        ReportLabel *observacao = s.rotulo(6, 4, QStringLiteral("OBSERVAÇÃO:"), true);
        s.linha(Pincel::fim(observacao), 16, w - 6 - Pincel::fim(observacao), 0.5);
        s.linha(6, 32, w - 12, 0.5);
    }

    // 9. Safety systems of the equipment.
    {
        ReportBand *b = rodapeGrupo("ppGroupFooterBandSeguranca", 76);
        Pincel p(b, n);
        p.faixa(4, w, QStringLiteral("SISTEMAS DE SEGURANÇA E PROTEÇÕES DO EQUIPAMENTO"));
        const QStringList itens = {QStringLiteral("SENSORES"),  QStringLiteral("TRAVA SEG"), QStringLiteral("BOT. EMERG"),
                                   QStringLiteral("PROT. MEC"), QStringLiteral("BARR. LUM"), QStringLiteral("OUTROS")};
        const double largura = w / itens.size();
        p.caixa(0, 20, w, 36, 0.75);
        for (int i = 0; i < itens.size(); ++i) {
            const double x = i * largura;
            if (i > 0)
                p.vertical(x, 20, 36, 0.5);
            p.rotulo(x, 22, largura, itens[i], Qt::AlignHCenter, true, 7);
            // Spreads the three boxes over the cell less 20. With w = 745 a cell is about 124.2
            // wide, so they start about 10, 44.7 and 79.4 after its left edge.
            for (int k = 0; k < 3; ++k)
                p.marca(x + 10 + k * (largura - 20) / 3, 38,
                        QStringList{QStringLiteral("OK"), QStringLiteral("NC"), QStringLiteral("NA")}[k], 7);
        }
        ReportLabel *seguro = p.rotulo(6, 60, QStringLiteral("EQUIPAMENTO ESTÁ EM CONDIÇÕES SEGURAS PARA OPERAÇÃO"), true, 7);
        p.marca(Pincel::fim(seguro) + 6, 60, QStringLiteral("SIM"), 7);
        p.marca(Pincel::fim(seguro) + 50, 60, QStringLiteral("NÃO"), 7);
    }

    // 10. B: asset transfers (an empty block when none); C: the quality release.
    if (layoutB) {
        // Only the observation is set to grow: it is the third and lowest value, so its extra
        // lines do not run into another row.
        ppSubRptControlePatrimonio = blocoB(
            QStringLiteral("ControlePatrimonio"), Q_ControlePatrimonio,
            QStringLiteral("TRANSFERÊNCIA DE ATIVOS - CONTROLE DE PATRIMÔNIO"), 52,
            {{{QStringLiteral("NOVO EQUIPAMENTO INSTALADO:"), QStringLiteral("DESCRICAO_INSTALADO"), false},
              {QStringLiteral("EQUIPAMENTO NA OFICINA:"), QStringLiteral("DESCRICAO_RETIRADA"), false},
              {QStringLiteral("OBSERVAÇÃO DO ATIVO:"), QStringLiteral("OBSERVACAO"), true}}});
    } else {
        ReportBand *b = rodapeGrupo("ppGroupFooterBandQualidade", 160);
        Pincel p(b, n);
        // A copy of the strip title's font, which is already bold, reduced to 7 points. It has to
        // match the bold 7 point labels drawn below, because the answer column is worked out from
        // texts measured with it.
        QFont fonte = p.faixa(4, w, QStringLiteral("LIBERAÇÃO PÓS MANUTENÇÃO PELA GARANTIA DA QUALIDADE"))->font;
        fonte.setPointSizeF(7);
        struct Questao {
            QStringList linhas;
            QString sim, nao;
        };
        const QList<Questao> questoes = {
            {{QStringLiteral("QUESTÃO 01 - MANUTENÇÃO FOI REALIZADA NO INTERIOR DA FÁBRICA EM ÁREA"),
              QStringLiteral("DE PRODUTO EXPOSTO?")},
             QStringLiteral("VÁ PARA QUESTÃO 02"), QStringLiteral("LIBERAÇÃO DA QUALIDADE NÃO NECESSÁRIA")},
            {{QStringLiteral("QUESTÃO 02 - MANUTENÇÃO FOI REALIZADA DURANTE PROCESSO PRODUTIVO?")},
             QStringLiteral("LIBERAÇÃO PELA QUALIDADE OBRIGATORIA"), QStringLiteral("VÁ PARA QUESTÃO 03")},
            {{QStringLiteral("QUESTÃO 03 - O PROCEDIMENTO ENVOLVERÁ ABERTURA DE EQUIPAMENTO,"),
              QStringLiteral("TROCA DE PEÇAS, USO DE FERRAMENTAS GERAIS PEQUENAS"),
              QStringLiteral("(ALICATES, MARTELO, CHAVES DE FENDA)?")},
             QStringLiteral("LIBERAÇÃO PELA QUALIDADE OBRIGATORIA"), QStringLiteral("LIBERAÇÃO DA QUALIDADE NÃO NECESSÁRIA")},
        };
        // The answers start after the longest line of the questions.
        double respostas = 0;
        // If the longest question line measures 400, the answers start at 6 + 400 + 10 = 416 and
        // the rule before them stands at 412. One position serves all three questions, so their
        // boxes line up.
        for (const Questao &q : questoes)
            for (const QString &l : q.linhas)
                respostas = std::max(respostas, 6 + larguraTexto(fonte, l) + 10);
        double y = 24;
        for (const Questao &q : questoes) {
            // A question needs 6 plus 12 per line, but at least 32 to hold the two answers, which
            // are 12 apart. One line (18) and two lines (30) both give 32, and three lines give
            // 42.
            const double alto = std::max<double>(32, 6 + 12 * q.linhas.size());
            p.caixa(0, y - 2, w, alto, 0.5);
            for (int i = 0; i < q.linhas.size(); ++i)
                p.rotulo(6, y + i * 12, q.linhas[i], true, 7);
            p.vertical(respostas - 4, y - 2, alto, 0.5);
            ReportCheckBox *sim = p.marca(respostas, y, QStringLiteral("SIM"), 7);
            p.rotulo(sim->left() + 40, y, q.sim, false, 7);
            ReportCheckBox *nao = p.marca(respostas, y + 12, QStringLiteral("NÃO"), 7);
            p.rotulo(nao->left() + 40, y + 12, q.nao, false, 7);
            y += alto + 2;
        }
        // Replaces the height given at creation by the one really used. With heights of 32, 32 and
        // 42 and gaps of 2, y goes from 24 to 58, 92 and 136, so the band becomes 140 high.
        b->height = y + 4;
    }

    // 11. Signatures of the four releases.
    {
        ReportBand *b = rodapeGrupo("ppGroupFooterBandAssinaturas", 128);
        Pincel p(b, n);
        struct Coluna {
            QStringList titulo;
            QString subtitulo;
        };
        // Only the second column depends on the layout: B has the start released by safety and
        // operation, C the end by safety and quality assurance.
        const QList<Coluna> colunas = {
            {{QStringLiteral("SEGURANÇA")}, QStringLiteral("LIBERAÇÃO ATR")},
            {layoutB ? QStringList{QStringLiteral("SEGURANÇA"), QStringLiteral("OPERAÇÃO")}
                     : QStringList{QStringLiteral("SEGURANÇA"), QStringLiteral("GARANTIA DA QUALIDADE")},
             layoutB ? QStringLiteral("LIBERAÇÃO INÍCIO") : QStringLiteral("LIBERAÇÃO FINAL")},
            {{QStringLiteral("EXECUTANTE")}, QStringLiteral("SOLICITANTE DE ABERTURA OS")},
            {{QStringLiteral("OPERAÇÃO-TRABALHO FINALIZADO")}, QStringLiteral("PARADA DE PRODUÇÃO")},
        };
        const double largura = w / colunas.size();
        p.caixa(0, 6, w, 120, 0.75);
        p.linha(0, 44, w, 0.5);
        for (int i = 0; i < colunas.size(); ++i) {
            const double x = i * largura;
            if (i > 0)
                p.vertical(x, 6, 120, 0.5);
            // Title lines are 11 apart from y = 8, so two of them stand at 8 and 19 with the
            // subtitle at 31. A third would stand at 30 and print over the subtitle.
            for (int l = 0; l < colunas[i].titulo.size(); ++l)
                p.rotulo(x, 8 + l * 11, largura, colunas[i].titulo[l], Qt::AlignHCenter, true, 7);
            p.rotulo(x, 31, largura, colunas[i].subtitulo, Qt::AlignHCenter, true, 7);
            ReportLabel *data = p.rotulo(x + 4, 48, QStringLiteral("DATA/HORA"), true, 7);
            p.linha(Pincel::fim(data), 58, x + largura - 6 - Pincel::fim(data), 0.3);
            ReportLabel *nome = p.rotulo(x + 4, 64, QStringLiteral("NOME:"), true, 7);
            p.linha(Pincel::fim(nome), 74, x + largura - 6 - Pincel::fim(nome), 0.3);
            ReportLabel *ass = p.rotulo(x + 4, 80, QStringLiteral("ASS:"), true, 7);
            p.linha(Pincel::fim(ass), 90, x + largura - 6 - Pincel::fim(ass), 0.3);
        }
        // The stop of production: total and partial, each ticked when the order has one.
        const double x = 3 * largura;
        // x above is the left edge of the fourth column, "PARADA DE PRODUÇÃO", so the factor 3 has
        // to follow if the columns are rearranged. "TOTAL" takes the left half of that column and
        // "PARCIAL" the right half.
        const double meio = largura / 2;
        ReportCheckBox *total = p.marca(x + 4, 94, QStringLiteral("TOTAL"), 7);
        // Bound to a column of the main query that is 0 or 1, unlike the other tick boxes of this
        // layout, which have no field and are marked by hand.
        total->fieldName = QStringLiteral("HORARIO_TOTAL");
        ReportCheckBox *parcial = p.marca(x + meio, 94, QStringLiteral("PARCIAL"), 7);
        parcial->fieldName = QStringLiteral("HARARIO_PARCIAL");
        ReportLabel *tempoTotal = p.rotulo(x + 4, 108, QStringLiteral("TEMPO:"), true, 7);
        // The time reads ":" when none was typed. semHoraVazia makes that an empty value, so only
        // the caption prints and a time can be written after it.
        p.depois(tempoTotal, x + meio - 4, QStringLiteral("DESC_HORARIO_PARADA_TOTAL"), {}, 7)->getText = semHoraVazia;
        ReportLabel *tempoParcial = p.rotulo(x + meio, 108, QStringLiteral("TEMPO:"), true, 7);
        p.depois(tempoParcial, x + largura - 4, QStringLiteral("DESC_HORARIO_PARADA_PARCIAL"), {}, 7)->getText = semHoraVazia;
    }

    // 12. Closing by maintenance management.
    {
        ReportBand *b = rodapeGrupo("ppGroupFooterBandEncerramento", 110);
        Pincel p(b, n);
        p.faixa(6, w, QStringLiteral("ENCERRAMENTO"));
        const QStringList funcoes = {QStringLiteral("PLANEJADOR DE MANUTENÇÃO"), QStringLiteral("SUPERVISÃO DE MANUTENÇÃO"),
                                     QStringLiteral("COORDENADOR DE MANUTENÇÃO")};
        const double largura = w / funcoes.size();
        // The frame starts at 22, where the strip at 6 with its height of 16 ends, and closes at
        // 74. The two reminders below it stand at 80 and 94.
        p.caixa(0, 22, w, 52, 0.75);
        for (int i = 0; i < funcoes.size(); ++i) {
            const double x = i * largura;
            if (i > 0)
                p.vertical(x, 22, 52, 0.5);
            p.rotulo(x, 24, largura, funcoes[i], Qt::AlignHCenter, true, 7);
            ReportLabel *nome = p.rotulo(x + 4, 40, QStringLiteral("NOME:"), true, 7);
            p.linha(Pincel::fim(nome), 50, x + largura - 6 - Pincel::fim(nome), 0.3);
            ReportLabel *ass = p.rotulo(x + 4, 56, QStringLiteral("ASS:"), true, 7);
            p.linha(Pincel::fim(ass), 66, x + largura - 6 - Pincel::fim(ass), 0.3);
        }
        p.rotulo(0, 80, w, QStringLiteral("AO FINALIZAR O TRABALHO, REALIZAR A LIMPEZA DO LOCAL."), Qt::AlignHCenter, true);
        p.rotulo(0, 94, w, QStringLiteral("PRESERVE SUA VIDA, TRABALHE COM SEGURANÇA "), Qt::AlignHCenter, true);
    }
}

// ---- running ------------------------------------------------------------------------------------

TF_ROrdemServicoNovo::Layout TF_ROrdemServicoNovo::LayoutDoTexto(const QString &texto)
{
    // Case does not matter, but the rest must match exactly: "layout_b" gives B, while an empty
    // text, an unknown name or one with a space around it gives A.
    const QString t = texto.toUpper();
    if (t == u"LAYOUT_B")
        return Layout::B;
    if (t == u"LAYOUT_C")
        return Layout::C;
    return Layout::A;
}

void TF_ROrdemServicoNovo::executarRelatorioOrdemServico(Report::Device TipoImpressao)
{
    const Value valor = ValorConfiguracao(QStringLiteral("LAYOUT_OS"));
    // A null setting becomes an empty text, which LayoutDoTexto maps to layout A. The text is
    // stored before the switch because ppGroupHeaderBand3BeforePrint tests it while the report is
    // being made.
    m_textoLayout = valor.isNull() ? QString() : valor.toString().toUpper();
    m_layout = LayoutDoTexto(m_textoLayout);
    switch (m_layout) {
    case Layout::B: RelatorioLayoutB(TipoImpressao); break;
    case Layout::C: RelatorioLayoutC(TipoImpressao); break;
    case Layout::A: RelatorioLayoutA(TipoImpressao); break;
    }
}

void TF_ROrdemServicoNovo::executa(Report *relatorio, Query *principal, Report::Device tipo, ReportLabel *titulo)
{
    // The queries close however the run ends.
    struct Fecha {
        TF_ROrdemServicoNovo *w;
        Query *principal;
        // Closing in a destructor also covers the early return without data and an exception
        // thrown while reading or printing.
        ~Fecha()
        {
            principal->close();
            // Reaches the queries that the group header handlers opened during the run. They are
            // found because consulta made them direct children of the form.
            for (Query *q : w->findChildren<Query *>(Qt::FindDirectChildrenOnly))
                q->close();
        }
    } fecha{this, principal};
    {
        // Reading the orders can be watched and stopped; so can making their pages (the preview).
        WaitCursor espera;
        TrabalhoLongo trabalho(parentWidget() ? parentWidget() : this, QStringLiteral("Imprimir ordens de serviço"));
        // Closed first so that the open really reads again, for the order keys that are in
        // VEXOR.CLAUSULA_IN now.
        principal->close();
        principal->open();
    }
    // The inner block has ended here, so the wait cursor and the long-work object are gone before
    // a warning or the preview comes up.
    if (principal->isEmpty()) {
        Dialogs::warning(this, MensagemSemDados);
        return;
    }
    // Layout A passes nullptr, as its heading has no company name. For B and C the name is taken
    // once, from the row the query stands on after opening, and stays the same for all orders of
    // the run. The fixed part is written again each time, so names do not pile up from run to run.
    if (titulo)
        titulo->setCaption(QStringLiteral("MANUTENÇÃO INDUSTRIAL ") +
                           principal->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    relatorio->device = tipo;
    // The queries are closed as soon as executa returns, so the report has to be finished with
    // their rows when this call comes back.
    VisualizaRelatorio(relatorio, this);
}

void TF_ROrdemServicoNovo::RelatorioLayoutA(Report::Device TipoImpressao)
{
    executa(ppRelatorio, qryRelatorio, TipoImpressao, nullptr);
}

void TF_ROrdemServicoNovo::RelatorioLayoutB(Report::Device TipoImpressao)
{
    executa(ppReportLayoutB, Q_RelatorioLayoutB, TipoImpressao, ppLblTituloB);
}

void TF_ROrdemServicoNovo::RelatorioLayoutC(Report::Device TipoImpressao)
{
    executa(ppReportLayoutC, Q_RelatorioLayoutC, TipoImpressao, ppLblTituloC);
}

// ---- per page and per order -------------------------------------------------------------------

void TF_ROrdemServicoNovo::ppHeaderBand1BeforePrint()
{
    // The page header calls this on each page. The flag is cleared by beforePrint of the report,
    // so the logo and the user are read once per run and not once per page.
    if (m_cabecalhoCarregado)
        return;
    // Set before the reads, so a read that fails is not tried again on the following pages of the
    // same run.
    m_cabecalhoCarregado = true;
    // The picture and the label are the ones montaLayoutA created. The handler also runs for B and
    // C, so layout A has to be built even when another one prints.
    ppLogoEmpresaSintetico->setPicture(LogotipoEmpresa());
    pplblNomeUsuarioSintetico->setCaption(UsuarioAtual());
}

void TF_ROrdemServicoNovo::ppGroupHeaderBand1BeforePrint()
{
    // The order's values are taken from qryRelatorio first, and the other queries are then
    // reopened with them. qryRelatorio itself is not reopened here, so the two Field references go
    // on reading the order being printed.
    Query *q = qryRelatorio;
    const Value ordem = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
    const Field &objetoCampo = q->fieldByName(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA"));
    const Value objeto = objetoCampo.value();
    const Value custo = q->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    const Field &aberturaCampo = q->fieldByName(QStringLiteral("DATA_ABERTURA"));
    const QDateTime abertura = aberturaCampo.asDateTime();

    // Tools of the equipment.
    reabre(qryFerramentas, {{"Sequencial_Objeto_Industria", objeto}});
    QStringList ferramentas;
    // Two tools "Alicate" and "Chave" give the text "Alicate, Chave ". Column 0 is the
    // description, the only column the query selects; without tools the memo gets a single space.
    for (int i = 0; i < qryFerramentas->recordCount(); ++i)
        ferramentas << qryFerramentas->cell(i, 0).toString().trimmed();
    ppMemoFerramentas->setText(ferramentas.isEmpty() ? QStringLiteral(" ") : ferramentas.join(QStringLiteral(", ")) + u' ');

    // Last intervention on the equipment.
    reabre(qryUltimaIntervencao, {{"SEQUENCIAL_OBJETO_INDUSTRIA", objeto},
                                  {"SEQUENCIAL_ORDEM_SERVICO", ordem},
                                  {"DATA_ABERTURA", abertura.isValid() ? Value(abertura) : Value()}});
    // The labels keep their text from one order to the next, so the other branch has to clear
    // them, or an order without an earlier intervention would show that of the order before it. An
    // order without an opening date ends there too: it passes null, and DATA_ABERTURA < null holds
    // for no row.
    if (!qryUltimaIntervencao->isEmpty()) {
        lblUltimaIntervencao->setCaption(qryUltimaIntervencao->fieldByName(QStringLiteral("DESCRICAO_TIPO_MANUTENCAO")).asString());
        // The number goes into a plain label, so it is formatted here with the same mask that the
        // field NUMERO_ORDEM_SERVICO has in the heading.
        lblOSUltima->setCaption(fieldformat::formatNumber(
            qryUltimaIntervencao->fieldByName(QStringLiteral("NUMERO_ORDEM_SERVICO")).asFloat(), QStringLiteral("00000000000")));
        lblDataUltima->setCaption(qryUltimaIntervencao->fieldByName(QStringLiteral("DATA_ABERTURA")).asString());
    } else {
        lblUltimaIntervencao->setCaption(QString());
        lblOSUltima->setCaption(QString());
        lblDataUltima->setCaption(QString());
    }

    // Next preventive: plans due after the opening day.
    reabre(qryProximaPreventiva, {{"SEQUENCIAL_OBJETO_INDUSTRIA", objeto},
                                  {"DATA", abertura.isValid() ? Value(abertura.date()) : Value()}});
    // The query returns the first plan only if no other plan falls due earlier after the opening
    // day. For an order of 1 May, with plan 10 due on 20 May and plan 12 on 10 May, the nearest
    // date is not that of plan 10, so both labels stay empty. With plan 10 due on 5 May, that plan
    // is shown.
    if (!qryProximaPreventiva->isEmpty()) {
        const Field &proxima = qryProximaPreventiva->fieldByName(QStringLiteral("PROXIMA_REVISAO"));
        lblProximaPreventiva->setCaption(qryProximaPreventiva->fieldByName(QStringLiteral("DESCRICAO_TIPO")).asString());
        lblDataProxima->setCaption(proxima.isNull() ? QString()
                                                    : fieldformat::formatDateTime(proxima.asDateTime(), QStringLiteral("dd/mm/yyyy")));
    } else {
        lblProximaPreventiva->setCaption(QString());
        lblDataProxima->setCaption(QString());
    }

    // The equipment's composition and characteristics.
    reabre(qryComposicao, {{"Codigo_Objeto_Industria", q->fieldByName(QStringLiteral("CODIGO_OBJETO_INDUSTRIA")).value()},
                           {"Codigo_Objeto_Custo", custo}});
    reabre(qryCaracteristica, {{"sequencial_objeto_industria", objeto}, {"codigo_objeto_custo", custo}});
    const bool semEquipamento = objetoCampo.isNull();
    // The test on the key is needed besides the empty test: qryComposicao looks the equipment up
    // by code and cost object and does not use the key. Both flags are written for each order, so
    // a block hidden for one comes back for the next.
    ppSubRptComposicao->visible = !semEquipamento && !qryComposicao->isEmpty();
    ppSubRptCaracteristica->visible = !semEquipamento && !qryCaracteristica->isEmpty();

    // Observations of this order's bulletins only.
    reabre(qryObservacoesBIS, {{"sequencial_ordem_servico", ordem}});
    QString observacoes;
    // cell() takes a column number, and the bulletin number stands before the observation in this
    // query, so the position is looked up by name once before the loop.
    const int colunaObservacao = qryObservacoesBIS->fieldByName(QStringLiteral("OBSERVACAO")).index();
    for (int i = 0; i < qryObservacoesBIS->recordCount(); ++i) {
        // An item without an observation adds nothing (not a lone ". ").
        const QString texto = qryObservacoesBIS->cell(i, colunaObservacao).toString();
        if (!texto.trimmed().isEmpty())
            observacoes += texto + QStringLiteral(". ");
    }
    // Items "Trocado", blank and "Limpo" give "Trocado. Limpo. ". The text starts empty for each
    // order and is written even when nothing was found, so no observation carries over from the
    // order before.
    ppMemoObservacoesBIS->setText(observacoes);

    reabre(qryResumoHoras, {{"sequencial_ordem_servico", ordem}});
    reabre(qryResumoItemRequisicao, {{"sequencial_ordem_servico", ordem}});
    // An order without a standard procedure passes null here and gets no steps.
    reabre(qryProcedimentos, {{"SEQUENCIAL_PROCEDIMENTO_PADRAO",
                               q->fieldByName(QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO")).value()}});
    reabre(Q_Componentes, {{"PREVENTIVA_EQUIPAME", q->fieldByName(QStringLiteral("SEQUENCIAL_PREVENTIVA_EQUIPAME")).value()},
                           {"ORDEM_SERVICO", ordem}});
    reabre(qryLubrificacoes, {{"SEQUENCIAL_ORDEM_SERVICO", ordem}});

    // The closing date only on a closed order; the summaries only with something to show.
    ppDBTextDataEncerramento->visible = !q->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).isNull();
    // These flags can only be set now, after the queries were reopened above; taken earlier they
    // would describe the previous order.
    ppSubRptResumoHoras->visible = !qryResumoHoras->isEmpty();
    ppSubRptResumoItemRequisicao->visible = !qryResumoItemRequisicao->isEmpty();
    ppSubRptLubrificacoes->visible = !qryLubrificacoes->isEmpty();
}

void TF_ROrdemServicoNovo::ppGroupHeaderBand3BeforePrint()
{
    // Layout C uses this handler too but has neither of the two sub-reports, so there is nothing
    // to read for it. The text is set by executarRelatorioOrdemServico, so a run of layout B has
    // to come through that method for its failure and transfer blocks to be read.
    if (m_textoLayout != u"LAYOUT_B")
        return;
    Query *q = Q_RelatorioLayoutB;
    // The query stands on the order whose heading is about to print. Its key is passed to both
    // queries, and each of them returns at least one row, so both blocks print for every order.
    const Value ordem = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value();
    reabre(Q_Falhas, {{"SEQUENCIAL_ORDEM_SERVICO", ordem}});
    reabre(Q_ControlePatrimonio, {{"SEQUENCIAL_ORDEM_SERVICO", ordem}});
}
