#pragma once
#include "C_Filter.h"

#include <QByteArray>
#include <QString>
#include <vector>
#include <libpq-fe.h>

class QLabel;
class QLineEdit;

// Asks for a user name and password before a requisition is deleted or approved,
// and proves them by opening a second connection to the server of the session as
// that user: the server decides, the password is neither kept nor compared here.
class TF_Login_Confirmacao : public TFilter {
    Q_OBJECT
public:
    explicit TF_Login_Confirmacao(QWidget *owner = nullptr);

    // True after a user name and password were proved.
    bool loginOk() const { return conectou; }
    // The user whose login was proved (empty otherwise).
    QString usuarioConfirmado() const { return current_user; }

    // Creates the window, shows it modally, releases it and returns loginOk().
    static bool confirma(QWidget *owner);

    QLabel *Label1;
    QLineEdit *Usuario;
    QLineEdit *Senha;

    void B_OKClick() override;
    void B_CancelaClick() override;

protected:
    void FormShow() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    bool conectou = false;
    QString current_user;
    bool m_usuarioPreenchido = false;
};

// The parameters of the login's connection: every parameter of the session `sessao`
// as libpq holds it (PQconninfo: server, port, database, TLS mode and certificates,
// channel binding...), with `usuario` and `senha` in place of the session's user
// and password, and a connection time limit when the session has none. The copies
// of the password are overwritten when it goes.
struct ParametrosLogin {
    ParametrosLogin(PGconn *sessao, const QString &usuario, const QString &senha);
    ~ParametrosLogin();
    ParametrosLogin(const ParametrosLogin &) = delete;
    ParametrosLogin &operator=(const ParametrosLogin &) = delete;
    // The value of `chave`; empty when it is not among them.
    QByteArray valor(const char *chave) const;

    std::vector<QByteArray> chaves, valores;
};

// Opens a connection to the server, port and database of `sessao` as `usuario`
// with `senha`, and closes it at once. True only when the server asked for the
// password and accepted it: a role the server lets in without one proves nothing.
// The server's message is dropped, so nothing about the password reaches a log.
bool ProvaLogin(PGconn *sessao, const QString &usuario, const QString &senha);
