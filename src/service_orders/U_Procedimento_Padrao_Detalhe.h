#pragma once
#include "U_Cadastro_Servico.h"

class TDBGrid;
class TF_Procedimento_Padrao_Detalhe_Item;
class QGroupBox;
class QToolButton;

// Record window of a standard procedure: code (at most 15 characters),
// description, and the list of its steps. A step refers to a stored procedure,
// so the step buttons store a new or changed procedure first.
class TF_Procedimento_Padrao_Detalhe : public TF_Cadastro_Servico_Detalhe {
    Q_OBJECT
public:
    TF_Procedimento_Padrao_Detalhe(QWidget *parent, Query *dados);

    QGroupBox *gbEtapasProcedimento; // "Etapas Procedimento"
    TDBGrid *grdEtapasProcedimento;
    QToolButton *btnInserir, *btnAlterar, *btnExcluir;
    Query *Q_EtapasProcedimento;
    UpdateSQL *UPD_EtapasProcedimento;
    TF_Procedimento_Padrao_Detalhe_Item *F_Procedimento_Padrao_Detalhe_Item;

    void btnInserirClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void Q_EtapasProcedimentoAfterScroll(Query &q);
    void Q_EtapasProcedimentoAfterInsert(Query &q);
    void Q_EtapasProcedimentoBeforePost(Query &q);

protected:
    void FormShow() override;

private:
    // Stores the procedure when it is being edited, runs the step operation,
    // and reads the steps again whatever happened.
    void operaEtapa(QToolButton *botao, const std::function<void()> &operacao);
    void abreEtapas();
    // Shows the refusal, puts the focus in the step's field and stops the post.
    [[noreturn]] void recusa(const QString &mensagem, QWidget *campo);
};
