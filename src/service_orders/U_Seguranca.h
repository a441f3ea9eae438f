#pragma once
#include "U_Cadastro_Servico.h"

class TF_Seguranca_Detalhe;

// Register of personal protective equipment (EPI's).
class TF_Seguranca : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Seguranca(QWidget *parent = nullptr);

    Query *Q_Seguranca;
    TF_Seguranca_Detalhe *F_Seguranca_Detalhe;
};
