#pragma once
#include <QDialog>
#include <exception>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error window: shows the server's readable message for any exception that
// escapes a window's handler. Its Translate is the application's exception handler
// once DBSync ran.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    void Translate(QObject *sender, std::exception_ptr e);
    // The message of an exception as the user's code raised it.
    static QString mensagemDe(std::exception_ptr e);

    QPlainTextEdit *Memo1;
    QString sMensagemTecnica;
    QToolButton *SpeedButton1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;
    QLabel *Image1;
    QLabel *Image2;

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

private:
    void mostraMensagem(const QString &mensagem);
    void contabilizacaoInconsistente();
};

extern TF_Erro *F_Erro;
