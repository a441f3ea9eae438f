/*
 * Turns an exception into a window for the user. Translate extracts the technical text with
 * mensagemDe and picks a path: text containing CTB_ONLINE opens the list of accounting
 * inconsistencies, other text goes to the server for a readable version and is shown in this
 * dialog. The technical text stays in sMensagemTecnica, from where the popup menu can copy it.
 */
#include "U_Erro.h"

#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Null until a window is assigned, so test it before use.
TF_Erro *F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("F_Erro");
    setWindowTitle("Mensagem");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(460, 220);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    // Placed by hand outside the layout and lowered, so it lies behind the other widgets at the
    // size set just above.
    Image1->setGeometry(rect());
    Image1->lower();
    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Replaces the edit field's standard menu with PopupMenu1, opened by the handler connected
    // below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("&OK");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setMinimumWidth(80);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->addAction("Copiar informações técnicas");
    Copiarinformaestcnicas1->setObjectName("Copiarinformaestcnicas1");
    Fechar1 = PopupMenu1->addAction("Fechar");
    Fechar1->setObjectName("Fechar1");
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The action must belong to the dialog as well as to the menu, or Return would not close the
    // window while the menu is closed.
    addAction(Fechar1);

    auto *top = new QHBoxLayout;
    top->addWidget(Image2);
    top->addWidget(Memo1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    Guard::connect(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
    Guard::connect(Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(); });
    Guard::connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this](bool) { Copiarinformaestcnicas1Click(); });
    Guard::connect(Memo1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
}

// Rethrows the exception to find its type, so `e` must hold one: rethrowing a null pointer is
// undefined. The database type is caught first because it carries a code and a detail that the
// general handlers would drop. State 23505, message "duplicate key" and detail "Key (id)=(7)" give
// "23505: duplicate key", a line break, then "DETAIL:  Key (id)=(7)".
QString TF_Erro::mensagemDe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EDatabaseError &ex) {
        // The server's error code and detail belong to the technical text: the readable
        // message is made from the detail (the key and value of a violated constraint),
        // and whoever gets the copied text needs both. The code goes first, as the
        // server's verbose form has it, so the readable-message routine drops it.
        QString texto = ex.sqlState().isEmpty() ? ex.message() : ex.sqlState() + QStringLiteral(": ") + ex.message();
        if (!ex.detail().isEmpty())
            texto += QStringLiteral("\nDETAIL:  ") + ex.detail();
        return texto;
    } catch (const Exception &ex) {
        return ex.message();
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

// The choice rests on the message text alone, so the marker must survive whatever mensagemDe
// builds.
void TF_Erro::Translate(QObject *, std::exception_ptr e)
{
    const QString mensagem = mensagemDe(e);
    if (mensagem.contains(QLatin1String("CTB_ONLINE")))
        contabilizacaoInconsistente();
    else
        mostraMensagem(mensagem);
}

void TF_Erro::mostraMensagem(const QString &mensagem)
{
    // Kept before the server rewrites the text, since the memo receives only the readable version.
    sMensagemTecnica = mensagem;
    Query q(nullptr, "Q_MensagemErro");
    q.setSqlText("select vexor_pkg_erro.mensagem_erro(:1) mensagem from dual");
    q.paramByName("1").setAsString(mensagem);
    q.open();
    Memo1->setPlainText(q.fieldByName("mensagem").asString());
    q.close();
    Dialogs::instance().execModal(this);
}

// The server's accounting rejected a posting: list what it found instead of the
// message, then clear the list on the server whatever happened in between.
void TF_Erro::contabilizacaoInconsistente()
{
    Query bloco(nullptr, "Q_Contabilizacao");
    bloco.setSqlText("select vexor_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
    bloco.execSql();
    // Holds a failure of the window or its query so that the clearing statements below still run;
    // it is rethrown once they are done.
    std::exception_ptr falha;
    try {
        auto janela = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(parentWidget());
        // The window's constructor sets the SQL without opening it. The rows are read here, after
        // grava_inconsistencia has run, and an empty result shows no window.
        janela->Q_Inconsistencia->close();
        janela->Q_Inconsistencia->open();
        if (!janela->Q_Inconsistencia->isEmpty())
            Dialogs::instance().execModal(janela.get());
    } catch (...) {
        falha = std::current_exception();
    }
    bloco.setSqlText("select vexor_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
    bloco.execSql();
    bloco.setSqlText("DELETE FROM VEXOR_FIS.INCONSISTENCIA_CONTABILIZACAO");
    bloco.execSql();
    if (falha)
        std::rethrow_exception(falha);
}

// Shared by the OK button and Fechar1; accept ends the modal run started in mostraMensagem.
void TF_Erro::SpeedButton1Click()
{
    accept();
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QStringList linhas;
    // The memo's text ends with a line break of its own, as a memo's lines do.
    linhas << "****** Mensagem Exibida ******" << Memo1->toPlainText() + '\n' << QString()
           << "****** Mensagem Técnica ******" << sMensagemTecnica;
    // The memo's own break, the separator and the empty entry add up to two blank lines between
    // the shown message and the technical heading.
    Dialogs::instance().setClipboardText(linhas.join('\n') + '\n');
}
