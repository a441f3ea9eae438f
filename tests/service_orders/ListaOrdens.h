#pragma once
#include "FixtureOrdens.h"
#include "Query.h"
#include "U_Ordem_Servico_Detalhe.h"
#include "UpdateSQL.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace FixtureOrdens {

// A stand-in for the list window: its company choice, its order query configured
// for the order record, and the record window it owns.
struct Lista {
    std::unique_ptr<QWidget> dono = std::make_unique<QWidget>();
    Query *q;
    UpdateSQL *u;
    TF_Ordem_Servico_Detalhe *det;

    Lista()
    {
        auto *empresa = new QComboBox(dono.get());
        empresa->setObjectName(QStringLiteral("DBLookupComboBox1"));
        empresa->addItem(QStringLiteral("( 01 ) METALÚRGICA ALFA LTDA"));
        q = new Query(dono.get(), QStringLiteral("Q_Ordem_Servico"));
        u = new UpdateSQL(dono.get());
        u->setObjectName(QStringLiteral("UpdateSQL_Ordem_Servico"));
        ConfiguraQueryOrdemServico(q, u, dono.get());
        q->setSql(FixtureOrdens::sqlListaOrdens());
        q->open();
        det = new TF_Ordem_Servico_Detalhe(dono.get());
    }
    void vaiPara(int sequencial)
    {
        ASSERT_TRUE(q->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), {sequencial}));
    }
    Field &f(const QString &nome) const { return q->fieldByName(nome); }
};

} // namespace FixtureOrdens
