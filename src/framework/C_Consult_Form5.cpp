/*
 * Puts the buttons of a query window on the inherited tool strip and owns a printer with its
 * dialog. A title click travels from the grid's signal, connected in LigaGrid, to CliqueTitulo,
 * which rewrites the query's ORDER BY and reopens it. Grids take part once LigaGrid has been
 * called for them.
 */
#include "C_Consult_Form5.h"

#include "DBGrid.h"
#include "Guard.h"
#include "Query.h"
#include "SqlMarkers.h"
#include "ToolStrip.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    ToolStrip &ts = toolStrip();
    B_Localiza = ts.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    b_detalhe = ts.addButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                             QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = ts.addButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                             QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = ts.addButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                             QStringLiteral("Exibir o gráfico da consulta"));
    b_grafico->hide();
    // The lambda calls a virtual method, so a subclass's B_LocalizaClick runs without a new
    // connection.
    Guard::connect(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });

    Printer1 = new QPrinter;
    PrintDialog1 = new QPrintDialog(Printer1, this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
}

TF_Consult_Form5::~TF_Consult_Form5()
{
    // The dialog goes first because it was built on Printer1 and refers to it. Deleting it here
    // also takes it off the window's child list, so Qt does not delete it a second time; the
    // printer has no parent and must be deleted by hand.
    delete PrintDialog1;
    delete Printer1;
}

void TF_Consult_Form5::B_LocalizaClick()
{
    // A pending edit finishes when its control loses the focus.
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == this)
        f->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(TDBGrid *grid, int column)
{
    Query *q = grid->query();
    const QString campo = grid->fieldName(column);
    // A grid without a query, or a column with no field behind it, has nothing to order by and the
    // click is ignored.
    if (!q || campo.isEmpty())
        return;
    // No direction is written, and SQL then sorts ascending, so a second click on the same title
    // gives the same order.
    SqlMarkers::reopenWith(*q, SqlMarkers::replaceOrderLines(q->sql(), QStringLiteral("ORDER BY ") + SqlMarkers::quoted(campo)));
}

void TF_Consult_Form5::LigaGrid(TDBGrid *grid)
{
    Guard::connect(grid, &TDBGrid::titleClicked, this, [this, grid](int column, const QString &) { CliqueTitulo(grid, column); });
}
