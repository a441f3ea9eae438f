#pragma once
#include "C_DetailGrid2.h"

class Query;
class UpdateSQL;
class TDBEdit;
class TDBDateEdit;
class TDBGrid;
class QToolButton;
class TF_Item_Servico_Terceiro;

// One service bought from a contractor for an order: equipment, supplier, date,
// document and value, and the services of the register it covered (its items).
//
// It edits the current row of the order record window's contractor service query;
// the order is the current row of that window's own MainTable. LigaServicos gives
// the service query its statements and events, so a service is defined in one place.
class TF_Servico_Terceiro : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // parent: the order record window, whose current order the services belong to.
    explicit TF_Servico_Terceiro(TRecordWindow *parent);
    ~TF_Servico_Terceiro() override;

    // Statements of the update object (with the check that nobody changed the row
    // since it was read), display of the value, defaults of a new service and the
    // checks before it is stored; binds this window's controls to the query.
    void LigaServicos(Query *Q_Servico_Terceiro, UpdateSQL *UPD_Servico_Terceiro);

    TDBEdit *DBEdit1, *DBText1, *DBEdit3, *DBText2, *DBEdit6, *RxDBCalcEdit1;
    TDBDateEdit *DBDateEdit1;
    QToolButton *btEquipamento, *btForne, *SpeedButton1;
    TDBGrid *DBGrid1;
    QToolButton *adiciona, *modifica, *exclui;

    Query *Q_Item_Servico_Terceiro;
    UpdateSQL *UPD_Item_Servico_Terceiro;
    TF_Item_Servico_Terceiro *F_Item_Servico_Terceiro;

    // Handlers.
    void DBEdit1Exit();
    void DBEdit3Exit();
    void btEquipamentoClick();
    void btForneClick();
    void SpeedButton1Click();
    void adicionaClick();
    void modificaClick();
    void excluiClick();

    // Events of the service query.
    void Q_Servico_TerceiroAfterOpen(Query &q);
    void Q_Servico_TerceiroAfterInsert(Query &q);
    void Q_Servico_TerceiroBeforePost(Query &q);
    // Events of the item query.
    void Q_Item_Servico_TerceiroAfterInsert(Query &q);
    void Q_Item_Servico_TerceiroBeforePost(Query &q);

protected:
    void FormShow() override;

private:
    bool editando() const;
    Query *ordem() const;
    // Refuses a post with a warning over `janela` when the order is closed or pre-closed.
    void checaSituacaoOrdem(QWidget *janela);
    // Warning over `janela`, focus on `campo` when it can take it, and the post stops.
    [[noreturn]] void recusa(QWidget *janela, QWidget *campo, const QString &texto);
    void gravaServicoAntesDoItem();
    TRecordWindow *m_ordem;
};
