#include "U_Login_Confirmacao.h"

#include "Database.h"
#include "Dialogs.h"
#include "Query.h"
#include "Rotinas.h"
#include "WaitCursor.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <memory>

namespace {
const QString Recusado = QStringLiteral("Senha e usuário não combinam !");

// Keeps a line edit in capitals while the user types, cursor in place.
void MantemMaiusculas(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(maiusculo);
        edit->setCursorPosition(cursor);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] { edit->setText(edit->text().toUpper()); });
}

// Overwrites a buffer that held the password before it is released.
void Apaga(QByteArray &b)
{
    b.fill('\0');
    b.clear();
}
}

ParametrosLogin::ParametrosLogin(PGconn *sessao, const QString &usuario, const QString &senha)
{
    // Everything the session was opened with (server, port, database, the TLS mode, its
    // root certificate, channel binding...), as libpq took it; only the user and the
    // password are the typed ones.
    if (PQconninfoOption *opcoes = sessao ? PQconninfo(sessao) : nullptr) {
        for (PQconninfoOption *o = opcoes; o->keyword; ++o) {
            const QByteArray chave(o->keyword);
            if (!o->val || chave == "user" || chave == "password")
                continue;
            chaves.push_back(chave);
            valores.push_back(QByteArray(o->val));
        }
        PQconninfoFree(opcoes);
    }
    // A server that does not answer must not hang the window.
    if (std::find(chaves.begin(), chaves.end(), QByteArray("connect_timeout")) == chaves.end()) {
        chaves.push_back("connect_timeout");
        valores.push_back("10");
    }
    chaves.push_back("user");
    valores.push_back(usuario.toUtf8());
    chaves.push_back("password");
    valores.push_back(senha.toUtf8());
}

ParametrosLogin::~ParametrosLogin()
{
    for (QByteArray &v : valores)
        Apaga(v);
}

QByteArray ParametrosLogin::valor(const char *chave) const
{
    for (size_t i = 0; i < chaves.size(); ++i)
        if (chaves[i] == chave)
            return valores[i];
    return {};
}

bool ProvaLogin(PGconn *sessao, const QString &usuario, const QString &senha)
{
    // An empty password would let libpq fall back to PGPASSWORD or a password file.
    if (!sessao || usuario.isEmpty() || senha.isEmpty())
        return false;
    const ParametrosLogin parametros(sessao, usuario, senha);
    // Parameters one by one (never a connection string), so a typed name cannot add options.
    std::vector<const char *> chaves, valores;
    for (size_t i = 0; i < parametros.chaves.size(); ++i) {
        chaves.push_back(parametros.chaves[i].constData());
        valores.push_back(parametros.valores[i].constData());
    }
    chaves.push_back(nullptr);
    valores.push_back(nullptr);
    PGconn *prova = PQconnectdbParams(chaves.data(), valores.data(), 0);
    const bool ok = PQstatus(prova) == CONNECTION_OK && PQconnectionUsedPassword(prova);
    PQfinish(prova);
    return ok;
}

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget *owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    setWindowTitle(QStringLiteral("Login"));

    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    Usuario = new QLineEdit(clientArea());
    Usuario->setObjectName(QStringLiteral("Usuario"));
    MantemMaiusculas(Usuario);
    // The password goes to the server as typed: the server compares it exactly.
    Senha = new QLineEdit(clientArea());
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), Usuario);
    campos->addRow(QStringLiteral("Senha"), Senha);
    clientLayout()->addWidget(Label1);
    clientLayout()->addLayout(campos);
    clientLayout()->addStretch(1);
    setFixedSize(320, 150);
}

bool TF_Login_Confirmacao::confirma(QWidget *owner)
{
    std::unique_ptr<TF_Login_Confirmacao> janela(new TF_Login_Confirmacao(owner));
    janela->ShowModal();
    return janela->loginOk();
}

void TF_Login_Confirmacao::FormShow()
{
    TFilter::FormShow();
    // Touches the session, so a lost connection shows here and not as a refused login.
    Query toque(this, QStringLiteral("Q_Toque"));
    toque.setDatabaseName(QStringLiteral("Data_Base"));
    toque.setSql({QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL")});
    toque.open();
    toque.close();
    // Filled once: a message box that deactivates the window must not undo what was typed.
    if (!m_usuarioPreenchido) {
        Usuario->setText(UsuarioAtual().toUpper());
        m_usuarioPreenchido = true;
    }
    Senha->setFocus();
}

bool TF_Login_Confirmacao::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Senha->hasFocus()) {
        B_OKClick();
        return true;
    }
    return TFilter::FormKeyPress(event);
}

void TF_Login_Confirmacao::B_OKClick()
{
    Usuario->setText(Usuario->text().toUpper());
    Database *sessao = Database::byAlias(QStringLiteral("Data_Base"));
    bool ok = false;
    {
        WaitCursor espera;
        QString senha = Senha->text();
        // The login is decided: no copy of the password stays, the entry's neither.
        struct Esquece {
            QString &senha;
            QLineEdit *entrada;
            ~Esquece()
            {
                senha.fill(QChar(u'\0'));
                senha.clear();
                entrada->setText(QString(entrada->text().size(), QChar(u'\0')));
                entrada->clear();
            }
        } esquece{senha, Senha};
        ok = sessao && ProvaLogin(sessao->handle(), Usuario->text().trimmed(), senha);
    }
    conectou = ok;
    if (ok) {
        current_user = Usuario->text().trimmed();
        accept();
        return;
    }
    current_user.clear();
    Dialogs::error(this, Recusado);
    Senha->setFocus();
}

void TF_Login_Confirmacao::B_CancelaClick()
{
    conectou = false;
    current_user.clear();
    Senha->clear();
    reject();
}
