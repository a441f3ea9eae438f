/*
 * Takes the beforePost handler out, posts, and lets a local guard's destructor restore it on
 * unwinding.
 */
#include "PostaSemVerificacao.h"

#include "Query.h"

#include <utility>

void postaSemVerificacao(Query *q)
{
    auto verificacao = std::exchange(q->beforePost, nullptr);
    struct Religa {
        Query *q;
        Query::Event &h;
        ~Religa() { q->beforePost = std::move(h); }
    } religa{q, verificacao};
    if (q->isEditing())
        q->post();
}
