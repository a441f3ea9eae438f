#pragma once
#include "U_Cadastro_Servico.h"

class TF_Procedimento_Padrao_Detalhe;

// Register of standard operating procedures, each with its numbered steps.
class TF_Procedimento_Padrao : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Procedimento_Padrao(QWidget *parent = nullptr);

    Query *Q_Procedimento_Padrao;
    TF_Procedimento_Padrao_Detalhe *F_Procedimento_Padrao_Detalhe;
};
