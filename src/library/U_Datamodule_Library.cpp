#include "U_Datamodule_Library.h"

#include "Errors.h"
#include "Query.h"
#include "Settings.h"


#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

TDataModule_Library *DataModule_Library = nullptr;

namespace {
// The second language of the translation file (index 1 counted from 0), or the
// last one when the file holds fewer.
constexpr int IdiomaTraducaoGrid = 1;

double empresaPadrao(const QString &texto)
{
    bool ok = false;
    double valor = QLocale().toDouble(texto.trimmed(), &ok);
    if (!ok)
        valor = QLocale::c().toDouble(texto.trimmed(), &ok);
    return ok ? valor : 1;
}
}

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new Database(QStringLiteral("Data_Base"), this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setParams(parametrosArmazenados());
    Database1->afterConnect = [this](Database &db) { Database1AfterConnect(db); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    Database1->closeDataSets();
    Database1->close();
}

QStringList TDataModule_Library::parametrosArmazenados()
{
    return {
        QStringLiteral("SERVER NAME=") + Settings::serverName(),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + Settings::userName(),
        QStringLiteral("PASSWORD=") + Settings::password(),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::Database1AfterConnect(Database &sender)
{
    Query q(nullptr, QStringLiteral("Q_AfterConnect"));
    q.setDatabaseName(sender.aliasName());

    // The role is granted to the suite's users and its rights are inherited: membership
    // is the check, so no password travels, and USER stays the login as the suite's
    // statements expect (SET ROLE would make it the shared role).
    q.setSql({QStringLiteral("SELECT pg_has_role(session_user, 'vexor_user', 'MEMBER') MEMBRO FROM dual")});
    q.open();
    const bool membro = q.fieldByName(QStringLiteral("MEMBRO")).asBoolean();
    q.close();
    if (!membro)
        throw Exception(QStringLiteral("Usuário sem permissão de acesso ao sistema (papel VEXOR_USER)."));

    q.setSql({QStringLiteral("SELECT vexor.set_nls_parameters()")});
    q.open();
    q.close();

    q.setSql({QStringLiteral("SELECT vexor_pkg_vexor.set_empresa(:empresa)")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresaPadrao(sender.param(QStringLiteral("DEFAULT COMPANY"))));
    q.open();
    q.close();
}

void TDataModule_Library::substituiParametros(const QString &texto)
{
    QStringList linhas = texto.split('\n');
    for (QString &l : linhas)
        if (l.endsWith('\r'))
            l.chop(1);
    // The text ends each line with a break, which leaves one empty piece at the end.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    Database1->setParams(linhas);
}

void TDataModule_Library::setLanguageId(int id)
{
    if (id == m_languageId)
        return;
    m_languageId = id;
    emit languageChanged(id);
}

QString TDataModule_Library::arquivoTraducaoGrid()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
}

void TDataModule_Library::DataModuleCreate()
{
    const QString arquivo = arquivoTraducaoGrid();
    if (QFileInfo::exists(arquivo))
        carregaTraducoesGrid(arquivo);
}

// The file is an INI file with one section per language, in the file's order; each
// entry "name=translation" maps the name of a grid text to its translation. It is
// read line by line rather than through QSettings, which sorts the sections and
// splits values at commas.
void TDataModule_Library::carregaTraducoesGrid(const QString &arquivo)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2")
                            .arg(arquivo, file.errorString()));
    QTextStream in(&file);
    m_traducoesGrid = leTraducoesGrid(in);
}

QHash<QString, QString> TDataModule_Library::leTraducoesGrid(QTextStream &in)
{
    QList<QHash<QString, QString>> idiomas;
    while (!in.atEnd()) {
        const QString linha = in.readLine().trimmed();
        if (linha.startsWith('[') && linha.endsWith(']')) {
            idiomas.append(QHash<QString, QString>());
            continue;
        }
        const qsizetype igual = linha.indexOf('=');
        if (idiomas.isEmpty() || igual <= 0 || linha.startsWith(';'))
            continue;
        idiomas.last().insert(linha.left(igual).trimmed(), linha.mid(igual + 1));
    }
    return idiomas.isEmpty() ? QHash<QString, QString>() : idiomas.at(qMin(IdiomaTraducaoGrid, int(idiomas.size()) - 1));
}
