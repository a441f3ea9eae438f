#pragma once
#include "C_DetailGrid2.h"

class TDBEdit;
class QLabel;

// One step of a standard procedure: its key (read-only), its position as typed
// ("Ordem") and what to do.
class TF_Procedimento_Padrao_Detalhe_Item : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Procedimento_Padrao_Detalhe_Item(QWidget *parent, Query *etapas);

    TDBEdit *DBEdit1, *DBEdit2, *DBEdit3; // key, "Ordem", "Descrição"
    QLabel *Label1, *Label2, *Label3;

protected:
    void FormShow() override;
};
