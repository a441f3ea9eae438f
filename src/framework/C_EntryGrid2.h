#pragma once
#include "BaseWindow.h"

#include <QString>

class Query;
class TDBGrid;
class QAction;
class QMenu;
class QToolButton;

// List window of the first generation: the rows of one main query in a grid,
// with New, Change, Delete, Filter, Print and Exit under the user's rights, the
// filter dialog TF_FiltroGlobal over the principal SQL, orderings by title click
// and the printed listing.
//
// A subclass, in its constructor: MainTable := its query (optionally
// SetMaintableFiltro), creates its record window, calls LigaGrid for its grid;
// overrides B_NovoClick / B_AlteraClick / B_ExcluiClick to call the record
// window's NovoRegistro / AlteraRegistro / ExcluiRegistro with MainTable; to
// print, sets Grid and enables B_Print.
class TF_EntryGrid2 : public BaseWindow {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget *parent = nullptr);
    ~TF_EntryGrid2() override;

    Query *MainTable = nullptr;
    Query *MainTableFiltro = nullptr; // the query the filter rewrites; MainTable when unset at show time
    void SetMaintableFiltro(Query *query) { MainTableFiltro = query; }

    QString SQL_INICIAL_Filtro;     // principal SQL: MainTableFiltro's text when the window was shown
    QString ULTIMO_CRITERIO_Filtro; // last criterion typed in the filter dialog
    QString ULTIMO_ORDER_BY_Filtro; // last ordering, as the dialog's comma text
    QString ULTIMA_CONDICAO_EXTRA;  // condition added to every criterion
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }

    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    // The grid to print; else one of the views.
    TDBGrid *Grid = nullptr;
    TDBGrid *cxGridTV = nullptr;
    TDBGrid *cxGridBandTV = nullptr;

    QToolButton *B_Novo, *B_Altera, *B_Exclui, *B_Filtro, *B_Print, *B_Sair;
    QMenu *PopupMenu1;
    QAction *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1, *Permisses1;

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();

    // The filter with an extra condition, applied without showing the dialog.
    void AplicaFiltro(const QString &Condicao);
    // Reads the current row again from the server (after server-side changes);
    // pChaveUnica is the key column's name.
    void AtualizaValueFields(const QString &pChaveUnica);
    // Title click that alternates ascending and descending.
    void OnCliqueTitulo(TDBGrid *grid, int column);

    // How a grid's title click orders the list.
    enum class Ordenacao { Nenhuma, PorColuna, Alternada };
    // Wires a list grid: double click clicks B_Altera, title click orders by the
    // column, a typed key locates the row (LocalizaNoGrid).
    void LigaGrid(TDBGrid *grid, Ordenacao ordem = Ordenacao::PorColuna, bool localiza = true);

protected:
    void FormShow() override;

private:
    void filtra(bool oculto, const QString *condicao);
};

// Orders the grid's query by the clicked column, always ascending.
void OrdenaPorColuna(TDBGrid *grid, int column);
