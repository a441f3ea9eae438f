#pragma once
#include "Value.h"

#include <functional>

class QWidget;

// What a requisition item short of stock hands to the purchase request windows.
struct SolicitacaoDoItem {
    Value solicitante;     // employee code of the current user, 0 without one
    Value objetoCusto;
    double quantidade = 0; // the missing quantity, in the material's unit
    Value material;
    Value empresa;         // the requisition's company (null: the first of the purchase request list's)
};

// Opens a purchase request prefilled from the item, modally, and returns when
// it is closed. Installed by the purchase request subsystem (requisitions do
// not link it); while unset, the item window says purchase requests are not
// available here.
using AbreSolicitacao = std::function<void(QWidget *dono, const SolicitacaoDoItem &)>;
// The hand-over point itself: a function-local static, immune to the order in
// which the library's units and its start-up are initialised.
AbreSolicitacao &AbreSolicitacaoDoItem();
