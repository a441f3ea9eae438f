/*
 * Shows how far long work has come and records the wish to cancel it. The work reports each step
 * through mostra and has to ask cancelado() itself, since nothing here stops it. The button, Esc
 * and closing the window all end in reject.
 */
#include "U_Progresso.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TF_Progresso::TF_Progresso(QWidget *parent, const QString &titulo) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Progresso"));
    setWindowTitle(titulo);
    // The work processes events while it runs: nothing else may be clicked meanwhile.
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(420);
    L_Progresso = new QLabel(this);
    L_Progresso->setObjectName(QStringLiteral("L_Progresso"));
    PB_Progresso = new QProgressBar(this);
    PB_Progresso->setObjectName(QStringLiteral("PB_Progresso"));
    // A range of 0 to 0 makes Qt draw a busy bar, which stays until mostra receives a total.
    PB_Progresso->setRange(0, 0);
    PB_Progresso->setTextVisible(false);
    B_Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    connect(B_Cancelar, &QPushButton::clicked, this, [this] { reject(); });

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_Cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_Progresso);
    layout->addWidget(PB_Progresso);
    layout->addLayout(botoes);
}

void TF_Progresso::mostra(const QString &texto, int feitos, int total)
{
    if (L_Progresso->text() != texto)
        L_Progresso->setText(texto);
    if (total > 0) {
        if (PB_Progresso->maximum() != total)
            PB_Progresso->setRange(0, total);
        // QProgressBar ignores a value beyond its maximum, so 120 of 100 is cut to 100 and the bar
        // still fills up.
        PB_Progresso->setValue(qMin(feitos, total));
    } else if (PB_Progresso->maximum() != 0) {
        PB_Progresso->setRange(0, 0);
    }
}

// QDialog::reject is deliberately not called, since it would hide the dialog. The disabled button
// shows that the request was taken.
void TF_Progresso::reject()
{
    // The window stays until the work has stopped; the work closes it.
    m_cancelado = true;
    B_Cancelar->setEnabled(false);
    L_Progresso->setText(QStringLiteral("Cancelando..."));
}
