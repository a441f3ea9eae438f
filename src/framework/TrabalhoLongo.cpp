#include "TrabalhoLongo.h"

#include "Database.h"
#include "Dialogs.h"
#include "Errors.h"
#include "U_Progresso.h"

#include <QApplication>
#include <QCursor>

namespace {
TrabalhoLongo *s_atual = nullptr;
int s_atrasoMs = 1000;
// How often events run while the work goes on: the window stays alive, the work fast.
constexpr qint64 kIntervaloMs = 50;
}

TrabalhoLongo::TrabalhoLongo(QWidget *janela, const QString &titulo) : m_janela(janela), m_titulo(titulo)
{
    // Work of a window that is not shown (a report form) shows its progress over the active one.
    if (!m_janela || !m_janela->isVisible())
        m_janela = QApplication::activeWindow();
    if (s_atual) {
        m_externo = true;
        return;
    }
    s_atual = this;
    m_inicio.start();
    m_ultimo.start();
    Database::setWaitHook([this] {
        if (m_ultimo.elapsed() >= kIntervaloMs) {
            m_esperandoServidor = true;
            verifica();
            m_esperandoServidor = false;
        }
        return entregaCancelamento();
    });
}

TrabalhoLongo::~TrabalhoLongo()
{
    if (m_externo)
        return;
    Database::setWaitHook({});
    s_atual = nullptr;
    if (m_cursor)
        QApplication::restoreOverrideCursor();
    delete m_progresso;
}

void TrabalhoLongo::setAtrasoMs(int ms)
{
    s_atrasoMs = ms;
}

int TrabalhoLongo::atrasoMs()
{
    return s_atrasoMs;
}

bool TrabalhoLongo::emAndamento()
{
    return s_atual != nullptr;
}

void TrabalhoLongo::passo(int feitos, int total, const QString &unidade)
{
    TrabalhoLongo *t = s_atual;
    if (!t)
        return;
    t->m_feitos = feitos;
    t->m_total = total;
    t->m_unidade = unidade;
    // Events run every interval; the window also shows as soon as it is due, so short
    // work with no delay (tests) still shows it.
    if (t->m_ultimo.elapsed() >= kIntervaloMs || (!t->m_progresso && t->m_inicio.elapsed() >= s_atrasoMs))
        t->verifica();
    if (t->entregaCancelamento())
        throw Cancelled();
}

bool TrabalhoLongo::entregaCancelamento()
{
    // Once: the statements that undo the work (a rollback) must run as usual.
    if (m_entregue || !m_progresso || !m_progresso->cancelado())
        return false;
    m_entregue = true;
    return true;
}

QString TrabalhoLongo::texto() const
{
    if (m_esperandoServidor && Database::rowsRead() > 0)
        return QStringLiteral("%1 linhas lidas...").arg(Database::rowsRead());
    if (m_esperandoServidor)
        return QStringLiteral("Aguardando o servidor (%1 s)...").arg(m_inicio.elapsed() / 1000);
    if (m_unidade.isEmpty())
        return QStringLiteral("Processando...");
    if (m_total > 0)
        return QStringLiteral("%1 de %2 %3").arg(m_feitos).arg(m_total).arg(m_unidade);
    return QStringLiteral("%1 %2").arg(m_feitos).arg(m_unidade);
}

void TrabalhoLongo::verifica()
{
    m_ultimo.restart();
    if (!m_progresso && m_inicio.elapsed() >= s_atrasoMs) {
        m_progresso = new TF_Progresso(m_janela, m_titulo);
        m_progresso->mostra(texto(), m_feitos, m_total);
        // The hourglass stays on the other windows; this one keeps the pointer for "Cancelar".
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        m_cursor = true;
        Dialogs::instance().showProgress(m_progresso);
    }
    if (m_progresso) {
        m_progresso->mostra(texto(), m_feitos, m_total);
        // The window is modal: the other windows take no input meanwhile.
        QApplication::processEvents();
        return;
    }
    // Before the window shows, clicks wait: nothing may start under the running work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
