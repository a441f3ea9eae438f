#pragma once
#include "Dialogs.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <random>
#include <thread>

class Database;

// What the stress runs share: the server's address, the fixture, a session as the
// host opens it, the scripted user and the session killer.
namespace Stress {

struct Servidor {
    QString host, port, dbname;
    QString restartCmd; // stops and starts the server (once, during the killed sessions)
    QString conninfo() const;
};

// A new connection set up as the workplace's: NLS parameters and company 1. Throws on failure.
PGconn *conecta(const Servidor &s);
// First value of the first row ("" for none); throws std::runtime_error on a server error.
QString valor(PGconn *c, const QString &sql);
void executa(PGconn *c, const QString &sql);
// Kept figures (reservations, balances, average costs, list rows) that differ
// from their definitions, printed; their count.
int figurasDivergentes(const Servidor &s);

// Registers, equipment and orders of both runs (the database holds only the schema).
QString sqlFixture();
// Hot orders of the concurrent editors: keys 1001..1010.
constexpr int PrimeiraOrdemQuente = 1001;
constexpr int OrdensQuentes = 10;

// The workplace's connection "Data_Base" on a connection of our own, replaced when lost.
class Conexao {
public:
    explicit Conexao(const Servidor &s);
    ~Conexao();
    // A usable connection: reconnects (waiting for a restarting server) when the last one died.
    void garante();
    PGconn *pg() const { return m_pg; }
    int pid() const { return PQbackendPID(m_pg); }

private:
    const Servidor &m_s;
    PGconn *m_pg = nullptr;
    std::unique_ptr<Database> m_db;
};

// The user, scripted: confirmations answered from a table, error and warning
// boxes recorded, modal windows driven by scripts, the error window read.
class Usuario : public Dialogs {
public:
    static Usuario &instala();

    QMap<QString, Button> respostas;                            // confirmation text -> answer
    QMap<QString, std::function<void(QDialog *)>> roteiros;      // window name -> script
    QStringList erros;      // every error shown (error window or error box)
    QStringList inesperados; // messages and windows nobody scripted

    Button message(QWidget *parent, Kind kind, const QString &text, int buttons, const QString &caption = {}) override;
    int execModal(QDialog *window) override;
    bool inputText(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    void openFile(const QString &) override {}
    void printFile(const QString &) override {}
    void setClipboardText(const QString &) override {}
    void beep() override {}
};

// Ends one server session from another connection after a delay: pg_terminate_backend,
// or (once) a restart of the whole server.
class Derrubador {
public:
    Derrubador(const Servidor &s, int pid, int atrasoUs, bool reinicia);
    ~Derrubador(); // waits for the thread
    void espera();
    bool disparou() const { return m_disparou; }

private:
    std::thread m_thread;
    std::atomic<bool> m_disparou{false};
};

// A message the user can read: says something, and not the generic fallbacks.
bool legivel(const QString &mensagem);

// The verdict of a run of concurrent editors (0 held, 1 broke): an edit left
// unaccounted fails it; a control run must lose updates, or the run could not
// fail; a guarded run fails on `quebrou`, saying `oQue`.
int vereditoEditores(bool controle, bool incompleto, int perdidos, bool quebrou, const char *oQue);

} // namespace Stress
