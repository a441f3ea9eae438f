#pragma once
#include "BaseWindow.h"

class Query;
class TDBGrid;
class UpdateSQL;
class QAction;
class QMenu;
class QToolButton;

// List window of the second generation: the main query (cached updates, update
// object UPD_MainTable) lives in the base; buttons follow the rights and whether
// there is a current row; the filter is the table of conditions of
// TF_FiltroGlobal2, kept between filterings while the window is open; texts
// follow the chosen language.
//
// A subclass, in its constructor: writes MainTable's SQL and UPD_MainTable's
// statements, creates its record window, calls LigaGrid for its grid; overrides
// B_NovoClick / B_AlteraClick / B_ExcluiClick; to print, sets Grid.
class TF_EntryGrid5 : public BaseWindow {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    Query *MainTable;
    UpdateSQL *UPD_MainTable;
    Query *Q_Criterio_Filtro2; // the saved filter criterion rows
    UpdateSQL *UPD_Criterio_Filtro2;

    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    TDBGrid *Grid = nullptr;
    TDBGrid *cxGridTV = nullptr;
    TDBGrid *cxGridBandTV = nullptr;

    QToolButton *B_Novo, *B_Altera, *B_Exclui, *B_Filtro, *B_Localiza, *B_Pesquisa_Principal, *B_Print, *B_Sair;
    QMenu *PopupMenu1;
    QAction *Novo1, *Altera1, *Exclui1, *Filtro1, *Imprime1, *Sair1;

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick();
    virtual void B_LocalizaClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();

    // Buttons by rights and rows; runs by itself after MainTable opens, posts or deletes.
    void Ativa_Desativa_Botoes();

    // Title click on a plain grid: ascending by the column.
    void CliqueTitulo(TDBGrid *grid, int column);
    // Title click on a grid view: the view's sort mark alternates, the query follows it.
    void CliqueTituloCxGrid(TDBGrid *pGrid, int column);

    enum class Ordenacao { Nenhuma, Coluna, Visao };
    // Wires a list grid: double click clicks B_Altera, title click orders (plain
    // grid or view), a typed key locates the row (LocalizaNoGrid).
    void LigaGrid(TDBGrid *grid, Ordenacao ordem = Ordenacao::Coluna, bool localiza = true);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    static void copiaCriterio(Query &de, Query &para);
};
