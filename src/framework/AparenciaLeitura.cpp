/*
 * Gives a text field the window's background while it is read-only and puts the old brush back
 * afterwards. The old brush is kept in a property on the widget, and whether that property exists
 * tells which look is on, so repeated calls change nothing.
 */
#include "AparenciaLeitura.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace {
// The entry background the field had before it took the read-only look.
constexpr char kFundoEditavel[] = "maint_fundoEditavel";

// eCampo tells a widget that is no text field from an editable one, as both return false.
bool somenteLeitura(const QWidget *w, bool &eCampo)
{
    eCampo = true;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    eCampo = false;
    return false;
}
}

namespace AparenciaLeitura {

void aplica(QWidget *campo)
{
    bool eCampo = false;
    const bool leitura = somenteLeitura(campo, eCampo);
    if (!eCampo)
        return;
    const QVariant guardado = campo->property(kFundoEditavel);
    QPalette p = campo->palette();
    if (leitura && !guardado.isValid()) {
        campo->setProperty(kFundoEditavel, QVariant::fromValue(p.brush(QPalette::Active, QPalette::Base)));
        for (auto grupo : {QPalette::Active, QPalette::Inactive})
            p.setBrush(grupo, QPalette::Base, p.brush(grupo, QPalette::Window));
        campo->setPalette(p);
    } else if (!leitura && guardado.isValid()) {
        const QBrush fundo = guardado.value<QBrush>();
        // Both groups get back the one brush saved, that of the active group.
        for (auto grupo : {QPalette::Active, QPalette::Inactive})
            p.setBrush(grupo, QPalette::Base, fundo);
        campo->setPalette(p);
        // An invalid value removes the property, so the next switch to read-only saves a fresh
        // brush.
        campo->setProperty(kFundoEditavel, QVariant());
    }
}

bool pareceSomenteLeitura(const QWidget *campo)
{
    const QPalette &p = campo->palette();
    return p.color(QPalette::Active, QPalette::Base) == p.color(QPalette::Active, QPalette::Window);
}
}
