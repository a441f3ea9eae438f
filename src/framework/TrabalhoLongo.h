#pragma once
#include "U_Progresso.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QWidget;

// Long work the user can watch and stop: a search, an export, a printout. While a scope
// is alive, statements on the database poll it and the work reports its steps; once it
// has run for about a second the progress window (TF_Progresso, through Dialogs) shows
// what was done with "Cancelar". After a cancel the next statement is cancelled on the
// server, or the next step throws Cancelled: the caller undoes what it began.
// One at a time: a scope opened inside another adds nothing and reports to the outer one.
class TrabalhoLongo {
public:
    TrabalhoLongo(QWidget *janela, const QString &titulo);
    ~TrabalhoLongo();
    TrabalhoLongo(const TrabalhoLongo &) = delete;
    TrabalhoLongo &operator=(const TrabalhoLongo &) = delete;

    // A step of the running work ("1200 de 5000 linhas gravadas"); cheap enough to call per
    // row. Throws Cancelled once the user cancelled. Does nothing outside long work.
    static void passo(int feitos, int total, const QString &unidade);
    // Some long work is running (timers leave the windows alone meanwhile).
    static bool emAndamento();
    // How long work runs before its window shows (about a second; tests make it 0).
    static void setAtrasoMs(int ms);
    static int atrasoMs();

private:
    void verifica(); // lets events run, shows the window when due
    bool entregaCancelamento(); // true once, after the user cancelled
    QString texto() const;

    bool m_externo = false;
    QPointer<QWidget> m_janela;
    QString m_titulo, m_unidade;
    int m_feitos = 0, m_total = 0;
    bool m_esperandoServidor = false;
    bool m_cursor = false;
    bool m_entregue = false;
    QElapsedTimer m_inicio, m_ultimo;
    QPointer<TF_Progresso> m_progresso;
};
