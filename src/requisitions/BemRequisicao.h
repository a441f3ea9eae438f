#pragma once
#include "Value.h"

class Field;
class QWidget;

// The asset of a requisition or of one of its items, by its code: fleet equipment
// first, then industrial objects. A zero or empty code clears ID_BEM and the
// description. An unknown or inactive asset shows its error, clears both and
// throws Abort.
void atribuiBem(QWidget *janela, const Value &codigo, Field &idBem, Field &descricaoBem);
