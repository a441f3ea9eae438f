#pragma once

// Lets a requisition item short of stock raise a purchase request: sets the
// requisitions' hand-over point to open the purchase request record window,
// prefilled, through a hidden purchase request list.
void InstalaSolicitacaoCompra();
