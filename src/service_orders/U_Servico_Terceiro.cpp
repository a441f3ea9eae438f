/*
 * Edits a service bought from a contractor for an order, with the list of register services it
 * covered. The order window lends its service query through LigaServicos, which gives it
 * statements and events; FormShow then binds the controls to it and loads the items of the current
 * service. Codes typed or picked in a search are looked up on leaving the field, to show their
 * descriptions, and the BeforePost handlers check the row before it is written. An item needs a
 * stored service, so adding or changing one stores the service first.
 */
#include "U_Servico_Terceiro.h"

#include "ComponentesTela.h"
#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "U_Item_Servico_Terceiro.h"
#include "UpdateSQL.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using ComponentesTela::botao;
using ComponentesTela::botaoPesquisa;
using ComponentesTela::descricao;
using ComponentesTela::edit;

// The data controls are made with a field name but no query (nullptr), because the service query
// belongs to the order window; FormShow supplies it later. The item query, its update object and
// the item window are made here and belong to this window.
TF_Servico_Terceiro::TF_Servico_Terceiro(TRecordWindow *parent) : TF_DetailGrid2(parent), m_ordem(parent)
{
    setObjectName(QStringLiteral("F_Servico_Terceiro"));
    setWindowTitle(QStringLiteral("Serviço Terceiro"));

    auto *area = new QWidget(clientArea());
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(4, 4, 4, 4);
    clientLayout()->addWidget(area);
    auto rotulo = [&](const QString &t, int linha, int coluna) { grid->addWidget(new QLabel(t, area), linha, coluna); };
    // Edit and search button share column 1 of the row, which leaves columns 2 to 4 for the
    // description.
    auto comBotao = [&](QWidget *e, QToolButton *b, int linha) {
        auto *caixa = new QHBoxLayout;
        caixa->addWidget(e);
        caixa->addWidget(b);
        grid->addLayout(caixa, linha, 1);
    };

    // Created in the order the Enter key walks them.
    rotulo(QStringLiteral("Equipamento"), 0, 0);
    DBEdit1 = edit(area, QStringLiteral("DBEdit1"), nullptr, QStringLiteral("NUMERO_TAG"));
    btEquipamento = botaoPesquisa(area, QStringLiteral("btEquipamento"));
    DBEdit1->setSearchButton(btEquipamento);
    comBotao(DBEdit1, btEquipamento, 0);
    DBText1 = descricao(area, QStringLiteral("DBText1"), nullptr, QStringLiteral("Descricao"), 300);
    grid->addWidget(DBText1, 0, 2, 1, 3);

    rotulo(QStringLiteral("Fornecedor"), 1, 0);
    DBEdit3 = edit(area, QStringLiteral("DBEdit3"), nullptr, QStringLiteral("Codigo_Fornecedor"));
    btForne = botaoPesquisa(area, QStringLiteral("btForne"));
    DBEdit3->setSearchButton(btForne);
    comBotao(DBEdit3, btForne, 1);
    DBText2 = descricao(area, QStringLiteral("DBText2"), nullptr, QStringLiteral("Razao_Social"), 300);
    grid->addWidget(DBText2, 1, 2, 1, 3);

    rotulo(QStringLiteral("Data"), 2, 0);
    DBDateEdit1 = new TDBDateEdit(area, QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setDataSource(nullptr, QStringLiteral("Data"));
    grid->addWidget(DBDateEdit1, 2, 1);
    rotulo(QStringLiteral("Documento"), 2, 2);
    DBEdit6 = edit(area, QStringLiteral("DBEdit6"), nullptr, QStringLiteral("Documento"));
    grid->addWidget(DBEdit6, 2, 3);

    rotulo(QStringLiteral("Valor"), 3, 0);
    RxDBCalcEdit1 = edit(area, QStringLiteral("RxDBCalcEdit1"), nullptr, QStringLiteral("Valor"));
    RxDBCalcEdit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpeedButton1 = botao(area, QStringLiteral("SpeedButton1"), QStringLiteral("$"), QStringLiteral("Referência de preço (F3)"));
    RxDBCalcEdit1->setSearchButton(SpeedButton1);
    comBotao(RxDBCalcEdit1, SpeedButton1, 3);

    // The items of the service.
    auto *grupo = new QGroupBox(QStringLiteral(" Item Serviço Terceiro "), clientArea());
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto *l = new QVBoxLayout(grupo);
    auto *botoes = new QHBoxLayout;
    adiciona = botao(grupo, QStringLiteral("adiciona"), QStringLiteral("&Adiciona"));
    modifica = botao(grupo, QStringLiteral("modifica"), QStringLiteral("&Modifica"));
    exclui = botao(grupo, QStringLiteral("exclui"), QStringLiteral("&Exclui"));
    for (QToolButton *b : {adiciona, modifica, exclui})
        botoes->addWidget(b);
    botoes->addStretch();
    l->addLayout(botoes);

    // The join is for display: the code and description of each item come from SERVICO, while the
    // item row itself holds just keys. An item whose service is not in SERVICO would not be
    // listed, as the join is an inner one.
    Q_Item_Servico_Terceiro = new Query(this, QStringLiteral("Q_Item_Servico_Terceiro"));
    Q_Item_Servico_Terceiro->setSql({
        QStringLiteral("SELECT ST.*, S.DESCRICAO, S.CODIGO_SERVICO"),
        QStringLiteral("  FROM VEXOR_MAN.ITEM_SERVICO_TERCEIRO ST"),
        QStringLiteral("  JOIN VEXOR_MAN.SERVICO S ON ST.SEQUENCIAL_SERVICO = S.SEQUENCIAL_SERVICO"),
        QStringLiteral(" WHERE ST.SEQUENCIAL_SERVICO_TERCEIROS = :SEQUENCIAL_SERVICO_TERCEIROS"),
        QStringLiteral(" ORDER BY ST.SEQUENCIAL_ITEM_SERVICO"),
    });
    // A joined result needs its own write statements. They touch ITEM_SERVICO_TERCEIRO alone, so
    // CODIGO_SERVICO and DESCRICAO can change in the row on screen without being written to the
    // service register.
    UPD_Item_Servico_Terceiro = new UpdateSQL(this);
    UPD_Item_Servico_Terceiro->setObjectName(QStringLiteral("UPD_Item_Servico_Terceiro"));
    UPD_Item_Servico_Terceiro->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.ITEM_SERVICO_TERCEIRO"),
        QStringLiteral("  (SEQUENCIAL_ITEM_SERVICO, SEQUENCIAL_SERVICO_TERCEIROS, SEQUENCIAL_SERVICO)"),
        QStringLiteral("VALUES (:SEQUENCIAL_ITEM_SERVICO, :SEQUENCIAL_SERVICO_TERCEIROS, :SEQUENCIAL_SERVICO)"),
    };
    // The row is found by the OLD_ key, while SET writes the key again from the current value; the
    // two parameters must stay distinct.
    UPD_Item_Servico_Terceiro->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.ITEM_SERVICO_TERCEIRO"),
        QStringLiteral("   SET SEQUENCIAL_ITEM_SERVICO = :SEQUENCIAL_ITEM_SERVICO,"),
        QStringLiteral("       SEQUENCIAL_SERVICO_TERCEIROS = :SEQUENCIAL_SERVICO_TERCEIROS,"),
        QStringLiteral("       SEQUENCIAL_SERVICO = :SEQUENCIAL_SERVICO"),
        QStringLiteral(" WHERE SEQUENCIAL_ITEM_SERVICO = :OLD_SEQUENCIAL_ITEM_SERVICO"),
    };
    UPD_Item_Servico_Terceiro->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.ITEM_SERVICO_TERCEIRO"),
        QStringLiteral(" WHERE SEQUENCIAL_ITEM_SERVICO = :OLD_SEQUENCIAL_ITEM_SERVICO"),
    };
    Q_Item_Servico_Terceiro->setUpdateObject(UPD_Item_Servico_Terceiro);
    // The first event gives a new item its keys, the second checks it and turns the service code
    // into a key. Without them the three columns of the insert statement would not be filled here.
    Q_Item_Servico_Terceiro->afterInsert = [this](Query &q) { Q_Item_Servico_TerceiroAfterInsert(q); };
    Q_Item_Servico_Terceiro->beforePost = [this](Query &q) { Q_Item_Servico_TerceiroBeforePost(q); };

    DBGrid1 = new TDBGrid(grupo, QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Q_Item_Servico_Terceiro);
    DBGrid1->addColumn(QStringLiteral("CODIGO_SERVICO"), QStringLiteral("Serviço"), 90);
    DBGrid1->addColumn(QStringLiteral("Descricao"), QStringLiteral("Descrição"), 320);
    // Items are changed in the item window, where the checks can point at a field, not in the grid
    // cells.
    DBGrid1->setReadOnly(true);
    l->addWidget(DBGrid1);
    // The stretch of 1 gives the spare height to the item list; the fields above keep theirs.
    clientLayout()->addWidget(grupo, 1);
    AnexaPopupMenu2(DBGrid1);

    F_Item_Servico_Terceiro = new TF_Item_Servico_Terceiro(this);

    DBEdit1->OnExit = [this](QWidget *) { DBEdit1Exit(); };
    DBEdit3->OnExit = [this](QWidget *) { DBEdit3Exit(); };
    Guard::connect(btEquipamento, &QToolButton::clicked, this, [this](bool) { btEquipamentoClick(); });
    Guard::connect(btForne, &QToolButton::clicked, this, [this](bool) { btForneClick(); });
    Guard::connect(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    // Buttons, popup menu entries and a double click on the grid end in the same three handlers,
    // so a rule added to a handler holds for each way of reaching it.
    Guard::connect(adiciona, &QToolButton::clicked, this, [this](bool) { adicionaClick(); });
    Guard::connect(modifica, &QToolButton::clicked, this, [this](bool) { modificaClick(); });
    Guard::connect(exclui, &QToolButton::clicked, this, [this](bool) { excluiClick(); });
    Guard::connect(Adiciona1, &QAction::triggered, this, [this](bool) { adicionaClick(); });
    Guard::connect(Modifica1, &QAction::triggered, this, [this](bool) { modificaClick(); });
    Guard::connect(Exclui1, &QAction::triggered, this, [this](bool) { excluiClick(); });
    Guard::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { modificaClick(); });
}

TF_Servico_Terceiro::~TF_Servico_Terceiro() = default;

// Called by the owner of the service query. The events capture this window, so it must live as
// long as the query can fire them. The controls are not bound here: FormShow does that, against
// MainTable.
void TF_Servico_Terceiro::LigaServicos(Query *q, UpdateSQL *u)
{
    // Only keys and the service's own columns are written. NUMERO_TAG, Descricao,
    // Codigo_Fornecedor and Razao_Social are in the row for typing and display and have no place
    // in these statements.
    u->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.SERVICO_TERCEIROS"),
        QStringLiteral("  (SEQUENCIAL_SERVICO_TERCEIROS, Data, Sequencial_Objeto_Industria, Documento, Valor,"),
        QStringLiteral("   Sequencial_Fornecedor, Sequencial_Ordem_Servico)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_SERVICO_TERCEIROS, :Data, :Sequencial_Objeto_Industria, :Documento, :Valor,"),
        QStringLiteral("   :Sequencial_Fornecedor, :Sequencial_Ordem_Servico)"),
    };
    u->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.SERVICO_TERCEIROS SET"),
        QStringLiteral("  Data = :Data,"),
        QStringLiteral("  Sequencial_Objeto_Industria = :Sequencial_Objeto_Industria,"),
        QStringLiteral("  Documento = :Documento,"),
        QStringLiteral("  Valor = :Valor,"),
        QStringLiteral("  Sequencial_Fornecedor = :Sequencial_Fornecedor,"),
        QStringLiteral("  Sequencial_Ordem_Servico = :Sequencial_Ordem_Servico"),
        QStringLiteral("WHERE Sequencial_Servico_Terceiros = :OLD_Sequencial_Servico_Terceiros"),
    };
    u->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.SERVICO_TERCEIROS"),
        QStringLiteral("WHERE Sequencial_Servico_Terceiros = :OLD_Sequencial_Servico_Terceiros"),
    };
    q->setUpdateObject(u);
    q->afterOpen = [this](Query &q) { Q_Servico_TerceiroAfterOpen(q); };
    q->afterInsert = [this](Query &q) { Q_Servico_TerceiroAfterInsert(q); };
    q->beforePost = [this](Query &q) { Q_Servico_TerceiroBeforePost(q); };
}

// ------------------------------------------------------------------ showing

void TF_Servico_Terceiro::FormShow()
{
    // The controls follow the contractor service query of the order record window.
    for (DBControl *c : std::initializer_list<DBControl *>{DBEdit1, DBText1, DBEdit3, DBText2, DBDateEdit1, DBEdit6,
                                                           RxDBCalcEdit1})
        if (c->dataSet() != MainTable)
            c->setDataSource(MainTable, c->dataField());
    // Set before the base FormShow runs, so the first field is already known there.
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    // The parameter has to be set between close and open: the list is read anew for the service
    // now current. A new service already has its key from AfterInsert, so the query runs for that
    // key and finds no items yet.
    Q_Item_Servico_Terceiro->close();
    Q_Item_Servico_Terceiro->paramByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS"))
        .setValue(MainTable->fieldByName(QStringLiteral("Sequencial_Servico_Terceiros")).value());
    Q_Item_Servico_Terceiro->open();
}

// True when there is a service query and its row is open for changes. The lookups and searches
// test this before they write to a field; the test for null covers a window with no query yet.
bool TF_Servico_Terceiro::editando() const
{
    return MainTable && MainTable->isEditing();
}

// The order's query, not the service's: m_ordem->MainTable holds the order, while this window's
// own MainTable holds the service bought for it.
Query *TF_Servico_Terceiro::ordem() const
{
    return m_ordem->MainTable;
}

// ------------------------------------------------------------------ service query

void TF_Servico_Terceiro::Q_Servico_TerceiroAfterOpen(Query &q)
{
    // Changes the display alone: thousands are grouped and two decimals shown, so 1234.5 appears
    // with 50 cents.
    q.fieldByName(QStringLiteral("Valor")).displayFormat = QStringLiteral(",0.00");
}

// A new service is tied to the order that is current at this moment. Its own key is taken now, not
// on saving, because the item list and new items read it from the row.
void TF_Servico_Terceiro::Q_Servico_TerceiroAfterInsert(Query &q)
{
    q.fieldByName(QStringLiteral("Sequencial_Ordem_Servico"))
        .setValue(ordem()->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).value());
    q.fieldByName(QStringLiteral("SEQUENCIAL_SERVICO_TERCEIROS"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("vexor_man.sq_servico_terceiros"))));
}

// Reads the order's row as loaded in the order window. "E" is closed and "P" pre-closed; another
// value lets the post go on. No field is passed to recusa, since the obstacle is the order and not
// something typed here.
void TF_Servico_Terceiro::checaSituacaoOrdem(QWidget *janela)
{
    const QString situacao = ordem()->fieldByName(QStringLiteral("SITUACAO")).asString();
    if (situacao == QLatin1String("E"))
        recusa(janela, nullptr, QStringLiteral("Ordem de Serviço Encerrada!"));
    if (situacao == QLatin1String("P"))
        recusa(janela, nullptr, QStringLiteral("Ordem de Serviço Pré-Encerrada!"));
}

void TF_Servico_Terceiro::recusa(QWidget *janela, QWidget *campo, const QString &texto)
{
    // The warning comes first, so the focus is set after the dialog has gone and stays on the
    // field to be corrected.
    Dialogs::warning(janela, texto);
    if (campo && !campo->hasFocus() && campo->isEnabled() && campo->isVisible() && campo->focusPolicy() != Qt::NoFocus)
        campo->setFocus();
    // The user has already read the reason, so the exception carries no text. It must leave the
    // BeforePost handler, because that is what stops the post.
    throw Abort();
}

// The order's state is tested before the fields, which are then checked in the order they are
// walked. The first failure ends the method, so one warning is shown at a time.
void TF_Servico_Terceiro::Q_Servico_TerceiroBeforePost(Query &q)
{
    checaSituacaoOrdem(this);
    const Field &tag = q.fieldByName(QStringLiteral("NUMERO_TAG"));
    if (tag.asString().trimmed().isEmpty())
        recusa(this, DBEdit1, QStringLiteral("É necessário informar o Equipamento!"));
    const Field &fornecedor = q.fieldByName(QStringLiteral("Codigo_Fornecedor"));
    if (fornecedor.isNull())
        recusa(this, DBEdit3, QStringLiteral("É necessário informar o Fornecedor!"));
    const Field &data = q.fieldByName(QStringLiteral("Data"));
    // Zero is the empty date of the suite's older records (30/12/1899).
    if (data.isNull() || data.asDateTime() == QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        recusa(this, DBDateEdit1, QStringLiteral("É necessário informar a Data!"));
    if (q.fieldByName(QStringLiteral("Documento")).asString().trimmed().isEmpty())
        recusa(this, DBEdit6, QStringLiteral("É necessário informar o Documento!"));
    const Field &valor = q.fieldByName(QStringLiteral("Valor"));
    // A zero counts as not informed, just like an empty value.
    if (valor.isNull() || valor.asFloat() == 0)
        recusa(this, RxDBCalcEdit1, QStringLiteral("É necessário informar o Valor!"));
    // The user types a tag but the table stores a key: the key is looked up again at each post, so
    // it follows a tag changed since the last one.
    q.fieldByName(QStringLiteral("Sequencial_Objeto_Industria"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_MAN.OBJETO_INDUSTRIA"), QStringLiteral("Sequencial_Objeto_Industria"),
                             QStringLiteral("NUMERO_TAG"), tag.asString()));
    q.fieldByName(QStringLiteral("Sequencial_Fornecedor")).setValue(fornecedor.value());
}

// ------------------------------------------------------------------ lookups and searches

void TF_Servico_Terceiro::DBEdit1Exit()
{
    // Outside editing there may be no query at all, and the description below could not be written
    // to the row.
    if (!editando())
        return;
    const QString tag = MainTable->fieldByName(QStringLiteral("NUMERO_TAG")).asString();
    Field &descricao = MainTable->fieldByName(QStringLiteral("Descricao"));
    // An empty tag may be left, so the user can move about the window; it is on saving that it is
    // refused. The old description goes, as it would belong to another equipment.
    if (tag.trimmed().isEmpty()) {
        descricao.clear();
        return;
    }
    const Value achado =
        BuscaValor(QStringLiteral("VEXOR_MAN.OBJETO_INDUSTRIA"), QStringLiteral("Descricao"), QStringLiteral("NUMERO_TAG"), tag);
    // The stale description is cleared before the exception leaves, and the focus goes back to the
    // tag. A wrong tag thus cannot stay beside the description of the previous one.
    if (achado.isNull()) {
        Dialogs::warning(this, QStringLiteral("Equipamento inválido ou não cadastrado!"));
        descricao.clear();
        DBEdit1->setFocus();
        throw Abort();
    }
    descricao.setValue(achado);
}

// Same course as DBEdit1Exit, for the supplier: an empty code clears the name and passes, an
// unknown one warns and holds the focus, a known one brings its name.
void TF_Servico_Terceiro::DBEdit3Exit()
{
    if (!editando())
        return;
    const Field &codigo = MainTable->fieldByName(QStringLiteral("Codigo_Fornecedor"));
    Field &razao = MainTable->fieldByName(QStringLiteral("Razao_Social"));
    if (codigo.asString().trimmed().isEmpty()) {
        razao.clear();
        return;
    }
    const Value achado = BuscaValor(QStringLiteral("VEXOR_MAT.FORNECEDOR"), QStringLiteral("Razao_Social"),
                                    QStringLiteral("Codigo_Fornecedor"), codigo.value());
    if (achado.isNull()) {
        Dialogs::warning(this, QStringLiteral("Fornecedor inválido ou não cadastrado!"));
        razao.clear();
        DBEdit3->setFocus();
        throw Abort();
    }
    razao.setValue(achado);
}

void TF_Servico_Terceiro::btEquipamentoClick()
{
    // Equipment in any state: a service may be bought for deactivated equipment too.
    const Value escolhido =
        PesquisaTerceiros(DBEdit1, {QStringLiteral("SELECT Descricao \"Descrição\", NUMERO_TAG \"Número TAG\", Codigo_CTE \"Código\""),
                                    QStringLiteral("  FROM VEXOR_MAN.OBJETO_INDUSTRIA"),
                                    QStringLiteral(" WHERE Descricao like :wordsearch")});
    // The search opens even when the row is not being edited; the choice is then dropped. A null
    // result means that no row was chosen.
    if (!editando() || escolhido.isNull())
        return;
    MainTable->fieldByName(QStringLiteral("NUMERO_TAG")).setAsString(escolhido.toString());
    DBEdit1->reset();
    // Picking a row in the search does not count as leaving the edit, so the lookup is called here
    // to bring the description of the new tag.
    DBEdit1Exit();
}

void TF_Servico_Terceiro::btForneClick()
{
    const Value escolhido =
        PesquisaTerceiros(DBEdit3, {QStringLiteral("SELECT Razao_Social \"Razão Social\", Codigo_Fornecedor \"Código\""),
                                    QStringLiteral("  FROM VEXOR_MAT.FORNECEDOR"),
                                    QStringLiteral(" WHERE Razao_Social like :wordsearch")});
    if (!editando() || escolhido.isNull())
        return;
    // The field is set first, as DBEdit3Exit reads the code from the row and not from the edit.
    MainTable->fieldByName(QStringLiteral("Codigo_Fornecedor")).setValue(escolhido);
    DBEdit3->reset();
    DBEdit3Exit();
}

// The 3 selects the third column, Valor, as the result. No lookup follows the choice, as the value
// has no description to show.
void TF_Servico_Terceiro::SpeedButton1Click()
{
    // Price reference: the value of the chosen row, without word search.
    const Value escolhido = PesquisaTerceiros(
        RxDBCalcEdit1, {QStringLiteral("SELECT RPM \"RPM\", CV \"CV\", Valor \"Valor\" FROM VEXOR_MAN.Referencia_Preco")}, 3,
        false);
    if (!editando() || escolhido.isNull())
        return;
    MainTable->fieldByName(QStringLiteral("Valor")).setValue(escolhido);
    RxDBCalcEdit1->reset();
}

// ------------------------------------------------------------------ items

void TF_Servico_Terceiro::gravaServicoAntesDoItem()
{
    // An item refers to the service's key in the database: store the service first
    // (its checks apply; a refusal stops here) and keep editing it.
    if (!editando())
        return;
    Grava();
    // Storing ends the editing state. Without this the lookups would return early at their
    // editando() test once the item window closes.
    MainTable->edit();
}

void TF_Servico_Terceiro::adicionaClick()
{
    // Must come before the item window opens: a refused service throws here, and no item is
    // started for it.
    gravaServicoAntesDoItem();
    F_Item_Servico_Terceiro->NovoRegistro(Q_Item_Servico_Terceiro);
}

void TF_Servico_Terceiro::modificaClick()
{
    gravaServicoAntesDoItem();
    F_Item_Servico_Terceiro->AlteraRegistro(Q_Item_Servico_Terceiro);
}

// Pending changes of the service are not stored here, as they are before adding or changing an
// item: the item to delete already has its service key.
void TF_Servico_Terceiro::excluiClick()
{
    F_Item_Servico_Terceiro->ExcluiRegistro(Q_Item_Servico_Terceiro);
}

// The key of the service is copied from the current service row, which ties the item to it; the
// item's own key comes from a sequence.
void TF_Servico_Terceiro::Q_Item_Servico_TerceiroAfterInsert(Query &q)
{
    q.fieldByName(QStringLiteral("Sequencial_Item_Servico"))
        .setValue(qlonglong(ProximoSequencial(QStringLiteral("vexor_man.SQ_ITEM_SERVICO_TERCEIRO"))));
    q.fieldByName(QStringLiteral("Sequencial_Servico_Terceiros"))
        .setValue(MainTable->fieldByName(QStringLiteral("Sequencial_Servico_Terceiros")).value());
}

void TF_Servico_Terceiro::Q_Item_Servico_TerceiroBeforePost(Query &q)
{
    // The warnings of this handler go over the item window, which is where the user is working
    // when an item is posted.
    checaSituacaoOrdem(F_Item_Servico_Terceiro);
    const Field &codigo = q.fieldByName(QStringLiteral("Codigo_Servico"));
    if (codigo.asString().trimmed().isEmpty())
        recusa(F_Item_Servico_Terceiro, F_Item_Servico_Terceiro->DBEdit1, QStringLiteral("É necessário informar o Serviço!"));
    // The item table holds the key of the service and not its code, so the code typed in the item
    // window is translated just before the write.
    q.fieldByName(QStringLiteral("Sequencial_Servico"))
        .setValue(BuscaValor(QStringLiteral("VEXOR_MAN.SERVICO"), QStringLiteral("Sequencial_Servico"),
                             QStringLiteral("Codigo_Servico"), codigo.asString()));
}
