#pragma once
#include "Errors.h"

// The refusals of a save over another user's change, in the words every window shows.
inline ERecordChanged registroAlterado(QString detail = {})
{
    return ERecordChanged(
        QStringLiteral("Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração."),
        std::move(detail));
}
inline ERecordChanged registroExcluido()
{
    return ERecordChanged(
        QStringLiteral("Registro excluído por outro usuário. Feche e abra a consulta novamente para ver a alteração."));
}
