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

bool ProvaLogin(PGconn *sessao, const QString &usuario, const QString &senha)
{
    // An empty password would let libpq fall back to PGPASSWORD or a password file.
    if (!sessao || usuario.isEmpty() || senha.isEmpty())
        return false;
    const QByteArray host = PQhost(sessao) ? QByteArray(PQhost(sessao)) : QByteArray();
    const QByteArray porta = PQport(sessao), banco = PQdb(sessao);
    QByteArray nome = usuario.toUtf8(), segredo = senha.toUtf8();
    // Parameters one by one (never a connection string), so a typed name cannot add options.
    // A session that went encrypted keeps the password encrypted too.
    const char *chaves[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "application_name",
                            "sslmode", nullptr};
    const char *valores[] = {host.isEmpty() ? nullptr : host.constData(),
                             porta.constData(),
                             banco.constData(),
                             nome.constData(),
                             segredo.constData(),
                             "10",
                             "maintenance-login",
                             PQsslInUse(sessao) ? "require" : "prefer",
                             nullptr};
    PGconn *prova = PQconnectdbParams(chaves, valores, 0);
    Apaga(segredo);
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
        ok = sessao && ProvaLogin(sessao->handle(), Usuario->text().trimmed(), Senha->text());
    }
    conectou = ok;
    if (ok) {
        current_user = Usuario->text().trimmed();
        Senha->clear();
        accept();
        return;
    }
    current_user.clear();
    Dialogs::error(this, Recusado);
    Senha->setFocus();
    Senha->selectAll();
}

void TF_Login_Confirmacao::B_CancelaClick()
{
    conectou = false;
    current_user.clear();
    Senha->clear();
    reject();
}
