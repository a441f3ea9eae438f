#pragma once
#include <QChar>
#include <QString>

class QDateEdit;
class QDateTimeEdit;
class QWidget;
class TDBGrid;

// Window routines of the shared toolbox (the data-only ones are in Rotinas.h).
// HabilitaControles is defined in RotinasTela.cpp; LocalizaNoGrid,
// ExportaGridExcel and EscolheArquivoExcel belong with the grid and are defined
// in RotinasTelaGrid.cpp (change their declarations only together with it).

// Switches a window's controls between editable and not, walking into
// containers at any depth: plain and data-bound edits become read-only (or
// editable again); other edits, buttons, check boxes, radio buttons and radio
// groups, date edits, lookup combos and grids are disabled (or enabled). Labels,
// panels, tab pages and plain combos keep their state.
void HabilitaControles(QWidget *container, bool habilita);

// Moves the grid's query to the first row whose value in the selected column
// begins with the typed character (ignoring case), for text and numeric columns.
// Never fails: any error is swallowed. Hourglass meanwhile.
void LocalizaNoGrid(TDBGrid *grid, QChar tecla);

// Asks for a file (EscolheArquivoExcel) and writes the grid's rows to it as .xlsx
// or .xls; another extension raises "Extensão de arquivo não suportada!". Writes
// the rows that pass the grid-level filter and the visible columns, captions first.
void ExportaGridExcel(TDBGrid *grid);

// The save dialog for grid exports; empty when cancelled or when the user does
// not want to replace an existing file.
QString EscolheArquivoExcel(QWidget *parent = nullptr);

// A date of a list window's filter panel ("dd/mm/yyyy", with its calendar).
QDateEdit *CriaDataFiltro(QWidget *pai, const QString &nome);

// Typing over the whole date selected (Ctrl+A, then "01/01/2000") starts again at
// its first part, so the typed date replaces the whole one; Qt's date edit would
// type into the part the caret was in and keep the others.
void DigitaSobreDataSelecionada(QDateTimeEdit *edit);
