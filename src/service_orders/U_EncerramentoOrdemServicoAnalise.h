#pragma once
#include "C_DetailGrid5.h"

#include <QList>
#include <QString>

class TDBEdit;
class QToolButton;

// One failure analysis row of a service order (which failure, where, why), edited
// in the closing window's list Q_AnaliseFalha and stored on its own when saved.
// Each code is looked up among the active rows of its register when it is left;
// an unknown or inactive code is refused and the focus stays in the field.
class TF_EncerramentoOrdemServicoAnalise : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // analises: the closing window's list the controls are bound to.
    TF_EncerramentoOrdemServicoAnalise(QWidget *parent, Query *analises);

    TDBEdit *edtFalha, *edtLocal, *edtCausa;
    TDBEdit *txtFalha, *txtLocal, *txtCausa; // descriptions, read-only
    QToolButton *btnFalha, *btnLocal, *btnCausa;

    void edtFalhaExit();
    void edtLocalExit();
    void edtCausaExit();
    void btnFalhaClick();
    void btnLocalClick();
    void btnCausaClick();

private:
    // One of the three registers: its fields in the row, its table and its message.
    struct Registro {
        TDBEdit *edit;
        QString campo, campoDescricao, tabela, chave, mensagem;
    };
    Registro falha() const;
    Registro local() const;
    Registro causa() const;
    void saida(const Registro &r);
    void pesquisa(const Registro &r);
};
