#pragma once
#include "U_Cadastro_Servico.h"

class TF_Tipo_Manutencao_Detalhe;

// Register of maintenance types; a new type starts as corrective ("C").
class TF_Tipo_Manutencao : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Tipo_Manutencao(QWidget *parent = nullptr);

    Query *Q_Tipo_Manutencao;
    TF_Tipo_Manutencao_Detalhe *F_Tipo_Manutencao_Detalhe;

protected:
    void MainTableAfterInsert(Query &q) override;
};
