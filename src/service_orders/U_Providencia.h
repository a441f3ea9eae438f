#pragma once
#include "U_Cadastro_Servico.h"

class TF_Providencia_Detalhe;

// Register of actions ("Providência"); its grid sorts by title but does not
// locate rows by typed keys.
class TF_Providencia : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Providencia(QWidget *parent = nullptr);

    Query *Q_Providencia;
    TF_Providencia_Detalhe *F_Providencia_Detalhe;
};
