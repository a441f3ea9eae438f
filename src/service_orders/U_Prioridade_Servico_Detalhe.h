#pragma once
#include "U_Cadastro_Servico.h"

// Record window of a service priority: code and description.
class TF_Prioridade_Servico_Detalhe : public TF_Cadastro_Servico_Detalhe {
    Q_OBJECT
public:
    TF_Prioridade_Servico_Detalhe(QWidget *parent, Query *dados);
};
