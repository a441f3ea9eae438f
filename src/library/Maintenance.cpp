#include "Maintenance.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "Dialogs.h"
#include "Errors.h"
#include "Guard.h"
#include "InstalaSolicitacaoCompra.h"
#include "PrivateFiles.h"
#include "Rotinas.h"
#include "Settings.h"
#include "SqlLog.h"
#include "TraducoesQt.h"
#include "Translations.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_Listagem5.h"
#include "U_Ordem_Servico.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>

namespace {
// A host that is not a Qt program gets an application object of our own.
QApplication *ownApplication = nullptr;
// True once DBSync took the host's session over; windows open only then.
bool sessaoAssumida = false;

template <typename T>
void destroy(T *&global)
{
    T *object = global;
    global = nullptr;
    delete object;
}
}

namespace Maintenance {

void inicia()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "maintenance";
        static char *argv[] = {name, nullptr};
        ownApplication = new QApplication(argc, argv);
    }
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library;
    // The list windows' print buttons build their listing reports.
    InstalaImpressaoListagem();
    // A requisition item short of stock can raise a purchase request.
    InstalaSolicitacaoCompra();
    // Dates are shown and typed as dd/mm/yyyy everywhere.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Statements slower than the installation's limit go to the log.
    bool ok = false;
    const int lento = Settings::value(QStringLiteral("slow_statement_ms")).toInt(&ok);
    if (ok)
        SqlLog::setSlowStatementMs(lento);
    // Qt's dialogs and menus speak the workplace's language, now and after DBSync.
    TraducoesQt::segueIdioma();
}

int idiomaDe(const QString &texto)
{
    bool ok = false;
    const int idioma = texto.trimmed().toInt(&ok);
    return ok && idioma >= 1 && idioma <= 3 ? idioma : 1;
}


}

// Runs when the host loads the library.
__attribute__((constructor)) static void carregaBiblioteca()
{
    Maintenance::inicia();
}

extern "C" void DBSync(std::intptr_t, void *pgconn, std::intptr_t)
{
    // The exception handler comes first, so a failure below is shown to the user;
    // no exception may travel into a host that is not C++.
    if (F_Erro)
        Guard::setHandler([](QObject *sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    sessaoAssumida = false;
    Guard::run(nullptr, [pgconn] {
        if (!DataModule_Library)
            throw Exception(QStringLiteral("O módulo de Manutenção já foi encerrado."));
        Database *db = DataModule_Library->Database1;
        db->closeDataSets();
        db->close();
        auto *handle = static_cast<PGconn *>(pgconn);
        if (!handle || PQstatus(handle) != CONNECTION_OK)
            throw Exception(QStringLiteral("A sessão do banco de dados entregue ao módulo de Manutenção não está aberta."));
        try {
            db->attach(handle);
            const QString texto = LeParametrosSessao();
            db->detach();
            DataModule_Library->substituiParametros(texto);
            db->attach(handle);
        } catch (...) {
            // No window may use a session that was only half taken over.
            if (db->attached())
                db->detach();
            throw;
        }
        const int idioma = Maintenance::idiomaDe(db->param("LANGUAGE"));
        DataModule_Library->setLanguageId(idioma);
        Translations::setLanguage(idioma);
        sessaoAssumida = true;
    });
}

extern "C" void Ex_F_Ordem_Servico(std::intptr_t, unsigned char modal)
{
    if (!sessaoAssumida) {
        // Said plainly, without the server: there is no session to ask.
        Guard::run(nullptr, [] {
            Dialogs::error(nullptr, QStringLiteral("O módulo de Manutenção não assumiu a sessão do banco de dados "
                                                   "(veja a mensagem anterior) e não pode ser aberto. "
                                                   "Feche o módulo e entre novamente."));
        });
        return;
    }
    Guard::run(nullptr, [modal] {
        // Attachments viewed in earlier runs that have ended are no longer open: they go now.
        try {
            PrivateFiles().removeEndedViews();
        } catch (const Exception &) {
            // a private folder that cannot be used is reported when a view needs it
        }
        F_Ordem_Servico = new TF_Ordem_Servico;
        F_Ordem_Servico->ExibirJanela(modal != 0);
    });
}

extern "C" void LibExit()
{
    sessaoAssumida = false;
    destroy(F_PesquisaGlobal);
    destroy(F_PesquisaGlobal2);
    destroy(F_PesquisaGlobal5);
    destroy(F_Erro);
    destroy(DataModule_Library);
    TraducoesQt::remove();
    Guard::setHandler({});
}
