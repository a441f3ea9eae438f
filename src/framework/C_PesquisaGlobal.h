#pragma once
#include "Value.h"

#include <QDialog>
#include <QVector>

class Query;
class TDBGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

// Style of a search: without or with the word panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Shared search dialog whose query the caller writes completely, with a
// `:wordsearch` parameter in a LIKE on an upper-case column.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    ::Query *Query;
    int ResultField = 1;     // 1-based column returned by Open
    bool WordSearch = false; // show the word panel and bind the word parameter
    QVector<Value> Results;  // every column of the row chosen by the last OK

    // Shows the dialog modally: the chosen row's column ResultField, or null.
    Value Open();
    // Column `index` (1-based) of the row chosen by the last OK.
    Value GetResults(int index) const;

    TDBGrid *DBGrid1;
    QWidget *Panel1;
    QLineEdit *Word_Search;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QPushButton *B_OK, *B_Cancela, *B_Pesquisa, *B_Tabela;
    QMenu *PopupMenu1;
    QAction *Pesquisa1, *OK1, *Cancela1;

    void FormShow();
    void B_PesquisaClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void bindWord();
};

// The grid's query ordered by `column` (0-based, of the grid): ascending, then
// descending on the next click of the same column. On failure "Erro no filtro!",
// the old statement is reopened and Abort is thrown.
void OrdenaConsulta(TDBGrid *grid, int column);

// Created at load by the library; null until then and after LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
