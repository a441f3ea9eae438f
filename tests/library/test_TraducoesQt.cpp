// Qt's own texts follow the workplace's language, as a host sees them: the
// library loaded with dlopen installs them at start and again on every DBSync.
#include "TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The expected sets below are filled by position, so a new or moved member has to be matched in
// all three.
struct TextosQt {
    QString sim, nao, cancelar;    // a message box's standard buttons
    QString desfazer, colar;       // an edit's context menu
    QString procurarEm, nomeArquivo, salvar; // the save dialog
};

// Builds fresh widgets on each call, without showing them, because their texts are translated when
// they are created. A text that cannot be found stays empty and so fails the comparison.
TextosQt lidos()
{
    TextosQt t;
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    t.sim = box.button(QMessageBox::Yes)->text();
    t.nao = box.button(QMessageBox::No)->text();
    t.cancelar = box.button(QMessageBox::Cancel)->text();

    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    // The caller owns the menu this returns.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QList<QAction *> acoes = menu->actions();
    // The shortcut follows a tab in the action's text.
    t.desfazer = acoes.value(0) ? acoes[0]->text().section(QLatin1Char('\t'), 0, 0) : QString();
    // Paste is found by its shortcut, since its caption is the very thing that changes. With
    // Ctrl+V as the shortcut, "&Paste", a tab and "Ctrl+V" yield "&Paste".
    const QString colar = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *a : acoes)
        if (a->text().endsWith(colar))
            t.colar = a->text().section(QLatin1Char('\t'), 0, 0);

    QFileDialog dialogo;
    // Only Qt's own dialog has the child widgets looked up below; a native one would leave nothing
    // to read.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    if (auto *l = dialogo.findChild<QLabel *>(QStringLiteral("lookInLabel")))
        t.procurarEm = l->text();
    if (auto *l = dialogo.findChild<QLabel *>(QStringLiteral("fileNameLabel")))
        t.nomeArquivo = l->text();
    if (auto *b = dialogo.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        t.salvar = b->button(QDialogButtonBox::Save) ? b->button(QDialogButtonBox::Save)->text() : QString();
    return t;
}

// Compares all eight texts without stopping at the first difference; the trace adds the step's
// name to each failure.
void confere(const TextosQt &esperado, const char *idioma)
{
    const TextosQt t = lidos();
    SCOPED_TRACE(idioma);
    EXPECT_EQ(t.sim, esperado.sim);
    EXPECT_EQ(t.nao, esperado.nao);
    EXPECT_EQ(t.cancelar, esperado.cancelar);
    EXPECT_EQ(t.desfazer, esperado.desfazer);
    EXPECT_EQ(t.colar, esperado.colar);
    EXPECT_EQ(t.procurarEm, esperado.procurarEm);
    EXPECT_EQ(t.nomeArquivo, esperado.nomeArquivo);
    EXPECT_EQ(t.salvar, esperado.salvar);
}

// Single texts can agree between languages, such as "Cancelar" in Portuguese and Spanish or "&No"
// in Spanish and English. Only the full set tells them apart.
const TextosQt portugues{"&Sim", "&Não", "Cancelar", "&Desfazer", "C&olar", "Procurar em:", "&Nome do arquivo:", "&Salvar"};
const TextosQt espanhol{"&Sí", "&No", "Cancelar", "&Deshacer", "&Pegar", "Ver en:", "&Nombre de fichero:", "&Guardar"};
const TextosQt ingles{"&Yes", "&No", "Cancel", "&Undo", "&Paste", "Look in:", "File &name:", "&Save"};
}

TEST(QtTranslations, FollowTheHostsLanguageFromStartAndOnEverySync)
{
    // The test program itself has no translation: Qt's texts are English.
    confere(ingles, "before the library is loaded");

    void *lib = dlopen(MAINT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(std::intptr_t, void *, std::intptr_t)>(dlsym(lib, "DBSync"));
    auto sair = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && sair);
    // No DBSync has run yet, so Portuguese comes from loading the library alone.
    confere(portugues, "at start");

    PGconn *host = TestDatabase::instance().connect();
    // Hands over the language code as the host does, then syncs. A null code adds no row, and the
    // Portuguese expected after it means that rows from earlier syncs no longer count.
    const auto sincroniza = [&](const char *idioma) {
        if (idioma) {
            const char *valores[] = {idioma};
            PQclear(PQexecParams(host, "insert into vexor.vexor_session (name, c_value, n_value) "
                                       "values ('*BDE*LANGUAGE', $1, 1)",
                                 1, nullptr, valores, nullptr, nullptr, 0));
        }
        dbSync(0, host, 0);
    };
    sincroniza("2");
    confere(espanhol, "LANGUAGE 2");
    sincroniza("3");
    confere(ingles, "LANGUAGE 3");
    // Returning to a language already used shows that each sync replaces the translation in force.
    sincroniza("2");
    confere(espanhol, "LANGUAGE 2 again");
    // No hand-over rows: back to Portuguese.
    sincroniza(nullptr);
    confere(portugues, "no LANGUAGE");

    // Leaving takes the translation away with the library.
    sair();
    // The same English texts as before loading, read while the library is still mapped.
    confere(ingles, "after LibExit");
    PQfinish(host);
}
