/*
 * Adapts TRecordWindow to translated texts and to an exit handler that runs ahead of the inherited
 * action. B_NovoClick and B_GravaClick both call ExecutaOnExit and then the base method, and a
 * flag set in the constructor asks the base class for the same on closing.
 */
#include "C_DetailGrid5.h"

#include "Translations.h"

#include <QAction>
#include <QToolButton>

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent) : TRecordWindow(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    m_executaOnExitAoFechar = true;
    // Qt::Key_Return is the main Return key; the keypad's Enter has a code of its own,
    // Qt::Key_Enter, and is not covered by this shortcut.
    Modifica1->setShortcut(QKeySequence(Qt::Key_Return));
    Translations::follow(this, [this] {
        const QString novo = tr3(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
        const QString sair = tr3(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
        B_Novo->setText(novo);
        Novo1->setText(novo);
        B_Sair->setText(sair);
        Sair1->setText(sair);
        Adiciona1->setText(tr3(QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")));
        Exclui1->setText(tr3(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")));
    });
}

void TF_DetailGrid5::ExcluiRegistro(Query *MTable, bool Pergunta, Dialogs::Button Retorno)
{
    // With Pergunta false no dialog appears and Retorno decides: left at its default Yes, the row
    // is deleted at once, while another value ends the call.
    const Dialogs::Button resposta =
        Pergunta ? Dialogs::confirm(this, tr3(QStringLiteral("Deseja excluir registro?"),
                                              QStringLiteral("Desea borrar el registro?"),
                                              QStringLiteral("Do you delete record?")))
                 : Retorno;
    if (resposta != Dialogs::Yes)
        return;
    excluiSemPerguntar(MTable);
}

void TF_DetailGrid5::ExecutaOnExit()
{
    executaOnExit(false);
}

void TF_DetailGrid5::B_NovoClick()
{
    // If the exit handler throws, the inherited method is not reached and no new record is begun.
    ExecutaOnExit();
    TRecordWindow::B_NovoClick();
}

void TF_DetailGrid5::B_GravaClick()
{
    // Saving first would leave out whatever the exit handler still changes in the record.
    ExecutaOnExit();
    TRecordWindow::B_GravaClick();
}

QString TF_DetailGrid5::perguntaGravar() const
{
    return tr3(QStringLiteral("Dados alterados. Deseja gravar o registro?"), QStringLiteral("Desea gravar el registro?"),
               QStringLiteral("Do you save record?"));
}
