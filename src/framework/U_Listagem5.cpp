/*
 * Builds the second-generation list and previews the lists of both generations. A ListagemPedido
 * names the report, grid, origin and title, and ImprimeListagem builds the matching report from
 * it. Printing through ListagemHook gets here once InstalaImpressaoListagem has registered that
 * function.
 */
#include "U_Listagem5.h"

#include "DBGrid.h"
#include "Field.h"
#include "U_Listagem.h"
#include "U_Preview.h"

TF_Listagem5::TF_Listagem5(QWidget *parent) : TF_Relatorio_Default5(parent)
{
    setObjectName(QStringLiteral("F_Listagem5"));
}

namespace {
// Numbers go right for every origin, while text and dates go right only when the origin is not a
// plain grid: a String column is left-aligned from Grid and right-aligned from BandedView.
bool alinhaDireita(FieldType tipo, ListagemPedido::Origem origem)
{
    switch (tipo) {
    case FieldType::Integer:
    case FieldType::Float:
        return true;
    case FieldType::String:
    case FieldType::DateTime:
    case FieldType::Date:
        return origem != ListagemPedido::Origem::Grid;
    default:
        return false;
    }
}
} // namespace

void TF_Listagem5::CriaRelatorio(TDBGrid *grid, ListagemPedido::Origem origem)
{
    Query *dados = grid ? grid->query() : nullptr;
    if (!dados)
        return;
    QuickRep1->dataSet = dados;
    GridModel *modelo = grid->gridModel();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn &coluna = grid->column(c);
        // For the other origins hidden columns are printed too, with the fallback width of
        // LarguraColunaGrid.
        if (origem == ListagemPedido::Origem::BandedView && (!coluna.visible || grid->isColumnHidden(c)))
            continue;
        Field *f = modelo->field(c);
        // Title and data share this alignment; the alignment set on the grid column is not
        // consulted.
        const Qt::Alignment alinh = f && alinhaDireita(f->dataType(), origem) ? Qt::AlignRight : Qt::AlignLeft;
        const QString titulo = modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (ReportField *campo = AdicionaColuna(titulo, LarguraColunaGrid(grid, c), coluna.fieldName, alinh, alinh))
            FormatoDaColuna(campo, coluna);
    }
}

void ImprimeListagem(const ListagemPedido &pedido)
{
    if (pedido.relatorio == ListagemPedido::Relatorio::Listagem) {
        // The report lives only in this block, so columns and caption must be complete before the
        // modal preview starts.
        TF_Listagem relatorio;
        relatorio.CriaRelatorio(pedido.grid);
        relatorio.QRLabel1->setCaption(pedido.titulo);
        VisualizaRelatorio(relatorio.QuickRep1, pedido.janela);
    } else {
        TF_Listagem5 relatorio;
        relatorio.CriaRelatorio(pedido.grid, pedido.origem);
        relatorio.QRLabel1->setCaption(pedido.titulo);
        VisualizaRelatorio(relatorio.QuickRep1, pedido.janela);
    }
}

void InstalaImpressaoListagem()
{
    ListagemHook::setHandler(&ImprimeListagem);
}
