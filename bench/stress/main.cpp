// The reliability run: concurrent editors of orders, of requisition items (requester
// against approver) and of purchase requests (requester against purchasing), each with
// the conflict guard and then a control run without it, the last units of a stock and the last of a quota taken by
// concurrent requisition items (each with a control run without the row lock), and
// killed sessions, against a database holding only the schema.
//
//     maint_stress all --host SOCK --port PORT --dbname DB [--sessions 20] [--edits 500]
//                  [--control-edits 100] [--item-sessions 10] [--rounds 30] [--control-rounds 10] [--hold-ms 100]
//                  [--saves 200] [--seed N] [--restart-cmd CMD]
//     maint_stress editors|control|items|items-control|requests|requests-control|stock|stock-control|quota|
//                  quota-control|killed ...
//                  one part only (the fixture must be loaded)
//
// Prints its figures; exits non-zero when an invariant broke.
#include "Concorrentes.h"
#include "Editores.h"
#include "Itens.h"
#include "Sessao.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>

using namespace Stress;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto opcao = [&](const QString &nome, const QString &padrao = {}) {
        const qsizetype i = args.indexOf(nome);
        return i > 0 && i + 1 < args.size() ? args[i + 1] : padrao;
    };
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: maint_stress all|editors|control|items|items-control|requests|requests-control|stock|stock-control|quota|quota-control|killed --host H --port P --dbname D ...\n");
        return 2;
    }
    const QString verbo = args[1];
    Servidor s{opcao(QStringLiteral("--host")), opcao(QStringLiteral("--port"), QStringLiteral("5432")),
               opcao(QStringLiteral("--dbname")), opcao(QStringLiteral("--restart-cmd"))};
    const int sessoes = opcao(QStringLiteral("--sessions"), QStringLiteral("20")).toInt();
    const int edicoes = opcao(QStringLiteral("--edits"), QStringLiteral("500")).toInt();
    const int controle = opcao(QStringLiteral("--control-edits"), QStringLiteral("100")).toInt();
    const int sessoesItens = opcao(QStringLiteral("--item-sessions"), QStringLiteral("10")).toInt();
    const int rodadas = opcao(QStringLiteral("--rounds"), QStringLiteral("30")).toInt();
    const int rodadasControle = opcao(QStringLiteral("--control-rounds"), QStringLiteral("10")).toInt();
    const int seguraMs = opcao(QStringLiteral("--hold-ms"), QStringLiteral("100")).toInt();
    const int salvamentos = opcao(QStringLiteral("--saves"), QStringLiteral("200")).toInt();
    const unsigned semente =
        opcao(QStringLiteral("--seed"), QString::number(QDateTime::currentMSecsSinceEpoch() % 100000)).toUInt();
    try {
        if (verbo == QLatin1String("editor"))
            return editor(s, opcao(QStringLiteral("--id")).toInt(), edicoes, args.contains(QStringLiteral("--no-check")));
        if (verbo == QLatin1String("concurrent-editor"))
            return editorConcorrente(s, args.contains(QStringLiteral("--requests")), opcao(QStringLiteral("--role")).toInt(),
                                     opcao(QStringLiteral("--id")).toInt(), edicoes, args.contains(QStringLiteral("--no-check")));
        if (verbo == QLatin1String("item-session"))
            return sessaoItens(s, args.contains(QStringLiteral("--quota")), args.contains(QStringLiteral("--no-lock")),
                               seguraMs);
        if (verbo == QLatin1String("all")) {
            PGconn *c = conecta(s);
            executa(c, sqlFixture());
            executa(c, sqlFixtureItens());
            executa(c, sqlFixtureConcorrentes());
            PQfinish(c);
        }
        int falhas = 0;
        // After each phase every kept figure still equals its definition.
        auto fase = [&](int f) {
            falhas += f + figurasDivergentes(s);
        };
        if (verbo == QLatin1String("all") || verbo == QLatin1String("editors"))
            fase(editores(s, app.applicationFilePath(), sessoes, edicoes, false));
        if (verbo == QLatin1String("all") || verbo == QLatin1String("control"))
            fase(editores(s, app.applicationFilePath(), sessoes, controle, true));
        const QString programa = app.applicationFilePath();
        const bool todos = verbo == QLatin1String("all");
        for (const bool solicitacoes : {false, true}) {
            const QString nome = solicitacoes ? QStringLiteral("requests") : QStringLiteral("items");
            if (todos || verbo == nome)
                falhas += concorrentes(s, programa, solicitacoes, sessoes, edicoes / 5, false);
            if (todos || verbo == nome + QStringLiteral("-control"))
                falhas += concorrentes(s, programa, solicitacoes, sessoes, controle, true);
        }
        if (todos || verbo == QLatin1String("stock"))
            fase(corrida(s, programa, false, sessoesItens, rodadas, false, seguraMs, semente));
        if (todos || verbo == QLatin1String("stock-control"))
            fase(corrida(s, programa, false, sessoesItens, rodadasControle, true, seguraMs, semente));
        if (todos || verbo == QLatin1String("quota"))
            fase(corrida(s, programa, true, sessoesItens, rodadas, false, seguraMs, semente));
        if (todos || verbo == QLatin1String("quota-control"))
            fase(corrida(s, programa, true, sessoesItens, rodadasControle, true, seguraMs, semente));
        if (verbo == QLatin1String("all") || verbo == QLatin1String("killed"))
            fase(quedas(s, salvamentos, semente));
        std::printf("stress: %s\n", falhas ? "FAILED" : "all invariants held");
        return falhas ? 1 : 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "stress: %s\n", e.what());
        return 1;
    }
}
