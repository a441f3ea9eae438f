#pragma once
#include "U_Cadastro_Servico.h"

class TF_Risco_Servico_Detalhe;

// Register of service risks. Risk codes number themselves (one more than the
// highest) and are unique: a code another risk has is refused on saving.
class TF_Risco_Servico : public TF_Cadastro_Servico {
    Q_OBJECT
public:
    explicit TF_Risco_Servico(QWidget *parent = nullptr);

    Query *Q_Risco_Servico;
    TF_Risco_Servico_Detalhe *F_Risco_Servico_Detalhe;

    void Q_Risco_ServicoBeforePost(Query &q);

protected:
    // The code first, then the key: a code that cannot be made takes no key.
    void MainTableAfterInsert(Query &q) override;
};
