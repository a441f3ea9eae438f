/*
 * Runs the caller's select as a sub-select in a search dialog and returns one column of the chosen
 * row. Open builds the statement lines and hands them to the shared abre, while preparaPalavra and
 * depoisDaPesquisa adjust the column list and react to the number of rows found. A ROWID column in
 * the statement stays out of both the grid and the column list.
 */
#include "C_PesquisaGlobal5.h"

#include "DBGrid.h"
#include "Guard.h"
#include "Query.h"
#include "SqlMarkers.h"
#include "SqlText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {
const QString RowId = QStringLiteral("ROWID");
}

// The order of the operators matters, because DefaultOperator is a 1-based position in this list:
// 3 is "Contendo" and 4 is "=".
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : TF_PesquisaColuna(QStringLiteral("F_PesquisaGlobal5"),
                        {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")},
                        parent)
{
    B_Localiza = montaBotaoPesquisa("B_Localiza", QStringLiteral("&Localizar"));
    Guard::connect(B_Localiza, &QPushButton::clicked, this, [this](bool) { B_LocalizaClick(); });

    // The row identifier some statements carry is never shown.
    Query->afterOpen = [this](::Query &q) {
        Field *f = q.findField(RowId);
        // Once the field is hidden, later openings skip the rebinding of the grid.
        if (f && f->visible) {
            f->visible = false;
            // the grid took its columns before this ran
            DBGrid1->setQuery(nullptr);
            DBGrid1->setQuery(&q);
        }
    };
}

Value TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                               pgStyle Style, const QString &OrderField)
{
    // Wrapping the select lets the added condition and order refer to its result columns by name,
    // aliases included.
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), SqlMarkers::Where,
                      SqlMarkers::OrderBy};
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + SqlText::identifier(OrderField.trimmed());
    return abre(lines, ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal5::preparaPalavra(pgStyle style, int defaultField)
{
    TF_PesquisaColuna::preparaPalavra(style, defaultField);
    // The chosen column stays chosen when the row identifier before it goes.
    const QString escolhida = ComboBox1->currentText();
    const int rowid = ComboBox1->findText(RowId, Qt::MatchFixedString);
    // With ROWID, CODIGO, NOME and NOME chosen at index 2, the removal moves NOME to index 1, so
    // it is looked up again by its text. If ROWID itself was chosen, the first remaining column
    // takes its place.
    if (rowid >= 0) {
        ComboBox1->removeItem(rowid);
        const int i = ComboBox1->findText(escolhida, Qt::MatchExactly);
        ComboBox1->setCurrentIndex(i >= 0 ? i : 0);
    }
}

void TF_PesquisaGlobal5::depoisDaPesquisa()
{
    // A single match is accepted as if the user had pressed OK; with no match the dialog stays as
    // it is.
    const int n = Query->recordCount();
    if (n == 1)
        B_OK->click();
    else if (n > 1)
        Query->first();
}
