#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

QString Settings::configFilePath()
{
    const QString explicitPath = qEnvironmentVariable("MAINT_CONFIG");
    if (!explicitPath.isEmpty())
        return explicitPath;
    // The desktop's configuration folder, as ./run keeps the demo's passwords there.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/maintenance/maintenance.conf");
}

QString Settings::value(const QString &key)
{
    const QByteArray envName = "MAINT_" + key.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());

    QFile file(configFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';') || line.startsWith('['))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}
