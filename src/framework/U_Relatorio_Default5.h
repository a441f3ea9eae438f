#pragma once
#include "U_Relatorio_Default.h"

// The second listing base: titled "Visualização", and the logo is also loaded
// before the page header prints.
class TF_Relatorio_Default5 : public TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QWidget *parent = nullptr);
};
