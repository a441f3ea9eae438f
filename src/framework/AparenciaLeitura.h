#pragma once

class QWidget;

// A text field the user cannot type in (read-only edit, memo or date) shows the
// window's background instead of the entry white, as Qt and KDE programs show
// read-only text; it turns white again when it becomes editable. Every window of
// the library applies this one rule (BaseWindow), whoever made the field read-only.
namespace AparenciaLeitura {
// Gives a text field the look of its read-only state; other widgets are left alone.
void aplica(QWidget *campo);
// True when the field shows the read-only look.
bool pareceSomenteLeitura(const QWidget *campo);
}
