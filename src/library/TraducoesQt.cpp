/*
 * Loads the Qt catalogue that matches the active language into the application and swaps it when
 * the language changes. segueIdioma installs one at once and connects instala to languageChanged;
 * instala first removes the previous translator, so one at most is held in instalado().
 */
#include "TraducoesQt.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace {
Q_LOGGING_CATEGORY(lcTraducoes, "maintenance.translations")

QPointer<QTranslator> &instalado()
{
    // A QPointer, because the translator is a child of the application and becomes null here if
    // the application deletes it first.
    static QPointer<QTranslator> tradutor;
    return tradutor;
}

QMetaObject::Connection &conexao()
{
    static QMetaObject::Connection c;
    return c;
}

void instala(int idioma)
{
    TraducoesQt::remove();
    const QString nome = QString::fromLatin1(TraducoesQt::catalogo(idioma));
    auto *app = QCoreApplication::instance();
    if (nome.isEmpty() || !app)
        return;
    auto *tradutor = new QTranslator(app);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!tradutor->load(nome, pasta)) {
        // The windows still work, with Qt's texts in English.
        qCWarning(lcTraducoes) << "Qt's translation" << nome << "not found in" << pasta;
        delete tradutor;
        return;
    }
    QCoreApplication::installTranslator(tradutor);
    instalado() = tradutor;
}
}

namespace TraducoesQt {

const char *catalogo(int idioma)
{
    switch (idioma) {
    case Translations::Spanish:
        return "qtbase_es";
    case Translations::English:
        return "";
    default:
        return "qtbase_pt_BR";
    }
}

void segueIdioma()
{
    instala(Translations::language());
    // Connected once: a second call reinstalls the catalogue without adding a second handler.
    if (!conexao())
        conexao() = QObject::connect(&Translations::instance(), &Translations::languageChanged, &instala);
}

void remove()
{
    if (QTranslator *t = instalado()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
}
