// Replays stored inputs through a fuzz target without libFuzzer: each file of the
// folders given (or each file given) once. A broken property or a crash fails the run.
#include "Fuzz.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int n = 0;
    for (const QString &arg : app.arguments().mid(1)) {
        QStringList arquivos;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                arquivos << it.next();
            arquivos.sort();
        } else {
            arquivos << arg;
        }
        for (const QString &a : std::as_const(arquivos)) {
            QFile f(a);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(a));
                return 1;
            }
            const QByteArray d = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(d.constData()), size_t(d.size()));
            ++n;
        }
    }
    std::printf("%d inputs replayed\n", n);
    return n > 0 ? 0 : 1;
}
