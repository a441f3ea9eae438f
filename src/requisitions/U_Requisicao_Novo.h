#pragma once
#include "C_EntryGrid2.h"
#include "Value.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <functional>

class Query;
class UpdateSQL;
class TDBGrid;
class TF_Requisicao_Novo_Detalhe;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The requisition list: the material requisitions of a company in a period, by
// situation and movement type. It owns Q_Requisicao, the one copy of the current
// requisition that the record window edits and whose events carry the header
// defaults and save checks. The service order list drives it hidden to open an
// order's requisition (AbreRequisicaoDaOrdem).
class TF_Requisicao_Novo : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Requisicao_Novo(QWidget *parent = nullptr);
    ~TF_Requisicao_Novo() override;

    // Data.
    Query *Q_Requisicao;            // the list, cached updates
    UpdateSQL *UpdateSQL1;
    Query *Q_Requisicoes_Materiais; // statement of the materials view (never opened)
    Query *Q_Requisicoes_Funcionarios;
    Query *Q_Empresa;               // companies of Combo_Empresa; its current row is the selected one
    Query *Q_Funcionario;           // EXCLUIR_REQUISICAO of the user
    Query *Q_Username;              // the user and his subordinates

    // Controls.
    QToolButton *B_Pesquisa, *sbConsultar, *sbAprovar, *b_tipo;
    QComboBox *Combo_Empresa;
    QDateEdit *DataInicialEd, *DataFinalEd;
    QLineEdit *edtTipoMovimentacao;
    QLabel *lbltipomov;
    QRadioButton *rbReqMat, *rbReqMatFunc;
    QCheckBox *CheckNAtendidas, *CheckAtendidas, *CheckCanceladas, *CheckExpiradas;
    TDBGrid *DBGrid1;

    TF_Requisicao_Novo_Detalhe *F_Requisicao_Novo_Detalhe = nullptr;

    // State.
    int executa_show = 1;
    qlonglong vCodigoTipoMovimentacaoOS = 0; // movement type forced on new requisitions, 0 = none
    Value vOrdemServico;                     // industrial order number of new requisitions
    QString usuario;                         // database user, read at creation

    // Handlers and operations other windows call.
    void FormShow() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_FiltroClick() override;
    // sender B_Novo: a new requisition; B_Altera: the current one.
    void B_NovoClick(QObject *sender);
    void localiza();
    void CheckNAtendidasClick();
    void edtTipoMovimentacaoExit();
    void b_tipoClick();
    void sbAprovarClick();
    void sbConsultarClick();
    void Combo_EmpresaClick();
    void Q_RequisicaoAfterScroll();
    void Q_RequisicaoBeforeDelete();

    bool permiteAlterarRequisicao();
    bool permiteAlterarRequisicaoContabil();

    // Company of Combo_Empresa (0 when none).
    int empresaSelecionada() const;
    // Selects `empresa` in Combo_Empresa; false when the user may not work with it.
    bool selecionaEmpresa(int empresa);
    // EXCLUIR_REQUISICAO of the user (0 without an employee row).
    int excluirRequisicao() const;
    // ATENDIDA text of the current row ("Sim", "Não", "Cancelada", "").
    QString atendidaAtual() const;
    // True when the requester of the current row is the user or one of his subordinates.
    bool requisicaoDoFuncionario();

    // The statement of a view of the list.
    static QStringList SqlLista(bool funcionarios);

    // What the service order list hands over to open an order's requisition.
    struct OrdemServico {
        Value tipoMovimentacao; // company's movement type for industrial orders (null: not set)
        Value sequencial;       // the order's key
        Value numero;           // the order's number
        QDate dataInicial, dataFinal;
        Value empresa;          // the order's company (null: the session's)
    };
    // Creates the list, checks the movement type, finds the order's requisition and
    // opens it (or a new one) in the record window; releases the list afterwards.
    static void AbreRequisicaoDaOrdem(QWidget *owner, const OrdemServico &os);

protected:
    void FormClose() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void montaFiltros(QWidget *painel);
    void montaGrid();
    void preencheEmpresas();
    void atualizaCaixasEmpresa();
    void abreLista(int atendida, int cancelada, int expirada);
    int atendidaDasCaixas(int semNenhuma) const;
    void atualizaBotoesLista();
    bool confirmaLogin();
};

// The requisition list while it lives; null before and after.
extern QPointer<TF_Requisicao_Novo> F_Requisicao_Novo;
