#include "InstalaSolicitacaoCompra.h"

#include "Query.h"
#include "SolicitacaoDoItem.h"
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "U_Solicitacao_Compra_Usuario.h"

#include <memory>

void InstalaSolicitacaoCompra()
{
    AbreSolicitacaoDoItem() = [](QWidget *dono, const SolicitacaoDoItem &item) {
        // The list only owns the request's data and its record window; it is never shown.
        auto lista = std::make_unique<TF_Solicitacao_Compra_Usuario>(dono);
        lista->hide();
        lista->AbreEmpresas();
        // The request is for the requisition's company, like the item it replaces.
        if (!item.empresa.isNull())
            lista->Q_Empresa->locate(QStringLiteral("codigo_empresa"), {item.empresa});
        lista->F_Detalhe_Solicitacao_Compra_Usuario->CriaSolicitacao(
            lista->MainTable, item.solicitante.toDouble(), item.objetoCusto.toDouble(), item.quantidade,
            item.material.toDouble());
    };
}
