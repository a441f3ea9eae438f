#pragma once
#include "Value.h"

#include <QWidget>
#include <functional>
#include <utility>

class QByteArray;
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
// escaped text). They are read in slices, so a large file is held in memory once
// and not again in the connection's buffers.
class ConteudoAnexo {
public:
    // A new attachment of the request (key from the sequence, flag 1, the current
    // user and the server's date), committed on its own; returns its key.
    static qlonglong insere(const Value &ano, const Value &numero, const QString &nomeArquivo,
                            const QByteArray &bytes);
    // The bytes of an attachment; an empty array when none were stored. Throws
    // Exception when the attachment no longer exists.
    static QByteArray le(const Value &id);
};
