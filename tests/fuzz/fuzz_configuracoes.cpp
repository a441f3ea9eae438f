// The settings file and the grid translation file: any text, no crash; a key written
// as "key = value" on a line of its own reads back (the first one wins), and a file
// that holds a password is refused while others may read it.
#include "Errors.h"
#include "Fuzz.h"
#include "Settings.h"
#include "U_Datamodule_Library.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir pasta;
    Leitor l(data, size);
    const bool aberto = l.byte() & 1;
    const QString conteudo = l.resto();

    const QString caminho = pasta.path() + QStringLiteral("/maintenance.conf");
    {
        QFile f(caminho);
        FUZZ_EXIGE(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "the settings file is written");
        f.write((QStringLiteral("fuzz_chave = valor lido\n") + conteudo).toUtf8());
        f.close();
        f.setPermissions(aberto ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                : QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("MAINT_CONFIG", caminho.toUtf8());
    qunsetenv("MAINT_FUZZ_CHAVE");
    try {
        const QString v = Settings::value(QStringLiteral("fuzz_chave"));
        FUZZ_EXIGE(v == QStringLiteral("valor lido"), "the first line's key reads back");
        Settings::value(QStringLiteral("role_password"));
    } catch (const Exception &e) {
        FUZZ_EXIGE(aberto, "only a file open to others is refused");
        FUZZ_EXIGE(e.message().contains(caminho), "the refusal names the file");
    }
    qunsetenv("MAINT_CONFIG");

    QString texto = conteudo;
    QTextStream in(&texto);
    const QHash<QString, QString> traducoes = TDataModule_Library::leTraducoesGrid(in);
    for (auto it = traducoes.cbegin(); it != traducoes.cend(); ++it)
        FUZZ_EXIGE(!it.key().isEmpty(), "a translation has a name");
    return 0;
}
