#pragma once
#include "AprovacaoRequisicao.h"
#include "C_Global_Form.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class Query;
class TDBGrid;
class TF_Requisicao_Novo;

// Approval of the items of the requisition that is current in the requisition
// list: an approver of the item's material group approves items one by one
// (with a partial quantity if typed) or all at once, or withdraws an approval,
// seeing the consumption quota of the current item. In consult mode nothing
// can be changed. Reads the requisition through the list window.
class TF_Aprovar_Requisicao_Novo : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Aprovar_Requisicao_Novo(TF_Requisicao_Novo *lista, QWidget *parent = nullptr);
    ~TF_Aprovar_Requisicao_Novo() override;

    // Creates the window for the list's current requisition, shows it modally
    // and releases it. `usuario` is the approver (ignored in consult mode).
    static void Executa(TF_Requisicao_Novo *lista, bool consulta, const QString &usuario);

    bool consulta = false;
    QString nome_usuario;
    int ano = 0, mes = 1, mes_inicial = 1, mes_final = 1;

    Query *Q_Item_Requisicao, *Q_CotaConsumo;
    AprovacaoRequisicao *Aprovacao;
    TDBGrid *DBGrid1;
    QLabel *lblRequisicao, *lblData, *lblSolicitante;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QToolButton *b_aprovar, *b_nao_aprovar, *b_aprovar_todas;
    QGroupBox *GroupBox1;
    QLabel *Label6, *lblCota, *Label8, *Label9, *lblSaldo;

    void AtivaQuery();
    void Q_Item_RequisicaoAfterScroll();
    void b_aprovarClick();
    void b_nao_aprovarClick();
    void b_aprovar_todasClick();
    void Label8Click();
    void Label9Click();
    void Registra_Autorizante();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void montaGrid();
    void montaCota(QWidget *area);
    void aplicaRegraBotoes();
    bool itemVazio() const;
    bool aprovadorDoItem();
    void guardaItem(Query &q);
    void recarrega();
    AprovacaoRequisicao::Requisicao requisicao() const;
    AprovacaoRequisicao::Item itemAtual() const;
    void mostraCota();
    void mostraDetalhe(bool consumido);

    TF_Requisicao_Novo *m_lista;
};
