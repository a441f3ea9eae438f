#include "SolicitacaoDoItem.h"

std::function<void(QWidget *, const SolicitacaoDoItem &)> AbreSolicitacaoDoItem;
