#pragma once
#include "Value.h"

#include <QWidget>
#include <functional>
#include <utility>

class QString;
class Query;
class QAction;
class QMenu;
class QToolButton;
class TDBGrid;
class UpdateSQL;

// The page "Anexos" of the purchase request record window: files kept in the
// database with the request (quotes, drawings), described and flagged for the
// supplier in the grid and written at once, added, deleted and viewed. The record
// window embeds it and gives it the two functions below; the page owns its rows.
class PaginaAnexos : public QWidget {
    Q_OBJECT
public:
    explicit PaginaAnexos(QWidget *parent);
    ~PaginaAnexos() override;

    // Opens Q_Anexos for the request (year and number); null keys give an empty list.
    void carrega(const Value &ano, const Value &numero);

    // Set by the record window: saves the request first when it is being inserted
    // or edited and puts it back into editing; false when a check refused it (then
    // no file dialog opens).
    std::function<bool()> salvaSolicitacao;
    // Set by the record window: (ano, numero) of the request.
    std::function<std::pair<Value, Value>()> chaveSolicitacao;

    // Posts a description or flag still being edited (the window is closing); the
    // change reaches the database at once.
    void gravaPendente();

    Query *Q_Anexos;
    UpdateSQL *UPD_Anexos;
    TDBGrid *grdAnexos;
    QToolButton *B_AdicionaAnexo, *B_ExcluiAnexo, *B_VisualizaAnexo;
    QMenu *PopupMenuAnexos;
    QAction *Adiciona1, *Exclui1, *VisualizaAnexo1;

    void B_AdicionaAnexoClick();
    void B_ExcluiAnexoClick();
    void B_VisualizaAnexoClick();

private:
    // The list's pending change, written and committed on its own.
    void gravaAnexos();
};

// The stored bytes of the attachments, sent and read in binary form (never as
// escaped text), in slices of bounded size: memory stays small whatever the file.
class ConteudoAnexo {
public:
    // Largest file taken as an attachment, in bytes: the setting "attachment_max_mb"
    // (MAINT_ATTACHMENT_MAX_MB), 100 MB when unset. A stored value is one bytea,
    // which the server caps at 1 GB and copies whole on every change; 100 MB is far
    // above a quote or a drawing and keeps that work and the server's memory small.
    static qint64 limiteBytes();
    // Throws Exception with a message for the user when a file of `tamanho` bytes is
    // over the limit.
    static void confereTamanho(const QString &caminho, qint64 tamanho);

    // A new attachment of the request (key from the sequence, flag 1, the current
    // user and the server's date) with the bytes of the file at `caminho`, read and
    // sent in slices inside one transaction, committed on its own; returns its key.
    // A file over the limit is refused before it is read.
    static qlonglong insere(const Value &ano, const Value &numero, const QString &nomeArquivo,
                            const QString &caminho);
    // The bytes of an attachment, handed to `grava` slice by slice, all from one
    // snapshot; nothing when none were stored. Throws Exception when the attachment no
    // longer exists.
    static void le(const Value &id, const std::function<void(const char *data, qsizetype size)> &grava);
};
