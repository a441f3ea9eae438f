/*
 * Extends the word-search dialog with a second grid that shows, for the highlighted material, its
 * available balance in the warehouses of one company. A move or layout change in the inherited
 * Query closes Q_Estoque, binds material and company again and reopens it, so the lower grid
 * tracks the upper one. When the dialog ends, done copies the material and the current stock row
 * into the public members, or clears them if it was not accepted. CodigoEmpresa is read at each
 * refresh, so it must be set before the search opens.
 */
#include "U_PesquisaMaterial.h"

#include "DBGrid.h"
#include "Guard.h"
#include "Query.h"
#include "Rotinas.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

TF_PesquisaMaterial::TF_PesquisaMaterial(QWidget *parent) : TF_PesquisaGlobal2(parent)
{
    setObjectName(QStringLiteral("F_PesquisaMaterial"));
    setWindowTitle(QStringLiteral("Pesquisa Material"));
    resize(760, 600);

    // The warehouse with most available stock first. A stock record without a
    // unit of its own shows the material's, so it is never left out.
    Q_Estoque = new ::Query(this, QStringLiteral("Q_Estoque"));
    // The inner joins start from ESTOQUE, so a warehouse without an active stock record for the
    // material is not listed. The balance is asked for today's date without the time, and equal
    // balances fall back to the warehouse code, which keeps the order stable.
    Q_Estoque->setSql({
        QStringLiteral("SELECT A.NOME,"),
        QStringLiteral("       A.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       A.CODIGO_EMPRESA,"),
        QStringLiteral("       EA.DESCRICAO ENDERECAMENTO,"),
        QStringLiteral("       U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA,"),
        QStringLiteral("       I.DESCRICAO DESCRICAO_IDENTIFICACAO,"),
        QStringLiteral("       (VEXOR.PERMISSAO_EMPRESA(A.CODIGO_EMPRESA)) PERMISSAO,"),
        QStringLiteral("       VEXOR_MAT_PKG_REQUISICAO_RESERVADO.SALDO_DISPONIVEL(:MATERIAL, A.CODIGO_ALMOXARIFADO,"
                       " TRUNC(LOCALTIMESTAMP(0))) ESTOQUE_DISPONIVEL"),
        QStringLiteral("  FROM VEXOR_MAT.ESTOQUE E"),
        QStringLiteral("  JOIN VEXOR_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
        QStringLiteral("  JOIN VEXOR_MAT.MATERIAL M ON M.CODIGO_MATERIAL = E.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral("         ON EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.UNIDADE_MEDIDA U"),
        QStringLiteral("         ON U.CODIGO_UNIDADE_MEDIDA = COALESCE(E.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA)"),
        QStringLiteral("  LEFT JOIN VEXOR_MAT.IDENTIFICACAO I ON I.CODIGO_IDENTIFICACAO = M.CODIGO_IDENTIFICACAO"),
        QStringLiteral(" WHERE E.CODIGO_MATERIAL = :MATERIAL"),
        QStringLiteral("   AND E.ATIVO = 1"),
        QStringLiteral("   AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY ESTOQUE_DISPONIVEL DESC, A.CODIGO_ALMOXARIFADO"),
    });

    GroupBox1 = new QGroupBox(QStringLiteral("Estoque Disponível"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *l = new QVBoxLayout(GroupBox1);
    DBGrid2 = new TDBGrid(GroupBox1, QStringLiteral("DBGrid2"));
    DBGrid2->setQuery(Q_Estoque);
    DBGrid2->setReadOnly(true);
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Código"), 70));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("NOME"), QStringLiteral("Almoxarifado"), 360));
    DBGrid2->addColumn(GridColumn::of(QStringLiteral("ESTOQUE_DISPONIVEL"), QStringLiteral("Disponível"), 110,
                                      QStringLiteral("0.00")));
    DBGrid2->setMinimumHeight(130);
    l->addWidget(DBGrid2);
    // Under the materials, above the OK and Cancel row.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, GroupBox1);

    // The inherited member Query hides the class of that name, hence ::Query. Both signals are
    // needed: the rows can change under a current row whose number stays the same.
    Guard::connect(Query, &::Query::currentChanged, this, [this](int) { atualizaEstoque(); });
    Guard::connect(Query, &::Query::layoutChanged, this, [this] { atualizaEstoque(); });
    // Picking a warehouse is choosing: any click on the stock list is OK.
    Guard::connect(DBGrid2, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { B_OK->click(); });
}

// For example 2.5 gives 2, 3.5 gives 4 and 3000000000 gives 2147483647. NaN and both infinities
// give 0, not a limit.
int TF_PesquisaMaterial::QuantidadeInteira(double disponivel)
{
    if (!std::isfinite(disponivel))
        return 0;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double inteiro = std::nearbyint(disponivel);
    // The limits are compared as doubles before the cast, because converting a double outside the
    // int range is undefined behaviour.
    if (inteiro >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (inteiro <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(inteiro);
}

// Takes the column named Material and otherwise the one ResultField points to; ResultField counts
// from 1, so 1 means field(0). An empty text means there is no row or no such column.
QString TF_PesquisaMaterial::materialDestacado() const
{
    if (!Query->active() || Query->isEmpty())
        return {};
    const Field *f = Query->findField(QStringLiteral("Material"));
    if (!f && ResultField >= 1 && ResultField <= Query->fieldCount())
        f = &Query->field(ResultField - 1);
    return f ? f->value().toString() : QString();
}

void TF_PesquisaMaterial::atualizaEstoque()
{
    const QString material = materialDestacado();
    // Closing the list keeps the previous material's balances from staying on screen beside an
    // empty search.
    if (material.isEmpty()) {
        Q_Estoque->close();
        return;
    }
    bool numero = false;
    const double codigo = material.toDouble(&numero);
    Q_Estoque->close();
    Q_Estoque->paramByName(QStringLiteral("MATERIAL")).setAsFloat(numero ? codigo : 0);
    Q_Estoque->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(CodigoEmpresa != 0 ? CodigoEmpresa : EmpresaAtual());
    Q_Estoque->open();
}

void TF_PesquisaMaterial::done(int r)
{
    if (r == QDialog::Accepted) {
        CodigoMaterial = materialDestacado();
        // m_estoqueVazio tells an empty list from a chosen warehouse whose balance is zero, since
        // QuantidadeMaterial is 0 in both cases.
        m_estoqueVazio = !Q_Estoque->active() || Q_Estoque->isEmpty();
        if (m_estoqueVazio) {
            CodigoAlmoxarifado.clear();
            QuantidadeMaterial = 0;
        } else {
            CodigoAlmoxarifado = Q_Estoque->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value().toString();
            QuantidadeMaterial = QuantidadeInteira(Q_Estoque->fieldByName(QStringLiteral("ESTOQUE_DISPONIVEL")).asFloat());
        }
    } else {
        CodigoMaterial.clear();
        CodigoAlmoxarifado.clear();
        QuantidadeMaterial = 0;
        m_estoqueVazio = true;
    }
    TF_PesquisaGlobal2::done(r);
}
