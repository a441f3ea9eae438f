#pragma once
#include "C_Print_Form.h"
#include "Value.h"

#include <QByteArray>
#include <QString>

class Query;
class TDBGrid;
class TF_Ordem_Servico;

// Printing orders whose equipment has attached files: the list of the files of
// one marked order's equipment, each with a tick; "&Visualiza" shows the form of
// every marked order of the list and opens the ticked files, "&Imprime" prints
// both (the form always in layout A) and closes. Files are written to the
// temporary folder under "QUENTARO" and handed to the desktop to open or print.
class TF_Visualiza_Impressao_OS : public TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Visualiza_Impressao_OS(QWidget *parent = nullptr);
    ~TF_Visualiza_Impressao_OS() override;

    Query *Q_Anexos;
    TDBGrid *grdAnexos;

    // Set by the print command before showing: the list whose marked orders
    // print, and the order (key and equipment) whose attachments are listed.
    TF_Ordem_Servico *ListaOrdens = nullptr;
    Value OrdemServico;
    Value ObjetoIndustria;

    void B_VisualizaClick() override;
    void B_ImprimeClick() override;

    // Value list 1 := the marked orders of the list; then the form on the screen
    // (nothing when none is marked) or on the printer (a warning when none is).
    void visualizarOrdemServico();
    void imprimirOrdemServico();
    // The ticked attachments, opened or printed by the desktop.
    void visualizarArquivoAnexado();
    void imprimirArquivoAnexado();

    // The user's private folder for attachments (PrivateFiles), made when missing.
    static QString PastaAnexos();
    // Writes the stored bytes of the attachment `id` into a new folder of its own in
    // PastaAnexos(), as a file named after the file-name part of `nome` (any folder
    // part dropped), reading them in slices; returns its path. A failure raises
    // "Erro ao Carregar o Arquivo de Anexo!" followed by the cause.
    static QString GravaAnexo(const QString &nome, qlonglong id);

protected:
    void FormShow() override;

private:
    bool gravaOrdensMarcadas();
    void processaAnexos(bool imprimir);
};
