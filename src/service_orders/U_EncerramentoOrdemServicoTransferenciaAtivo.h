#pragma once
#include "C_DetailGrid5.h"

#include <QString>

class TDBEdit;
class TDBMemo;
class QToolButton;

// One asset transfer row of a service order (the equipment removed and the one
// installed), edited in the closing window's list Q_TransferenciaAtivo and stored
// on its own when saved. The user types TAG numbers; leaving a TAG looks up the
// active equipment and keeps its key in the row.
class TF_EncerramentoOrdemServicoTransferenciaAtivo : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // transferencias: the closing window's list the controls are bound to.
    TF_EncerramentoOrdemServicoTransferenciaAtivo(QWidget *parent, Query *transferencias);

    TDBEdit *edtRetirado, *edtInstalado;
    TDBEdit *txtRetirado, *txtInstalado; // descriptions, read-only
    TDBMemo *edtObs;
    QToolButton *btnRetirado, *btnInstalado;

    void edtRetiradoExit();
    void edtInstaladoExit();
    void btnRetiradoClick();
    void btnInstaladoClick();

private:
    // The fields of one side of the transfer in the row.
    struct Lado {
        TDBEdit *edit;
        QString campoTag, campoDescricao, campoChave;
    };
    Lado retirado() const;
    Lado instalado() const;
    void saida(const Lado &l);
    void pesquisa(const Lado &l);
};
