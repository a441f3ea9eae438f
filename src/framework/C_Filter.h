#pragma once
#include "BaseWindow.h"

class QToolButton;

// A small dialog with OK and Cancel on its tool strip. Enter moves to the next
// control except in a memo box. Subclasses record which button was pressed
// (the result of ShowModal is 1 after OK).
class TFilter : public BaseWindow {
    Q_OBJECT
public:
    explicit TFilter(QWidget *parent = nullptr);

    QToolButton *B_OK;
    QToolButton *B_Cancela;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
};
