#pragma once
#include "Recusa.h"
#include "Value.h"

#include <QByteArray>
#include <QString>
#include <exception>

class Query;
class ValidacaoEstoque;

// What the defaults and checks of a requisition item read besides the item row:
// the requisition header, the list's company and rights, and the item window's
// own state. The caller fills it; nothing here looks at a window.
struct ContextoItem {
    // The requisition.
    Value ano, numero;
    Value data;                // DATA
    Value empresa;             // CODIGO_EMPRESA
    QString tipoRequisicao;    // 'F' = for an employee
    int requerObjetoCusto = 0; // of the movement type
    QString atendida;          // "Sim", "Não", "Cancelada"
    Value usuarioCriacao;
    Value codigoBem, descricaoBem;           // the requisition's asset
    Value almoxarifadoOrigem, nomeAlmoxarifadoOrigem;
    bool transferencia = false;              // the record window shows the destination panel
    // The list.
    double empresaSelecionada = 0;           // company of the list's company box
    bool permiteAlterar = false;             // may still correct an attended requisition
    QString usuario;                         // database user
    // The item window.
    double funcionario = 0;                  // employee entry, 0 when empty
    bool exigeBem = false;                   // the asset panel is shown
    int plano = 0;                           // plano_contas_unificado
};

// A check refused the item: thrown out of the post so that the save's
// transaction is rolled back before the message is shown.
class RecusaItem : public std::exception {
public:
    explicit RecusaItem(Recusa r) : recusa(std::move(r)), m_utf8(recusa.mensagem.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    Recusa recusa;

private:
    QByteArray m_utf8;
};

// The defaults of a new requisition item and the checks before one is stored,
// in their order. Window-free: the record window calls them from its item
// query's events, whichever window posts the row (item window or approval).
namespace RegrasItemRequisicao {

// Cost object (the employee's, else the user's), key, approved quantity 0, the
// transfer's origin warehouse, the requisition's asset and creator.
void padroesNovoItem(Query &item, const ContextoItem &c);

struct Resultado {
    bool autoAprovado = false; // the user approves the material's group: the header's
                               // AUTORIZANTE is to be written in the same transaction
};

// Runs every check on the row being posted; converts the quantity, values it,
// approves it for an approver of its group. A refusal throws RecusaItem; a
// unit conversion that yields nothing throws Exception (an error, not a
// refusal). Ends with the locked stock and quota check, so it needs the save's
// transaction to be open and the item to be written in that same transaction.
Resultado verificaItem(Query &item, const ContextoItem &c, ValidacaoEstoque &validacao);

} // namespace RegrasItemRequisicao
