#pragma once

// Qt's own texts (file and print dialogs, standard buttons, the edit fields'
// context menu) in the workplace's language: Debian's Qt translations for
// Portuguese of Brazil and Spanish; English is Qt's own.
namespace TraducoesQt {
// Installs the translation of the active language and follows every later change.
void segueIdioma();
// Removes the translation (before the library is unloaded).
void remove();
// The catalogue of a language: "qtbase_pt_BR", "qtbase_es", or empty for English.
const char *catalogo(int idioma);
}
