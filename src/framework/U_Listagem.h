#pragma once
#include "U_Relatorio_Default.h"

class TDBGrid;
struct GridColumn;

// The printed list of a first-generation list window: one column per visible
// grid column, with the column's title and alignments.
class TF_Listagem : public TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Listagem(QWidget *parent = nullptr);
    // Builds the columns from the grid; without a dataset nothing is built.
    void CriaRelatorio(TDBGrid *grid);
};

// Width of a grid column as shown (its set width, or 64 when it has none).
double LarguraColunaGrid(TDBGrid *grid, int column);
// The data field shows the value as the grid column does (its format or text).
void FormatoDaColuna(ReportField *campo, const GridColumn &coluna);
