/*
 * Drives the installed hand-over end to end: the test calls it with an item's data, and a handler
 * registered beforehand works the modal form that opens. The first pass checks the prefilled
 * fields, completes the form and saves; the second declines to save. After each pass the database
 * and the owner dialog's children are inspected, so the second count depends on the row stored by
 * the first.
 */
#include "FixtureSolicitacoes.h"
#include "InstalaSolicitacaoCompra.h"
#include "SolicitacaoDoItem.h"
#include "TDBDateEdit.h"
#include "TDBEdit.h"
#include "TDBRadioGroup.h"
#include "U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "U_Solicitacao_Compra_Usuario.h"

#include <QAbstractButton>
#include <QDialog>
#include <QToolButton>
#include <QTest>

using namespace FixtureSolicitacoes;
using Kind = Dialogs::Kind;

namespace {

// The requisition item's offer reaches the purchase request window through the
// installed hand-over, and nothing of the purchase request windows outlives it.
class Entrega : public Sessao {
protected:
    void SetUp() override
    {
        Sessao::SetUp();
        // Emptied before installing, so the later assertion proves that this install filled the
        // hook and not an earlier test.
        AbreSolicitacaoDoItem() = nullptr;
        InstalaSolicitacaoCompra();
        dono = std::make_unique<QDialog>();
        dono->setObjectName(QStringLiteral("F_Item_Teste"));
    }
    void TearDown() override
    {
        AbreSolicitacaoDoItem() = nullptr;
        dono.reset();
        Sessao::TearDown();
    }
    std::unique_ptr<QDialog> dono;
};

TEST_F(Entrega, ItemShortOfStockOpensThePrefilledRequestAndReleasesIt)
{
    ASSERT_TRUE(AbreSolicitacaoDoItem());
    // Code 3 sorts after 1 although the name starts with AAA, so a default company picked by name
    // order could show 3 instead of the expected 1.
    exec(QStringLiteral("insert into vexor_fis.empresa (codigo_empresa, razao_social) values (3, 'AAA PRIMEIRA')"));
    bool abriu = false;
    s->onModal(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QDialog *w) {
        abriu = true;
        auto *d = qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->parentWidget()->isVisible()) << "the list only owns the data";
        EXPECT_EQ(d->AdrockDBRadioGroup1->value(), QStringLiteral("1"));
        EXPECT_EQ(d->DBEdit1->text(), QStringLiteral("1")) << "the company list's first row, by its text";
        EXPECT_EQ(d->DBEdit2->text(), QStringLiteral("6001"));
        EXPECT_EQ(d->DBEdit11->text(), QStringLiteral("10"));
        EXPECT_EQ(d->DBEdit12->text(), QStringLiteral("1"));
        EXPECT_EQ(d->MainTable->fieldByName(QStringLiteral("QUANTIDADE")).asFloat(), 2.5);

        d->DBEdit13->setFocus();
        QTest::keyClicks(d->DBEdit13, QStringLiteral("1"));
        d->AdrockDBDateTimeEdit2->setFocus();
        QTest::keyClicks(d->AdrockDBDateTimeEdit2, QDate::currentDate().addDays(2).toString(QStringLiteral("ddMMyyyy")));
        // Moves focus off the date editor before saving, since click() does not shift focus by
        // itself.
        d->DBEdit5->setFocus();
        d->B_Grava->click();
        EXPECT_FALSE(d->isVisible());
    });
    AbreSolicitacaoDoItem()(dono.get(), SolicitacaoDoItem{qlonglong(10), qlonglong(1), 2.5, qlonglong(6001)});
    EXPECT_TRUE(abriu);
    // With one row, each min() is simply that row's value; a null in any of them would turn the
    // whole concatenated text null.
    EXPECT_EQ(valor(QStringLiteral("select count(*) || ' ' || min(quantidade)::float8 || ' ' || min(aprovado)"
                                   " || ' ' || min(codigo_empresa) from vexor_mat.solicitacao_compra")),
              QStringLiteral("1 2.5 S 1"));
    // The owner is still alive here, so an empty search shows the window went away by itself, not
    // through its parent's destruction.
    EXPECT_TRUE(dono->findChildren<TF_Solicitacao_Compra_Usuario *>().isEmpty()) << "released after closing";

    // Closing without saving stores nothing and releases as well.
    s->onModal(QStringLiteral("F_Detalhe_Solicitacao_Compra_Usuario"), [&](QDialog *w) {
        // Registered before the click because the question appears while the click is still
        // running; the prefilled values alone count as altered data.
        s->expectMessage(Kind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"), Dialogs::No);
        qobject_cast<TF_Detalhe_Solicitacao_Compra_Usuario *>(w)->B_Sair->click();
    });
    AbreSolicitacaoDoItem()(dono.get(), SolicitacaoDoItem{qlonglong(10), qlonglong(1), 1, qlonglong(6002)});
    EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor_mat.solicitacao_compra")), QStringLiteral("1"));
    EXPECT_TRUE(dono->findChildren<TF_Solicitacao_Compra_Usuario *>().isEmpty());
}

} // namespace
