/*
 * Builds a register's list window and the base of its record window from a CadastroServico
 * description. The list's constructor derives the SELECT and the three write statements from a
 * single column list, so they stay in step. The click handlers pass the list's query to F_Detalhe,
 * which works on that query's row. They use F_Detalhe directly, so a subclass has to create it
 * before a click can arrive.
 */
#include "U_Cadastro_Servico.h"

#include "DBGrid.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "UpdateSQL.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

// Catches whatever type is thrown, cancels the row and rethrows the same exception, so the code
// that began the insert still learns of the failure.
void DefaultsNovaLinha(Query &q, const std::function<void()> &defaults)
{
    try {
        defaults();
    } catch (...) {
        q.cancel();
        throw;
    }
}

// ------------------------------------------------------------------ list window

TF_Cadastro_Servico::TF_Cadastro_Servico(QWidget *parent, CadastroServico cadastro)
    : TF_EntryGrid2(parent), Cadastro(std::move(cadastro))
{
    // Reads the member Cadastro; the parameter cadastro has been moved from by now.
    setObjectName(Cadastro.janela);
    setWindowTitle(Cadastro.titulo);
    resize(560, 420);

    // The key must stay first: the UPDATE below skips it by position. With key K, code C and no
    // further columns, the list is K, C, DESCRICAO and the UPDATE sets C and DESCRICAO where K =
    // :OLD_K.
    const QStringList colunas = QStringList{Cadastro.chave, Cadastro.codigo, QStringLiteral("DESCRICAO")} + Cadastro.outras;
    Q_Cadastro = new Query(this, Cadastro.query);
    Q_Cadastro->setSql({QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")),
                        QStringLiteral("  FROM ") + Cadastro.tabela,
                        QStringLiteral(" ORDER BY ") + Cadastro.codigo});

    UpdateSQL1 = new UpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    QStringList parametros, atribuicoes;
    for (const QString &c : colunas)
        parametros << QLatin1Char(':') + c;
    // mid(1) drops the key, so an update never rewrites it.
    for (const QString &c : colunas.mid(1))
        atribuicoes << c + QStringLiteral(" = :") + c;
    const QString porChave = QStringLiteral(" WHERE ") + Cadastro.chave + QStringLiteral(" = :OLD_") + Cadastro.chave;
    UpdateSQL1->insertSql = {QStringLiteral("INSERT INTO ") + Cadastro.tabela,
                             QStringLiteral("  (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                             QStringLiteral("VALUES (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')')};
    UpdateSQL1->modifySql = {QStringLiteral("UPDATE ") + Cadastro.tabela,
                             QStringLiteral("   SET ") + atribuicoes.join(QStringLiteral(", ")), porChave};
    UpdateSQL1->deleteSql = {QStringLiteral("DELETE FROM ") + Cadastro.tabela, porChave};
    Q_Cadastro->setUpdateObject(UpdateSQL1);
    // The virtual call happens at insert time, not during construction, so a subclass's
    // MainTableAfterInsert is the one that runs.
    Q_Cadastro->afterInsert = [this](Query &q) { DefaultsNovaLinha(q, [&] { MainTableAfterInsert(q); }); };

    DBGrid1 = new TDBGrid(clientArea(), QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Q_Cadastro);
    DBGrid1->setReadOnly(true);
    // Column names as the server reports them: a title click orders by the quoted name.
    DBGrid1->addColumn(Cadastro.codigo.toLower(), QStringLiteral("Código"), 90);
    DBGrid1->addColumn(QStringLiteral("descricao"), QStringLiteral("Descrição"), 400);
    clientLayout()->addWidget(DBGrid1, 1);
    LigaGrid(DBGrid1, Cadastro.ordenacao, Cadastro.localiza);

    MainTable = Q_Cadastro;
    Grid = DBGrid1;
    B_Print->setEnabled(true);
    Imprime1->setEnabled(true);
}

// This body runs before the base destructors delete the child objects, so the record window goes
// while Q_Cadastro still exists.
TF_Cadastro_Servico::~TF_Cadastro_Servico()
{
    delete F_Detalhe;
    F_Detalhe = nullptr;
}

void TF_Cadastro_Servico::MainTableAfterInsert(Query &q)
{
    // Drawn once and used twice: if the sequence gives 57, key and code both start as 57. The code
    // may be changed afterwards, while the UPDATE leaves the key alone.
    const qlonglong chave = qlonglong(ProximoSequencial(Cadastro.sequencia));
    q.fieldByName(Cadastro.chave).setValue(chave);
    q.fieldByName(Cadastro.codigo).setValue(chave);
}

void TF_Cadastro_Servico::B_NovoClick()
{
    F_Detalhe->NovoRegistro(MainTable);
}

// The base step comes first; if it throws, the record window is not reached. Deleting follows the
// same order.
void TF_Cadastro_Servico::B_AlteraClick()
{
    TF_EntryGrid2::B_AlteraClick();
    F_Detalhe->AlteraRegistro(MainTable);
}

void TF_Cadastro_Servico::B_ExcluiClick()
{
    TF_EntryGrid2::B_ExcluiClick();
    F_Detalhe->ExcluiRegistro(MainTable);
}

// ------------------------------------------------------------------ record window

TF_Cadastro_Servico_Detalhe::TF_Cadastro_Servico_Detalhe(QWidget *parent, Query *dados, const QString &nome,
                                                         const QString &titulo, const QString &campoCodigo)
    : TF_DetailGrid2(parent)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    resize(520, 160);

    // Rows 0 and 1 of Campos are taken here, so a subclass adds its controls from row 2 on.
    auto *area = new QWidget(clientArea());
    Campos = new QGridLayout(area);
    Label1 = new QLabel(QStringLiteral("Código"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEdit1 = new TDBEdit(area, QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(dados, campoCodigo);
    Label2 = new QLabel(QStringLiteral("Descrição"), area);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBEdit2 = new TDBEdit(area, QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(dados, QStringLiteral("DESCRICAO"));
    DBEdit2->setMaxLength(100);
    Label1->setBuddy(DBEdit1);
    Label2->setBuddy(DBEdit2);
    Campos->addWidget(Label1, 0, 0);
    Campos->addWidget(DBEdit1, 0, 1);
    Campos->addWidget(Label2, 1, 0);
    Campos->addWidget(DBEdit2, 1, 1);
    // The field column takes the spare width; the captions keep theirs.
    Campos->setColumnStretch(1, 1);
    clientLayout()->addWidget(area, 1);
}

void TF_Cadastro_Servico_Detalhe::FormShow()
{
    // Set ahead of the base call so that it is already in place when the base FormShow runs.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
}
