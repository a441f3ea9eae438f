#pragma once
#include "C_DetailGrid2.h"
#include "C_EntryGrid2.h"

#include <QStringList>
#include <functional>

class Query;
class UpdateSQL;
class TDBEdit;
class TDBGrid;
class QGridLayout;
class QLabel;

// One of the small registers a service order refers to: a table with a key
// filled from a sequence, a code users type and see, a description, and maybe
// columns of its own.
struct CadastroServico {
    QString janela;     // object name of the list window
    QString titulo;     // caption of the list window
    QString query;      // object name of the list query
    QString tabela;
    QString chave;      // key column
    QString sequencia;  // the key's sequence
    QString codigo;     // code column
    QStringList outras = {}; // further columns, written with code and description
    TF_EntryGrid2::Ordenacao ordenacao = TF_EntryGrid2::Ordenacao::PorColuna;
    bool localiza = true; // typing in the grid locates a row
};

// Runs the defaults of a new row; when they fail, the row is given up, so a
// refused default never leaves an empty row behind.
void DefaultsNovaLinha(Query &q, const std::function<void()> &defaults);

// List window of a service register: the whole table in DBGrid1 (code and
// description), written through UpdateSQL1, edited by the record window the
// subclass creates (F_Detalhe), printed through the listing.
class TF_Cadastro_Servico : public TF_EntryGrid2 {
    Q_OBJECT
public:
    ~TF_Cadastro_Servico() override;

    const CadastroServico Cadastro;
    Query *Q_Cadastro;      // named as the register's query
    UpdateSQL *UpdateSQL1;
    TDBGrid *DBGrid1;
    TF_DetailGrid2 *F_Detalhe = nullptr; // the record window, owned by this window

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;

protected:
    TF_Cadastro_Servico(QWidget *parent, CadastroServico cadastro);
    // New-row defaults: the key from its sequence and a code equal to the key.
    virtual void MainTableAfterInsert(Query &q);
};

// Record window of a service register: code (DBEdit1) and description (DBEdit2)
// of the list's current row. Subclasses add their controls to Campos.
class TF_Cadastro_Servico_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TDBEdit *DBEdit1, *DBEdit2;
    QLabel *Label1, *Label2;

protected:
    TF_Cadastro_Servico_Detalhe(QWidget *parent, Query *dados, const QString &nome, const QString &titulo,
                                const QString &campoCodigo);
    void FormShow() override;

    QGridLayout *Campos;
};
