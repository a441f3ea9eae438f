#pragma once
#include "BaseWindow.h"

class QAction;
class QFrame;
class QMenu;
class QToolButton;

// The second generation's plain window: as TF_Global_Form, with a white strip
// along the bottom of the buttons.
class TF_Global_Form5 : public BaseWindow {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_Separator_1;

    virtual void B_SairClick();
};

// A simple window of the second generation: Esc closes it; Enter moves to the
// next control, except in a memo box or a grid view that keeps Enter for itself
// (a plain grid moves its column).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    QToolButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    virtual void Sair1Click();
};
