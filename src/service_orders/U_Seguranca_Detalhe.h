#pragma once
#include "U_Cadastro_Servico.h"

// Record window of a personal protective equipment (EPI): code and description.
class TF_Seguranca_Detalhe : public TF_Cadastro_Servico_Detalhe {
    Q_OBJECT
public:
    TF_Seguranca_Detalhe(QWidget *parent, Query *dados);
};
