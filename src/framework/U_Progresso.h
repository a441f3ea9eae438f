#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of long work (a search, an export, a printout): what was done so far and
// "Cancelar". Closing it is cancelling too. TrabalhoLongo shows and updates it.
class TF_Progresso : public QDialog {
    Q_OBJECT
public:
    explicit TF_Progresso(QWidget *parent, const QString &titulo);

    // total 0: the end is unknown (the bar just moves).
    void mostra(const QString &texto, int feitos, int total);
    bool cancelado() const { return m_cancelado; }

    QLabel *L_Progresso;
    QProgressBar *PB_Progresso;
    QPushButton *B_Cancelar;

protected:
    void reject() override;

private:
    bool m_cancelado = false;
};
