/*
 * Lays out a report with a page header, column titles, a detail band for the query's records and a
 * page footer. The constructor does all of it. One table of columns drives both the titles and the
 * data fields, so the two stay lined up.
 */
#include "U_RelatorioInconsistencia.h"

TRelatorioInconsistencia::TRelatorioInconsistencia(QObject *parent, Query *dados)
    : Report(parent, QStringLiteral("Relatorio"))
{
    dataSet = dados;
    // The title, the lines and the page number follow this width, while the columns have fixed
    // widths.
    const double largura = pageWidth();

    ReportBand *cabecalho = addBand(ReportBand::Kind::PageHeader, QStringLiteral("ppHeaderBand1"), 70);
    ReportLabel *titulo = cabecalho->addLabel(QStringLiteral("ppLabelTitulo"), {0, 2, largura, 24},
                                             QStringLiteral("Relação Inconsistências Contabilização"));
    titulo->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    // With automatic sizing the label would shrink to its text, and centring needs the full page
    // width.
    titulo->autoSize = false;
    titulo->setFontSize(13);
    titulo->setBold(true);
    cabecalho->addLine(QStringLiteral("ppLine1"), {0, 30, largura, 0}, 1.5);
    cabecalho->addLabel(QStringLiteral("ppLabelEmpresa"), {0, 36, 60, 14}, QStringLiteral("Empresa:"))->setBold(true);
    // Created empty, as is L_Periodo; their texts have to be set before the pages are generated.
    L_Empresa = cabecalho->addLabel(QStringLiteral("L_Empresa"), {62, 36, 400, 14}, {});
    cabecalho->addLabel(QStringLiteral("ppLabelPeriodo"), {0, 52, 60, 14}, QStringLiteral("Período:"))->setBold(true);
    L_Periodo = cabecalho->addLabel(QStringLiteral("L_Periodo"), {62, 52, 400, 14}, {});

    struct Coluna {
        const char *titulo;
        const char *campo;
        double largura;
        Qt::Alignment alinhamento;
    };
    // The widths add up to 690, and with five gaps of 5 the columns reach 715. Widening one moves
    // all those to its right.
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 50, Qt::AlignRight}, {"Espécie", "ESPECIE", 60, Qt::AlignLeft},
                              {"Documento", "DOCUMENTO", 85, Qt::AlignLeft},     {"Descrição", "DESCRICAO_ERRO", 325, Qt::AlignLeft},
                              {"Data", "DATA", 70, Qt::AlignLeft},               {"Chave", "CHAVE", 100, Qt::AlignLeft}};
    ReportBand *titulos = addBand(ReportBand::Kind::ColumnHeader, QStringLiteral("ppColumnHeaderBand1"), 20);
    ReportBand *detalhe = addBand(ReportBand::Kind::Detail, QStringLiteral("ppDetailBand1"), 15);
    double x = 0;
    int n = 0;
    // Title and field of a column get the same number, counted from 1, and the same x and width.
    for (const Coluna &c : colunas) {
        ++n;
        ReportLabel *t = titulos->addLabel(QStringLiteral("ppLabelColuna%1").arg(n), {x, 2, c.largura, 14},
                                           QString::fromUtf8(c.titulo));
        t->setBold(true);
        // The fixed width lets a right-aligned title such as "Empresa" end at the same edge as the
        // numbers below it.
        t->autoSize = false;
        t->alignment = c.alinhamento | Qt::AlignTop;
        ReportField *f = detalhe->addField(QStringLiteral("ppDBText%1").arg(n), {x, 1, c.largura, 13}, QString::fromLatin1(c.campo));
        f->alignment = c.alinhamento | Qt::AlignTop;
        // qstrcmp compares the characters; == would compare the addresses of the two literals.
        if (qstrcmp(c.campo, "DESCRICAO_ERRO") == 0)
            f->stretch = true; // the whole message, on as many lines as it needs
        if (qstrcmp(c.campo, "DATA") == 0)
            f->displayFormat = QStringLiteral("dd/mm/yyyy");
        // The 5 is the gap between columns, so they start at 0, 55, 120, 210, 540 and 615.
        x += c.largura + 5;
    }
    titulos->addLine(QStringLiteral("ppLine2"), {0, 18, largura, 0}, 1);

    ReportBand *rodape = addBand(ReportBand::Kind::PageFooter, QStringLiteral("ppFooterBand1"), 22);
    rodape->addLine(QStringLiteral("ppLine3"), {0, 2, largura, 0}, 1);
    rodape->addLabel(QStringLiteral("ppLabelEmissao"), {0, 6, 50, 14}, QStringLiteral("Emissão:"));
    rodape->addSysData(QStringLiteral("ppSystemVariable1"), {52, 6, 120, 14}, ReportSysData::Kind::Date);
    // Placed from the right edge: the label ends 56 before it and the number starts 54 before it,
    // which leaves a gap of 2 on any page width.
    rodape->addLabel(QStringLiteral("ppLabelPagina"), {largura - 90, 6, 34, 14}, QStringLiteral("Pag.:"));
    rodape->addSysData(QStringLiteral("ppSystemVariable2"), {largura - 54, 6, 54, 14}, ReportSysData::Kind::PageNumber);
}
