/*
 * Provides print windows with translated buttons, a report preview and exports to spreadsheet and
 * PDF files. Button clicks pass through ExecutaBotaoImpressao with this window's BotaoClicado
 * flag, so a view and a print cannot overlap. There are two spreadsheet paths: exportar_excel
 * derives each cell's type from its text, while exportar_excel2 uses the field's data type. Both
 * walk the query through LeituraLinhas, which silences the bound controls and puts the current row
 * back afterwards.
 */
#include "C_Print_Form5.h"

#include "C_Print_Form.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Report.h"
#include "ToolStrip.h"
#include "Translations.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "TrabalhoLongo.h"
#include "WaitCursor.h"
#include "XlsxWriter.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>

namespace {
const QString kQuebra = QStringLiteral("\n");

QString textoSemPlanilha()
{
    return QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.") + kQuebra +
           QStringLiteral("Verifique se algum destes softwares estão instalado!");
}
} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    ToolStrip &ts = toolStrip();
    B_Visualiza = ts.addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"));
    B_Imprime = ts.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Exportar = ts.addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"));
    B_Envia = ts.addButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"));
    // Hidden here; a subclass that offers exporting or sending has to show the button and connect
    // its click itself.
    B_Exportar->hide();
    B_Envia->hide();

    PrintDialog1 = new QPrintDialog(&Impressora(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    // The texts are set inside the callback so that they can be applied again for another
    // language; a caption set outside it does not follow the language.
    Translations::follow(this, [this] {
        setWindowTitle(tr3(QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")));
        B_Visualiza->setText(tr3(QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")));
        B_Visualiza->setToolTip(tr3(QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
                                    QStringLiteral("View the report on video")));
        B_Imprime->setText(tr3(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")));
        B_Imprime->setToolTip(tr3(QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
                                  QStringLiteral("Print the report")));
        B_Envia->setText(tr3(QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")));
        B_Envia->setToolTip(tr3(QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")));
        B_Sair->setText(tr3(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")));
        B_Sair->setToolTip(tr3(QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                               QStringLiteral("Close the window")));
    });

    // The defaults call the virtual methods at click time, so an override in a subclass is reached
    // even though this constructor runs before the subclass's own.
    EventoVisualizaFilho = [this] { B_VisualizaClick(); };
    EventoImprimeFilho = [this] { B_ImprimeClick(); };
    Guard::connect(B_Visualiza, &QToolButton::clicked, this,
                   [this](bool) { ExecutaBotaoImpressao(this, BotaoClicado, EventoVisualizaFilho); });
    Guard::connect(B_Imprime, &QToolButton::clicked, this,
                   [this](bool) { ExecutaBotaoImpressao(this, BotaoClicado, EventoImprimeFilho); });
    BotaoClicado = false;
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::B_ConfiguraClick()
{
    Dialogs::instance().execModal(PrintDialog1);
}

void TF_Print_Form5::Preview(QObject *, Report *report)
{
    VisualizaRelatorio(report, this);
}

// Returns true when the file may be written: either it does not exist yet or the user answered
// Yes. Any other answer counts as a refusal, and the callers then return without a message.
bool TF_Print_Form5::confirmaSobrescrever(const QString &arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return true;
    return Dialogs::instance().message(this, Dialogs::Kind::Warning,
                                       QStringLiteral("O Arquivo informado já existe. ") + kQuebra +
                                           QStringLiteral("Deseja sobrescrever o arquivo existente?"),
                                       Dialogs::Yes | Dialogs::No) == Dialogs::Yes;
}

QString TF_Print_Form5::ProgramaPlanilha()
{
    // The order is the preference: the first name found on the search path wins, so LibreOffice is
    // taken before Gnumeric when both are installed.
    for (const char *nome : {"libreoffice", "soffice", "localc", "gnumeric", "onlyoffice-desktopeditors"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

void TF_Print_Form5::AbrePlanilha(const QString &arquivo)
{
    // The program is only checked for presence here; its path is not passed on to openFile. The
    // message has no parent window because the method is static.
    if (ProgramaPlanilha().isEmpty()) {
        Dialogs::instance().message(nullptr, Dialogs::Kind::Warning, textoSemPlanilha(), Dialogs::Ok,
                                    QStringLiteral(".:: Advertência ::."));
        return;
    }
    Dialogs::instance().openFile(arquivo);
}

namespace {
// How the spreadsheet program reads a cell's text: a number, a date, or text.
void escreveCelulaComoTexto(XlsxWriter &xls, int linha, int coluna, const QString &texto)
{
    // Accepts an optional minus, digits and at most one separator, which may be a comma or a
    // point. "-12,5" matches, its comma becomes a point, and the cell gets the number -12.5.
    static const QRegularExpression numero(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    if (numero.match(texto).hasMatch()) {
        xls.writeNumber(linha, coluna, QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        return;
    }
    // The whole text has to fit the format, so "05/03/2024 14:30:00" becomes a date with time
    // here, while "05/03/2024" fails and is taken by the date-only test below.
    const QDateTime dh = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (dh.isValid()) {
        xls.writeDateTime(linha, coluna, dh, true);
        return;
    }
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) {
        xls.writeDateTime(linha, coluna, d.startOfDay(), false);
        return;
    }
    // Whatever fits none of the forms stays text, the empty string included.
    xls.writeString(linha, coluna, texto);
}

// Reads every row in place; the controls bound to the query see nothing.
struct LeituraLinhas {
    Query *q;
    int linha;
    // The current row is noted before the controls are disabled, so that the destructor can return
    // to it.
    explicit LeituraLinhas(Query *query) : q(query), linha(query->currentRow()) { q->disableControls(); }
    ~LeituraLinhas()
    {
        // An exception must not leave a destructor, which may be running because of another one; a
        // failed return to the row is therefore dropped, and the controls are still enabled.
        try {
            if (linha >= 0)
                q->setCurrentRow(linha);
        } catch (...) {
        }
        // Comes after the row is restored, so the bound controls wake up on the row they showed
        // before.
        q->enableControls();
    }
};
} // namespace

// Writes the headers to row 0 and the records from row 1, measuring texts on the way to set the
// column widths at the end. A missing spreadsheet program raises an Exception before any file is
// created.
void TF_Print_Form5::exportar_excel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!confirmaSobrescrever(caminho))
        return;
    if (ProgramaPlanilha().isEmpty())
        throw Exception(textoSemPlanilha());
    // Zero or a negative count means all fields, and a larger count is cut to the fields there
    // are: 10 requested of 7 gives 7.
    const int colunas = NumeroTotalColunas > 0 ? std::min(NumeroTotalColunas, Q_Registro->fieldCount())
                                               : Q_Registro->fieldCount();
    WaitCursor espera;
    XlsxWriter xls(caminho, QStringLiteral("Plan1"));
    // Widths only grow. A 12-character header exceeds 8.43 and sets 15; a 14-character value then
    // leaves it alone, and a 16-character one raises it to 21.
    std::vector<double> largura(colunas, 8.43);
    for (int c = 0; c < colunas; ++c) {
        const QString nome = Q_Registro->field(c).displayLabel();
        xls.writeString(0, c, nome);
        if (largura[c] < nome.size())
            largura[c] = nome.size() + 3;
    }
    {
        LeituraLinhas leitura(Q_Registro);
        const int n = Q_Registro->recordCount();
        for (int r = 0; r < n; ++r) {
            // asString reads the current row, so the query has to be moved for each record.
            Q_Registro->setCurrentRow(r);
            for (int c = 0; c < colunas; ++c) {
                const Field &f = Q_Registro->field(c);
                const QString texto = f.asString();
                if (!f.isNull() && texto.size() > largura[c])
                    largura[c] = texto.size() + 5;
                escreveCelulaComoTexto(xls, r + 1, c, texto);
            }
        }
    }
    for (int c = 0; c < colunas; ++c)
        xls.setColumnWidth(c, largura[c]);
    xls.close();
    Dialogs::information(this, QStringLiteral("Relatório exportado com sucesso"));
}

// Writes typed cells straight from the query's data, then offers to open the file. It asks nothing
// about an existing file, so a caller that wants that question must put it first.
void TF_Print_Form5::exportar_excel2(Query *Q_Registro, const QString &caminho)
{
    try {
        {
            // This block closes before the question is shown, so the wait cursor, the progress and
            // the row reading have all ended by the time the user answers.
            WaitCursor espera;
            TrabalhoLongo trabalho(this, QStringLiteral("Exportar"));
            XlsxWriter xls(caminho, QStringLiteral("Relatório"));
            const int colunas = Q_Registro->fieldCount();
            bool porTexto = false;
            for (int c = 0; c < colunas; ++c) {
                xls.writeString(0, c, Q_Registro->field(c).displayLabel());
                // One field with an onGetText handler is enough to switch the whole export to this
                // mode, in which the text columns take their display text.
                porTexto = porTexto || bool(Q_Registro->field(c).onGetText);
            }
            LeituraLinhas leitura(Q_Registro);
            const int n = Q_Registro->recordCount();
            for (int r = 0; r < n; ++r) {
                TrabalhoLongo::passo(r, n, QStringLiteral("linhas gravadas"));
                // displayText works on the current row, so the query is moved only when that text
                // is needed; cell(r, c) takes the row as an argument.
                if (porTexto)
                    Q_Registro->setCurrentRow(r);
                for (int c = 0; c < colunas; ++c) {
                    // A null value leaves the cell empty instead of writing a zero or an empty
                    // text.
                    if (Q_Registro->cellIsNull(r, c))
                        continue;
                    const Field &f = Q_Registro->field(c);
                    const Value v = Q_Registro->cell(r, c);
                    switch (f.dataType()) {
                    case FieldType::Float:
                    case FieldType::Integer:
                        xls.writeNumber(r + 1, c, v.toDouble());
                        break;
                    case FieldType::Date:
                        // The last argument tells whether the cell carries a time of day: false
                        // for a plain date, true for a date with time.
                        xls.writeDateTime(r + 1, c, v.toDate().startOfDay(), false);
                        break;
                    case FieldType::DateTime:
                        xls.writeDateTime(r + 1, c, v.toDateTime(), true);
                        break;
                    default:
                        xls.writeString(r + 1, c, porTexto ? f.displayText() : Field::formatValue(v, f.dataType(), f.displayFormat));
                        break;
                    }
                }
            }
            xls.close();
        }
        if (Dialogs::instance().message(this, Dialogs::Kind::Confirmation,
                                        QStringLiteral("Exportação concluída! ") + kQuebra +
                                            QStringLiteral("Deseja visualizar a planilha?"),
                                        Dialogs::Yes | Dialogs::No, QStringLiteral(".:: Processo Concluído ::.")) == Dialogs::Yes)
            AbrePlanilha(caminho);
    } catch (const Abort &) {
        throw; // cancelled by the user: no file, nothing more to say
    } catch (...) {
        // Every failure other than Abort ends in this one message, including one raised while the
        // finished file is being opened; the original error text is not shown.
        Dialogs::information(this, QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o "
                                                  "programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::exportar_pdf(Report *ppRelatorio, const QString &caminho)
{
    if (!confirmaSobrescrever(caminho))
        return;
    {
        // The inner block restores the cursor before the success message appears. If exportPdf
        // throws, that message is skipped and the exception goes to the caller.
        WaitCursor espera;
        ppRelatorio->exportPdf(caminho);
    }
    Dialogs::information(this, QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_relatorio(Query *Q_Registro, Report *ppRelatorio, int NumeroTotalColunas)
{
    // The window is modal and lives only for this call. Its query, report and column count have to
    // be set before ShowModal; the query and report are passed as pointers and stay with the
    // caller.
    auto janela = std::make_unique<TF_RelatorioExportar>(this);
    janela->Q_Registro = Q_Registro;
    janela->ppRelatorio = ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    janela->ShowModal();
}
