#pragma once
#include <QString>
#include <functional>

class QWidget;
class TDBGrid;

// What a list window's print button asks for: a listing report of one grid,
// titled "Listagem " + the window's caption. The report unit builds it
// (TF_Listagem for the first list base's plain grid, TF_Listagem5 for the second
// base and for grid views), shows its preview and destroys it; it plugs in
// through setHandler. Until then printing does nothing.
struct ListagemPedido {
    enum class Origem { Grid, TableView, BandedView };
    enum class Relatorio { Listagem, Listagem5 };

    QWidget *janela = nullptr;
    TDBGrid *grid = nullptr;
    Origem origem = Origem::Grid;
    Relatorio relatorio = Relatorio::Listagem;
    QString titulo;
};

namespace ListagemHook {
using Handler = std::function<void(const ListagemPedido &)>;
void setHandler(Handler h);
const Handler &handler();
// Runs the handler when one is set.
void imprime(const ListagemPedido &pedido);
}
