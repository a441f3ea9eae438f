// Every update object of every window the library opens, found by name as any tool
// finds a named child: a second user changes the row between this user's read and
// save, and the save must be refused or keep both changes. The list of objects found
// is fixed here, so a new object fails until it is looked at.
#include "C_FiltroGlobal2.h"
#include "Database.h"
#include "Errors.h"
#include "PgTypes.h"
#include "Query.h"
#include "SqlWrite.h"
#include "TestDatabase.h"
#include "U_Encerramento_Ordem_Servico.h"
#include "U_Ordem_Servico.h"
#include "U_Prioridade_Servico.h"
#include "U_Procedimento_Padrao.h"
#include "U_Providencia.h"
#include "U_Requisicao_Novo.h"
#include "U_Risco_Servico.h"
#include "U_Seguranca.h"
#include "U_Solicitacao_Compra_Usuario.h"
#include "U_Tipo_Manutencao.h"
#include "UpdateSQL.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The demo data, small: every table the windows write has rows to fight over.
void carregaDemo()
{
    QDir dir(QStringLiteral(MAINT_SOURCE_DIR "/db/demo"));
    const QStringList arquivos = dir.entryList({QStringLiteral("[0-9]*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty());
    static const QRegularExpression orders(QStringLiteral("(?<!:):orders\\b")), historico(QStringLiteral("(?<!:):historico\\b"));
    for (const QString &a : arquivos) {
        QFile f(dir.filePath(a));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString sql = QString::fromUtf8(f.readAll());
        sql.replace(orders, QStringLiteral("40")).replace(historico, QStringLiteral("2"));
        // One script is one transaction here: no VACUUM (the statistics do not matter).
        static const QRegularExpression vacuum(QStringLiteral("^\\s*VACUUM[^;]*;"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        sql.remove(vacuum);
        try {
            TestDatabase::instance().exec(sql);
        } catch (const std::exception &e) {
            FAIL() << a.toStdString() << ": " << e.what();
        }
    }
}

// A value another than `v`, of the same kind.
Value outro(const Value &v, int passo)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Value(v.toLongLong() + passo);
    case QMetaType::Double:
        return Value(v.toDouble() + passo);
    case QMetaType::QDate:
        return Value(v.toDate().addDays(passo));
    case QMetaType::QDateTime:
        return Value(v.toDateTime().addDays(passo));
    case QMetaType::QString: {
        QString s = v.toString();
        if (s.isEmpty())
            return Value(QStringLiteral("G%1").arg(passo));
        s[0] = s[0] == QLatin1Char('A' + passo) ? QLatin1Char('Z') : QLatin1Char('A' + passo);
        return Value(s);
    }
    default:
        return {};
    }
}

class GuardaConflito : public ::testing::Test {
protected:
    static void SetUpTestSuite() { carregaDemo(); }
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            conns[i] = TestDatabase::instance().connect();
            valorSql(conns[i], QStringLiteral("select vexor.set_nls_parameters()"));
            valorSql(conns[i], QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        }
        dbs[0] = std::make_unique<Database>(QStringLiteral("Data_Base"));
        dbs[0]->attach(conns[0]);
        dbs[1] = std::make_unique<Database>(QStringLiteral("Outro_Usuario"));
        dbs[1]->attach(conns[1]);
    }
    void TearDown() override
    {
        janelas.clear();
        for (auto &d : dbs)
            d.reset();
        for (PGconn *c : conns)
            PQfinish(c);
    }

    // Every window the library opens that keeps update objects of its own (record
    // windows are created by their lists).
    void abreJanelas()
    {
        const std::vector<std::function<QWidget *()>> fabricas = {
            [] { return new TF_Ordem_Servico; },       [] { return new TF_Encerramento_Ordem_Servico; },
            [] { return new TF_Prioridade_Servico; },  [] { return new TF_Procedimento_Padrao; },
            [] { return new TF_Providencia; },         [] { return new TF_Risco_Servico; },
            [] { return new TF_Seguranca; },           [] { return new TF_Tipo_Manutencao; },
            [] { return new TF_Requisicao_Novo; },     [] { return new TF_Solicitacao_Compra_Usuario; },
            [] { return new TF_FiltroGlobal2; },
        };
        for (const auto &f : fabricas)
            janelas.emplace_back(f());
    }

    struct Achado {
        QString nome; // window / update object
        UpdateSQL *u;
        Query *dono;
    };
    std::vector<Achado> achados()
    {
        std::vector<Achado> out;
        for (const auto &j : janelas)
            for (UpdateSQL *u : j->findChildren<UpdateSQL *>()) {
                Query *dono = nullptr;
                for (Query *q : j->findChildren<Query *>())
                    if (q->updateObject() == u)
                        dono = q;
                QObject *janela = u->parent();
                while (janela && !janela->isWidgetType())
                    janela = janela->parent();
                out.push_back({(janela ? janela->objectName() : QString()) + u'/' + u->objectName(), u, dono});
            }
        return out;
    }

    // One user's copy of a stored row of the object's table, written through the object.
    struct Copia {
        Copia(const QString &alias, UpdateSQL *u, const QString &tabela, const QString &ordem)
        {
            q.setDatabaseName(alias);
            q.setSqlText(QStringLiteral("SELECT * FROM %1 ORDER BY %2 LIMIT 1").arg(tabela, ordem));
            q.setUpdateObject(u);
            q.open();
        }
        void grava()
        {
            Database &d = *q.database();
            d.startTransaction();
            try {
                q.applyUpdates();
                d.commit();
            } catch (...) {
                d.rollback();
                q.cancelUpdates();
                throw;
            }
            q.commitUpdates();
        }
        Query q;
    };

    PGconn *conns[2] = {nullptr, nullptr};
    std::unique_ptr<Database> dbs[2];
    std::vector<std::unique_ptr<QWidget>> janelas;
};

TEST_F(GuardaConflito, TodoObjetoDeAtualizacaoRecusaOuGuardaAsDuasAlteracoes)
{
    abreJanelas();
    QStringList nomes, semGuarda;
    for (const Achado &a : achados()) {
        nomes << a.nome;
        SCOPED_TRACE(a.nome.toStdString());
        if (!a.u->guarded()) {
            EXPECT_FALSE(a.u->unguardedReason().trimmed().isEmpty()) << "an unguarded object says why";
            semGuarda << a.nome;
            continue;
        }
        const SqlWrite m = SqlWrite::parse(a.u->modifySql.join(u'\n'));
        ASSERT_EQ(m.kind, SqlWrite::Kind::Update) << "a modify the guard can read";
        ASSERT_FALSE(m.sets.isEmpty());
        ASSERT_FALSE(m.condition.isEmpty());
        const QString tabela = m.table.section(u' ', 0, 0);
        // The key is what the condition names.
        static const QRegularExpression velho(QStringLiteral(":OLD_([A-Za-z_0-9]+)"), QRegularExpression::CaseInsensitiveOption);
        QStringList chave;
        for (auto it = velho.globalMatch(m.condition); it.hasNext();)
            chave << it.next().captured(1);
        ASSERT_FALSE(chave.isEmpty());

        // The second user changes a column the object writes; this user then another one.
        Copia meu(QStringLiteral("Data_Base"), a.u, tabela, chave.join(u','));
        Copia dele(QStringLiteral("Outro_Usuario"), a.u, tabela, chave.join(u','));
        ASSERT_FALSE(meu.q.isEmpty()) << tabela.toStdString() << " has no row to try";
        QString colunaDele, colunaMinha;
        Value valorDele, valorMeu;
        for (const SqlWrite::Assignment &s : m.sets) {
            // Columns written from their own field: what a user types there is what is stored.
            Field *f = dele.q.findField(s.column);
            if (!f || chave.contains(s.column, Qt::CaseInsensitive) || s.parameter.compare(s.column, Qt::CaseInsensitive) != 0)
                continue;
            const Value novo = outro(f->value(), 1);
            if (!novo.isValid())
                continue;
            const bool primeira = colunaDele.isEmpty();
            Copia &quem = primeira ? dele : meu;
            const Value antes = quem.q.fieldByName(s.column).value();
            quem.q.edit();
            quem.q.fieldByName(s.column).setValue(primeira ? novo : outro(antes, 2));
            quem.q.post();
            if (primeira) {
                try {
                    dele.grava(); // a value the table refuses: try the next column
                } catch (const EDatabaseError &) {
                    continue;
                }
                colunaDele = s.column;
                valorDele = dele.q.fieldByName(s.column).value();
            } else {
                colunaMinha = s.column;
                valorMeu = meu.q.fieldByName(s.column).value();
                break;
            }
        }
        if (colunaDele.isEmpty()) {
            ADD_FAILURE() << "no column the second user could change";
            continue;
        }
        if (colunaMinha.isEmpty()) { // one column only: both users change it
            colunaMinha = colunaDele;
            meu.q.edit();
            meu.q.fieldByName(colunaMinha).setValue(outro(meu.q.fieldByName(colunaMinha).value(), 2));
            meu.q.post();
            valorMeu = meu.q.fieldByName(colunaMinha).value();
        }

        bool recusado = false;
        try {
            meu.grava();
        } catch (const ERecordChanged &) {
            recusado = true;
        } catch (const EDatabaseError &e) {
            recusado = true; // the table's own rule refused this user's value: nothing written either
            ADD_FAILURE() << "refused by the table, not by the guard: " << e.message().toStdString();
        }
        Copia agora(QStringLiteral("Outro_Usuario"), a.u, tabela, chave.join(u','));
        EXPECT_TRUE(pgtypes::equal(agora.q.fieldByName(colunaDele).value(), valorDele))
            << colunaDele.toStdString() << ": the second user's change was overwritten";
        if (!recusado)
            EXPECT_TRUE(pgtypes::equal(agora.q.fieldByName(colunaMinha).value(), valorMeu))
                << colunaMinha.toStdString() << ": saved, yet this user's change is not stored";

        // Deleting the row the second user changed since is refused too.
        Copia apaga(QStringLiteral("Data_Base"), a.u, tabela, chave.join(u','));
        dele.q.close();
        dele.q.open();
        dele.q.edit();
        dele.q.fieldByName(colunaDele).setValue(outro(valorDele, 3));
        dele.q.post();
        dele.grava();
        apaga.q.remove();
        EXPECT_THROW(apaga.grava(), ERecordChanged);
    }
    // Every update object of the library: a new one is looked at before it joins this list.
    const QStringList esperados = {
        QStringLiteral("F_Ordem_Servico/UpdateSQL_Ordem_Servico"),
        QStringLiteral("F_Ordem_Servico_Detalhe/UPD_Servico_Terceiro"),
        QStringLiteral("F_Servico_Terceiro/UPD_Item_Servico_Terceiro"),
        QStringLiteral("F_Ordem_Servico_Detalhe/UPD_MaoObra"),
        QStringLiteral("F_Encerramento_Ordem_Servico/uptTransferenciaAtivo"),
        QStringLiteral("F_Encerramento_Ordem_Servico/updAnaliseFalha"),
        QStringLiteral("F_Prioridade_Servico/UpdateSQL1"),
        QStringLiteral("F_Procedimento_Padrao/UpdateSQL1"),
        QStringLiteral("F_Procedimento_Padrao_Detalhe/UPD_EtapasProcedimento"),
        QStringLiteral("F_Providencia/UpdateSQL1"),
        QStringLiteral("F_Risco_Servico/UpdateSQL1"),
        QStringLiteral("F_Seguranca/UpdateSQL1"),
        QStringLiteral("F_Tipo_Manutencao/UpdateSQL1"),
        QStringLiteral("F_Requisicao_Novo/UpdateSQL1"),
        QStringLiteral("F_Requisicao_Novo_Detalhe/UpdateSQL1"),
        QStringLiteral("F_Solicitacao_Compra_Usuario/UPD_MainTable"),
        QStringLiteral("F_Solicitacao_Compra_Usuario/UPD_Criterio_Filtro2"),
        QStringLiteral("PaginaAnexos/UPD_Anexos"),
        QStringLiteral("F_FiltroGlobal2/UPD_Criterio"),
    };
    EXPECT_EQ(nomes.join(u'\n').toStdString(), esperados.join(u'\n').toStdString());
    // Only the filter criteria, which live in memory, go without the guard.
    EXPECT_EQ(semGuarda, (QStringList{QStringLiteral("F_Solicitacao_Compra_Usuario/UPD_Criterio_Filtro2"),
                                      QStringLiteral("F_FiltroGlobal2/UPD_Criterio")}));
}

} // namespace
