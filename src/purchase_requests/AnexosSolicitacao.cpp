/*
 * Manages the files attached to a purchase request: the page lists, edits, adds, deletes and views
 * them, and ConteudoAnexo moves the bytes between disk and database. Edits and deletions go
 * through Q_Anexos as pending updates that gravaAnexos writes at once; additions bypass the query,
 * insert directly and reload the list. The owner sets chaveSolicitacao, and optionally
 * salvaSolicitacao, before an attachment can be added. The handlers start with gravaPendente, so a
 * description being typed is written before anything else happens.
 */
#include "AnexosSolicitacao.h"
#include "BytesArmazenados.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "PgTypes.h"
#include "PrivateFiles.h"
#include "Query.h"
#include "RecordTransaction.h"
#include "Rotinas.h"
#include "Settings.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

namespace {
QToolButton *botao(QWidget *pai, const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QAction *item(QMenu *menu, const QString &nome, const QString &texto)
{
    QAction *a = menu->addAction(texto);
    a->setObjectName(nome);
    return a;
}
} // namespace

PaginaAnexos::PaginaAnexos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaginaAnexos"));

    // The list leaves the stored bytes on the server: they are read one file at a
    // time when viewed, so a request with large files opens and reloads quickly.
    Q_Anexos = new Query(this, QStringLiteral("Q_Anexos"));
    Q_Anexos->setBinaryResults(true);
    // The ascending id order matters to B_AdicionaAnexoClick, which looks for the new attachment
    // in the last row.
    Q_Anexos->setSql({
        QStringLiteral("select /*PRG #1598*/ a.id_solicitacao_compra_anexos, a.ano_solicitacao, a.numero_solicitacao,"),
        QStringLiteral("       a.nome_arquivo, a.observacao, a.enviar_fornecedor, a.usuario, a.data"),
        QStringLiteral("  from vexor_mat.solicitacao_compra_anexos a"),
        QStringLiteral(" where a.ano_solicitacao = :ano_solicitacao"),
        QStringLiteral("   and a.numero_solicitacao = :numero_solicitacao"),
        QStringLiteral(" order by a.id_solicitacao_compra_anexos"),
    });
    UPD_Anexos = new UpdateSQL(this);
    UPD_Anexos->setObjectName(QStringLiteral("UPD_Anexos"));
    // Writes just the description and the supplier flag. The grid's other columns are read-only
    // for that reason: a change typed there would never be stored.
    UPD_Anexos->modifySql = {
        QStringLiteral("update /*PRG #1598*/ vexor_mat.solicitacao_compra_anexos"),
        QStringLiteral("   set observacao = :observacao,"),
        QStringLiteral("       enviar_fornecedor = :enviar_fornecedor"),
        QStringLiteral(" where id_solicitacao_compra_anexos = :old_id_solicitacao_compra_anexos"),
    };
    UPD_Anexos->deleteSql = {
        QStringLiteral("delete /*PRG #1598*/ from vexor_mat.solicitacao_compra_anexos"),
        QStringLiteral(" where id_solicitacao_compra_anexos = :old_id_solicitacao_compra_anexos"),
    };
    Q_Anexos->setUpdateObject(UPD_Anexos);
    // Rows come only from the add operation: a row typed in the grid would carry
    // neither file nor key.
    Q_Anexos->beforeInsert = [](Query &) { throw Abort(); };
    // Each change reaches the database at once, on its own.
    Q_Anexos->afterPost = [this](Query &) { gravaAnexos(); };
    // Unlike a failed edit, which stays pending, a failed deletion is undone in the list; the
    // exception then goes on to the caller.
    Q_Anexos->afterDelete = [this](Query &q) {
        try {
            gravaAnexos();
        } catch (...) {
            q.cancelUpdates(); // the attachment was not deleted: it shows again
            throw;
        }
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *botoes = new QHBoxLayout;
    B_AdicionaAnexo = botao(this, QStringLiteral("B_AdicionaAnexo"), QStringLiteral("Adiciona"),
                            QStringLiteral("Adiciona Anexo"));
    B_ExcluiAnexo = botao(this, QStringLiteral("B_ExcluiAnexo"), QStringLiteral("Exclui"),
                          QStringLiteral("Exclui Anexo"));
    B_VisualizaAnexo = botao(this, QStringLiteral("B_VisualizaAnexo"), QStringLiteral("Visualiza"),
                             QStringLiteral("Visualizar Anexo"));
    for (QToolButton *b : {B_AdicionaAnexo, B_ExcluiAnexo, B_VisualizaAnexo})
        botoes->addWidget(b);
    botoes->addStretch();
    layout->addLayout(botoes);

    grdAnexos = new TDBGrid(this, QStringLiteral("grdAnexos"));
    grdAnexos->setQuery(Q_Anexos);
    grdAnexos->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Descrição"), 300);
    GridColumn nome = GridColumn::of(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Nome Arquivo"), 220);
    nome.readOnly = true;
    grdAnexos->addColumn(nome);
    // Ticked stores 1 and unticked 0. insere writes 1, so a new attachment starts ticked.
    grdAnexos->addCheckColumn(QStringLiteral("ENVIAR_FORNECEDOR"), QStringLiteral("Envia p/ Fornecedor"), 1, 0);
    GridColumn usuario = GridColumn::of(QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 110);
    usuario.readOnly = true;
    grdAnexos->addColumn(usuario);
    GridColumn data = GridColumn::of(QStringLiteral("DATA"), QStringLiteral("Data"), 85, QStringLiteral("dd/mm/yyyy"));
    data.readOnly = true;
    grdAnexos->addColumn(data);
    grdAnexos->applyColumns();
    grdAnexos->setEditing(true);
    layout->addWidget(grdAnexos, 1);

    PopupMenuAnexos = new QMenu(this);
    PopupMenuAnexos->setObjectName(QStringLiteral("PopupMenuAnexos"));
    Adiciona1 = item(PopupMenuAnexos, QStringLiteral("Adiciona1"), QStringLiteral("Adiciona"));
    Exclui1 = item(PopupMenuAnexos, QStringLiteral("Exclui1"), QStringLiteral("Exclui"));
    VisualizaAnexo1 = item(PopupMenuAnexos, QStringLiteral("VisualizaAnexo1"), QStringLiteral("Visualiza Anexo"));
    grdAnexos->setContextMenuPolicy(Qt::CustomContextMenu);
    Guard::connect(grdAnexos, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { PopupMenuAnexos->popup(grdAnexos->viewport()->mapToGlobal(p)); });

    // Each button shares its handler with the menu item of the same purpose, so both follow the
    // same checks.
    Guard::connect(B_AdicionaAnexo, &QToolButton::clicked, this, [this](bool) { B_AdicionaAnexoClick(); });
    Guard::connect(B_ExcluiAnexo, &QToolButton::clicked, this, [this](bool) { B_ExcluiAnexoClick(); });
    Guard::connect(B_VisualizaAnexo, &QToolButton::clicked, this, [this](bool) { B_VisualizaAnexoClick(); });
    Guard::connect(Adiciona1, &QAction::triggered, this, [this](bool) { B_AdicionaAnexoClick(); });
    Guard::connect(Exclui1, &QAction::triggered, this, [this](bool) { B_ExcluiAnexoClick(); });
    Guard::connect(VisualizaAnexo1, &QAction::triggered, this, [this](bool) { B_VisualizaAnexoClick(); });
    // Leaving the grid posts the description being typed.
    Guard::connect(grdAnexos, &TDBGrid::exited, this, [this] { gravaPendente(); });
}

PaginaAnexos::~PaginaAnexos() = default;

// Shows the attachments of one request, replacing the rows on display. A null year or number is
// bound as null; the comparison with it is never true, so the list opens empty rather than
// failing.
void PaginaAnexos::carrega(const Value &ano, const Value &numero)
{
    Q_Anexos->close();
    auto chave = [this](const QString &nome, const Value &v) {
        Param &p = Q_Anexos->paramByName(nome);
        // Typed before the null test, so that a cleared parameter is still an integer one.
        p.setDataType(FieldType::Integer);
        if (v.isNull())
            p.clear();
        else
            p.setAsInteger(v.toLongLong());
    };
    chave(QStringLiteral("ano_solicitacao"), ano);
    chave(QStringLiteral("numero_solicitacao"), numero);
    Q_Anexos->open();
}

// Posting fires afterPost, which calls gravaAnexos, so the change is in the database when this
// returns. Does nothing when the list is closed or no row is being edited.
void PaginaAnexos::gravaPendente()
{
    if (Q_Anexos->active() && Q_Anexos->isEditing())
        Q_Anexos->post();
}

void PaginaAnexos::gravaAnexos()
{
    if (!Q_Anexos->updatesPending())
        return;
    // A failure keeps the change in the list, as typed, to be written again.
    RecordTransaction transacao(*Q_Anexos->database());
    Q_Anexos->applyUpdates();
    // The order matters: the pending changes are dropped from the list only after the database has
    // committed. If applyUpdates or the commit throws, commitUpdates is not reached and they
    // remain pending.
    transacao.commit();
    Q_Anexos->commitUpdates();
}

void PaginaAnexos::B_AdicionaAnexoClick()
{
    gravaPendente();
    // Saving comes before the key is asked for, because a new request has no key until it is
    // stored. A false answer ends the click without a message.
    if (salvaSolicitacao && !salvaSolicitacao())
        return;
    if (!chaveSolicitacao)
        throw Exception(QStringLiteral("A página de anexos não conhece a solicitação."));
    const auto [ano, numero] = chaveSolicitacao();
    if (ano.isNull() || numero.isNull())
        throw Exception(QStringLiteral("A solicitação ainda não foi gravada: o anexo não pode ser incluído."));

    const QString caminho = Dialogs::instance().openFileName(this, QStringLiteral("Adiciona Anexo"),
                                                             QStringLiteral("Todos os arquivos (*)"));
    // An empty path means that the user cancelled the file dialog.
    if (caminho.trimmed().isEmpty())
        return;
    const QFileInfo info(caminho);
    if (!info.exists() || info.fileName().trimmed().isEmpty())
        return;

    // An early check, before the file is opened or a row inserted. The message is shown over this
    // page, and Abort then ends the click.
    try {
        ConteudoAnexo::confereTamanho(caminho, info.size());
    } catch (const Exception &e) {
        Dialogs::error(this, e.message());
        throw Abort();
    }
    WaitCursor espera;
    ConteudoAnexo::insere(ano, numero, info.fileName(), caminho);
    // Reloads with the key just used, since the insert did not pass through Q_Anexos, then moves
    // to the last row, the one with the highest id.
    carrega(ano, numero);
    Q_Anexos->last();
    grdAnexos->setEditing(true);
}

// Removes the current attachment after a confirmation. The delete statement finds its row by id,
// so a row without one is left alone. remove fires afterDelete, which writes the deletion or
// restores the row.
void PaginaAnexos::B_ExcluiAnexoClick()
{
    gravaPendente();
    if (!Q_Anexos->active() || Q_Anexos->isEmpty()
        || Q_Anexos->fieldByName(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).isNull())
        return;
    if (Dialogs::confirm(this, QStringLiteral("Deseja excluir o arquivo?")) != Dialogs::Yes)
        return;
    Q_Anexos->remove();
}

// Copies the stored bytes to a file on disk and opens that file. The id is taken from the current
// row after pending edits are posted, and a null id ends the click.
void PaginaAnexos::B_VisualizaAnexoClick()
{
    gravaPendente();
    if (!Q_Anexos->active() || Q_Anexos->isEmpty())
        return;
    const Value id = Q_Anexos->fieldByName(QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS")).value();
    if (id.isNull())
        return;
    // The stored name is used for the file on disk. With id 42 and a name of "..", it becomes
    // "anexo 42".
    QString nome = Q_Anexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
    // A stored name with nothing usable in it (".." say) still lets the file be seen.
    if (PrivateFiles::fileNamePart(nome).isEmpty())
        nome = QStringLiteral("anexo ") + id.toString();
    QString caminho;
    {
        // The inner block ends the wait cursor before the file is opened. write hands its sink to
        // the lambda, and ConteudoAnexo::le passes the bytes into it, so the page never holds the
        // whole file in a variable of its own.
        WaitCursor espera;
        caminho = PrivateFiles().write(nome, [&](const PrivateFiles::Sink &grava) { ConteudoAnexo::le(id, grava); });
    }
    Dialogs::instance().openFile(caminho);
}

// ---- stored bytes ----------------------------------------------------------------

namespace {
// A handful of statements for a 50 MB file, and connection buffers that stay
// small beside the file itself.
using BytesArmazenados::TamanhoFatia;
constexpr qint64 LimitePadraoMb = 100;

// For messages only: one decimal with Brazilian separators, so 1572864 bytes give "1,5" and
// 1048576000 give "1.000,0".
QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}
} // namespace

// Works out the size limit from the attachment_max_mb setting, which may have decimals. "2.5"
// gives 2621440 bytes; "5000" is cut to 1000 MB, or 1048576000 bytes. Unset, zero, negative or
// unreadable values fall back to 100 MB, or 104857600 bytes. The number is read with a decimal
// point whatever the locale, so "2,5" also falls back.
qint64 ConteudoAnexo::limiteBytes()
{
    bool ok = false;
    const double mb = Settings::value(QStringLiteral("attachment_max_mb")).trimmed().toDouble(&ok);
    // Never past what one bytea value can hold.
    const double teto = 1000.0;
    return qint64((ok && mb > 0 ? std::min(mb, teto) : double(LimitePadraoMb)) * 1024 * 1024);
}

// Throws when the size is above the limit; a file of exactly the limit passes. insere calls it
// again for the open file and for the running total.
void ConteudoAnexo::confereTamanho(const QString &caminho, qint64 tamanho)
{
    const qint64 limite = limiteBytes();
    if (tamanho > limite)
        throw Exception(QStringLiteral("O arquivo %1 tem %2 MB e passa do limite de %3 MB dos anexos: ele não foi "
                                       "incluído.")
                            .arg(caminho, megabytes(tamanho), megabytes(limite)));
}

// Stores one file as a new row and returns its id. The row is inserted first, then the file is
// read in slices and each is appended by an update, all in one transaction. Memory use therefore
// follows the slice size, not the file size. ano and numero must not be null; the caller checks
// that.
qlonglong ConteudoAnexo::insere(const Value &ano, const Value &numero, const QString &nomeArquivo,
                                const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(caminho, arquivo.errorString()));
    // Checked on the open file too: the name may have pointed elsewhere a moment ago.
    confereTamanho(caminho, arquivo.size());

    Query insere(nullptr, QStringLiteral("Q_InsereAnexo"));
    insere.setSql({
        QStringLiteral("insert /*PRG #1598*/ into VEXOR_MAT.SOLICITACAO_COMPRA_ANEXOS "),
        QStringLiteral("  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo,"),
        QStringLiteral("   anexo, enviar_fornecedor, usuario, data)"),
        QStringLiteral("values (:id, :ano, :numero, :nome_arquivo, ''::bytea, 1, user, trunc(LOCALTIMESTAMP(0)))"),
    });
    // Each slice goes to the end of the stored value; the row is seen whole or not at all.
    Query acrescenta(nullptr, QStringLiteral("Q_AcrescentaAnexo"));
    acrescenta.setSql({QStringLiteral("update /*PRG #1598*/ VEXOR_MAT.SOLICITACAO_COMPRA_ANEXOS set anexo = anexo || :fatia"),
                       QStringLiteral(" where id_solicitacao_compra_anexos = :id")});
    // Drawn before either statement runs, because the insert and the appending updates must name
    // the same row.
    const qlonglong id = qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS")));
    insere.paramByName(QStringLiteral("id")).setAsInteger(id);
    insere.paramByName(QStringLiteral("ano")).setAsInteger(ano.toLongLong());
    insere.paramByName(QStringLiteral("numero")).setAsInteger(numero.toLongLong());
    insere.paramByName(QStringLiteral("nome_arquivo")).setAsString(nomeArquivo);
    acrescenta.paramByName(QStringLiteral("id")).setAsInteger(id);

    // Opened before the insert and committed after the last slice. An exception in the loop leaves
    // before the commit, so a partly read file is never committed.
    RecordTransaction transacao(*insere.database());
    insere.execSql();
    QByteArray fatia;
    qint64 total = 0;
    // A file of two and a half slices takes four reads: two full, one half, and one returning 0
    // that ends the loop, for three updates. An empty file ends at the first read and appends
    // nothing.
    for (;;) {
        // Back to full size on each pass: the previous one may have shrunk the buffer, and read
        // may write up to TamanhoFatia bytes into it.
        fatia.resize(TamanhoFatia);
        const qint64 lidos = arquivo.read(fatia.data(), TamanhoFatia);
        // A negative count is a read error, while 0 is the normal end of the file; taking one for
        // the other would store a truncated file as complete.
        if (lidos < 0)
            throw Exception(QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(caminho, arquivo.errorString()));
        if (lidos == 0)
            break;
        total += lidos;
        // A file that grows while it is read stops at the limit too.
        confereTamanho(caminho, total);
        // Cut to what was really read, or a short last slice would be stored with leftover bytes
        // behind it.
        fatia.resize(lidos);
        acrescenta.paramByName(QStringLiteral("fatia")).setAsBlob(fatia);
        acrescenta.execSql();
    }
    transacao.commit();
    return id;
}

// Reads one attachment's bytes by id and hands them to `grava`, so the caller decides where they
// go. The id must not be null, as B_VisualizaAnexoClick makes sure.
void ConteudoAnexo::le(const Value &id, const std::function<void(const char *data, qsizetype size)> &grava)
{
    BytesArmazenados::le(QStringLiteral("vexor_mat.solicitacao_compra_anexos"), QStringLiteral("anexo"),
                         QStringLiteral("id_solicitacao_compra_anexos"), id.toLongLong(), grava,
                         QStringLiteral("/*PRG #1598*/"));
}
