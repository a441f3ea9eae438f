#pragma once

class Query;

// Posts the order row being edited with its record checks (beforePost) off for
// this one post: they belong to the record window, not to the saves made from the
// list or the closing window. The checks are back in place afterwards, also when
// the post fails. Does nothing when the row is not being edited.
void postaSemVerificacao(Query *q);
