#include "PrivateFiles.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString causa(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

// The folder must be the user's own directory that nobody else can reach.
void confereFolder(const QByteArray &caminho, const QString &nome)
{
    struct stat st {};
    if (::lstat(caminho.constData(), &st) != 0)
        throw Exception(QStringLiteral("A pasta %1 não pôde ser lida: %2").arg(nome, causa(errno)));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        throw Exception(QStringLiteral("A pasta %1 não é uma pasta (é um link ou um arquivo): ela não é usada.").arg(nome));
    if (st.st_uid != ::getuid())
        throw Exception(QStringLiteral("A pasta %1 pertence a outro usuário: ela não é usada.").arg(nome));
    if ((st.st_mode & 077) != 0)
        throw Exception(QStringLiteral("A pasta %1 está aberta a outros usuários: ela não é usada.").arg(nome));
}

} // namespace

QString motivoGravacao(int erro)
{
    switch (erro) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco.");
    case EROFS:
        return QStringLiteral("o disco só permite leitura.");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para gravar neste lugar.");
    default:
        return causa(erro);
    }
}

QString motivoGravacao(const QFileDevice &arquivo, const QString &caminho)
{
    // Qt reports a full disk as a resource error, or, when the failure came while
    // finishing the file, without a reason at all.
    const QStorageInfo disco(QFileInfo(caminho).absolutePath());
    if (arquivo.error() == QFileDevice::ResourceError || (disco.isValid() && disco.bytesAvailable() == 0))
        return motivoGravacao(ENOSPC);
    if (arquivo.error() == QFileDevice::PermissionsError)
        return motivoGravacao(EACCES);
    return arquivo.errorString();
}

PrivateFiles::PrivateFiles(QString area) : m_area(std::move(area)) {}

QString PrivateFiles::folder() const
{
    const QString nome = QDir::tempPath() + QLatin1Char('/') + m_area + QLatin1Char('-') + QString::number(::getuid());
    const QByteArray caminho = QFile::encodeName(nome);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("A pasta %1 não pôde ser criada: %2").arg(nome, causa(errno)));
    confereFolder(caminho, nome);
    return nome;
}

QString PrivateFiles::fileNamePart(const QString &name)
{
    QString parte = name;
    parte.replace(QLatin1Char('\\'), QLatin1Char('/'));
    parte = parte.mid(parte.lastIndexOf(QLatin1Char('/')) + 1);
    QString limpo;
    for (QChar c : std::as_const(parte))
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            limpo += c;
    limpo = limpo.trimmed();
    if (limpo.isEmpty() || limpo == u"." || limpo == u"..")
        return {};
    // A file name holds at most 255 bytes; the end (the type) is kept.
    while (QFile::encodeName(limpo).size() > 200) {
        const qsizetype ponto = limpo.lastIndexOf(QLatin1Char('.'));
        const qsizetype corte = ponto > 0 && limpo.size() - ponto < 20 ? ponto - 1 : limpo.size() - 1;
        limpo.remove(corte, 1);
    }
    return limpo;
}

QString PrivateFiles::write(const QString &name, const QByteArray &content) const
{
    const QString arquivo = fileNamePart(name);
    if (arquivo.isEmpty())
        throw Exception(QStringLiteral("Nome de arquivo inválido: ") + name);
    const QString pasta = folder();
    const QFileInfo partes(arquivo);
    const QString base = partes.completeBaseName().isEmpty() ? arquivo : partes.completeBaseName();
    const QString tipo = partes.completeBaseName().isEmpty() || partes.suffix().isEmpty()
                             ? QString()
                             : QLatin1Char('.') + partes.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString caminho = pasta + QLatin1Char('/')
                                + (n == 1 ? arquivo : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(tipo));
        const QByteArray local = QFile::encodeName(caminho);
        // A new file only: an existing name, a link among them, is never opened.
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw Exception(QStringLiteral("O arquivo %1 não pôde ser criado: %2").arg(caminho, causa(errno)));
        }
        qsizetype escrito = 0;
        int erro = 0;
        while (escrito < content.size()) {
            const ssize_t r = ::write(fd, content.constData() + escrito, size_t(content.size() - escrito));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                erro = errno;
                break;
            }
            escrito += r;
        }
        if (::close(fd) != 0 && erro == 0)
            erro = errno;
        if (erro != 0) {
            ::unlink(local.constData());
            throw Exception(QStringLiteral("O arquivo %1 não pôde ser gravado: %2").arg(caminho, motivoGravacao(erro)));
        }
        return caminho;
    }
    throw Exception(QStringLiteral("Há arquivos demais com o nome %1 na pasta %2.").arg(arquivo, pasta));
}
