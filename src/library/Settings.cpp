/*
 * Looks up one setting by key, first in the environment and then in a file of key=value lines. The
 * file is opened and scanned on each lookup that reaches it, so an edit counts from the next call.
 * When it holds a password and its permissions are too open, a lookup of any key in it throws.
 */
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include "Errors.h"

#include <sys/stat.h>
#include <unistd.h>

QString Settings::configFilePath()
{
    const QString explicitPath = qEnvironmentVariable("MAINT_CONFIG");
    if (!explicitPath.isEmpty())
        return explicitPath;
    // The desktop's configuration folder, as ./run keeps the demo's passwords there.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative folder is ignored, as the XDG rules ask.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/maintenance/maintenance.conf");
}

namespace {
// Keys whose values are secrets.
bool segredo(const QString &key)
{
    return key.compare(QLatin1String("role_password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}
}

QString Settings::value(const QString &key)
{
    // "slow_statement_ms" is looked up as MAINT_SLOW_STATEMENT_MS. A variable set to nothing still
    // hides the file's line.
    const QByteArray envName = "MAINT_" + key.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());

    const QString caminho = configFilePath();
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    struct stat st {};
    // Checks the opened file, not its path. Mode 0640 leaves 040 under the mask and counts as
    // open; 0600 leaves 0.
    const bool aberto = ::fstat(file.handle(), &st) != 0 || (st.st_mode & 077) != 0
                        || (st.st_uid != ::getuid() && st.st_uid != 0);
    QTextStream in(&file);
    QString achado;
    bool guardaSegredo = false, temChave = false;
    // Reads on after the key is found, because a password further down must still be noticed.
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';') || line.startsWith('['))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString nome = line.left(eq).trimmed();
        guardaSegredo = guardaSegredo || segredo(nome);
        // The first line with the key wins, whatever section it is in.
        if (!temChave && nome.compare(key, Qt::CaseInsensitive) == 0) {
            achado = line.mid(eq + 1).trimmed();
            temChave = true;
        }
    }
    // As ssh does with its keys: a file that keeps a password and that others could
    // read (or change) is not used at all.
    if (guardaSegredo && aberto)
        throw Exception(QStringLiteral("O arquivo de configuração %1 guarda uma senha e outros usuários podem lê-lo ou "
                                       "alterá-lo: ele não é usado. Deixe-o só para o seu dono (chmod 600 %1).")
                            .arg(caminho));
    return achado;
}
