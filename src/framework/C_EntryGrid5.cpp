/*
 * Runs a list window that owns its main query and a second query holding the filter's criterion
 * rows. Those rows are copied into the filter dialog and, when confirmed, copied back, so they
 * last from one filtering to the next while the window is shown. Signals of the main query lead to
 * Ativa_Desativa_Botoes, which sets buttons from the user's rights and the current row and then
 * lets the menu items follow. Title clicks order the list by rewriting the query's ORDER BY and
 * reopening it.
 */
#include "C_EntryGrid5.h"

#include "C_FiltroGlobal2.h"
#include "DBGrid.h"
#include "DireitosUsuario.h"
#include "Guard.h"
#include "ListWindowBar.h"
#include "ListagemHook.h"
#include "Query.h"
#include "RotinasTela.h"
#include "SqlMarkers.h"
#include "ToolStrip.h"
#include "Translations.h"
#include "UpdateSQL.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setEnterRule({.active = true, .gridColumn = true});

    // The window is parent of both queries and both update objects, so Qt deletes them with it.
    MainTable = new Query(this, QStringLiteral("MainTable"));
    UPD_MainTable = new UpdateSQL(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    Q_Criterio_Filtro2 = new Query(this, QStringLiteral("Q_Criterio_Filtro2"));
    UPD_Criterio_Filtro2 = new UpdateSQL(this);
    UPD_Criterio_Filtro2->setObjectName(QStringLiteral("UPD_Criterio_Filtro2"));
    TF_FiltroGlobal2::PreparaTabelaCriterio(Q_Criterio_Filtro2, UPD_Criterio_Filtro2);

    // The function adds this window's own buttons to the bar. B_Localiza has to be set before the
    // translations below, which write its text.
    MontaBarraLista(this, [this](ToolStrip &ts) {
        B_Localiza = ts.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"));
        B_Pesquisa_Principal = ts.addButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"));
        B_Pesquisa_Principal->hide();
        Guard::connect(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    });

    // A button and its menu item share one text, so a change of wording belongs in the common
    // variable. B_Pesquisa_Principal is not translated here and keeps its first text.
    Translations::follow(this, [this] {
        const QString novo = tr3(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
        const QString altera = tr3(QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"));
        const QString exclui = tr3(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"));
        const QString filtro = tr3(QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"));
        const QString imprime = tr3(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"));
        const QString sair = tr3(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
        B_Novo->setText(novo);
        Novo1->setText(novo);
        B_Altera->setText(altera);
        Altera1->setText(altera);
        B_Exclui->setText(exclui);
        Exclui1->setText(exclui);
        B_Filtro->setText(filtro);
        Filtro1->setText(filtro);
        B_Localiza->setText(tr3(QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find")));
        B_Print->setText(imprime);
        Imprime1->setText(imprime);
        B_Sair->setText(sair);
        Sair1->setText(sair);
    });

    // After opening, posting or deleting.
    auto ativa = [this](auto &&...) { Ativa_Desativa_Botoes(); };
    // The three signals carry different arguments; the generic lambda accepts and ignores them.
    Guard::connect(MainTable, &Query::layoutChanged, this, ativa);
    Guard::connect(MainTable, &Query::stateChanged, this, ativa);
    Guard::connect(MainTable, &Query::rowRemoved, this, ativa);
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // Children are deleted after this destructor, so the query still exists, and so do the buttons
    // if closing sets off one of the signals above.
    MainTable->close();
}

void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2->open();
    processPending();
    // The rights are read before MainTable opens, because opening can already signal
    // Ativa_Desativa_Botoes, which uses two of the three flags.
    const DireitosUsuario d = DireitosUsuario::le();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose()
{
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    // A button a subclass made invisible keeps its state.
    auto poe = [](QToolButton *b, bool on) {
        // isHidden tells a button hidden on purpose from one whose window is not on screen yet.
        // With isVisible the states would not be set before the window appears.
        if (!b->isHidden())
            b->setEnabled(on);
    };
    poe(B_Novo, !NO_Insert);
    // In a closed or empty list B_Altera, B_Print and B_Exclui are off and B_Novo follows its
    // right alone. NO_Update plays no part: B_Altera needs just a current row.
    const bool temLinha = MainTable->active() && MainTable->currentRow() >= 0;
    poe(B_Altera, temLinha);
    poe(B_Print, temLinha);
    poe(B_Exclui, temLinha && !NO_Delete);
    // Set from the buttons after they have their state, so a menu item cannot differ from its
    // button; for a hidden button the item takes the state it kept.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::copiaCriterio(Query &de, Query &para)
{
    // Reopening comes before the test, so an inactive source leaves the target freshly opened with
    // nothing added. Fields are matched by position, not by name, and de ends up past its last
    // row.
    para.close();
    para.open();
    if (!de.active())
        return;
    for (de.first(); !de.eof(); de.next()) {
        para.append();
        const int n = std::min(de.fieldCount(), para.fieldCount());
        for (int i = 0; i < n; ++i)
            para.field(i).setValue(de.field(i).value());
        para.post();
    }
}

void TF_EntryGrid5::B_FiltroClick()
{
    // The dialog edits its own copy of the rows, so leaving it without confirming keeps
    // Q_Criterio_Filtro2 as it was.
    TF_FiltroGlobal2 dialogo(this);
    copiaCriterio(*Q_Criterio_Filtro2, *dialogo.Q_Criterio);
    dialogo.Filtro(MainTable);
    // The next filtering starts from the rows just confirmed.
    if (dialogo.OK)
        copiaCriterio(*dialogo.Q_Criterio, *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_LocalizaClick()
{
    // A pending edit finishes when its control loses the focus.
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == this)
        f->clearFocus();
}

void TF_EntryGrid5::B_PrintClick()
{
    ListagemPedido pedido;
    pedido.janela = this;
    pedido.relatorio = ListagemPedido::Relatorio::Listagem5;
    pedido.titulo = tr3(QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report")) + windowTitle();
    // When several grids are set the first in this order is printed, and with none the request is
    // dropped. The report is the same for all three; origem tells which kind of grid it was.
    if (Grid) {
        pedido.grid = Grid;
        pedido.origem = ListagemPedido::Origem::Grid;
    } else if (cxGridTV) {
        pedido.grid = cxGridTV;
        pedido.origem = ListagemPedido::Origem::TableView;
    } else if (cxGridBandTV) {
        pedido.grid = cxGridBandTV;
        pedido.origem = ListagemPedido::Origem::BandedView;
    } else {
        return;
    }
    ListagemHook::imprime(pedido);
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

void TF_EntryGrid5::CliqueTitulo(TDBGrid *grid, int column)
{
    Query *q = grid->query();
    const QString campo = grid->fieldName(column);
    if (!q || campo.isEmpty())
        return;
    // Without a direction SQL sorts ascending, so repeated clicks do not reverse the order as they
    // do in CliqueTituloCxGrid.
    SqlMarkers::reopenWith(*q, SqlMarkers::replaceOrderLines(q->sql(), QStringLiteral("ORDER BY ") + SqlMarkers::quoted(campo)));
}

void TF_EntryGrid5::CliqueTituloCxGrid(TDBGrid *pGrid, int column)
{
    Query *q = pGrid->query();
    const QString campo = pGrid->fieldName(column);
    if (!q || campo.isEmpty())
        return;
    // The view's own sort mark: a second click on its column reverses it.
    QHeaderView *h = pGrid->horizontalHeader();
    // The header's arrow is the only memory of the last order. A first click on column 2 finds no
    // arrow there and gives ASC, a second gives DESC, a third ASC again; a click on column 4 then
    // starts at ASC.
    const bool mesma = h->isSortIndicatorShown() && h->sortIndicatorSection() == column;
    const Qt::SortOrder ordem =
        mesma && h->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, ordem);
    const QString direcao = ordem == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // The direction written here is the one just shown by the arrow, so the two must be changed
    // together.
    SqlMarkers::reopenWith(*q, SqlMarkers::replaceOrderLines(
                                   q->sql(), QStringLiteral("ORDER BY ") + SqlMarkers::quoted(campo) + QLatin1Char(' ') + direcao));
}

void TF_EntryGrid5::LigaGrid(TDBGrid *grid, Ordenacao ordem, bool localiza)
{
    // Going through the button means a double click does nothing while B_Altera is disabled, for
    // instance with no current row.
    Guard::connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { B_Altera->click(); });
    if (ordem != Ordenacao::Nenhuma)
        Guard::connect(grid, &TDBGrid::titleClicked, this, [this, grid, ordem](int column, const QString &) {
            // Visao reverses on a second click and shows the arrow; any other ordering that
            // reaches this point is ascending. The choice is fixed when the grid is wired.
            if (ordem == Ordenacao::Visao)
                CliqueTituloCxGrid(grid, column);
            else
                CliqueTitulo(grid, column);
        });
    if (localiza)
        Guard::connect(grid, &TDBGrid::keyTyped, this, [grid](QChar tecla) { LocalizaNoGrid(grid, tecla); });
}
