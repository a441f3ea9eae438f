#include "SolicitacaoDoItem.h"

AbreSolicitacao &AbreSolicitacaoDoItem()
{
    // Made on first use, so the library's start-up may set it before or after
    // this unit's own initialisation.
    static AbreSolicitacao aberta;
    return aberta;
}
