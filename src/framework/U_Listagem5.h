#pragma once
#include "ListagemHook.h"
#include "U_Relatorio_Default5.h"

class TDBGrid;

// The printed list of a second-generation list window or of a grid view: one
// column per grid column, aligned by the field's type.
class TF_Listagem5 : public TF_Relatorio_Default5 {
    Q_OBJECT
public:
    explicit TF_Listagem5(QWidget *parent = nullptr);
    // A plain grid or a table view gives every column; a banded view only its
    // visible ones. Without a dataset nothing is built.
    void CriaRelatorio(TDBGrid *grid, ListagemPedido::Origem origem = ListagemPedido::Origem::Grid);
};

// What a list window's print button does: the listing of its grid, titled as
// asked, in the preview. InstalaImpressaoListagem makes the list bases use it.
void ImprimeListagem(const ListagemPedido &pedido);
void InstalaImpressaoListagem();
