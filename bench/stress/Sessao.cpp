/*
 * Supports stress runs against a PostgreSQL server: it opens and renews sessions, builds the seed
 * data, answers dialogs from scripts and cuts connections on purpose. Sessions start in conecta,
 * which throws when it cannot connect or set up the session. Conexao retries that call and hands
 * the resulting handle to a Database object. Usuario takes the place of the person at the screen,
 * sorting what the application shows into errors and unexpected events for later checks.
 * Derrubador ends a backend or runs the restart command from its own thread after a delay, so a
 * caller can go on working meanwhile.
 */
#include "Sessao.h"

#include <cstdio>

#include "Database.h"
#include "U_Erro.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace Stress {

QString Servidor::conninfo() const
{
    // The three-argument form of arg substitutes in a single pass, so a percent sign inside one
    // value is not taken for another placeholder.
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres application_name=stress").arg(host, port, dbname);
}

// Runs the SQL and returns the first column of the first row. A command, an empty result and an
// SQL null all give a null QString, which toInt() turns into 0. Any status other than tuples or
// command success throws.
QString valor(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        // The text is copied before PQclear frees it. When libpq could return no result at all,
        // this message is empty and the connection's own message is used instead.
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro.empty() ? std::string(PQerrorMessage(c)) : erro);
    }
    QString v;
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return v;
}

// Discards the value but still throws on failure, through valor.
void executa(PGconn *c, const QString &sql)
{
    valor(c, sql);
}

// Returns the full count, while the printed sample stops at five rows: with 12 differences it
// prints 12, lists 5 and returns 12. It opens its own session through conecta, so it needs no
// Conexao.
int figurasDivergentes(const Servidor &s)
{
    PGconn *c = conecta(s);
    const int n = valor(c, QStringLiteral("select count(*) from vexor.figuras_divergentes()")).toInt();
    if (n > 0)
        std::printf("kept figures differing from their definitions: %d (%s)\n", n,
                    valor(c, QStringLiteral("select string_agg(figura || ' ' || chave, '; ') from "
                                            "(select * from vexor.figuras_divergentes() limit 5) d"))
                        .toUtf8()
                        .constData());
    PQfinish(c);
    return n;
}

PGconn *conecta(const Servidor &s)
{
    PGconn *c = PQconnectdb(s.conninfo().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // Copied first because PQfinish frees the buffer this message lives in.
        const std::string erro = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(erro);
    }
    // These settings belong to the session, so each new connection has to repeat them before it is
    // used.
    executa(c, QStringLiteral("select vexor.set_nls_parameters()"));
    executa(c, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
    return c;
}

QString sqlFixture()
{
    // The equipment rows form two trees: 10 holds 11, which holds 12 and 13, and 20 holds 21. Only
    // 21 has a row in recomendacoes. The orders built further down refer to the ids inserted here,
    // so changing an id means changing both places.
    QString sql = QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'EMPRESA UM');
insert into vexor_mat.tipo_movimentacao
  (codigo_tipo_movimentacao, descricao, operacao, informar_ordem_servico, ordem_servico) values
  (2, 'Requisição OS Manutenção Industrial', 'S', 1, 'I');
insert into vexor_mat.parametro_materiais (codigo_empresa, tp_mov_os_manut_industrial) values (1, 2);
insert into vexor_man.providencia_os (sequencial_providencia, codigo_providencia, descricao) values
  (1, 1, 'ISOLAR ÁREA'), (2, 2, 'AJUSTAR');
insert into vexor_man.seguranca_os (sequencial_seguranca, codigo_seguranca, descricao) values
  (1, 1, 'LUVAS'), (2, 2, 'CINTO');
insert into vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao) values
  (1, 1, 'CHOQUE ELÉTRICO'), (2, 2, 'ALTURA');
insert into vexor_man.prioridade_servico_os (sequencial_prioridade, codigo_prioridade, descricao) values
  (1, 1, 'URGENTE'), (2, 2, 'NORMAL');
insert into vexor_man.procedimento_padrao (sequencial_procedimento_padrao, codigo_procedimento_padrao, descricao)
  values (1, '0', 'PROCEDIMENTO GERAL');
insert into vexor_man.tipo_manutencao_os (sequencial_tipo_manutencao, codigo_tipo_manutencao, descricao)
  values (1, 1, 'CORRETIVA');
insert into vexor_rh.funcionario (codigo_funcionario, nome, username) values
  (1, 'JOSE REQUERENTE', 'POSTGRES'), (2, 'MARIA RESPONSAVEL', null);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (1, 'MANUTENÇÃO GERAL', 1), (100, 'LINHA DE ENVASE', 1), (900, 'ALMOXARIFADO DE RESERVA', 1);
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao,
                                        codigo_objeto_custo, sequencial_objeto_pai) values
  (1, 'TAG-001', 'CTE-001', 'BOMBA DE RECALQUE', 1, null),
  (10, 'TAG-P1', 'CTE-P1', 'LINHA 1', 100, null),
  (20, 'TAG-P2', 'CTE-P2', 'ESTANTE DE RESERVA', 1, null),
  (11, 'TAG-A', 'CTE-A', 'BOMBA A', 100, 10),
  (12, 'TAG-A1', 'CTE-A1', 'MOTOR DA BOMBA A', 100, 11),
  (13, 'TAG-A2', 'CTE-A2', 'SELO DA BOMBA A', 100, 11),
  (21, 'TAG-B', 'CTE-B', 'BOMBA B', 900, 20);
insert into vexor_man.recomendacoes (sequencial_objeto_industria, sequencial_seguranca, sequencial_providencia,
                                     sequencial_prioridade, sequencial_risco) values (21, 1, 1, 1, 1);
)SQL");
    // Hot orders, the order edited in its window, the one whose equipment is exchanged, the one closed.
    auto ordem = [](int seq, int equipamento, const QString &preEncerrado) {
        // The first arg fills both uses of %1, the id and the description, so 2002 becomes 'ORDEM
        // 2002'. The opening time is yesterday's midnight plus ten hours: a run at 08:00 on the
        // 15th gives 10:00 on the 14th, in the past whatever the hour of the run.
        return QStringLiteral(
                   "insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico,"
                   " descricao_ordem_servico, codigo_funcionario, codigo_objeto_custo, sequencial_objeto_industria,"
                   " sequencial_risco, sequencial_tipo_manutencao, sequencial_prioridade, sequencial_seguranca,"
                   " sequencial_providencia, sequencial_procedimento_padrao, data_abertura, normal_fixa, pre_encerrado,"
                   " usuario, codigo_empresa, codigo_responsavel_manutencao, observacao)"
                   " values (%1, 0, 'ORDEM %1', 1, 1, %2, 1, 1, 1, 1, 1, 1,"
                   " date_trunc('day', localtimestamp(0)) - interval '1 day' + interval '10 hours',"
                   " 'N', '%3', 'ABERTURA', 1, 2, 'ABERTA');\n")
            .arg(seq)
            .arg(equipamento)
            .arg(preEncerrado);
    };
    // These ids must stay clear of 2001 to 2003, which are added to the same table below.
    for (int i = 0; i < OrdensQuentes; ++i)
        sql += ordem(PrimeiraOrdemQuente + i, 1, QStringLiteral("0"));
    sql += ordem(2001, 1, QStringLiteral("0"));
    sql += ordem(2002, 11, QStringLiteral("1"));
    sql += ordem(2003, 1, QStringLiteral("1"));
    // The next value drawn is 100001, well above the fixed ids 2001 to 2003.
    sql += QStringLiteral("select setval('vexor_man.sq_ordem_servico', 100000);\n");
    return sql;
}

// ---- connection -------------------------------------------------------------------------------

Conexao::Conexao(const Servidor &s) : m_s(s)
{
    // Must exist before garante, which detaches and attaches through it.
    m_db = std::make_unique<Database>(QStringLiteral("Data_Base"));
    garante();
}

Conexao::~Conexao()
{
    // The Database goes first, so it never outlives the connection it was given.
    m_db.reset();
    if (m_pg)
        PQfinish(m_pg);
}

// Leaves m_pg connected and attached, or throws. A session that is inside a transaction is
// replaced even if it is healthy, so the caller always gets one with no work pending. Replacement
// brings a new backend, so a process id read earlier no longer applies.
void Conexao::garante()
{
    // libpq learns that the server ended the session only when it next talks to it.
    if (m_pg && PQstatus(m_pg) == CONNECTION_OK && PQtransactionStatus(m_pg) == PQTRANS_IDLE) {
        PQclear(PQexec(m_pg, "select 1"));
        if (PQstatus(m_pg) == CONNECTION_OK)
            return;
    }
    // Detached before PQfinish, so the Database is not left holding a closed handle.
    m_db->detach();
    if (m_pg)
        PQfinish(m_pg);
    m_pg = nullptr;
    // A restarting server takes a moment to accept connections again.
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            m_pg = conecta(m_s);
            break;
        } catch (const std::exception &) {
            // The limit is checked only after a failed attempt, so at least one is made and the
            // last may end later than 60 seconds. The final error then reaches the caller.
            if (t.elapsed() > 60000)
                throw;
            QThread::msleep(100);
        }
    }
    m_db->attach(m_pg);
}

// ---- the user -----------------------------------------------------------------------------------

Usuario &Usuario::instala()
{
    // The raw pointer is taken before the move empties u. Ownership passes to Dialogs, so the
    // returned reference is good only while that object stays installed.
    auto u = std::make_unique<Usuario>();
    Usuario *p = u.get();
    Dialogs::install(std::move(u));
    return *p;
}

// Errors are recorded and acknowledged with Ok, without consulting respostas. Other messages need
// an entry with exactly the same text; one without an entry is noted as unexpected and gets
// Cancel.
Dialogs::Button Usuario::message(QWidget *, Kind kind, const QString &text, int, const QString &)
{
    if (kind == Kind::Error) {
        erros << text;
        return Ok;
    }
    const auto it = respostas.constFind(text);
    if (it != respostas.cend())
        return *it;
    inesperados << QStringLiteral("mensagem: ") + text;
    return Cancel;
}

// Shows the window and runs its script directly instead of entering the dialog's own event loop,
// so the script itself has to close it. Scripts are looked up by object name.
int Usuario::execModal(QDialog *window)
{
    const QString nome = window->objectName();
    if (nome == QLatin1String("F_Erro")) {
        auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        erros << (memo ? memo->toPlainText() : QString());
        return QDialog::Accepted;
    }
    const auto it = roteiros.constFind(nome);
    if (it == roteiros.cend()) {
        inesperados << QStringLiteral("janela: ") + nome;
        return QDialog::Rejected;
    }
    // A copy, so the script stays valid even if roteiros changes while it runs.
    const auto roteiro = *it;
    // The script may delete the window; the guarded pointer then becomes null and the call reports
    // Rejected.
    QPointer<QDialog> w = window;
    window->setResult(QDialog::Rejected);
    window->show();
    QApplication::setActiveWindow(window);
    roteiro(window);
    if (w && w->isVisible()) {
        inesperados << QStringLiteral("janela deixada aberta: ") + nome;
        w->reject();
    }
    return w ? w->result() : QDialog::Rejected;
}

// True when a message tells the user something specific: blank text, the two generic sentences and
// anything containing a raw libpq status name fail. Trimming comes first, so " Erro desconhecido.
// " fails too.
bool legivel(const QString &mensagem)
{
    const QString m = mensagem.trimmed();
    return !m.isEmpty() && m != QLatin1String("Erro desconhecido.") && m != QLatin1String("Ocorreu um erro inesperado.")
           && !m.contains(QLatin1String("PGRES_"));
}

// ---- the killer ---------------------------------------------------------------------------------

Derrubador::Derrubador(const Servidor &s, int pid, int atrasoUs, bool reinicia)
{
    // Connected before the clock starts, so the delay is the delay.
    if (pid <= 0 && !reinicia)
        return; // a save timed without a kill
    PGconn *c = reinicia ? nullptr : PQconnectdb(s.conninfo().toUtf8().constData());
    // Copied into the lambda so the thread does not depend on the Servidor reference after the
    // constructor returns.
    const std::string comando = s.restartCmd.toStdString();
    m_thread = std::thread([this, c, pid, atrasoUs, reinicia, comando] {
        std::this_thread::sleep_for(std::chrono::microseconds(atrasoUs));
        if (reinicia) {
            m_disparou = std::system(comando.c_str()) == 0;
            return;
        }
        const QByteArray sql = QByteArrayLiteral("select pg_terminate_backend(") + QByteArray::number(pid) + ')';
        PGresult *r = PQexec(c, sql.constData());
        // Counts as fired only if the server answered true. A failed query or a process id it
        // could not signal leaves this false. Call espera before reading the flag, since this
        // thread writes it.
        m_disparou = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                     && QByteArray(PQgetvalue(r, 0, 0)) == "t";
        PQclear(r);
        PQfinish(c);
    });
}

void Derrubador::espera()
{
    // Not joinable when no thread was started or it was already joined, so repeated calls do
    // nothing.
    if (m_thread.joinable())
        m_thread.join();
}

Derrubador::~Derrubador()
{
    // The thread writes to this object, so it has to finish before the members go away.
    espera();
}

// Returns 1 for failure and 0 for success, so results can be summed. An incomplete run fails
// first, without printing. A control run is judged the other way round: with perdidos at 3 it
// passes, at 0 it fails, because it has to show that losses can be detected. Other runs ignore
// perdidos and look only at quebrou.
int vereditoEditores(bool controle, bool incompleto, int perdidos, bool quebrou, const char *oQue)
{
    if (incompleto)
        return 1;
    if (controle) {
        if (perdidos != 0)
            return 0;
        std::printf("  INVARIANT BROKEN: the control run lost nothing, so the run could not fail\n");
        return 1;
    }
    if (!quebrou)
        return 0;
    std::printf("  INVARIANT BROKEN: %s\n", oQue);
    return 1;
}

} // namespace Stress
