/*
 * Builds a plain dialog window and a resizable variant that adds a close button, a window menu and
 * an Enter-key rule. In the variant, the Escape menu action calls Sair1Click, which clicks B_Sair,
 * whose handler calls the virtual B_SairClick, and that closes the window. The derived constructor
 * runs after the base one, so its object name and window flags replace those set there.
 */
#include "C_Form5.h"

#include "Guard.h"
#include "ToolStrip.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    Panel_Separator_1 = toolStrip().addBottomSeparator(QStringLiteral("Panel_Separator_1"));
}

void TF_Global_Form5::B_SairClick()
{
    close();
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    // Let the calling window repaint before this one is built.
    processPending();
    setObjectName(QStringLiteral("F_Single_Form5"));
    // setWindowFlags replaces the whole set, so the base's fixed-size hint is dropped here.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setEnterRule({.active = true, .gridColumn = true, .memoKeeps = true, .viewKeeps = true});

    B_Sair = toolStrip().addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    toolStrip().setLastButton(B_Sair);
    Guard::connect(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });

    PopupMenu3 = MenuItems::windowMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = MenuItems::addItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                               QKeySequence(Qt::Key_Escape));
    Guard::connect(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });
}

void TF_Single_Form5::Sair1Click()
{
    // Goes through the button, so a disabled B_Sair also stops Escape: click() does nothing on a
    // disabled button.
    B_Sair->click();
}
