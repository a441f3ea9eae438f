#pragma once
#include "U_Cadastro_Servico.h"

// Record window of an action: code and description.
class TF_Providencia_Detalhe : public TF_Cadastro_Servico_Detalhe {
    Q_OBJECT
public:
    TF_Providencia_Detalhe(QWidget *parent, Query *dados);
};
