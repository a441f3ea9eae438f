// The confirmation login: a second connection to the session's server proves the
// user name and password; the server decides. Users with and without a password
// login are made per run, with a generated password that has capitals.
#include "Database.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "U_Login_Confirmacao.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <algorithm>

namespace {

using Kind = Dialogs::Kind;
// One text for each refusal tested here, whether the password is wrong or empty, the user unknown
// or the role in need of no password: the window does not say which.
const QString Recusado = QStringLiteral("Senha e usuário não combinam !");

struct Usuarios {
    QString comSenha;   // member of vexor_senha: the server asks for the password
    QString semSenha;   // let in without one (the session's user here)
    QString senha;      // comSenha's password, mixed case
};

// A password with capitals, small letters and digits, new for each run.
QString geraSenha()
{
    // I, O, l, 0 and 1 are left out. The fixed "Mq" and "Z7" guarantee capitals, a small letter
    // and a digit whatever the 14 random characters are, so the password in small letters or in
    // capitals always differs from the real one.
    const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString s = QStringLiteral("Mq");
    for (int i = 0; i < 14; ++i)
        s += letras.at(QRandomGenerator::system()->bounded(letras.size()));
    return s + QStringLiteral("Z7");
}

const Usuarios &usuarios()
{
    static const Usuarios u = [] {
        Usuarios r;
        // Role names have no small letters, since the window turns the typed user name into
        // capitals. The process id keeps runs apart.
        r.comSenha = QStringLiteral("CONFIRMA_%1").arg(getpid());
        r.semSenha = QStringLiteral("SESSAO_%1").arg(getpid());
        r.senha = geraSenha();
        // The verifier is computed here, so the password itself never reaches the server's logs.
        PGconn *c = TestDatabase::instance().connect();
        char *verificador = PQencryptPasswordConn(c, r.senha.toUtf8().constData(), r.comSenha.toUtf8().constData(),
                                                  "scram-sha-256");
        const QString v = QString::fromLatin1(verificador);
        PQfreemem(verificador);
        PQfinish(c);
        // The server stores the ready-made verifier as it is. Giving arg three values replaces all
        // the places in one pass, so nothing in the verifier can be taken for a place mark.
        TestDatabase::instance().exec(
            QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE vexor_senha, vexor_user;"
                           "CREATE ROLE \"%3\" LOGIN IN ROLE vexor_user;")
                .arg(r.comSenha, v, r.semSenha));
        return r;
    }();
    return u;
}

class LoginConfirmacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = TestDatabase::instance().connect(usuarios().semSenha);
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        dialogs->verifyAllConsumed();
        // The Database goes before the connection it was attached to, which this fixture opened
        // and closes itself.
        db.reset();
        PQfinish(conn);
    }

    static void digita(QLineEdit *e, const QString &texto)
    {
        // Sends key strokes rather than calling setText, so what the entry does on typing, such as
        // the capitals, takes part. The old text is selected and removed first.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }

    // One login attempt in an open window, the way the user makes it.
    static void tenta(QDialog *w, const QString &usuario, const QString &senha)
    {
        digita(w->findChild<QLineEdit *>(QStringLiteral("Usuario")), usuario);
        digita(w->findChild<QLineEdit *>(QStringLiteral("Senha")), senha);
        w->findChild<QToolButton *>(QStringLiteral("B_OK"))->click();
    }

    // Connections the login left open on the server.
    static QString loginsAbertos()
    {
        // The session logs in as semSenha, so a connection of comSenha found here was left by a
        // confirmation login.
        return TestDatabase::instance().valor(
            QStringLiteral("select count(*) from pg_stat_activity where usename = '%1'").arg(usuarios().comSenha));
    }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
};

TEST_F(LoginConfirmacao, JanelaMostraOUsuarioDaSessaoEPedeASenha)
{
    TF_Login_Confirmacao w;
    EXPECT_EQ(w.objectName(), "F_Login_Confirmacao");
    EXPECT_EQ(w.windowTitle(), "Login");
    EXPECT_EQ(w.Label1->text(), "Digite o nome do usuário e a senha");
    EXPECT_EQ(w.Senha->echoMode(), QLineEdit::Password);
    for (const char *nome : {"Usuario", "Senha", "Label1", "B_OK", "B_Cancela"})
        EXPECT_NE(w.findChild<QWidget *>(QLatin1String(nome)), nullptr) << nome;

    // Registered before ShowModal, which does not return until the window closes; the checks run
    // while it is open and must end by closing it.
    dialogs->onModal("F_Login_Confirmacao", [](QDialog *d) {
        auto *janela = static_cast<TF_Login_Confirmacao *>(d);
        EXPECT_EQ(janela->Usuario->text(), usuarios().semSenha);
        EXPECT_TRUE(janela->Senha->hasFocus());
        // The user name is kept in capitals as it is typed.
        digita(janela->Usuario, "abc");
        EXPECT_EQ(janela->Usuario->text(), "ABC");
        // The password is shown as stars and kept as typed.
        digita(janela->Senha, "aBc");
        EXPECT_EQ(janela->Senha->displayText(), "***");
        EXPECT_EQ(janela->Senha->text(), "aBc");
        janela->B_Cancela->click();
    });
    EXPECT_EQ(w.ShowModal(), QDialog::Rejected);
    EXPECT_FALSE(w.loginOk());
    EXPECT_LE(w.width(), 1366);
    EXPECT_LE(w.height(), 768);
}

TEST_F(LoginConfirmacao, SenhaErradaFicaNaJanelaESenhaCertaEntra)
{
    const Usuarios &u = usuarios();
    // Holds the whole right password plus one character, so a comparison of the beginning alone
    // would wrongly accept it.
    const QString errada = u.senha + "x";
    dialogs->expectMessage(Kind::Error, Recusado, Dialogs::Ok);
    dialogs->onModal("F_Login_Confirmacao", [&](QDialog *d) {
        auto *janela = static_cast<TF_Login_Confirmacao *>(d);
        tenta(d, u.comSenha, errada);
        EXPECT_TRUE(janela->isVisible()) << "the window stays after a refused login";
        EXPECT_FALSE(janela->loginOk());
        EXPECT_TRUE(janela->Senha->hasFocus());
        EXPECT_EQ(janela->Usuario->text(), u.comSenha) << "the typed user is kept";
        EXPECT_TRUE(janela->Senha->text().isEmpty()) << "the refused password does not stay in the entry";
        // Enter in the password acts as OK.
        digita(janela->Senha, u.senha);
        QTest::keyClick(janela->Senha, Qt::Key_Return);
    });
    EXPECT_TRUE(TF_Login_Confirmacao::confirma(nullptr));
    ASSERT_EQ(dialogs->messages().size(), 1);
    // The first six characters are tried too, because a message with a shortened password would
    // pass the other two checks.
    for (const QString &parte : {u.senha, errada, u.senha.left(6)})
        EXPECT_FALSE(dialogs->messages().first().text.contains(parte));
    EXPECT_EQ(loginsAbertos(), "0") << "the second connection is closed at once";
}

// Each attempt alone: which name and password the server accepts.
TEST_F(LoginConfirmacao, OServidorDecide)
{
    const Usuarios &u = usuarios();
    struct Caso {
        const char *nome;
        QString usuario, senha;
        bool entra;
    };
    // The user in small letters is accepted because the window makes it capitals, while the
    // password's case counts. For the last two the server opens a connection whatever password is
    // given, so an open connection alone is no proof and the login must still be refused.
    const QList<Caso> casos = {
        {"right password with capitals", u.comSenha, u.senha, true},
        {"user typed in small letters", u.comSenha.toLower(), u.senha, true},
        {"password in small letters", u.comSenha, u.senha.toLower(), false},
        {"password in capitals", u.comSenha, u.senha.toUpper(), false},
        {"unknown user", "NINGUEM_" + u.comSenha, u.senha, false},
        {"user the server lets in without a password", u.semSenha, "qualquer", false},
        {"superuser without a password", "postgres", "qualquer", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.entra)
            dialogs->expectMessage(Kind::Error, Recusado, Dialogs::Ok);
        TF_Login_Confirmacao w;
        dialogs->onModal("F_Login_Confirmacao", [&](QDialog *d) {
            tenta(d, c.usuario, c.senha);
            // A refused login leaves the window open, and ShowModal would not return without this
            // click; an accepted one has already closed it.
            if (d->isVisible())
                static_cast<TF_Login_Confirmacao *>(d)->B_Cancela->click();
        });
        w.ShowModal();
        EXPECT_EQ(w.loginOk(), c.entra);
        // The confirmed name is the role's, in capitals even where it was typed in small letters,
        // and empty after a refusal.
        EXPECT_EQ(w.usuarioConfirmado(), c.entra ? u.comSenha : QString());
        dialogs->verifyAllConsumed();
    }
    EXPECT_EQ(loginsAbertos(), "0");
}

// The second connection is the session's own (its TLS mode, root certificate,
// options...), with only the user and the password typed.
TEST_F(LoginConfirmacao, ASegundaConexaoTemOsParametrosDaSessao)
{
    const Usuarios &u = usuarios();
    // Distinctive values, so finding them again shows that they were taken from the session. The
    // certificate path need not exist, because with sslmode=disable libpq makes no TLS connection.
    const QString extra = QStringLiteral(" sslmode=disable sslrootcert=/nao/existe/raiz.crt connect_timeout=7"
                                         " application_name=anfitriao options='-c work_mem=5MB'");
    PGconn *sessao = PQconnectdb((TestDatabase::instance().conninfo(u.semSenha) + extra).toUtf8().constData());
    ASSERT_EQ(PQstatus(sessao), CONNECTION_OK) << PQerrorMessage(sessao);
    {
        const ParametrosLogin p(sessao, u.comSenha, QStringLiteral("segredo"));
        const struct {
            const char *chave;
            QByteArray valor;
        } casos[] = {
            {"sslmode", "disable"},
            {"sslrootcert", "/nao/existe/raiz.crt"},
            {"connect_timeout", "7"},
            {"application_name", "anfitriao"},
            {"options", "-c work_mem=5MB"},
            {"host", PQhost(sessao)},
            {"port", PQport(sessao)},
            {"dbname", PQdb(sessao)},
            {"user", u.comSenha.toUtf8()},
            {"password", "segredo"},
        };
        for (const auto &c : casos)
            EXPECT_EQ(p.valor(c.chave), c.valor) << c.chave;
        // The session has a user of its own, so the typed one must replace that entry, not stand
        // beside it.
        EXPECT_EQ(std::count(p.chaves.begin(), p.chaves.end(), QByteArray("user")), 1);
        EXPECT_EQ(std::count(p.chaves.begin(), p.chaves.end(), QByteArray("password")), 1);
    }
    // Beyond the parameter list, the same session must serve for real logins: one accepted, one
    // refused.
    EXPECT_TRUE(ProvaLogin(sessao, u.comSenha, u.senha));
    EXPECT_FALSE(ProvaLogin(sessao, u.comSenha, u.senha + "x"));
    PQfinish(sessao);
}

TEST_F(LoginConfirmacao, SenhaVaziaNaoConectaEEscCancela)
{
    // An empty password must not let libpq fall back to PGPASSWORD.
    qputenv("PGPASSWORD", usuarios().senha.toUtf8());
    // The environment holds the right password, so a fallback to it would let the login through
    // and this expected refusal would never come.
    dialogs->expectMessage(Kind::Error, Recusado, Dialogs::Ok);
    dialogs->onModal("F_Login_Confirmacao", [](QDialog *d) {
        auto *janela = static_cast<TF_Login_Confirmacao *>(d);
        janela->Usuario->setText(usuarios().comSenha);
        janela->Senha->clear();
        janela->B_OK->click();
        EXPECT_TRUE(janela->isVisible());
        QTest::keyClick(janela->Senha, Qt::Key_Escape);
    });
    const bool ok = TF_Login_Confirmacao::confirma(nullptr);
    // Removed before the result is checked, so the variable does not reach later tests in this
    // process.
    qunsetenv("PGPASSWORD");
    EXPECT_FALSE(ok);
}

TEST_F(LoginConfirmacao, ASenhaNaoChegaAoLogDoServidor)
{
    const Usuarios &u = usuarios();
    const QString errada = u.senha + "Errada";
    dialogs->expectMessage(Kind::Error, Recusado, Dialogs::Ok);
    dialogs->onModal("F_Login_Confirmacao", [&](QDialog *d) {
        tenta(d, u.comSenha, errada);
        tenta(d, u.comSenha, u.senha);
    });
    EXPECT_TRUE(TF_Login_Confirmacao::confirma(nullptr));
    // Opens the log as a local file in the server's data directory, so the server has to run on
    // this machine and write its log there.
    QFile log(TestDatabase::instance().valor("show data_directory") + "/server.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    // Without this entry in the log, the absence of the passwords below would prove nothing.
    EXPECT_TRUE(texto.contains(("password authentication failed for user \"" + u.comSenha + "\"").toUtf8()))
        << "the refused attempt reached the server";
    // The wrong password begins with the right one, so this check would find either of them.
    EXPECT_FALSE(texto.contains(u.senha.toUtf8()));
    EXPECT_FALSE(texto.contains(errada.toUtf8()));
}

} // namespace
