/*
 * Keeps interface texts in Portuguese, Spanish and English in one table and hands out the one for
 * the current language. A text is looked up by id first, then by its Portuguese wording; a key
 * found in neither way comes back unchanged, so it can still be shown. The table fills itself with
 * the built-in entries on first use, and add extends it. setLanguage changes the shared language
 * and emits languageChanged, which reruns the functions registered with follow so that they set
 * their texts again.
 */
#include "Translations.h"

#include "Guard.h"

#include <QHash>
#include <QPointer>

namespace {
struct Entry {
    QString pt, es, en;
};

struct Table {
    QList<Entry> entries;
    // Both map to positions in entries. Entries are only appended, so a stored index stays valid.
    QHash<QString, int> byId, byPortuguese;
    int language = Translations::Portuguese;

    // An id given again moves to the newer entry, while a Portuguese text given again keeps its
    // first one; the later entry is then reached only through its id, if it has one.
    void add(const QString &pt, const QString &es, const QString &en, const QString &id)
    {
        entries.append({pt, es, en});
        const int index = int(entries.size()) - 1;
        if (!id.isEmpty())
            byId.insert(id, index);
        if (!byPortuguese.contains(pt))
            byPortuguese.insert(pt, index);
    }

    Table()
    {
        // List window (second base) and listing title.
        add(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"), {});
        add(QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"), {});
        add(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"), {});
        add(QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"), {});
        add(QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find"), {});
        add(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"), {});
        add(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"), {});
        // Wording must match exactly, with the trailing blank and, in other entries, the "&":
        // "Listagem" without the blank finds nothing and is returned as it is.
        add(QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"), {});
        // Record window.
        add(QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds"), {});
        add(QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
            QStringLiteral("Do you delete record?"), {});
        add(QStringLiteral("Dados alterados. Deseja gravar o registro?"), QStringLiteral("Desea gravar el registro?"),
            QStringLiteral("Do you save record?"), {});
        // Print window.
        add(QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report"), {});
        add(QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View"), {});
        add(QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
            QStringLiteral("View the report on video"), {});
        add(QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
            QStringLiteral("Print the report"), {});
        add(QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send"), {});
        add(QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail"), {});
        add(QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"),
            {});
        // Message boxes.
        add(QStringLiteral("&Sim"), QStringLiteral("&Sí"), QStringLiteral("&Yes"), QStringLiteral("button.yes"));
        add(QStringLiteral("&Não"), QStringLiteral("&No"), QStringLiteral("&No"), QStringLiteral("button.no"));
        add(QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("button.ok"));
        add(QStringLiteral("Cancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancel"),
            QStringLiteral("button.cancel"));
        add(QStringLiteral("&Anular"), QStringLiteral("&Anular"), QStringLiteral("&Abort"),
            QStringLiteral("button.abort"));
        add(QStringLiteral("&Repetir"), QStringLiteral("&Reintentar"), QStringLiteral("&Retry"),
            QStringLiteral("button.retry"));
        add(QStringLiteral("&Ignorar"), QStringLiteral("&Ignorar"), QStringLiteral("&Ignore"),
            QStringLiteral("button.ignore"));
        add(QStringLiteral("Informação"), QStringLiteral("Información"), QStringLiteral("Information"),
            QStringLiteral("caption.information"));
        add(QStringLiteral("Aviso"), QStringLiteral("Advertencia"), QStringLiteral("Warning"),
            QStringLiteral("caption.warning"));
        add(QStringLiteral("Erro"), QStringLiteral("Error"), QStringLiteral("Error"), QStringLiteral("caption.error"));
        add(QStringLiteral("Confirmação"), QStringLiteral("Confirmación"), QStringLiteral("Confirm"),
            QStringLiteral("caption.confirmation"));
    }
};

Table &table()
{
    // Built at the first call, so it is already filled even when static initialisers of other
    // files use it.
    static Table t;
    return t;
}
}

Translations::Translations() = default;

Translations &Translations::instance()
{
    static Translations *t = new Translations; // lives as long as the process
    return *t;
}

void Translations::setLanguage(int language)
{
    // Unknown numbers fall back to Portuguese, so the stored language is one of the three.
    if (language != Spanish && language != English)
        language = Portuguese;
    // Choosing the current language again emits nothing and spares the followers a rerun.
    if (table().language == language)
        return;
    // Stored before the signal goes out, because followers read it through text or tr3 while they
    // run.
    table().language = language;
    emit instance().languageChanged(language);
}

int Translations::language()
{
    return table().language;
}

// A translation left empty falls back to Portuguese: with English set, "Sim", "Sí" and an empty
// third text give "Sim".
QString Translations::tr3(const QString &pt, const QString &es, const QString &en)
{
    switch (table().language) {
    case Spanish:
        return es.isEmpty() ? pt : es;
    case English:
        return en.isEmpty() ? pt : en;
    default:
        return pt;
    }
}

void Translations::add(const QString &pt, const QString &es, const QString &en, const QString &id)
{
    table().add(pt, es, en, id);
}

QString Translations::text(const QString &key)
{
    const Table &t = table();
    // -1 means not found, since 0 is the index of the first entry. In Spanish, "button.yes" is
    // found here and gives "&Sí"; "&Sim" is no id, misses here and reaches the same entry by its
    // wording.
    int index = t.byId.value(key, -1);
    if (index < 0)
        index = t.byPortuguese.value(key, -1);
    if (index < 0)
        return key;
    const Entry &e = t.entries[index];
    return tr3(e.pt, e.es, e.en);
}

// Runs retranslate at once, so the texts are right before any change, and again after each change.
// The context is the receiver of the connection, which ends when it is destroyed, so retranslate
// may use the context's own members. Each call adds a connection: following twice with the same
// function runs it twice per change.
void Translations::follow(QObject *context, std::function<void()> retranslate)
{
    // Calling an empty std::function throws, so none is run or connected.
    if (!retranslate)
        return;
    Guard::run(context, retranslate);
    connect(&instance(), &Translations::languageChanged, context,
            [context, retranslate] { Guard::run(context, retranslate); });
}
