#pragma once
#include "BaseWindow.h"

class QAction;
class QMenu;
class QToolButton;

// The plain window: tool strip, caption "<Inserir um Título>" until a subclass
// sets its own, fixed border.
class TF_Global_Form : public BaseWindow {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget *parent = nullptr);

    virtual void B_SairClick();
};

// A simple window: sizeable, Esc closes it (PopupMenu3/Sair1 clicks B_Sair), and
// Enter moves to the next control (a plain grid moves its column instead).
class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget *parent = nullptr);

    QToolButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    virtual void Sair1Click();
};
