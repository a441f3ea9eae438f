#pragma once
#include "U_Cadastro_Servico.h"

class TDBRadioGroup;

// Record window of a maintenance type: code, description and its kind.
class TF_Tipo_Manutencao_Detalhe : public TF_Cadastro_Servico_Detalhe {
    Q_OBJECT
public:
    TF_Tipo_Manutencao_Detalhe(QWidget *parent, Query *dados);

    TDBRadioGroup *DBRadioGroup1; // "Tipo Manutenção"
};
