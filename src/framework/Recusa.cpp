#include "Recusa.h"

#include "DBControl.h"
#include "Errors.h"

#include <QWidget>

void mostraRecusa(const Recusa &recusa, QWidget *janela)
{
    Dialogs::instance().message(janela, recusa.tipo, recusa.mensagem, Dialogs::Ok);
    if (janela && !recusa.campo.isEmpty()) {
        const auto filhos = janela->findChildren<QWidget *>();
        for (QWidget *w : filhos) {
            DBControl *c = DBControl::of(w);
            if (c && c->widget() == w && c->dataField().compare(recusa.campo, Qt::CaseInsensitive) == 0
                && w->isEnabled()) {
                w->setFocus();
                break;
            }
        }
    }
    if (recusa.interrompe)
        throw Abort();
}
