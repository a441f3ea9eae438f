/*
 * Builds the record window of a procedure and looks after its list of steps. The three step
 * buttons and a double click on the grid go through operaEtapa, which saves a procedure being
 * edited, lets the item window work on Q_EtapasProcedimento and then reads the list again. That
 * query calls back here meanwhile: a new row gets its keys, and a post is refused when Ordem or
 * Descrição is blank. The query is opened by abreEtapas and not in the constructor, since its
 * parameter comes from the current row of MainTable.
 */
#include "U_Procedimento_Padrao_Detalhe.h"

#include "DBGrid.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "U_Procedimento_Padrao_Detalhe_Item.h"
#include "UpdateSQL.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>

namespace {
const QString ChaveProcedimento = QStringLiteral("SEQUENCIAL_PROCEDIMENTO_PADRAO");
const QString ChaveEtapa = QStringLiteral("SEQUENCIAL_PROC_PADRAO_ITEM");
}

TF_Procedimento_Padrao_Detalhe::TF_Procedimento_Padrao_Detalhe(QWidget *parent, Query *dados)
    : TF_Cadastro_Servico_Detalhe(parent, dados, QStringLiteral("F_Procedimento_Padrao_Detalhe"),
                                  QStringLiteral("Detalhes Procedimentos Operacionais Padrão"),
                                  QStringLiteral("CODIGO_PROCEDIMENTO_PADRAO"))
{
    resize(640, 420);
    DBEdit1->setMaxLength(15);

    Q_EtapasProcedimento = new Query(this, QStringLiteral("Q_EtapasProcedimento"));
    // In the order the steps were made; "Ordem" is free text and is shown as typed.
    Q_EtapasProcedimento->setSql({QStringLiteral("SELECT PI.SEQUENCIAL_PROC_PADRAO_ITEM,"),
                                  QStringLiteral("       PI.SEQUENCIAL_PROCEDIMENTO_PADRAO,"),
                                  QStringLiteral("       PI.ORDEM,"), QStringLiteral("       PI.DESCRICAO"),
                                  QStringLiteral("  FROM VEXOR_MAN.PROCEDIMENTO_PADRAO_ITEM PI"),
                                  QStringLiteral(" WHERE PI.SEQUENCIAL_PROCEDIMENTO_PADRAO = :SEQUENCIAL_PROCEDIMENTO_PADRAO"),
                                  QStringLiteral(" ORDER BY PI.SEQUENCIAL_PROC_PADRAO_ITEM")});
    UPD_EtapasProcedimento = new UpdateSQL(this);
    UPD_EtapasProcedimento->setObjectName(QStringLiteral("UPD_EtapasProcedimento"));
    UPD_EtapasProcedimento->insertSql = {
        QStringLiteral("INSERT INTO VEXOR_MAN.PROCEDIMENTO_PADRAO_ITEM"),
        QStringLiteral("  (SEQUENCIAL_PROC_PADRAO_ITEM, SEQUENCIAL_PROCEDIMENTO_PADRAO, ORDEM, DESCRICAO)"),
        QStringLiteral("VALUES (:SEQUENCIAL_PROC_PADRAO_ITEM, :SEQUENCIAL_PROCEDIMENTO_PADRAO, :ORDEM, :DESCRICAO)")};
    // The SET part writes the key as well, so the row is found by the OLD_ value, the key it had
    // before the edit.
    UPD_EtapasProcedimento->modifySql = {
        QStringLiteral("UPDATE VEXOR_MAN.PROCEDIMENTO_PADRAO_ITEM"),
        QStringLiteral("   SET SEQUENCIAL_PROC_PADRAO_ITEM = :SEQUENCIAL_PROC_PADRAO_ITEM,"),
        QStringLiteral("       SEQUENCIAL_PROCEDIMENTO_PADRAO = :SEQUENCIAL_PROCEDIMENTO_PADRAO,"),
        QStringLiteral("       ORDEM = :ORDEM, DESCRICAO = :DESCRICAO"),
        QStringLiteral(" WHERE SEQUENCIAL_PROC_PADRAO_ITEM = :OLD_SEQUENCIAL_PROC_PADRAO_ITEM")};
    UPD_EtapasProcedimento->deleteSql = {
        QStringLiteral("DELETE FROM VEXOR_MAN.PROCEDIMENTO_PADRAO_ITEM"),
        QStringLiteral(" WHERE SEQUENCIAL_PROC_PADRAO_ITEM = :OLD_SEQUENCIAL_PROC_PADRAO_ITEM")};
    Q_EtapasProcedimento->setUpdateObject(UPD_EtapasProcedimento);
    // These handlers use the buttons and the item window, which are created further down, so the
    // query has to stay closed until the constructor is done. FormShow is the first to open it.
    Q_EtapasProcedimento->afterScroll = [this](Query &q) { Q_EtapasProcedimentoAfterScroll(q); };
    Q_EtapasProcedimento->afterInsert = [this](Query &q) { Q_EtapasProcedimentoAfterInsert(q); };
    Q_EtapasProcedimento->beforePost = [this](Query &q) { Q_EtapasProcedimentoBeforePost(q); };

    gbEtapasProcedimento = new QGroupBox(QStringLiteral("Etapas Procedimento"), Campos->parentWidget());
    gbEtapasProcedimento->setObjectName(QStringLiteral("gbEtapasProcedimento"));
    auto *caixa = new QVBoxLayout(gbEtapasProcedimento);
    auto *botoes = new QHBoxLayout;
    auto botao = [&](QToolButton *&b, const char *nome, const QString &texto) {
        b = new QToolButton(gbEtapasProcedimento);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        botoes->addWidget(b);
    };
    botao(btnInserir, "btnInserir", QStringLiteral("Inserir Etapas Procedimento"));
    botao(btnAlterar, "btnAlterar", QStringLiteral("Altera Etapas Procedimento"));
    botao(btnExcluir, "btnExcluir", QStringLiteral("Exclui Etapas Procedimento"));
    botoes->addStretch(1);
    caixa->addLayout(botoes);

    grdEtapasProcedimento = new TDBGrid(gbEtapasProcedimento, QStringLiteral("grdEtapasProcedimento"));
    grdEtapasProcedimento->setQuery(Q_EtapasProcedimento);
    grdEtapasProcedimento->setReadOnly(true);
    grdEtapasProcedimento->addColumn(ChaveEtapa, QStringLiteral("Código"), 70);
    grdEtapasProcedimento->addColumn(QStringLiteral("ORDEM"), QStringLiteral("Ordem"), 60);
    grdEtapasProcedimento->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 420);
    caixa->addWidget(grdEtapasProcedimento, 1);
    // Row 2 across both columns of the base's field grid. The stretch on that row gives the step
    // list the height gained when the window grows.
    Campos->addWidget(gbEtapasProcedimento, 2, 0, 1, 2);
    Campos->setRowStretch(2, 1);

    Guard::connect(btnInserir, &QToolButton::clicked, this, [this](bool) { btnInserirClick(); });
    Guard::connect(btnAlterar, &QToolButton::clicked, this, [this](bool) { btnAlterarClick(); });
    Guard::connect(btnExcluir, &QToolButton::clicked, this, [this](bool) { btnExcluirClick(); });
    Guard::connect(grdEtapasProcedimento, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex &) { btnAlterarClick(); });

    F_Procedimento_Padrao_Detalhe_Item = new TF_Procedimento_Padrao_Detalhe_Item(this, Q_EtapasProcedimento);
}

void TF_Procedimento_Padrao_Detalhe::FormShow()
{
    // The base runs first; the steps are then read for the row MainTable stands on.
    TF_Cadastro_Servico_Detalhe::FormShow();
    abreEtapas();
}

void TF_Procedimento_Padrao_Detalhe::abreEtapas()
{
    // Closing first makes the open below run the query again with the new parameter. A null key
    // equals nothing in SQL, so the list then comes out empty.
    Q_EtapasProcedimento->close();
    Q_EtapasProcedimento->paramByName(ChaveProcedimento).setValue(MainTable->fieldByName(ChaveProcedimento).value());
    Q_EtapasProcedimento->open();
}

void TF_Procedimento_Padrao_Detalhe::operaEtapa(QToolButton *botao, const std::function<void()> &operacao)
{
    // A double click on the grid calls btnAlterarClick directly, past the button's own disabled
    // state, so the state has to be checked here too.
    if (!botao->isEnabled())
        return;
    try {
        if (MainTable->isEditing()) {
            Grava(); // a refused save stops here
            Altera();
        }
        operacao();
    } catch (...) {
        // A failed save or step still reads the list again before the error goes on to the caller,
        // so the grid does not keep showing rows from the interrupted work.
        abreEtapas();
        throw;
    }
    abreEtapas();
}

void TF_Procedimento_Padrao_Detalhe::btnInserirClick()
{
    operaEtapa(btnInserir, [this] { F_Procedimento_Padrao_Detalhe_Item->NovoRegistro(Q_EtapasProcedimento); });
}

void TF_Procedimento_Padrao_Detalhe::btnAlterarClick()
{
    operaEtapa(btnAlterar, [this] { F_Procedimento_Padrao_Detalhe_Item->AlteraRegistro(Q_EtapasProcedimento); });
}

void TF_Procedimento_Padrao_Detalhe::btnExcluirClick()
{
    operaEtapa(btnExcluir, [this] { F_Procedimento_Padrao_Detalhe_Item->ExcluiRegistro(Q_EtapasProcedimento); });
}

void TF_Procedimento_Padrao_Detalhe::Q_EtapasProcedimentoAfterScroll(Query &q)
{
    // A view-only opening keeps them disabled: without the update right no step changes.
    const bool habilita = q.recordCount() > 0 && SavedObjectsCount == 0;
    // An empty list has no row to change or delete. btnInserir is left alone, since a step can be
    // added to an empty list.
    btnAlterar->setEnabled(habilita);
    btnExcluir->setEnabled(habilita);
}

void TF_Procedimento_Padrao_Detalhe::Q_EtapasProcedimentoAfterInsert(Query &q)
{
    DefaultsNovaLinha(q, [&] {
        // Ties the step to its procedure. operaEtapa has by then saved a procedure that was being
        // edited, so the key refers to a stored row.
        q.fieldByName(ChaveProcedimento).setValue(MainTable->fieldByName(ChaveProcedimento).value());
        q.fieldByName(ChaveEtapa).setValue(qlonglong(ProximoSequencial(QStringLiteral("VEXOR_MAN.SQ_PROCEDIMENTO_PADRAO_ITEM"))));
    });
}

void TF_Procedimento_Padrao_Detalhe::recusa(const QString &mensagem, QWidget *campo)
{
    TF_Procedimento_Padrao_Detalhe_Item *etapa = F_Procedimento_Padrao_Detalhe_Item;
    // The message belongs to the item window when that is open and to this window otherwise. The
    // focus is moved only in the first case, as a field in a hidden window is no use to the user.
    Dialogs::error(etapa->isVisible() ? static_cast<QWidget *>(etapa) : this, mensagem);
    if (etapa->isVisible())
        campo->setFocus();
    throw Abort();
}

void TF_Procedimento_Padrao_Detalhe::Q_EtapasProcedimentoBeforePost(Query &q)
{
    // Ordem is tested first and recusa does not return, so with both fields blank only the Ordem
    // message appears. Spaces alone count as blank.
    if (q.fieldByName(QStringLiteral("ORDEM")).asString().trimmed().isEmpty())
        recusa(QStringLiteral("ATENÇÃO! O Campo Ordem é obrigatório. Por favor verifique."),
               F_Procedimento_Padrao_Detalhe_Item->DBEdit2);
    if (q.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty())
        recusa(QStringLiteral("ATENÇÃO! O Campo Descrição é obrigatório. Por favor verifique."),
               F_Procedimento_Padrao_Detalhe_Item->DBEdit3);
}
