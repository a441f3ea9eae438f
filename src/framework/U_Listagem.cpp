/*
 * Turns a grid into a printed list by adding one report column for each visible grid column, fed
 * from the grid's own query. The width and format helpers serve TF_Listagem5 as well.
 */
#include "U_Listagem.h"

#include "DBGrid.h"
#include "Field.h"

#include <QHeaderView>

TF_Listagem::TF_Listagem(QWidget *parent) : TF_Relatorio_Default(parent)
{
    setObjectName(QStringLiteral("F_Listagem"));
}

// The width on screen wins, so a column the user resized prints as resized. A hidden column set to
// 120 still gives 120, since TF_Listagem5 can ask for hidden ones.
double LarguraColunaGrid(TDBGrid *grid, int column)
{
    if (!grid->isColumnHidden(column) && grid->columnWidth(column) > 0)
        return grid->columnWidth(column);
    if (grid->column(column).width > 0)
        return grid->column(column).width;
    return 64;
}

void FormatoDaColuna(ReportField *campo, const GridColumn &coluna)
{
    campo->displayFormat = coluna.displayFormat;
    // The lambda holds its own copy of getText, so it does not refer back to the grid's column.
    if (coluna.getText)
        campo->getText = [g = coluna.getText](const Field &f) { return g(f.value()); };
}

void TF_Listagem::CriaRelatorio(TDBGrid *grid)
{
    Query *dados = grid ? grid->query() : nullptr;
    if (!dados)
        return;
    QuickRep1->dataSet = dados;
    GridModel *modelo = grid->gridModel();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const GridColumn &coluna = grid->column(c);
        if (!coluna.visible || grid->isColumnHidden(c))
            continue;
        const QString titulo = modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant alinhTitulo = modelo->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        Qt::Alignment alinhDado = coluna.alignment;
        // The field's type decides only when the column sets no horizontal alignment; a column
        // without a field goes left.
        if (!(alinhDado & Qt::AlignHorizontal_Mask)) {
            Field *f = modelo->field(c);
            alinhDado = f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
        }
        // AdicionaColuna can return null, and then there is no field to format.
        if (ReportField *campo = AdicionaColuna(titulo, LarguraColunaGrid(grid, c), coluna.fieldName,
                                                alinhTitulo.isValid() ? Qt::Alignment(alinhTitulo.toInt()) : Qt::AlignLeft,
                                                alinhDado))
            FormatoDaColuna(campo, coluna);
    }
}
