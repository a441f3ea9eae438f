/*
 * Exercises the library's data module around its one connection: how a parameter list reaches
 * Database1, what the connect handler makes of it, and how a host's session is taken over and
 * given back. Connected tests build the module with moduloConectado and then call free functions
 * such as LeParametrosSessao or EmpresaAtual, which find the connection without being handed it.
 * Others work without a server and check the language setter, the grid translations and the
 * settings. Environment variables and files beside the executable outlive a test, so the tests
 * that set them clear them again before they end.
 */
#include "LibraryFixture.h"
#include "Rotinas.h"
#include "Query.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// gtest builds a new fixture object for each test, so no test inherits another's parameter list or
// attached session. SetUpTestSuite runs once before the first of these objects exists, so the
// companies are already permitted when a module connects.
class DataModule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        empresaPermitida(1);
        empresaPermitida(12);
    }
    std::unique_ptr<TDataModule_Library> modulo = moduloConectado();
    PGconn *conexao() { return modulo->Database1->handle(); }

    // Writes one row as a host would; ordem goes to n_value, which decides the reading order. A
    // null QString becomes the bare word null, while an empty one becomes ''. The texts are pasted
    // between quotes unescaped, so they must not contain a single quote.
    static void gravaSessao(PGconn *c, const QString &nome, const QString &valor, int ordem)
    {
        valorSql(c, QStringLiteral("insert into vexor.vexor_session (name, c_value, n_value) values ('%1', %2, %3)")
                                .arg(nome, valor.isNull() ? QStringLiteral("null") : '\'' + valor + '\'')
                                .arg(ordem));
    }
};

TEST_F(DataModule, NamesAndAlias)
{
    EXPECT_EQ(modulo->objectName(), "DataModule_Library");
    EXPECT_EQ(modulo->Database1->objectName(), "Database1");
    EXPECT_EQ(modulo->Database1, modulo->findChild<Database *>("Database1"));
    EXPECT_EQ(Database::byAlias("data_base"), modulo->Database1);
    EXPECT_EQ(Database::byAlias("Data_Base"), modulo->Database1);
}

TEST_F(DataModule, LeParametrosSessaoReadsPrefixedRowsInOrderAndDeletesThem)
{
    // The rows go in with orders 2, 1, 3, 4, so the expected text, which starts with LANGUAGE, can
    // only come from sorting by n_value. "*BDE*X*BDE*Y" must come out as XY: the prefix is removed
    // wherever it stands in the name, not just at the start. The null value gives "PASSWORD=" with
    // nothing after it.
    PGconn *c = conexao();
    gravaSessao(c, "*BDE*USER NAME", "JOAO", 2);
    gravaSessao(c, "*BDE*LANGUAGE", "3", 1);
    gravaSessao(c, "*BDE*X*BDE*Y", "xy", 3);
    gravaSessao(c, "*BDE*PASSWORD", QString(), 4);
    gravaSessao(c, "*bde*MINUSCULA", "fica", 0);
    gravaSessao(c, "OUTRA", "fica", 5);

    EXPECT_EQ(LeParametrosSessao(), "LANGUAGE=3\nUSER NAME=JOAO\nXY=xy\nPASSWORD=\n");
    // Rows without the exact prefix are neither read nor deleted.
    EXPECT_EQ(valorSql(conexao(), "select string_agg(name, ',' order by name) from vexor.vexor_session"),
              "*bde*MINUSCULA,OUTRA");
    EXPECT_EQ(LeParametrosSessao(), "");
}

TEST_F(DataModule, HandOverSequenceReplacesTheParameterList)
{
    // The host's own session, logged in with its role, writes the rows and hands it over.
    Conexao host(TestDatabase::instance().connect(usuarioTeste()));
    // The login role gets its table rights through vexor_user, so the session takes that role
    // before it writes the rows.
    valorSql(host.get(), "set role vexor_user");
    gravaSessao(host.get(), "*BDE*LANGUAGE", "2", 1);
    gravaSessao(host.get(), "*BDE*DEFAULT COMPANY", "7", 2);
    const QString pidHost = valorSql(host.get(), "select pg_backend_pid()");

    // The module's own connection is closed before the host's is attached. The rows are then read
    // through the attached session, and the parameter list is replaced while detached, between
    // desanexa and the second anexa.
    modulo->Database1->closeDataSets();
    modulo->Database1->close();
    modulo->anexa(host.get());
    const QString texto = LeParametrosSessao();
    modulo->desanexa();
    modulo->substituiParametros(texto);
    modulo->anexa(host.get());

    // Replaced, not merged: the four entries set by moduloConectado, among them DEFAULT COMPANY=1,
    // are gone and just the host's two remain, in n_value order.
    EXPECT_EQ(modulo->Database1->params(), QStringList({"LANGUAGE=2", "DEFAULT COMPANY=7"}));
    EXPECT_EQ(modulo->Database1->param("LANGUAGE"), "2");
    EXPECT_TRUE(modulo->Database1->attached());
    // Every query now runs in the host's session; no connection of our own was opened.
    Query q;
    // The backend pid identifies a server session, so equal pids prove that the query ran on the
    // host's connection and not on a second one.
    q.setSql({"select pg_backend_pid() pid"});
    q.open();
    EXPECT_EQ(q.fieldByName("pid").asString(), pidHost);
    q.close();

    // A second hand-over finds the rows gone: the list becomes empty.
    const QString segundo = LeParametrosSessao();
    modulo->desanexa();
    modulo->substituiParametros(segundo);
    modulo->anexa(host.get());
    EXPECT_EQ(segundo, "");
    EXPECT_TRUE(modulo->Database1->params().isEmpty());
    // Detach before the test ends: host is a local and is closed before the fixture's module is
    // destroyed, which would otherwise still hold the closed handle.
    modulo->desanexa();
    EXPECT_EQ(PQstatus(host.get()), CONNECTION_OK); // the host's session is never closed by us
}

TEST_F(DataModule, StoredParametersKeepTheLoginOutOfTheCode)
{
    qputenv("MAINT_SERVER_NAME", "host=/tmp dbname=x");
    qputenv("MAINT_USER_NAME", "MANUT");
    qputenv("MAINT_PASSWORD", "segredo");
    const QStringList p = TDataModule_Library::parametrosArmazenados();
    // Cleared before the checks, so the values cannot leak into later tests of the same process.
    qunsetenv("MAINT_SERVER_NAME");
    qunsetenv("MAINT_USER_NAME");
    qunsetenv("MAINT_PASSWORD");
    EXPECT_TRUE(p.contains("SERVER NAME=host=/tmp dbname=x"));
    EXPECT_TRUE(p.contains("USER NAME=MANUT"));
    EXPECT_TRUE(p.contains("PASSWORD=segredo"));
    EXPECT_TRUE(p.contains("DEFAULT COMPANY=1"));
    EXPECT_TRUE(p.contains("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    // Pins the length of the whole list: a parameter added to or dropped from the stored ones must
    // be matched here.
    EXPECT_EQ(p.size(), 21);
}

// parametro is the value of DEFAULT COMPANY as text. An empty one still sends "DEFAULT COMPANY=",
// while a null one leaves the entry out of the list.
struct CasoEmpresa {
    QString parametro;
    int empresa;
};

class AfterConnect : public ::testing::TestWithParam<CasoEmpresa> {
protected:
    static void SetUpTestSuite()
    {
        empresaPermitida(1);
        empresaPermitida(12);
    }
};

TEST_P(AfterConnect, SetsRoleFormatsAndCompany)
{
    auto modulo = moduloConectado(GetParam().parametro);
    EXPECT_EQ(EmpresaAtual(), GetParam().empresa);
    PGconn *c = modulo->Database1->handle();
    // The role's rights come through membership, so USER stays the login.
    EXPECT_EQ(valorSql(c, "select user"), usuarioTeste());
    // The cast to text makes the server answer "true"; an uncast boolean would arrive as "t".
    EXPECT_EQ(valorSql(c, "select has_table_privilege('vexor_rh.funcionario', 'SELECT')::text"), "true");
}

// "12" is used as it is; text that is not a number, an empty value and a missing entry all fall
// back to company 1.
INSTANTIATE_TEST_SUITE_P(DefaultCompany, AfterConnect,
                         ::testing::Values(CasoEmpresa{"12", 12}, CasoEmpresa{"abc", 1}, CasoEmpresa{"", 1},
                                           CasoEmpresa{QString(), 1}));

TEST(DataModuleConnect, RoleNotGrantedStopsTheConnectHandler)
{
    // Roles belong to the whole server, not to one database, so the process id keeps parallel runs
    // apart and the role is dropped at the end.
    const QString semPapel = QStringLiteral("LIB_SEM_PAPEL_%1").arg(getpid());
    TestDatabase::instance().exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(semPapel));
    TDataModule_Library modulo;
    modulo.Database1->setParams({"SERVER NAME=" + TestDatabase::instance().conninfo(semPapel), "USER NAME=" + semPapel});
    // The role may log in but is not a member of vexor_user. Setting the parameters raises
    // nothing; the failure surfaces at the first call that needs the connection.
    EXPECT_THROW(UsuarioAtual(), Exception);
    modulo.Database1->close();
    TestDatabase::instance().exec(QStringLiteral("DROP ROLE \"%1\"").arg(semPapel));
}

TEST(DataModuleLanguage, SetterSignalsChanges)
{
    TDataModule_Library modulo;
    EXPECT_EQ(modulo.languageId(), 1);
    QSignalSpy spy(&modulo, &TDataModule_Library::languageChanged);
    modulo.setLanguageId(3);
    // Setting 3 again is no change, so two calls give one signal.
    modulo.setLanguageId(3);
    EXPECT_EQ(modulo.languageId(), 3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

TEST(DataModuleTranslation, SecondLanguageOfTheFile)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("traducaodevexpress.ini");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // sGroupBy stands in all three sections with different texts, so a value taken from the wrong
    // section shows up. The line starting with a semicolon must not count as an entry, which
    // leaves two.
    f.write("[1033]\nsGroupBy=Drag a column here\n"
            "[1046]\nsGroupBy=Arraste uma coluna aqui, para agrupar\n; comentario\nsTotal=Total:\n"
            "[3082]\nsGroupBy=Arrastre\n");
    f.close();
    TDataModule_Library modulo;
    modulo.carregaTraducoesGrid(arquivo);
    EXPECT_EQ(modulo.traducoesGrid().value("sGroupBy"), "Arraste uma coluna aqui, para agrupar");
    EXPECT_EQ(modulo.traducoesGrid().value("sTotal"), "Total:");
    EXPECT_EQ(modulo.traducoesGrid().size(), 2);

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Now [1046] is the first and sole section and its text is still the one expected. The new
    // value must also replace the one loaded before.
    f.write("[1046]\nsGroupBy=Arraste\n");
    f.close();
    modulo.carregaTraducoesGrid(arquivo);
    EXPECT_EQ(modulo.traducoesGrid().value("sGroupBy"), "Arraste");
}

TEST(DataModuleTranslation, FileBesideTheExecutable)
{
    const QString arquivo = TDataModule_Library::arquivoTraducaoGrid();
    EXPECT_EQ(arquivo, QCoreApplication::applicationDirPath() + "/traducaodevexpress.ini");
    // Stops here if the file is already there, since the test would overwrite and then delete it.
    ASSERT_FALSE(QFile::exists(arquivo));
    EXPECT_TRUE(TDataModule_Library().traducoesGrid().isEmpty());

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1033]\nsTotal=Total\n[1046]\nsTotal=Soma\n");
    f.close();
    // The constructor loads the file by itself. The value is copied out first so that the file can
    // be removed before the check.
    const QString lido = TDataModule_Library().traducoesGrid().value("sTotal");
    QFile::remove(arquivo);
    EXPECT_EQ(lido, "Soma");

    // A translation file that exists but cannot be read stops the creation.
    ASSERT_TRUE(QDir().mkdir(arquivo));
    // A directory with the file's name exists but cannot be opened for reading as a file. It has
    // to go afterwards, or the existence check above would stop the next run.
    EXPECT_THROW(TDataModule_Library(), Exception);
    QDir().rmdir(arquivo);
}

TEST(SettingsTest, EnvironmentFirstThenConfigFile)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("maintenance.conf");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Covers the accepted syntax: a comment line, a section heading, and an equals sign with or
    // without blanks around it.
    f.write("# local settings\n[connection]\nrole_password = ABC123\nuser_name=MANUT\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    qputenv("MAINT_CONFIG", arquivo.toUtf8());
    qunsetenv("MAINT_ROLE_PASSWORD");
    EXPECT_EQ(Settings::rolePassword(), "ABC123");
    EXPECT_EQ(Settings::userName(), "MANUT");
    EXPECT_EQ(Settings::password(), "");
    qputenv("MAINT_ROLE_PASSWORD", "XYZ");
    EXPECT_EQ(Settings::rolePassword(), "XYZ");
    qunsetenv("MAINT_ROLE_PASSWORD");

    // A file with a password that others may read or change is refused, naming it;
    // without a password in it, it is read as it is.
    const QString recusa = QStringLiteral("O arquivo de configuração %1 guarda uma senha e outros usuários podem lê-lo ou "
                                          "alterá-lo: ele não é usado. Deixe-o só para o seu dono (chmod 600 %1).")
                               .arg(arquivo);
    // Modes 0604, 0640 and 0620: each adds a single right to the owner's own, so each one must be
    // enough for a refusal.
    for (const QFile::Permissions p : {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther,
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup,
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup}) {
        ASSERT_TRUE(f.setPermissions(p));
        try {
            // Asks for the user name, not the password: the whole file is refused, whichever key
            // is wanted.
            Settings::userName();
            ADD_FAILURE() << "a password file open to others was read";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), recusa);
        }
    }
    // Rewriting keeps the last mode, 0620, so the file is still writable by the group, but it is
    // accepted because no password is in it. It also has no section heading.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("filter_timeout = 12\nuser_name = MANUT\n");
    f.close();
    EXPECT_EQ(Settings::value(QStringLiteral("filter_timeout")), "12");
    qunsetenv("MAINT_CONFIG");
}

// Without MAINT_CONFIG the file is the desktop's: $XDG_CONFIG_HOME, else ~/.config;
// a relative XDG_CONFIG_HOME is ignored, as the desktop rules say.
TEST(SettingsTest, ConfigFileFollowsXdgConfigHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("maintenance"));
    QFile f(dir.filePath("maintenance/maintenance.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("user_name = DO_XDG\n");
    f.close();
    qunsetenv("MAINT_CONFIG");
    qunsetenv("MAINT_USER_NAME");
    // Kept so that the developer's own setting can be put back at the end.
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(Settings::configFilePath(), dir.filePath("maintenance/maintenance.conf"));
    EXPECT_EQ(Settings::userName(), "DO_XDG");
    qputenv("XDG_CONFIG_HOME", "relativa");
    EXPECT_EQ(Settings::configFilePath(), QDir::homePath() + "/.config/maintenance/maintenance.conf");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Settings::configFilePath(), QDir::homePath() + "/.config/maintenance/maintenance.conf");
    if (!antes.isEmpty())
        qputenv("XDG_CONFIG_HOME", antes);
}

} // namespace
