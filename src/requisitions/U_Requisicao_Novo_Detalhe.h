#pragma once
#include "C_DetailGrid2.h"
#include "RegrasItemRequisicao.h"
#include "Value.h"

#include <QPointer>
#include <functional>
#include <optional>

class Field;
class Query;
class UpdateSQL;
class TDBEdit;
class TDBDateEdit;
class TDBGrid;
class QFrame;
class QLabel;
class QToolButton;
class TF_Requisicao_Novo;
class ValidacaoEstoque;

// The record window of one material requisition: edits the current row of the
// requisition list's Q_Requisicao (header, with the panels its movement type asks
// for) and lists its items, which are deleted and approved here one by one and
// added or changed in the item window.
class TF_Requisicao_Novo_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // parent: the requisition list that owns this window.
    explicit TF_Requisicao_Novo_Detalhe(TF_Requisicao_Novo *parent);
    ~TF_Requisicao_Novo_Detalhe() override;

    TF_Requisicao_Novo *lista() const { return m_lista; }

    // Header.
    QLabel *DBText1; // "Requisição"
    TDBDateEdit *DBDateEdit1;
    TDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdtAlmoxOrigem, *edtBem,
        *edtDocumentoIntegracao;
    TDBEdit *DescricaoTipoMovimentacao, *DescOsManutencao, *DescOsFrotas, *RazaoSocialCliente,
        *NomeAlmoxarifadoOrigem, *NomeAlmoxarifadoDestino, *DescricaoBem;
    QToolButton *b_movimentacao, *SpeedButton1, *b_almoxarifadoOrigem, *b_pesquisaOrdemServicoFrotas,
        *b_pesquisaOrdemServicoManutencaoIndustrial, *SpeedButton6, *btnBem;
    QLabel *Label3, *Label4;
    QFrame *PnlOrdemServicoManutencaoIndustrial, *PnlOrdemServicoFrotas, *PainelCliente, *PnlAlmoxaridadoDestino,
        *pnlBem, *pnlDocumentoIntegracao;

    // Items.
    Query *Q_Item_Requisicao;
    UpdateSQL *UpdateSQL1;
    Query *Q_Familia_Grupo;
    TDBGrid *DBGrid1;
    QToolButton *SpeedButton3, *SpeedButton4, *SpeedButton5, *b_estoque, *SpeedButton2, *B_Print;

    // Opens the item window on a new row of Q_Item_Requisicao or on its current
    // row, modally; `quantidade`: the quantity may be changed (modify only).
    void abreJanelaItem(bool novo, bool quantidade = true);

    // What the item defaults and checks read from the header, the list and
    // (when it is open) the item window.
    ContextoItem contextoItem() const;
    // The employee the user chose in the item window for the header (null: none
    // chosen); written with the item, never before.
    void funcionarioDoItem(const Value &codigo) { m_funcionarioDoItem = codigo; }
    // Inside an item's save transaction: an item its approver saved approved
    // writes the requisition's authoriser too, and a chosen employee goes to the
    // header. Confirmed after the commit, undone after a rollback.
    void gravaAutorizanteDoItem();
    void confirmaAutorizanteDoItem();
    void desfazAutorizanteDoItem();

    // Handlers.
    void DBEdit2Exit();
    void DBEdit3Exit();
    void DBEdtAlmoxOrigemExit();
    void DBEdit4Exit();
    void DBEdit5Exit();
    void DBEdit6Exit();
    void edtBemExit();
    void b_movimentacaoClick();
    void B_NovoClick() override;
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton2Click();
    void b_estoqueClick();
    void B_PrintClick();

    // True when the requisition is attended and approved.
    bool bloqueada() const;
    // Reopens the items of the current requisition.
    void abreItens();

protected:
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override;

private:
    void montaCabecalho(QWidget *area);
    void montaItens(QWidget *area);
    bool editando() const;
    Field &campo(const QString &nome) const;
    void buscaAlmoxarifado(const QString &codigo, const QString &nome, bool zeroIsento);
    void pesquisa2(TDBEdit *edit, const QString &sql, int resultado, int campoPadrao);
    void pesquisa1(TDBEdit *edit, const QStringList &sql, int resultado);
    void mostraFuncionario();
    void abreFamiliaGrupo();
    bool itemAprovado() const;
    struct AprovacaoGravada {
        bool aprovado;
        QString autorizante;
    };
    AprovacaoGravada aprovacaoGravada();
    Value permissaoGrupo(const QString &coluna);
    std::optional<QString> checaCota(double aprovada);
    void gravaItensJa();
    bool temItemAprovado();

    void Q_Item_RequisicaoAfterInsert(Query &q);
    void Q_Item_RequisicaoBeforePost(Query &q);

    TF_Requisicao_Novo *m_lista;
    ValidacaoEstoque *m_validacao = nullptr;
    bool m_itemAutoAprovado = false;
    bool m_autorizanteEscrito = false;
    Value m_autorizanteAntes;
    Value m_funcionarioDoItem, m_funcionarioAntes;
};

// The requisition record window while it lives; null before and after.
extern QPointer<TF_Requisicao_Novo_Detalhe> F_Requisicao_Novo_Detalhe;
