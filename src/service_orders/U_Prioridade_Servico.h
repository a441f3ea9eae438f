/*
 * Declares the priority register as a thin subclass, with two members that give typed access to
 * its query and record window.
 */
#pragma once
#include "U_Cadastro_Servico.h"

class TF_Prioridade_Servico_Detalhe;

// Register of service priorities.
class TF_Prioridade_Servico : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Prioridade_Servico(QWidget *parent = nullptr);

    Query *Q_Prioridade_Servico;
    TF_Prioridade_Servico_Detalhe *F_Prioridade_Servico_Detalhe;
};
