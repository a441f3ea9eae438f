#pragma once
#include "Recusa.h"
#include "Value.h"

#include <QObject>
#include <QString>
#include <optional>

class Query;
class ValidacaoEstoque;

// The writes of requisition approval, without widgets: who may approve an
// item, approving one item or all of a requisition against the consumption
// quotas, and marking the requisition approved. Each check of a quota and the
// write it guards run inside the caller's transaction with the quota row
// locked, so two approvers cannot both take the last of a quota.
class AprovacaoRequisicao : public QObject {
    Q_OBJECT
public:
    explicit AprovacaoRequisicao(QObject *parent = nullptr);

    void setDatabaseName(const QString &alias);

    // The requisition and the month whose quota period applies.
    struct Requisicao {
        Value ano, numero, empresa;
        int mes = 1;
    };
    struct Item {
        Value material, objetoCusto;
        bool controlaCota = false;
        Value almoxarifado;
        Value requisitada, aprovada; // as the approver read them: a change since refuses the write
    };

    // autoriza_requisicao = 1 for the user in the material's family and group.
    bool aprovador(const Value &grupo, const Value &familia, const QString &usuario);

    // Inside the caller's transaction: the approved quantity of the item,
    // after the checks (not above the requested quantity, within the quota),
    // and the requisition marked approved.
    std::optional<Recusa> aprovaItem(const Requisicao &r, const Item &item, double quantidade, const QString &usuario);
    // Inside the caller's transaction: approved quantity back to 0; the
    // requisition's authoriser stays. Both throw ERecordChanged when the item is
    // gone or no longer as read.
    void retiraAprovacao(const Requisicao &r, const Item &item);

    // Inside the caller's transaction: every item still at 0 that the user
    // approves gets its requested quantity, when the quotas hold all of them
    // (items of one quota count together); otherwise nothing is written.
    // The requisition is marked approved only when no item is left at 0.
    struct ResultadoTodos {
        std::optional<Recusa> recusa;
        int restantes = 0;
    };
    ResultadoTodos aprovaTodos(const Requisicao &r, const QString &usuario);

    // AUTORIZANTE := usuario and SITUACAO := 'A'.
    void Registra_Autorizante(const Requisicao &r, const QString &usuario);

private:
    Query *consulta(const QString &nome, const QStringList &sql);
    void gravaItem(const QString &nome, const Requisicao &r, const Item &item, const Value &quantidade);
    QString m_alias = QStringLiteral("Data_Base");
    ValidacaoEstoque *m_estoque;
};
