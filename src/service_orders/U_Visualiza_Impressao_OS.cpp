/*
 * Lets the user preview or print the service orders ticked in another window's grid, together with
 * the attachments ticked in its own grid. FormShow loads that attachment list from OrdemServico
 * and ObjetoIndustria, so both must be set before the window is shown. Both buttons handle the
 * orders first and the attachments second. The report object receives no order as an argument: the
 * ticked ones are stored under IN clause 1 just before it runs. Attachments are written out one at
 * a time and then opened or printed from the resulting path.
 */
#include "U_Visualiza_Impressao_OS.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "BytesArmazenados.h"
#include "PrivateFiles.h"
#include "Query.h"
#include "Rotinas.h"
#include "U_Ordem_Servico.h"
#include "U_ROrdemServicoNovo.h"
#include "WaitCursor.h"

#include <memory>

TF_Visualiza_Impressao_OS::TF_Visualiza_Impressao_OS(QWidget *parent) : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_Visualiza_Impressao_OS"));
    setWindowTitle(QStringLiteral("Impressão Ordem Serviço"));
    resize(560, 340);

    Q_Anexos = new Query(this, QStringLiteral("Q_Anexos"));
    // The two tables are filtered separately, with no join between them: the single order's data
    // repeats on each attachment of the object, and the grid stays empty if either filter finds
    // nothing. DESCRICAO_NOME is cut to 45 characters for display, while NOME_ARQUIVO keeps the
    // full name for writing the file.
    Q_Anexos->setSql({
        QStringLiteral("SELECT OS.NUMERO_ORDEM_SERVICO,"),
        QStringLiteral("       OS.DESCRICAO_ORDEM_SERVICO,"),
        // Names only: the bytes are read when a file is opened or printed.
        QStringLiteral("       AEP.NOME_ARQUIVO,"),
        QStringLiteral("       AEP.ID_ANEXO_EQUIPAMENTO,"),
        QStringLiteral("       SUBSTR(AEP.NOME_ARQUIVO, 1, 45) DESCRICAO_NOME,"),
        QStringLiteral("       0 CHECK_BOX"),
        QStringLiteral("  FROM VEXOR_MAN.ORDEM_SERVICO OS,"),
        QStringLiteral("       VEXOR_MAN.ANEXO_EQUIPAMENTO AEP"),
        QStringLiteral(" WHERE OS.Sequencial_Ordem_Servico = :ORDEM_SERVICO"),
        QStringLiteral("   AND AEP.SEQUENCIAL_OBJETO_INDUSTRIA = :SEQUENCIAL_OBJETO_INDUSTRIA"),
        QStringLiteral(" ORDER BY OS.Numero_Ordem_Servico, AEP.ID_ANEXO_EQUIPAMENTO"),
    });
    // Set on each opening, this pads the number to eleven digits: 1234 shows as 00000001234.
    Q_Anexos->afterOpen = [](Query &q) {
        q.fieldByName(QStringLiteral("NUMERO_ORDEM_SERVICO")).displayFormat = QStringLiteral("00000000000");
    };

    // Only the tick changes (cells are not edited in place, so no row is added or
    // deleted); the tick is never stored: the query has no update object.
    grdAnexos = new TDBGrid(clientArea(), QStringLiteral("grdAnexos"));
    grdAnexos->setQuery(Q_Anexos);
    grdAnexos->setEditing(false);
    // 1 means ticked and 0 clear, matching the query's initial 0 and the test in processaAnexos.
    grdAnexos->addCheckColumn(QStringLiteral("CHECK_BOX"), QStringLiteral("Imprimir"), 1, 0);
    grdAnexos->column(grdAnexos->addColumn(QStringLiteral("NUMERO_ORDEM_SERVICO"), QStringLiteral("Ordem Serviço"), 100))
        .readOnly = true;
    grdAnexos->column(grdAnexos->addColumn(QStringLiteral("DESCRICAO_NOME"), QStringLiteral("Nome do Arquivo"), 320))
        .readOnly = true;
    grdAnexos->applyColumns();
    TDBGrid::FooterSummary total;
    total.fieldName = QStringLiteral("DESCRICAO_NOME");
    total.kind = SummaryKind::Count;
    grdAnexos->addFooterSummary(total);
    clientLayout()->addWidget(grdAnexos, 1);
}

TF_Visualiza_Impressao_OS::~TF_Visualiza_Impressao_OS() = default;

void TF_Visualiza_Impressao_OS::FormShow()
{
    TF_Print_Form::FormShow();
    WaitCursor espera;
    // Closing first makes a repeated showing run the query again with the current parameters,
    // which also brings every tick back to 0.
    Q_Anexos->close();
    Q_Anexos->paramByName(QStringLiteral("ORDEM_SERVICO")).setValue(OrdemServico);
    Q_Anexos->paramByName(QStringLiteral("SEQUENCIAL_OBJETO_INDUSTRIA")).setValue(ObjetoIndustria);
    Q_Anexos->open();
}

void TF_Visualiza_Impressao_OS::B_VisualizaClick()
{
    visualizarOrdemServico();
    visualizarArquivoAnexado();
}

// With no order ticked, imprimirOrdemServico throws Abort, so neither the attachments nor the
// close are reached.
void TF_Visualiza_Impressao_OS::B_ImprimeClick()
{
    imprimirOrdemServico();
    // A file the printer did not take raises: the window stays open for another try.
    imprimirArquivoAnexado();
    close();
}

// Rebuilds IN clause 1 from the order grid and tells whether it got at least one order. With FLAG
// 1, 0, 1 on orders 10, 11, 12, it stores 10 and 12 and returns true.
bool TF_Visualiza_Impressao_OS::gravaOrdensMarcadas()
{
    // Must come before the early return, so that orders from a previous run don't remain in the
    // clause.
    ApagaClausulaIn(1);
    if (!ListaOrdens || !ListaOrdens->Q_Ordem_Servico->active())
        return false;
    Query *q = ListaOrdens->Q_Ordem_Servico;
    const int marca = q->fieldByName(QStringLiteral("FLAG")).index();
    const int sequencial = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
    bool algum = false;
    ListaOrdens->PercorreOrdensDaGrade([&](int linha) {
        if (q->cell(linha, marca).toInt() == 1) {
            GravaClausulaIn(1, q->cell(linha, sequencial).toDouble());
            algum = true;
        }
        return true;
    });
    return algum;
}

void TF_Visualiza_Impressao_OS::visualizarOrdemServico()
{
    // Unlike printing, a preview without ticked orders is skipped silently, so B_VisualizaClick
    // still goes on to the attachments.
    if (!gravaOrdensMarcadas())
        return;
    auto relatorio = std::make_unique<TF_ROrdemServicoNovo>(this);
    relatorio->executarRelatorioOrdemServico(Report::Device::Screen);
}

void TF_Visualiza_Impressao_OS::imprimirOrdemServico()
{
    if (!gravaOrdensMarcadas()) {
        Dialogs::warning(this, TF_ROrdemServicoNovo::MensagemSemDados);
        throw Abort();
    }
    // From here the form always prints in layout A, whatever the setting.
    auto relatorio = std::make_unique<TF_ROrdemServicoNovo>(this);
    relatorio->RelatorioLayoutA(Report::Device::Printer);
}

void TF_Visualiza_Impressao_OS::visualizarArquivoAnexado()
{
    processaAnexos(false);
}

void TF_Visualiza_Impressao_OS::imprimirArquivoAnexado()
{
    processaAnexos(true);
}

QString TF_Visualiza_Impressao_OS::PastaAnexos()
{
    return PrivateFiles().folder();
}

// Returns the path of the written file. A failure is raised again with the attachment message in
// front of the original text.
QString TF_Visualiza_Impressao_OS::GravaAnexo(const QString &nome, qlonglong id)
{
    // Into the user's private folder, in a new folder of its own, never through a
    // planted link; the bytes go there slice by slice.
    try {
        return PrivateFiles().write(nome, [id](const PrivateFiles::Sink &grava) {
            BytesArmazenados::le(QStringLiteral("vexor_man.anexo_equipamento"), QStringLiteral("arquivo"),
                                 QStringLiteral("id_anexo_equipamento"), id, grava);
        });
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao Carregar o Arquivo de Anexo!") + e.message());
    }
}

// Goes through the rows in grid order. A ticked row without a file name only gives a message and
// the loop continues, but an exception while writing a file ends the loop, leaving later rows
// unprocessed.
void TF_Visualiza_Impressao_OS::processaAnexos(bool imprimir)
{
    if (!Q_Anexos->active())
        return;
    Query *q = Q_Anexos;
    const int marca = q->fieldByName(QStringLiteral("CHECK_BOX")).index();
    const int nome = q->fieldByName(QStringLiteral("NOME_ARQUIVO")).index();
    const int chave = q->fieldByName(QStringLiteral("ID_ANEXO_EQUIPAMENTO")).index();
    for (int linha = 0; linha < q->recordCount(); ++linha) {
        if (q->cell(linha, marca).toInt() != 1)
            continue;
        const QString arquivo = q->cellIsNull(linha, nome) ? QString() : q->cell(linha, nome).toString();
        if (arquivo.isEmpty()) {
            Dialogs::information(this, QStringLiteral("Arquivo não Anexado! Verifique."));
            continue;
        }
        QString caminho;
        {
            // The inner block limits the wait cursor to the writing; it is gone before the file is
            // opened or printed.
            WaitCursor espera;
            caminho = GravaAnexo(arquivo, q->cell(linha, chave).toLongLong());
        }
        if (imprimir)
            Dialogs::instance().printFile(caminho);
        else
            Dialogs::instance().openFile(caminho);
    }
}
