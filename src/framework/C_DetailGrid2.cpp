/*
 * Fills in what this record window does differently from TRecordWindow: menu texts, the delete
 * question and the save. Deleting and saving themselves stay with the base class, which is reached
 * after the question or the exit handler.
 */
#include "C_DetailGrid2.h"

#include "Dialogs.h"
#include "Translations.h"

#include <QAction>

TF_DetailGrid2::TF_DetailGrid2(QWidget *parent) : TRecordWindow(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    Translations::follow(this, [this] {
        Novo1->setText(tr3(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")));
        Sair1->setText(tr3(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")));
        Adiciona1->setText(tr3(QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")));
        Exclui1->setText(tr3(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")));
    });
}

void TF_DetailGrid2::ExcluiRegistro(Query *MTable)
{
    // Closing the question or giving another answer than Yes leaves the row alone.
    if (Dialogs::confirm(this, QStringLiteral("Deseja excluir registro?")) != Dialogs::Yes)
        return;
    excluiSemPerguntar(MTable);
}

void TF_DetailGrid2::Grava()
{
    // The exit handler comes before the inherited save, so what it does to the edited value is
    // part of what is saved.
    ExecutaOnExit();
    TRecordWindow::Grava();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    executaOnExit(true);
}

QString TF_DetailGrid2::perguntaGravar() const
{
    return QStringLiteral("Dados alterados. Deseja gravar o registro?");
}
