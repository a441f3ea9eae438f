// The data layer sends every statement through PQexecParams (PQsendQueryParams
// under a wait hook); this program defines both, and its definitions pass each
// statement on to libpq's. They note the row lock of the stock or quota check,
// send it without FOR UPDATE when the locks are switched off, and hold the COMMIT
// of a transaction that ran it.
#include "Travas.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <string>
#include <thread>

namespace {
std::atomic<bool> g_desligadas{false};
std::atomic<int> g_segura{0};
std::atomic<bool> g_travou{false}; // the open transaction ran the check's lock
std::atomic<long> g_vistas{0}, g_desligadasContagem{0};
// libpq's PQexecParams may call PQsendQueryParams through this program's definition:
// a statement is looked at once.
thread_local bool t_dentro = false;

using Exec = PGresult *(*)(PGconn *, const char *, int, const Oid *, const char *const *, const int *, const int *, int);
using Send = int (*)(PGconn *, const char *, int, const Oid *, const char *const *, const int *, const int *, int);

template <typename F>
F real(const char *nome)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

// The statement as it goes out (empty: unchanged), after what it asks of this program.
std::string antesDeEnviar(const char *sql)
{
    if (!sql)
        return {};
    if (std::strcmp(sql, "COMMIT") == 0) {
        if (g_travou.exchange(false) && g_segura > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(g_segura));
        return {};
    }
    if (std::strcmp(sql, "ROLLBACK") == 0) {
        g_travou = false;
        return {};
    }
    // The stock and quota rows are locked by one server routine, in its one order.
    const char *rotina = nullptr;
    for (const char *r : {"vexor_mat.trava_estoque_cota(", "vexor_mat.trava_requisicao("})
        if (std::strstr(sql, r))
            rotina = r;
    if (!rotina)
        return {};
    g_travou = true;
    ++g_vistas;
    if (!g_desligadas)
        return {};
    ++g_desligadasContagem;
    // The same one row from the same parameters, without the locks.
    std::string s(sql);
    s.replace(s.find(rotina), std::strlen(rotina), "num_nulls(");
    return s;
}
} // namespace

namespace Stress {
void desligaTravas()
{
    g_desligadas = true;
}
void seguraCommit(int ms)
{
    g_segura = ms;
}
long travasVistas()
{
    return g_vistas;
}
long travasDesligadas()
{
    return g_desligadasContagem;
}
} // namespace Stress

extern "C" __attribute__((visibility("default"))) PGresult *
PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes, const char *const *paramValues,
             const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const Exec f = real<Exec>("PQexecParams");
    const std::string outro = t_dentro ? std::string() : antesDeEnviar(command);
    const bool fora = !t_dentro;
    t_dentro = true;
    PGresult *r = f(conn, outro.empty() ? command : outro.c_str(), nParams, paramTypes, paramValues, paramLengths,
                    paramFormats, resultFormat);
    t_dentro = !fora;
    return r;
}

extern "C" __attribute__((visibility("default"))) int
PQsendQueryParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes, const char *const *paramValues,
                  const int *paramLengths, const int *paramFormats, int resultFormat)
{
    static const Send f = real<Send>("PQsendQueryParams");
    const std::string outro = t_dentro ? std::string() : antesDeEnviar(command);
    return f(conn, outro.empty() ? command : outro.c_str(), nParams, paramTypes, paramValues, paramLengths,
             paramFormats, resultFormat);
}
