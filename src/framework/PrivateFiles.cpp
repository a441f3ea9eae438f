#include "PrivateFiles.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <signal.h>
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


// A folder that must be the user's own: made owner-only when missing, then checked.
void fazPasta(const QString &nome)
{
    const QByteArray caminho = QFile::encodeName(nome);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("A pasta %1 não pôde ser criada: %2").arg(nome, causa(errno)));
    confereFolder(caminho, nome);
}

// The user's runtime folder (made by the system for this user alone), when it is one.
QString pastaExecucao()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !runtime.startsWith(QLatin1Char('/')))
        return {};
    struct stat st {};
    if (::lstat(QFile::encodeName(runtime).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return runtime;
}

// The pid a view folder "<pid>-<n>" was made by; 0 for any other name.
pid_t donoDaVista(const QString &nome)
{
    const qsizetype traco = nome.indexOf(QLatin1Char('-'));
    if (traco <= 0)
        return 0;
    bool ok = false, okN = false;
    const qlonglong pid = nome.left(traco).toLongLong(&ok);
    nome.mid(traco + 1).toLongLong(&okN);
    return ok && okN && pid > 0 ? pid_t(pid) : 0;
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
    const QString runtime = pastaExecucao();
    if (!runtime.isEmpty()) {
        const QString nome = runtime + QStringLiteral("/maintenance-") + m_area;
        fazPasta(nome);
        return nome;
    }
    // Without one: a folder in the user's own cache, which no other user can enter.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !cache.startsWith(QLatin1Char('/')))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    if (!QDir().mkpath(cache))
        throw Exception(QStringLiteral("A pasta %1 não pôde ser criada.").arg(cache));
    fazPasta(cache + QStringLiteral("/maintenance"));
    const QString nome = cache + QStringLiteral("/maintenance/") + m_area;
    fazPasta(nome);
    return nome;
}

void PrivateFiles::removeEndedViews() const
{
    const QString pasta = folder();
    const QFileInfoList vistas = QDir(pasta).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &v : vistas) {
        const pid_t pid = donoDaVista(v.fileName());
        if (pid == 0 || pid == ::getpid())
            continue;
        // A program of this user that still runs may have it open.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        QDir(v.filePath()).removeRecursively();
    }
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
    return write(name, [&](const Sink &grava) { grava(content.constData(), content.size()); });
}

QString PrivateFiles::write(const QString &name, const std::function<void(const Sink &)> &fill) const
{
    const QString arquivo = fileNamePart(name);
    if (arquivo.isEmpty())
        throw Exception(QStringLiteral("Nome de arquivo inválido: ") + name);
    removeEndedViews();
    const QString pasta = folder();
    // Each view in a new folder of its own: the stored name is kept whatever was
    // viewed before, and no name is ever reused.
    static qlonglong contador = 0;
    QString vista;
    for (;;) {
        vista = pasta + QStringLiteral("/%1-%2").arg(::getpid()).arg(++contador);
        if (::mkdir(QFile::encodeName(vista).constData(), 0700) == 0)
            break;
        if (errno != EEXIST)
            throw Exception(QStringLiteral("A pasta %1 não pôde ser criada: %2").arg(vista, causa(errno)));
    }
    const QString caminho = vista + QLatin1Char('/') + arquivo;
    const QByteArray local = QFile::encodeName(caminho);
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int erro = errno;
        ::rmdir(QFile::encodeName(vista).constData());
        throw Exception(QStringLiteral("O arquivo %1 não pôde ser criado: %2").arg(caminho, causa(erro)));
    }
    int erro = 0;
    const Sink grava = [&](const char *data, qsizetype size) {
        qsizetype escrito = 0;
        while (erro == 0 && escrito < size) {
            const ssize_t r = ::write(fd, data + escrito, size_t(size - escrito));
            if (r < 0) {
                if (errno != EINTR)
                    erro = errno;
                continue;
            }
            escrito += r;
        }
        if (erro != 0)
            throw Exception(QStringLiteral("O arquivo %1 não pôde ser gravado: %2").arg(caminho, motivoGravacao(erro)));
    };
    auto desfaz = [&] {
        ::unlink(local.constData());
        ::rmdir(QFile::encodeName(vista).constData());
    };
    try {
        fill(grava);
    } catch (...) {
        ::close(fd);
        desfaz();
        throw;
    }
    if (::close(fd) != 0) {
        erro = errno;
        desfaz();
        throw Exception(QStringLiteral("O arquivo %1 não pôde ser gravado: %2").arg(caminho, motivoGravacao(erro)));
    }
    return caminho;
}
