/*
 * Runs a list window around one main query. FormShow keeps the unfiltered SQL and reads the user's
 * rights, and each filtering builds its statement from that kept text, so criteria replace one
 * another instead of piling up. The last criterion, ordering and extra condition are held in the
 * window and handed to a new dialog each time. Title clicks rewrite the ORDER BY and update the
 * same remembered ordering, and AtualizaValueFields uses the kept SQL to read a single row again.
 */
#include "C_EntryGrid2.h"

#include "C_FiltroGlobal.h"
#include "DBGrid.h"
#include "DireitosUsuario.h"
#include "Guard.h"
#include "ListWindowBar.h"
#include "ListagemHook.h"
#include "Query.h"
#include "RotinasTela.h"
#include "SqlMarkers.h"
#include "SqlText.h"
#include "ToolStrip.h"
#include "UpdateSQL.h"
#include "WaitCursor.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

TF_EntryGrid2::TF_EntryGrid2(QWidget *parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    setEnterRule({.active = true});
    // Must come before the next line, which adds its item to PopupMenu1. The empty function means
    // this window has no extra buttons for the bar.
    MontaBarraLista(this, [](ToolStrip &) {});
    Permisses1 = MenuItems::addItem(PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
}

TF_EntryGrid2::~TF_EntryGrid2()
{
    // MainTable must still exist at this point. A query parented to the window does, because
    // QObject deletes the children after this destructor; the test covers a subclass that never
    // set one.
    if (MainTable)
        MainTable->close();
}

void TF_EntryGrid2::FormShow()
{
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Taken before the first filtering, as this text is the base for the dialog and for
    // AtualizaValueFields.
    SQL_INICIAL_Filtro = MainTableFiltro->sqlText();
    processPending();
    const DireitosUsuario d = DireitosUsuario::le();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    // Without the right to change, the record window still opens, for viewing.
    B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    MainTable->open();
}

void TF_EntryGrid2::B_SairClick()
{
    close();
}

void TF_EntryGrid2::B_FiltroClick()
{
    filtra(false, nullptr);
}

void TF_EntryGrid2::AplicaFiltro(const QString &Condicao)
{
    filtra(true, &Condicao);
}

// Common path of the button and of AplicaFiltro. A null condicao means the button: the last extra
// condition is used again and not stored. A given one, even empty, replaces it once the statement
// has changed, so a condition set by AplicaFiltro stays in force when the user filters afterwards.
void TF_EntryGrid2::filtra(bool oculto, const QString *condicao)
{
    const QString sqlAntigo = MainTableFiltro->sqlText();
    TF_FiltroGlobal dialogo(this);
    dialogo.SQL_MAINTABLE = SQL_INICIAL_Filtro;
    dialogo.MemoWhere->setPlainText(ULTIMO_CRITERIO_Filtro);
    dialogo.CONDICAO_EXTRA = condicao ? *condicao : ULTIMA_CONDICAO_EXTRA;
    dialogo.setOrderCommaText(ULTIMO_ORDER_BY_Filtro);

    const QString sqlNovo = dialogo.Filtro(MainTableFiltro, oculto);
    // An unchanged statement needs no reopening, and the remembered criterion, ordering and
    // condition stay as they were.
    if (sqlNovo.compare(sqlAntigo, Qt::CaseInsensitive) == 0)
        return;

    ULTIMO_CRITERIO_Filtro = dialogo.MemoWhere->toPlainText();
    ULTIMO_ORDER_BY_Filtro = dialogo.orderCommaText();
    if (condicao)
        ULTIMA_CONDICAO_EXTRA = dialogo.CONDICAO_EXTRA;

    WaitCursor espera;
    // A copy, made while the old statement is still set: the new text brings its own parameters,
    // and the values are needed again if the filter times out.
    const Params paramsAntigos = MainTableFiltro->params();
    MainTableFiltro->close();
    MainTableFiltro->setSqlText(sqlNovo);
    for (const TF_FiltroGlobal::Parametro &p : std::as_const(dialogo.ParametersValues))
        if (Param *alvo = MainTableFiltro->params().find(p.Nome)) {
            alvo->setDataType(p.Tipo);
            alvo->setValue(p.Valor);
        }
    // The criterion is the user's text: its mark makes the statement run read-only.
    try {
        MainTableFiltro->open();
    } catch (const SqlText::EFilterTimeout &) {
        // A runaway criterion: the list shows again what it showed before, and the
        // criterion stays in the dialog to be narrowed.
        MainTableFiltro->close();
        MainTableFiltro->setSqlText(sqlAntigo);
        for (const Param &p : paramsAntigos)
            if (Param *alvo = MainTableFiltro->params().find(p.name())) {
                alvo->setDataType(p.dataType());
                alvo->setValue(p.value());
            }
        MainTableFiltro->open();
        // Rethrown only after the old list is open again, so the caller can report the timeout
        // over a working window.
        throw;
    }
}

void TF_EntryGrid2::B_PrintClick()
{
    ListagemPedido pedido;
    pedido.janela = this;
    pedido.titulo = QStringLiteral("Listagem ") + windowTitle();
    // The first grid set wins, in the order Grid, cxGridTV, cxGridBandTV. Only Grid uses the
    // report Listagem; with none set nothing is printed.
    if (Grid) {
        pedido.grid = Grid;
        pedido.origem = ListagemPedido::Origem::Grid;
        pedido.relatorio = ListagemPedido::Relatorio::Listagem;
    } else if (cxGridTV) {
        pedido.grid = cxGridTV;
        pedido.origem = ListagemPedido::Origem::TableView;
        pedido.relatorio = ListagemPedido::Relatorio::Listagem5;
    } else if (cxGridBandTV) {
        pedido.grid = cxGridBandTV;
        pedido.origem = ListagemPedido::Origem::BandedView;
        pedido.relatorio = ListagemPedido::Relatorio::Listagem5;
    } else {
        return;
    }
    ListagemHook::imprime(pedido);
}

void TF_EntryGrid2::AtualizaValueFields(const QString &pChaveUnica)
{
    Field &chave = MainTable->fieldByName(pChaveUnica);
    Query nova;
    nova.setDatabaseName(MainTable->databaseName());
    // The principal SQL becomes a subquery so the key condition can be added whatever its own
    // WHERE looks like. The filter is not part of it, so the row is found even if its new values
    // no longer meet the criterion.
    nova.setSql({QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" ) X"),
                 QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica")});
    // Parameters other than the key are matched by position, and the key does not advance the
    // count. With :A and :B in the principal SQL, A takes MainTable's value 0 and B its value 1,
    // while pChaveUnica gets the current row's key.
    int posicao = 0;
    for (Param &p : nova.params()) {
        if (p.name().compare(QLatin1String("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            p.setDataType(chave.dataType());
            p.setValue(chave.value());
            continue;
        }
        if (posicao < MainTable->params().count()) {
            const Param &origem = MainTable->params()[posicao];
            p.setDataType(origem.dataType());
            p.setValue(origem.value());
        }
        ++posicao;
    }
    nova.open();
    // The row is gone from the server, or no longer in the principal SQL; the list keeps the
    // values it shows.
    if (nova.isEmpty())
        return;

    // The fresh values replace the row as if read now: without the update object
    // a post is final, so the row is not marked changed and nothing is written.
    // (This is what "UPDATE DUAL SET DUMMY = DUMMY" achieved on the old engine.)
    struct Restaura {
        Query *q;
        UpdateSQL *u;
        QList<bool> somenteLeitura;
        // Runs on normal return and on an exception alike, so the query never stays without its
        // update object. The bound on the list's size covers a flag loop that stopped halfway.
        ~Restaura()
        {
            q->setUpdateObject(u);
            for (int i = 0; i < somenteLeitura.size() && i < q->fieldCount(); ++i)
                q->field(i).readOnly = somenteLeitura[i];
        }
    } restaura{MainTable, MainTable->updateObject(), {}};
    for (int i = 0; i < MainTable->fieldCount(); ++i) {
        restaura.somenteLeitura << MainTable->field(i).readOnly;
        MainTable->field(i).readOnly = false;
    }
    MainTable->setUpdateObject(nullptr);
    try {
        MainTable->edit();
        // Columns are paired by position, so both statements must list them in the same order;
        // with 5 and 7 columns the first 5 are copied.
        const int n = std::min(MainTable->fieldCount(), nova.fieldCount());
        for (int i = 0; i < n; ++i)
            MainTable->field(i).setValue(nova.field(i).value());
        MainTable->post();
    } catch (...) {
        // Drops the half-filled edit while the update object is still detached; restaura puts it
        // back when the exception leaves the function.
        MainTable->cancel();
        throw;
    }
}

namespace {

// The list window that keeps `query` as the one its filter rewrites.
TF_EntryGrid2 *donoFiltro(Query *query, TDBGrid *grid)
{
    // Looks at the query's parent first, then at the grid's window. Comparing with MainTableFiltro
    // keeps a detail grid's ordering from being remembered as the list's.
    for (QObject *o : {static_cast<QObject *>(query->parent()), static_cast<QObject *>(grid->window())})
        if (auto *w = qobject_cast<TF_EntryGrid2 *>(o); w && w->MainTableFiltro == query)
            return w;
    return nullptr;
}

void ordena(TDBGrid *grid, int column, bool alterna)
{
    Query *q = grid->query();
    const QString campo = grid->fieldName(column);
    if (!q || campo.isEmpty())
        return;
    // If reopening throws, the remembered ordering below is not touched.
    SqlMarkers::reopenWith(*q, SqlMarkers::replaceOrderText(q->sqlText(), campo, alterna));
    // The filter dialog next opens with this ordering field.
    if (TF_EntryGrid2 *w = donoFiltro(q, grid))
        w->ULTIMO_ORDER_BY_Filtro = SqlMarkers::quoted(campo);
}

} // namespace

void TF_EntryGrid2::OnCliqueTitulo(TDBGrid *grid, int column)
{
    ordena(grid, column, true);
}

void OrdenaPorColuna(TDBGrid *grid, int column)
{
    ordena(grid, column, false);
}

void TF_EntryGrid2::LigaGrid(TDBGrid *grid, Ordenacao ordem, bool localiza)
{
    // click() does nothing on a disabled button, so a double click obeys the same state as
    // B_Altera itself.
    Guard::connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { B_Altera->click(); });
    if (ordem != Ordenacao::Nenhuma)
        Guard::connect(grid, &TDBGrid::titleClicked, this, [this, grid, ordem](int column, const QString &) {
            if (ordem == Ordenacao::Alternada)
                OnCliqueTitulo(grid, column);
            else
                OrdenaPorColuna(grid, column);
        });
    if (localiza)
        Guard::connect(grid, &TDBGrid::keyTyped, this, [grid](QChar tecla) { LocalizaNoGrid(grid, tecla); });
}
