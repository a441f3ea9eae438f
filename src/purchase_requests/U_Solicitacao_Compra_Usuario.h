#pragma once
#include "C_EntryGrid5.h"

class Query;
class RegrasSolicitacaoCompra;
class TF_Detalhe_Solicitacao_Compra_Usuario;

// The purchase request list. Here it is only the owner of the purchase request
// dataset (MainTable, written through UPD_MainTable), of the company list and
// of the record window, which it creates with itself and releases with itself;
// it is never shown. Its dataset's events carry the request rules: the defaults
// of a new request and the checks of its save.
class TF_Solicitacao_Compra_Usuario : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Solicitacao_Compra_Usuario(QWidget *parent = nullptr);
    ~TF_Solicitacao_Compra_Usuario() override;

    // Companies the user may work with, plus the row 0 "<Todos>", by their text.
    Query *Q_Empresa;
    void AbreEmpresas();

    RegrasSolicitacaoCompra *Regras;
    TF_Detalhe_Solicitacao_Compra_Usuario *F_Detalhe_Solicitacao_Compra_Usuario;

    void MainTableAfterInsert();
    void MainTableBeforePost();
};
