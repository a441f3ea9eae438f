/*
 * Builds a fixed-size dialog window and a resizable variant that can be left by button or by
 * Escape. Both routes meet in the virtual B_SairClick: the menu action clicks B_Sair, and the
 * button's handler calls it. A subclass that overrides B_SairClick therefore changes both at once.
 */
#include "C_Global_Form.h"

#include "Guard.h"
#include "ToolStrip.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

TF_Global_Form::TF_Global_Form(QWidget *parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("F_Global_Form"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
}

void TF_Global_Form::B_SairClick()
{
    close();
}

TF_Single_Form::TF_Single_Form(QWidget *parent) : TF_Global_Form(parent)
{
    // Let the calling window repaint before this one is built.
    processPending();
    setObjectName(QStringLiteral("F_Single_Form"));
    // Replaces the base's flags instead of adding to them; leaving out the fixed-size hint is what
    // makes this window resizable.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setEnterRule({.active = true, .gridColumn = true});

    B_Sair = toolStrip().addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    toolStrip().setLastButton(B_Sair);
    Guard::connect(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    PopupMenu3 = MenuItems::windowMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = MenuItems::addItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                               QKeySequence(Qt::Key_Escape));
    Guard::connect(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });
}

void TF_Single_Form::Sair1Click()
{
    // Clicking the button keeps Escape subject to its enabled state.
    B_Sair->click();
}
