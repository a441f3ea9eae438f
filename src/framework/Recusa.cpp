#include "Recusa.h"

#include "DBControl.h"
#include "Errors.h"

#include <QTabWidget>
#include <QWidget>

namespace {
// Brings the pages that hold `w` to the front, so the field the message names is seen.
void mostraPaginasDe(QWidget *w)
{
    QList<QWidget *> caminho;
    for (QWidget *p = w; p; p = p->parentWidget())
        caminho << p;
    for (QWidget *p : caminho)
        if (auto *abas = qobject_cast<QTabWidget *>(p))
            for (QWidget *pagina : caminho)
                if (const int i = abas->indexOf(pagina); i >= 0) {
                    abas->setCurrentIndex(i);
                    break;
                }
}
}

void mostraRecusa(const Recusa &recusa, QWidget *janela)
{
    Dialogs::instance().message(janela, recusa.tipo, recusa.mensagem, Dialogs::Ok);
    if (janela && !recusa.campo.isEmpty()) {
        const auto filhos = janela->findChildren<QWidget *>();
        for (QWidget *w : filhos) {
            DBControl *c = DBControl::of(w);
            if (c && c->widget() == w && c->dataField().compare(recusa.campo, Qt::CaseInsensitive) == 0
                && w->isEnabled()) {
                mostraPaginasDe(w);
                w->setFocus();
                break;
            }
        }
    }
    if (recusa.interrompe)
        throw Abort();
}
