/*
 * Checks the printing of service orders from the database to the PDF page. The seed rows are
 * inserted once, the orders to print are put in value list 1, and the report is run directly or
 * from the order list's button. Modal windows block their caller, so a test first registers a
 * handler with the scripted dialogs and then makes the call that opens the window. That handler
 * reads the preview, prints it to a PDF in the test's temporary folder and closes it. Afterwards
 * the text of the pages is searched line by line for captions and values.
 */
#include "DBGrid.h"
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "PdfTexto.h"
#include "Query.h"
#include "Report.h"
#include "ReportViewer.h"
#include "Rotinas.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "U_Ordem_Servico.h"
#include "U_Preview.h"
#include "U_ROrdemServicoNovo.h"
#include "U_Visualiza_Impressao_OS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFileInfo>
#include <unistd.h>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using Kind = Dialogs::Kind;

namespace {

// A maintenance world for the printout, keys fixed so tests can name them.
//
// Company 1 METALÚRGICA ALFA LTDA; cost objects 55 MANUTENÇÃO MECÂNICA, 60 UTILIDADES.
// Employees 10 JOSÉ DA SILVA (requester), 11 MARIA SOUZA and 12 PEDRO ALVES
// (responsibles), 13 ANA LIMA (bulletins).
// Equipment 700 LINHA-A carries 701 BOMBA-01 (CTE-701), which carries 711 MOTOR DA
// BOMBA (two characteristics) and 712 ACOPLAMENTO (none); 701 has its own flow,
// two tools and two preventive plans (1001 due 04/04/2024, 1002 due 01/05/2024);
// 703 VÁLVULA 03 has two plans whose first is not the next due; 705 COMPRESSOR-05
// has three attachments (a PDF, a text file and one without a name).
// Orders (key = number):
//   798, 800  earlier orders of 701 opened on 01/03/2024 09:00 (last intervention: 800)
//   801       open, 701, procedure P-10 (steps "1", "2", "10", "2a"), bulletins of
//             ANA LIMA (30 + 45 normal, 60 extra minutes) and MARIA SOUZA (20), a
//             requisition of 10 with 8 withdrawn and a return of 2, total stop 01:30
//   802       preventive of plan 1001 (alert 5 days), components, a lubrication
//   803       closed on 06/03/2024 17:45, equipment 703, failure analysis and an asset transfer
//   804       without equipment
//   805       open, equipment 705 (attachments)
QString sqlMundo()
{
    // Due dates in the expectations are last revision plus period: plan 1001 is 05/03/2024 + 30
    // days = 04/04/2024, and plan 1002 is 01/02/2024 + 90 days = 01/05/2024. Stop times are
    // fractions of a day: 0.0625 * 24 h = 01:30 and 0.5 = 12:00. Bulletin hours are minutes. A row
    // comes after the rows whose keys it carries, for instance equipment 700 before its child 701,
    // and a new row has to keep that order.
    return QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'METALÚRGICA ALFA LTDA');
insert into vexor_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, informar_ordem_servico, ordem_servico)
  values (2, 'Requisição OS Manutenção Industrial', 'S', 1, 'I');
insert into vexor_mat.parametro_materiais (codigo_empresa, tp_mov_os_manut_industrial) values (1, 2);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (55, 'MANUTENÇÃO MECÂNICA', 1), (60, 'UTILIDADES', 1);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa) values
  (10, 'JOSÉ DA SILVA', 'JSILVA', 1), (11, 'MARIA SOUZA', 'MSOUZA', 1),
  (12, 'PEDRO ALVES', null, 1), (13, 'ANA LIMA', null, 1);
insert into vexor_man.risco_servico_os (sequencial_risco, codigo_risco, descricao, exige_atr) values
  (103, 3, 'TRABALHO EM ALTURA', 'S'), (104, 4, 'RISCO ELÉTRICO', 'N');
insert into vexor_man.tipo_manutencao_os (sequencial_tipo_manutencao, codigo_tipo_manutencao, descricao, tipo_manutencao) values
  (201, 1, 'CORRETIVA', 'C'), (202, 2, 'PREVENTIVA', 'P'), (203, 3, 'LUBRIFICAÇÃO', 'P');
insert into vexor_man.prioridade_servico_os (sequencial_prioridade, codigo_prioridade, descricao) values
  (301, 1, 'URGENTE'), (302, 2, 'NORMAL');
insert into vexor_man.seguranca_os (sequencial_seguranca, codigo_seguranca, descricao) values
  (401, 1, 'LUVAS E ÓCULOS'), (402, 2, 'CINTO PARAQUEDISTA');
insert into vexor_man.providencia_os (sequencial_providencia, codigo_providencia, descricao) values
  (501, 1, 'TROCAR PEÇA'), (502, 2, 'AJUSTAR');
insert into vexor_man.procedimento_padrao (sequencial_procedimento_padrao, codigo_procedimento_padrao, descricao) values
  (601, '0', 'SEM PROCEDIMENTO'), (602, 'P-10', 'LUBRIFICAR MANCAIS');
insert into vexor_man.procedimento_padrao_item (sequencial_proc_padrao_item, sequencial_procedimento_padrao, ordem, descricao) values
  (6021, 602, '2', 'Remover a tampa do mancal'), (6022, 602, '1', 'Desligar e bloquear o motor'),
  (6023, 602, '10', 'Aplicar graxa nova e fechar'), (6024, 602, '2a', 'Conferir a folga do eixo');
insert into vexor_man.objeto_industria (sequencial_objeto_industria, numero_tag, codigo_cte, descricao, codigo_objeto_custo,
                                        sequencial_objeto_pai) values
  (700, 'LINHA-A', 'CTE-700', 'LINHA DE ENVASE A', 55, null),
  (701, 'BOMBA-01', 'CTE-701', 'BOMBA CENTRÍFUGA 01', 55, 700),
  (711, 'MOTOR-711', 'CTE-711', 'MOTOR DA BOMBA', 55, 701),
  (712, 'ACOPL-712', 'CTE-712', 'ACOPLAMENTO', 55, 701),
  (703, 'VALV-03', 'CTE-703', 'VÁLVULA 03', 60, null),
  (705, 'COMP-05', 'CTE-705', 'COMPRESSOR 05', 60, null);
insert into vexor_man.caracteristica_geral (sequencial_caracteristica_geral, descricao) values
  (1, 'Potência'), (2, 'Tensão'), (3, 'Vazão');
insert into vexor_man.caracteristica (sequencial_caracteristica, sequencial_caracteristica_geral, unidade_medida) values
  (1, 1, 'CV'), (2, 2, 'V'), (3, 3, 'm3/h');
insert into vexor_man.objeto_industria_caracteristic (sequencial_objeto_industria, sequencial_caracteristica, valor) values
  (711, 1, '15'), (711, 2, '380'), (701, 3, '120');
insert into vexor_man.ferramenta (sequencial_ferramenta, codigo_ferramenta, descricao) values
  (1, 'F1', 'Chave de boca 19mm  '), (2, 'F2', '  Torquímetro');
insert into vexor_man.ferramenta_objeto (sequencial_ferramenta, sequencial_objeto_industria) values (1, 701), (2, 701);
insert into vexor_man.anexo_equipamento (id_anexo_equipamento, sequencial_objeto_industria, nome_arquivo, arquivo) values
  (1, 705, 'C:\Manuais\manual_compressor.pdf', convert_to('%PDF manual do compressor', 'UTF8')),
  (2, 705, null, null),
  (3, 705, 'esquema eletrico.txt', convert_to('L1 L2 L3 - esquema', 'UTF8'));
insert into vexor_man.preventiva_equipamento (sequencial_preventiva_equipame, sequencial_objeto_industria,
    sequencial_tipo_manutencao, descricao, periodo, alerta, data_ultima_revisao) values
  (1001, 701, 202, 'PLANO MENSAL BOMBA', 30, 5, '2024-03-05'),
  (1002, 701, 203, 'LUBRIFICAÇÃO TRIMESTRAL', 90, null, '2024-02-01'),
  (1003, 703, 202, 'REVISÃO ANUAL VÁLVULA', 365, null, '2024-01-01'),
  (1004, 703, 203, 'LUBRIFICAÇÃO VÁLVULA', 30, null, '2024-03-01');
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE'), ('KG', 'QUILO');
insert into vexor_mat.familia (codigo_familia, nome) values (1, 'MECÂNICA');
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS');
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'ALMOXARIFADO CENTRAL', 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo) values
  (5001, 'ROLAMENTO 6205', 'UN', 1, 1), (5002, 'GRAXA LÍTIO', 'KG', 1, 1);
insert into vexor_man.componente_preventiva (id_componente_preventiva, sequencial_preventiva_equipame, codigo_material, quantidade) values
  (1, 1001, 5001, 2), (2, 1001, 5002, 0.5);

insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,
    codigo_funcionario, codigo_objeto_custo, sequencial_objeto_industria, sequencial_risco, sequencial_tipo_manutencao,
    sequencial_prioridade, sequencial_seguranca, sequencial_providencia, sequencial_procedimento_padrao,
    data_abertura, data_encerramento, observacao, usuario, codigo_empresa, codigo_responsavel_manutencao,
    codigo_responsavel2_manutencao, horario_parada_total, horario_parada_parcial) values
  (798, 798, 'INSPEÇÃO DE RUÍDO', 10, 55, 701, 103, 202, 302, 401, 501, 601,
   '2024-03-01 09:00:00', null, null, 'JSILVA', 1, 11, null, null, null),
  (800, 800, 'VAZAMENTO NO SELO', 10, 55, 701, 103, 201, 301, 401, 501, 601,
   '2024-03-01 09:00:00', null, null, 'JSILVA', 1, 11, null, null, null),
  (801, 801, 'TROCA DE ROLAMENTO DO MANCAL', 10, 55, 701, 103, 201, 301, 401, 501, 602,
   '2024-03-10 08:30:00', null, 'VERIFICAR ALINHAMENTO', 'JSILVA', 1, 11, 12, 0.0625, null),
  (802, 802, 'PREVENTIVA MENSAL BOMBA', 10, 55, 701, 104, 202, 302, 402, 502, 601,
   '2024-03-12 07:00:00', null, null, 'JSILVA', 1, 11, null, null, 0.5),
  (803, 803, 'VÁLVULA TRAVADA', 10, 60, 703, 104, 201, 301, 401, 501, 601,
   '2024-03-05 10:00:00', '2024-03-06 17:45:00', null, 'JSILVA', 1, 11, null, null, null),
  (804, 804, 'REPARO NO PISO DA OFICINA', 10, 60, null, 104, 201, 302, 401, 502, 601,
   '2024-03-11 14:00:00', null, null, 'JSILVA', 1, null, null, null, null),
  (805, 805, 'COMPRESSOR SEM PRESSÃO', 10, 60, 705, 104, 201, 301, 401, 501, 601,
   '2024-03-13 11:00:00', null, null, 'JSILVA', 1, 11, null, null, null);
insert into vexor_man.preventiva_os (sequencial_preventiva_os, sequencial_preventiva_equipame, sequencial_ordem_servico)
  values (1101, 1001, 802);

insert into vexor_man.servico (sequencial_servico, codigo_servico, descricao, tipo) values (951, 'S01', 'MECÂNICA GERAL', 'M');
insert into vexor_man.boletim_servico (sequencial_boletim_servico, numero_boletim_servico, data_movimento, codigo_funcionario, codigo_empresa) values
  (901, 5001, '2024-03-10', 13, 1), (902, 5002, '2024-03-11', 11, 1);
insert into vexor_man.item_boletim_servico (sequencial_item_boletim_servic, sequencial_boletim_servico, sequencial_ordem_servico,
                                            sequencial_servico, hs_normais, hs_extras, observacao) values
  (911, 901, 801, 951, 30, 0, 'DESMONTADO O MANCAL'),
  (912, 901, 801, 951, 45, 60, 'ROLAMENTO SUBSTITUÍDO'),
  (913, 902, 801, 951, 20, 0, null),
  (914, 902, 802, 951, 90, 0, 'GRAXA APLICADA');
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante, codigo_empresa, sequencial_ordem_servico) values
  (2024, 1, '2024-03-10', 'JSILVA', 1, 801);
insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado,
                                       quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada, quantidade_retirada) values
  (2024, 1, 5001, 1, 10, 'UN', 10, 8);
insert into vexor_mat.devolucao (ano_devolucao, numero_devolucao, data, codigo_empresa, codigo_almoxarifado,
                                 sequencial_ordem_servico, usuario_criacao) values
  (2024, 1, '2024-03-11', 1, 1, 801, 'MSOUZA');
insert into vexor_mat.item_devolucao (ano_devolucao, numero_devolucao, codigo_material, codigo_almoxarifado,
                                      quantidade_digitada, codigo_unidade_digitada) values
  (2024, 1, 5001, 1, 2, 'UN');
insert into vexor_man.lubrificante (sequencial_lubrificante, descricao) values (1, 'GRAXA EP2');
insert into vexor_man.ponto_lubrificacao (sequencial_ponto_lubrificacao, sequencial_objeto_industria, sequencial_lubrificante,
                                          descricao, quantidade, periodo, data_base, alerta) values
  (1, 701, 1, 'MANCAL LADO ACOPLADO', 0.2, 15, '2024-03-01', 2);
insert into vexor_man.lubrificacao_executada (id_lubrificacao_executada, sequencial_ponto_lubrificacao, sequencial_ordem_servico,
                                              troca_vistoria, data_execucao, quantidade) values
  (1, 1, 802, 'T', '2024-03-12 08:00:00', 0.25);
insert into vexor_man.falhas (id_falhas, descricao) values (1, 'ROLAMENTO TRAVADO');
insert into vexor_man.local_falhas (id_local_falhas, descricao) values (1, 'MANCAL DIANTEIRO');
insert into vexor_man.causa_falhas (id_causa_falhas, descricao) values (1, 'FALTA DE LUBRIFICAÇÃO');
insert into vexor_man.analise_falha (id_analise_falha, id_falhas, id_local_falhas, id_causa_falhas, sequencial_ordem_servico)
  values (1, 1, 1, 1, 803);
insert into vexor_man.transferencia_ativo (id_transferencia_ativo, codigo_equipamento_ret, codigo_equipamento_inst,
                                           sequencial_ordem_servico, observacao)
  values (1, 711, 712, 803, 'MOTOR ENVIADO PARA REBOBINAR');
)SQL");
}

// The first line holding every part, left to right (-1 when none): a caption and
// its values printed side by side.
int linhaCom(const QString &texto, const QStringList &partes, int desde = 0)
{
    // Works on the text split at line feeds, so the result is an index into the whole text even
    // when the search starts further down. The index can therefore be handed back as the next
    // start.
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    // A negative start is raised to 0, so the -1 of a failed search may be passed in and means the
    // top of the text.
    for (int i = std::max(0, desde); i < linhas.size(); ++i) {
        // The search position starts again at the left edge for a new line; parts spread over two
        // lines do not match.
        qsizetype pos = 0;
        bool todas = true;
        for (const QString &parte : partes) {
            pos = linhas[i].indexOf(parte, pos);
            if (pos < 0) {
                todas = false;
                break;
            }
            // Stepping past the match stops one occurrence from serving two parts: {"OK", "NC",
            // "NA", "OK"} needs a second OK to the right of the first NA.
            pos += parte.size();
        }
        if (todas)
            return i;
    }
    return -1;
}

// Each group of parts on one line, the groups in this order down the text
// (captions printed side by side may share a line).
void esperaEmOrdem(const QString &texto, const QList<QStringList> &linhas)
{
    // Remembers the line of the last group found, which is the earliest line where the next group
    // may stand.
    int desde = 0;
    for (const QStringList &l : linhas) {
        // The start line is included in the search, so two captions printed side by side can be
        // listed as two groups. The price is that a group repeated in the list may match the same
        // line twice.
        const int achada = linhaCom(texto, l, desde);
        // A non-fatal check, so one run reports the missing groups together, with the line after
        // which each was sought.
        EXPECT_GE(achada, 0) << "sem a linha " << l.join(QLatin1Char('|')).toStdString() << " depois da linha " << desde;
        // A missing group leaves the start where it was. Taking over its -1 would send the search
        // back to the top and lose the order check for the groups that follow.
        if (achada >= 0)
            desde = achada;
    }
}

// The line holding `parte`, without surrounding blanks ("" when there is none).
QString linhaInteira(const QString &texto, const QString &parte)
{
    // The first line with the part wins, so a caption that is also the tail of a longer caption
    // gives the line printed higher up.
    const int l = linhaCom(texto, {parte});
    // Runs of blanks inside the line shrink to one as well. Captions set far apart can thus be
    // compared as plain text, such as "Programação: Data:", which shows that no value stands
    // between or after them.
    return l < 0 ? QString() : texto.split(QLatin1Char('\n'))[l].simplified();
}

// The pages of one order: from a page showing its number to the page before the next order's.
QString paginasDaOrdem(const QStringList &paginas, const QString &numero, const QString &rotuloNumero)
{
    // Collects pages with a flag that is carried from page to page. With pages showing 801, no
    // number, and 803, a request for 801 returns the first two. An order that is not printed gives
    // an empty text.
    QString texto;
    bool dentro = false;
    for (const QString &p : paginas) {
        // The caption alone is looked up first, to tell a page that starts an order from one that
        // continues it.
        const int l = linhaCom(p, {rotuloNumero});
        // The flag changes on pages with the caption and keeps its value on the others, so
        // continuation pages go to the order before them. Without this condition an order's later
        // pages would be dropped.
        if (l >= 0)
            dentro = linhaCom(p, {rotuloNumero, numero}) >= 0;
        if (dentro)
            texto += p + QLatin1Char('\n');
    }
    return texto;
}

// What the preview showed: its report and the pages as printed to a PDF.
struct Visualizacao {
    // Counts how often the preview handler ran, so that a test can demand exactly one preview.
    int vezes = 0;
    // Borrowed from the report form and valid while that form lives; imprime clears it before
    // returning.
    Report *relatorio = nullptr;
    QString titulo;
    // Text of the PDF, one entry per page, with index 0 for page 1.
    QStringList paginas;
    // Page count taken from the PDF's own information, to be compared with the number of page
    // texts.
    int paginasPdf = 0;
    // Shared ownership keeps the drawing commands alive after the preview has closed. The layout
    // tests need them for ticked boxes, which are counted from the commands and not from the page
    // text.
    std::shared_ptr<ReportDocument> documento;
};

// The seed rows are shared by the tests of the suite, so a test must not change them. The layout
// setting is emptied for each test, but value list 1 is not: a test that relies on its content
// fills or clears it, or prints from the list. TearDown also runs after a failed SetUp, when the
// pointers are still null; deleting null and PQfinish on null do nothing.
class ImpressaoOS : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestDatabase::instance().exec(sqlMundo()); }

    void SetUp() override
    {
        // The PDFs and the attachment files are written below this folder, so nothing further is
        // set up without it.
        ASSERT_TRUE(pasta.isValid());
        // Attachments go to the user's runtime folder: this test's own.
        qputenv("XDG_RUNTIME_DIR", pasta.path().toUtf8());
        // The fixture owns this connection and closes it in TearDown; the Database attached to it
        // below works on the same session.
        conn = TestDatabase::instance().connect();
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        // Selects company 1 for the session, the company to which the seeded orders belong.
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        // Without a row the report falls back to layout A. Tests that never call layout() depend
        // on this, and a setting left by an earlier test would change their form.
        valorSql(conn, QStringLiteral("delete from vexor.config_vexor"));
        // Queries in this code are created without being given a database, so this one has to
        // exist and be attached before the first of them is opened.
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        // The pointer is borrowed and is not deleted in TearDown.
        dialogs = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        // The order matters: the window with its queries goes first, then the Database, then the
        // connection beneath both. The pointer is null when the test opened no list, and deleting
        // null does nothing.
        delete lista.data();
        db.reset();
        PQfinish(conn);
        // The temporary folder is removed when the fixture is destroyed, shortly after this, so
        // the variable must not go on pointing to it.
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void layout(const QString &texto)
    {
        // Inserts the setting row or overwrites it, so it works after the delete in SetUp as well
        // as on repeated calls in a loop. The text is put between the quotes as it is and must not
        // contain a single quote.
        valorSql(conn, QStringLiteral("insert into vexor.config_vexor (id, layout_os) values (1, '%1')"
                                   " on conflict (id) do update set layout_os = excluded.layout_os")
                        .arg(texto));
    }
    // The orders to print, as the print command leaves them in value list 1.
    void ordens(const QList<int> &sequenciais)
    {
        // Clearing first makes the list hold exactly the given keys; an empty argument leaves it
        // empty, which the warning test uses. The order of the keys is of no importance, as the
        // report sorts by order number.
        ApagaClausulaIn(1);
        for (int s : sequenciais)
            GravaClausulaIn(1, double(s));
    }
    // Names a file in the test's own folder, so it disappears together with the fixture.
    QString arquivo(const QString &nome) const { return pasta.path() + QLatin1Char('/') + nome; }

    // The next preview: printed to a PDF through its own print button and the
    // printer dialog, as the user would; optionally a screenshot of it; then closed.
    void esperaVisualizacao(Visualizacao &v, const QString &nomePdf, const QString &captura = {})
    {
        // This call just registers the handler, which runs later, inside the call that opens the
        // preview. The result is captured by reference and must still exist then; the file names
        // are copied.
        dialogs->onModal(QStringLiteral("F_Preview"), [this, &v, nomePdf, captura](QDialog *w) {
            auto *p = static_cast<TF_Preview *>(w);
            ++v.vezes;
            v.relatorio = p->report();
            v.titulo = w->windowTitle();
            // Taken before the window closes, while its viewer still exists.
            v.documento = p->ppViewer1->document();
            if (!captura.isEmpty()) {
                // A fixed size makes the screenshots comparable between runs.
                w->resize(900, 1000);
                QDir().mkpath(QStringLiteral("/tmp/shots"));
                w->grab().save(QStringLiteral("/tmp/shots/") + captura);
            }
            const QString pdf = arquivo(nomePdf);
            // The print button opens the printer dialog modally, so its answer has to be
            // registered before the click. Registered afterwards, it would come too late.
            dialogs->onModal(QStringLiteral("PrintDialog1"), [pdf](QDialog *d) {
                // The printer is switched to a PDF file while its dialog is open, so that
                // accepting the dialog produces a file and no paper.
                Impressora().setOutputFormat(QPrinter::PdfFormat);
                Impressora().setOutputFileName(pdf);
                d->done(QDialog::Accepted);
            });
            p->B_Imprime->click();
            // The click returns after the dialog has been answered and the pages are printed, so
            // the file can be read at once.
            v.paginas = pdfPaginas(pdf);
            v.paginasPdf = pdfInfo(pdf).paginas;
            // Closing the preview lets the blocked report call in the test return.
            w->close();
        });
    }

    // Prints the orders in the layout of the setting and returns what the preview showed.
    Visualizacao imprime(const QList<int> &sequenciais, const QString &nomePdf, const QString &captura = {})
    {
        // Puts the keys in value list 1, registers the preview handler, then runs the report,
        // which blocks until that handler has closed the window. The layout is the one set
        // beforehand, or A when there is no setting.
        ordens(sequenciais);
        Visualizacao v;
        esperaVisualizacao(v, nomePdf, captura);
        TF_ROrdemServicoNovo relatorio;
        relatorio.executarRelatorioOrdemServico(Report::Device::Screen);
        // Fails when the preview or the printer dialog was announced but did not appear.
        dialogs->verifyAllConsumed();
        EXPECT_EQ(v.vezes, 1);
        // The report has to close its datasets once the preview is gone, whichever layout was
        // printed.
        EXPECT_FALSE(relatorio.qryRelatorio->active());
        EXPECT_FALSE(relatorio.Q_RelatorioLayoutB->active());
        v.relatorio = nullptr; // gone with the window
        return v;
    }

    // Opens the list with every order of March 2024 in every situation.
    TF_Ordem_Servico *abreLista()
    {
        // The window has no parent; the fixture holds it and TearDown deletes it, also when a test
        // ends early.
        lista = new TF_Ordem_Servico;
        lista->show();
        // Clicks are sent to cell positions later, which needs a window that is really shown and
        // laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista.data()));
        // The tests mark open and closed orders together, such as 801 and 803, so no situation may
        // be filtered out.
        for (QCheckBox *c : {lista->cbNovas, lista->cbAbertas, lista->cbPreEncerradas, lista->cbEncerradas, lista->cbFixas})
            c->setChecked(true);
        lista->DBLookupComboBox1->setCurrentIndex(lista->DBLookupComboBox1->findData(qlonglong(0)));
        // The seeded orders were opened between 01/03/2024 and 13/03/2024, inside this range.
        lista->deValor1->setDate(QDate(2024, 3, 1));
        lista->deValor2->setDate(QDate(2024, 3, 31));
        // The filter settings take effect with this click, so it comes after them.
        lista->B_Filtro->click();
        return lista.data();
    }
    // Ticks the mark column of the orders, clicking their cells as the user does.
    void marca(const QList<int> &sequenciais)
    {
        // Goes down the grid in its displayed order and clicks the mark cell of the wanted rows. A
        // row is clicked once, even if its key is given twice, and a key that is not in the list
        // is passed over without an error.
        TDBGrid *g = lista->grdTableOrdemServico;
        Query *q = lista->Q_Ordem_Servico;
        const int coluna = g->columnOfField(QStringLiteral("FLAG"));
        const int seq = q->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).index();
        for (int r = 0; r < g->gridModel()->rowCount(); ++r) {
            // The grid may be sorted, so its row r is translated to the row of the query before
            // the key is read. With r used directly, a sorted list would have the wrong orders
            // ticked.
            if (!sequenciais.contains(q->cell(g->gridModel()->sourceRow(r), seq).toInt()))
                continue;
            // The cell is located by the displayed row, not the query row, because this is where
            // the mouse has to hit.
            const QRect celula = g->visualRect(g->gridModel()->index(r, coluna));
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, celula.center());
        }
    }
    QList<int> listaClausula(int chave)
    {
        // Reads a value list back from the database. The values come sorted by number, so the
        // comparison does not depend on the order in which the rows were marked.
        QList<int> s;
        Query q;
        q.setSql({QStringLiteral("SELECT NUMERO FROM VEXOR.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO")});
        q.paramByName(QStringLiteral("C")).setAsInteger(chave);
        q.open();
        for (int i = 0; i < q.recordCount(); ++i)
            s << q.cell(i, 0).toInt();
        return s;
    }

    // Removed with its content when the fixture is destroyed.
    QTemporaryDir pasta;
    // Stays null until SetUp has connected; closed in TearDown after its users are gone.
    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *dialogs = nullptr;
    // A guarded pointer turns null if the window is destroyed elsewhere, so TearDown cannot delete
    // it twice.
    QPointer<TF_Ordem_Servico> lista;
};

// Page numbers of the PDF pages that show an order's number next to its caption.
QList<int> paginasComNumero(const QStringList &paginas, const QString &rotulo, const QString &numero)
{
    // Page numbers count from 1, like the "Página 1 de n" in the footer. Pages that continue an
    // order without repeating its number are not listed, so an order of three pages gives a single
    // entry.
    QList<int> r;
    for (int i = 0; i < paginas.size(); ++i)
        if (linhaCom(paginas[i], {rotulo, numero}) >= 0)
            r << i + 1;
    return r;
}

// ---- layout A --------------------------------------------------------------------------------

// One page group per order in number order, every caption of the heading with
// the order's values on its line, and the footer on every page.
TEST_F(ImpressaoOS, LayoutAImprimeCadaOrdemComSeusRotulosEValores)
{
    // The keys are given out of order so that the number order on paper can come from the report
    // alone. There is no setting row here, hence layout A.
    const Visualizacao v = imprime({804, 801, 803}, QStringLiteral("layout_a.pdf"), QStringLiteral("preview_os_layout_a.png"));
    ASSERT_FALSE(v.paginas.isEmpty());
    EXPECT_EQ(v.paginas.size(), v.paginasPdf);
    EXPECT_EQ(v.titulo, QStringLiteral("Relatório de Ordem de Serviços"));

    // Each order starts a page, in order-number order, and its heading is not repeated.
    const QList<int> p801 = paginasComNumero(v.paginas, QStringLiteral("O.S:"), QStringLiteral("00000000801"));
    // The form pads the number to eleven digits, so 801 is sought as 00000000801. The caption
    // "O.S:" differs from the "O.S.:" of the last intervention, which keeps an order that is
    // merely mentioned from being counted as a heading.
    const QList<int> p803 = paginasComNumero(v.paginas, QStringLiteral("O.S:"), QStringLiteral("00000000803"));
    const QList<int> p804 = paginasComNumero(v.paginas, QStringLiteral("O.S:"), QStringLiteral("00000000804"));
    // Exactly one page with the number means the heading is not repeated on later pages. These
    // checks are fatal because first() below needs a list that is not empty.
    ASSERT_EQ(p801.size(), 1);
    ASSERT_EQ(p803.size(), 1);
    ASSERT_EQ(p804.size(), 1);
    EXPECT_EQ(p801.first(), 1);
    EXPECT_LT(p801.first(), p803.first());
    EXPECT_LT(p803.first(), p804.first());

    const int total = v.paginas.size();
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i + 1);
        const QString &p = v.paginas[i];
        EXPECT_GE(linhaCom(p, {QStringLiteral("Ordem de Serviço")}), 0);
        // The footer is expected as one line from left to right. The page number and the total are
        // built from the PDF itself, and the date is taken at the moment of the check.
        EXPECT_GE(linhaCom(p, {QStringLiteral("QUENTARO Software"), QStringLiteral("Usuário:"), QStringLiteral("POSTGRES"),
                               QStringLiteral("Emissão:"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                               QStringLiteral("Página %1 de %2").arg(i + 1).arg(total)}),
                  0)
            << p.toStdString();
    }

    const QString os = paginasDaOrdem(v.paginas, QStringLiteral("00000000801"), QStringLiteral("O.S:"));
    // ANA LIMA has 30 + 45 = 75 minutes, shown as hours and minutes, 1,15 and not 1,25; her 60
    // extra minutes give 1,00, and MARIA SOUZA's 20 give 0,20. Orders 798 and 800 were opened at
    // the same minute, and 800 is expected as the last intervention. Numeric steps are padded to
    // two digits and then sorted as text: 01, 02, 10, 2a. Tool names lose their outer blanks
    // before they are joined.
    const QList<QStringList> linhas = {
        {"Tipo Manutenção:", "1", "-", "CORRETIVA", "O.S:", "00000000801"},
        {"Abertura"},
        {"Data Abertura:", "10/03/2024 08:30", "Prioridade:", "1", "-", "URGENTE", "Previsão de Entrega:"},
        {"Solicitante:", "10", "-", "JOSÉ DA SILVA"},
        {"Equipamento:", "CTE-701", "-", "BOMBA CENTRÍFUGA 01", "TAG:", "BOMBA-01"},
        {"Objeto Custo:", "55", "-", "MANUTENÇÃO MECÂNICA"},
        {"Descrição:", "TROCA DE ROLAMENTO DO MANCAL"},
        {"Resp. Manutenção 1:", "11", "-", "MARIA SOUZA"},
        {"Resp. Manutenção 2:", "12", "-", "PEDRO ALVES"},
        {"Preventiva:"},
        {"Recomendações"},
        {"Risco:", "3", "-", "TRABALHO EM ALTURA"},
        {"Medidas"},
        {"Providência:", "1", "-", "TROCAR PEÇA"},
        {"de"},
        {"EPI'S:", "1", "-", "LUVAS E ÓCULOS"},
        {"Segurança"},
        {"Procedimentos (POP):", "P-10 - LUBRIFICAR MANCAIS"},
        {"Informações"},
        {"Ferramentas:", "Chave de boca 19mm, Torquímetro"},
        {"Última Intervenção:", "CORRETIVA", "Data:", "01/03/2024 09:00", "O.S.:", "00000000800"},
        {"Programação:", "PREVENTIVA", "Data:", "04/04/2024"},
        {"Composição"},
        {"Equipamento:", "CTE-711", "-", "MOTOR DA BOMBA"},
        {"Características"},
        {"Descrição", "Unidade", "Valor"},
        {"Potência", "CV", "15"},
        {"Tensão", "V", "380"},
        {"Transferência"},
        {"Setor Atual equipamento:", "55", "-", "MANUTENÇÃO MECÂNICA"},
        {"Novo Setor:"},
        {"Vazão", "m3/h", "120"},
        {"Lançamento dos Serviços"},
        {"Realizado", "Pendência", "Funcionário"},
        {"Data", "Resumo do Serviço Executado"},
        {"Início", "Fim", "Código", "Código"},
        {"Encerramento"},
        {"Data / Hora Conclusão:"},
        {"Assinatura Inspetor", "Assinatura Solicitante", "Assinatura Responsável Manutenção"},
        {"Observações Adicionais"},
        {"VERIFICAR ALINHAMENTO"},
        {"DESMONTADO O MANCAL. ROLAMENTO SUBSTITUÍDO."},
        {"Resumo Horas BIS"},
        {"Nome", "Horas Consumidas", "Horas Extras"},
        {"ANA LIMA", "1,15", "1,00"},
        {"MARIA SOUZA", "0,20", "0,00"},
        {"Resumo Item Requisição"},
        {"Código", "Material", "Solicitante", "Quantidade Retirada", "Unidade Medida"},
        {"5001", "ROLAMENTO 6205", "JSILVA", "8,00", "UN"},
        {"Etapas"},
        {"Ordem", "Descrição", "Situação:", "Tempo:"},
        {"01", "Desligar e bloquear o motor", "[", "]"},
        {"02", "Remover a tampa do mancal", "[", "]"},
        {"10", "Aplicar graxa nova e fechar", "[", "]"},
        {"2a", "Conferir a folga do eixo", "[", "]"},
        {"Componentes"},
        {"Código", "Descrição", "Und", "Quantidade Prevista", "Quantidade Utilizada"},
    };
    esperaEmOrdem(os, linhas);
    // The closing date belongs to closed orders; the requisition's return, the
    // sub-equipment without characteristics and other orders' bulletins are not here.
    EXPECT_LT(linhaCom(os, {"Data / Hora Conclusão:", "/"}), 0);
    // The return of 2 pieces would show up as a negative quantity. The requisition line has to
    // stay at the 8 withdrawn.
    EXPECT_LT(linhaCom(os, {"-2"}), 0);
    EXPECT_LT(linhaCom(os, {"ACOPLAMENTO"}), 0);
    EXPECT_LT(linhaCom(os, {"GRAXA APLICADA"}), 0);
    EXPECT_LT(linhaCom(os, {"Lubrificações"}), 0);
    EXPECT_LT(linhaCom(os, {"Etapas"}), linhaCom(os, {"Componentes"}));

    // The closed order shows when it was closed; the order without equipment has
    // neither composition nor characteristics, and nothing to summarise.
    const QString fechada = paginasDaOrdem(v.paginas, QStringLiteral("00000000803"), QStringLiteral("O.S:"));
    EXPECT_GE(linhaCom(fechada, {"Data / Hora Conclusão:", "06/03/2024 17:45"}), 0);
    EXPECT_GE(linhaCom(fechada, {"Equipamento:", "CTE-703", "-", "VÁLVULA 03"}), 0);
    const QString semEquipamento = paginasDaOrdem(v.paginas, QStringLiteral("00000000804"), QStringLiteral("O.S:"));
    EXPECT_GE(linhaCom(semEquipamento, {"Descrição:", "REPARO NO PISO DA OFICINA"}), 0);
    // Sections that summarise data are left out when there are no rows for them. Those in the next
    // loop are printed even when empty, because they are filled in by hand or belong to the fixed
    // form.
    for (const char *ausente : {"Composição", "Características", "Resumo Horas BIS", "Resumo Item Requisição", "Lubrificações"})
        EXPECT_LT(linhaCom(semEquipamento, {QString::fromUtf8(ausente)}), 0) << ausente;
    for (const char *presente : {"Lançamento dos Serviços", "Encerramento", "Observações Adicionais", "Etapas", "Componentes"})
        EXPECT_GE(linhaCom(semEquipamento, {QString::fromUtf8(presente)}), 0) << presente;
    // Nothing of the last intervention or the tools of another order's equipment.
    EXPECT_LT(linhaCom(semEquipamento, {"00000000800"}), 0);
    // The tools belong to equipment 701 of order 801, which is printed before this one. Their
    // absence shows that values are not carried over from one order to the next.
    EXPECT_LT(linhaCom(semEquipamento, {"Torquímetro"}), 0);
}

// The parts filled per order: preventive plan, delivery forecast, components,
// lubrications, and the next preventive only when the first plan is the one due.
TEST_F(ImpressaoOS, LayoutAPartesDaPreventivaELubrificacao)
{
    // Order 802 has a plan with components and a lubrication; 803 is printed after it with none of
    // these and with two plans on its equipment.
    const Visualizacao v = imprime({802, 803}, QStringLiteral("preventiva.pdf"));
    const QString os = paginasDaOrdem(v.paginas, QStringLiteral("00000000802"), QStringLiteral("O.S:"));
    // Expected delivery is the opening date plus the plan's alert, 12/03 + 5 days = 17/03/2024.
    // The last intervention is now 801, opened two days earlier. MARIA SOUZA's 90 minutes give
    // 1,30. The next lubrication is the base date plus the period, 01/03 + 15 days = 16/03/2024,
    // and is not counted from the last one on 12/03. The quantity is the 0,25 applied, not the 0,2
    // planned for the point.
    const QList<QStringList> linhas = {
        {"Tipo Manutenção:", "2", "-", "PREVENTIVA", "O.S:", "00000000802"},
        {"Data Abertura:", "12/03/2024 07:00", "Prioridade:", "2", "-", "NORMAL", "Previsão de Entrega:", "17/03/2024"},
        {"Preventiva:", "PLANO MENSAL BOMBA"},
        {"Última Intervenção:", "CORRETIVA", "Data:", "10/03/2024 08:30", "O.S.:", "00000000801"},
        {"Programação:", "PREVENTIVA", "Data:", "04/04/2024"},
        {"GRAXA APLICADA."},
        {"MARIA SOUZA", "1,30", "0,00"},
        {"5001", "ROLAMENTO 6205", "UN", "2,00", "[", "]"},
        {"5002", "GRAXA LÍTIO", "KG", "0,50", "[", "]"},
        {"Lubrificações"},
        {"Equipamento:", "BOMBA-01 - BOMBA CENTRÍFUGA 01", "Início:", "_____ : _____", "Fim:", "_____ : _____"},
        {"Período:", "15", "Data Base:", "01/03/2024", "Data Última Lubrificação:", "12/03/2024", "Data Próx. Lubrificação:",
         "16/03/2024"},
        {"Serviço:", "TROCA", "Objeto Custo:", "55 - MANUTENÇÃO MECÂNICA", "Lubrificante:", "GRAXA EP2"},
        {"Funcionário:", "11 - MARIA SOUZA", "Ponto Lubrificação:", "MANCAL LADO ACOPLADO", "Alerta:", "2", "Qtde:", "0,25"},
        {"1", "2", "3", "15", "30", "31"},
    };
    esperaEmOrdem(os, linhas);
    // Equipment 703: its first plan is not the next due, so "Programação" stays empty.
    const QString valvula = paginasDaOrdem(v.paginas, QStringLiteral("00000000803"), QStringLiteral("O.S:"));
    // Plan 1003 falls due on 01/01/2024 + 365 days = 31/12/2024 and plan 1004 on 01/03/2024 + 30
    // days = 31/03/2024. The second is nearer, so no date is printed, whereas equipment 701 has
    // its first plan due first and shows it.
    EXPECT_EQ(linhaInteira(valvula, QStringLiteral("Programação:")), QStringLiteral("Programação: Data:"));
    // No earlier order of the valve: the last intervention is empty too.
    EXPECT_EQ(linhaInteira(valvula, QStringLiteral("Última Intervenção:")), QStringLiteral("Última Intervenção: Data: O.S.:"));
}

// ---- layouts B and C and the choice between them ------------------------------------------------

TEST_F(ImpressaoOS, LayoutEscolhidoPelaConfiguracaoEmQualquerCaixa)
{
    // One setting with the layout it must lead to and a caption that proves the right form was
    // drawn.
    struct Caso {
        const char *valor; // nullptr: no configuration row
        TF_ROrdemServicoNovo::Layout layout;
        const char *marca; // a caption only that layout prints
    };
    // A missing row, an empty text and an unknown name lead to layout A; the names of B and C are
    // recognised in upper, lower and mixed case.
    const Caso casos[] = {
        {nullptr, TF_ROrdemServicoNovo::Layout::A, "Recomendações"},
        {"", TF_ROrdemServicoNovo::Layout::A, "Recomendações"},
        {"LAYOUT_A", TF_ROrdemServicoNovo::Layout::A, "Recomendações"},
        {"LAYOUT_X", TF_ROrdemServicoNovo::Layout::A, "Recomendações"},
        {"layout_b", TF_ROrdemServicoNovo::Layout::B, "ANÁLISE DE FALHA"},
        {"LAYOUT_B", TF_ROrdemServicoNovo::Layout::B, "ANÁLISE DE FALHA"},
        {"layout_c", TF_ROrdemServicoNovo::Layout::C, "LIBERAÇÃO PÓS MANUTENÇÃO PELA GARANTIA DA QUALIDADE"},
        {"Layout_C", TF_ROrdemServicoNovo::Layout::C, "LIBERAÇÃO PÓS MANUTENÇÃO PELA GARANTIA DA QUALIDADE"},
    };
    // Filled once for the whole loop, as a print leaves the value list in place.
    ordens({801});
    for (const Caso &c : casos) {
        // A null pointer cannot be written to the trace, so the case without a row gets a text of
        // its own.
        SCOPED_TRACE(c.valor ? c.valor : "(sem linha)");
        // The row is deleted again for the null case, so that this case does not depend on being
        // the first in the table.
        if (c.valor)
            layout(QString::fromUtf8(c.valor));
        else
            valorSql(conn, QStringLiteral("delete from vexor.config_vexor"));
        // A new report for each case, so the choice cannot be left over from the previous one.
        TF_ROrdemServicoNovo relatorio;
        Report *mostrado = nullptr;
        QStringList textos;
        // Reads the texts from the preview's document and prints nothing, so no printer dialog is
        // expected. The captured locals outlive the handler because the report call below blocks
        // until it has run.
        dialogs->onModal(QStringLiteral("F_Preview"), [&](QDialog *w) {
            auto *p = static_cast<TF_Preview *>(w);
            mostrado = p->report();
            const auto &doc = p->ppViewer1->document();
            for (int i = 0; i < doc->pageCount(); ++i)
                textos += doc->pageTexts(i);
            w->close();
        });
        relatorio.executarRelatorioOrdemServico(Report::Device::Screen);
        dialogs->verifyAllConsumed();
        EXPECT_EQ(relatorio.layoutEscolhido(), c.layout);
        // The report forms belong to this object, which is still alive, so comparing their
        // addresses after the preview has closed is valid.
        Report *esperado = c.layout == TF_ROrdemServicoNovo::Layout::A   ? relatorio.ppRelatorio
                           : c.layout == TF_ROrdemServicoNovo::Layout::B ? relatorio.ppReportLayoutB
                                                                         : relatorio.ppReportLayoutC;
        EXPECT_EQ(mostrado, esperado);
        EXPECT_TRUE(textos.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.marca)));
    }
}

// Layout B: the crew form with the order's failure analysis and asset transfers
// (one empty block when the order has none), the stop of production ticked.
TEST_F(ImpressaoOS, LayoutBImprimeFormularioComFalhasEAtivos)
{
    // Order 801 has neither failure analysis nor transfer and 803 has both, so one print covers
    // the empty and the filled block.
    layout(QStringLiteral("layout_b"));
    const Visualizacao v = imprime({803, 801}, QStringLiteral("layout_b.pdf"), QStringLiteral("preview_os_layout_b.png"));
    // Fatal, as the pages are addressed by index below: 0 is order 801 and 1 is order 803,
    // although the keys were given the other way round.
    ASSERT_EQ(v.paginas.size(), 2);
    EXPECT_EQ(v.paginasPdf, 2);

    // The fixed texts of the form from top to bottom, expected on both pages. Repeated parts such
    // as the six groups of OK, NC and NA must occur that many times on one line.
    const QList<QStringList> comuns = {
        {"MANUTENÇÃO INDUSTRIAL METALÚRGICA ALFA LTDA"},
        {"ORDEM DE SERVIÇO"},
        {"DATA DA SOLICITAÇÃO:", "HORA:", "SETOR:", "DESCRIÇÃO SETOR:"},
        {"TIPO DE ATIVIDADE", "TIPO DE MANUTENÇÃO", "TIPO DE ORDEM", "PERIODICIDADE", "SOLICITANTE", "ATR"},
        {"DESCRIÇÃO DA ORDEM DE SERVIÇO:"},
        {"ATR:", "TRABALHO COM A NECESSIDADE DE ATR É OBRIGATÓRIO A LIBERAÇÃO COM A SEGURANÇA DO TRABALHO", "ATR Nº"},
        {"PREENCHIMENTO DO CARTÃO DE BLOQUEIO:", "SIM", "NÃO", "NÚMERO DO CARTÃO:"},
        {"EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL"},
        {"NOME", "CÓDIGO", "DATA", "HORA INÍCIO", "HORA TÉRMINO", "RESUMO DOS SERVIÇOS REALIZADOS"},
        {"ANÁLISE DE FALHA"},
        {"OCORRÊNCIA:"},
        {"FALHA:"},
        {"LOCAL DA FALHA:"},
        {"CAUSA DA FALHA:"},
        {"OBSERVAÇÃO:"},
        {"SISTEMAS DE SEGURANÇA E PROTEÇÕES DO EQUIPAMENTO"},
        {"SENSORES", "TRAVA SEG", "BOT. EMERG", "PROT. MEC", "BARR. LUM", "OUTROS"},
        {"OK", "NC", "NA", "OK", "NC", "NA", "OK", "NC", "NA", "OK", "NC", "NA", "OK", "NC", "NA", "OK", "NC", "NA"},
        {"EQUIPAMENTO ESTÁ EM CONDIÇÕES SEGURAS PARA OPERAÇÃO", "SIM", "NÃO"},
        {"TRANSFERÊNCIA DE ATIVOS - CONTROLE DE PATRIMÔNIO"},
        {"OCORRÊNCIA:"},
        {"NOVO EQUIPAMENTO INSTALADO:"},
        {"EQUIPAMENTO NA OFICINA:"},
        {"OBSERVAÇÃO DO ATIVO:"},
        {"SEGURANÇA", "SEGURANÇA", "EXECUTANTE", "OPERAÇÃO-TRABALHO FINALIZADO"},
        {"OPERAÇÃO"},
        {"LIBERAÇÃO ATR", "LIBERAÇÃO INÍCIO", "SOLICITANTE DE ABERTURA OS", "PARADA DE PRODUÇÃO"},
        {"DATA/HORA", "DATA/HORA", "DATA/HORA", "DATA/HORA"},
        {"NOME:", "NOME:", "NOME:", "NOME:"},
        {"ASS:", "ASS:", "ASS:", "ASS:"},
        {"TOTAL", "PARCIAL"},
        {"TEMPO:", "TEMPO:"},
        {"ENCERRAMENTO"},
        {"PLANEJADOR DE MANUTENÇÃO", "SUPERVISÃO DE MANUTENÇÃO", "COORDENADOR DE MANUTENÇÃO"},
        {"AO FINALIZAR O TRABALHO, REALIZAR A LIMPEZA DO LOCAL."},
        {"PRESERVE SUA VIDA, TRABALHE COM SEGURANÇA"},
        {"QUENTARO Software", "Usuário:", "POSTGRES", "Emissão:"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        esperaEmOrdem(v.paginas[i], comuns);
        EXPECT_GE(linhaCom(v.paginas[i], {QStringLiteral("Página %1 de 2").arg(i + 1)}), 0);
        // This block belongs to layout C and would show that the two forms were mixed up.
        EXPECT_LT(linhaCom(v.paginas[i], {"LIBERAÇÃO PÓS MANUTENÇÃO"}), 0);
    }
    // Page 1: order 801 (number order), without analysis or transfer: the lines stay empty.
    const QString &p1 = v.paginas[0];
    // The priority is printed on both sides of the maintenance type, so URGENTE is listed twice.
    // SIM comes from risk 103, which requires an ATR. LINHA-A is the parent of BOMBA-01. The first
    // TEMPO shows the total stop, 0.0625 of a day = 01:30.
    for (const QStringList &l : QList<QStringList>{
             {"MANUTENÇÃO INDUSTRIAL", "BOMBA-01"},
             {"ORDEM DE SERVIÇO", "BOMBA CENTRÍFUGA 01"},
             {"LINHA-A"},
             {"N.º", "00000000801"},
             {"DATA DA SOLICITAÇÃO:", "10/03/2024", "HORA:", "08:30:00", "SETOR:", "55", "DESCRIÇÃO SETOR:", "MANUTENÇÃO MECÂNICA"},
             {"URGENTE", "CORRETIVA", "URGENTE", "JOSÉ DA SILVA", "SIM"},
             {"TROCA DE ROLAMENTO DO MANCAL"},
             {"EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL", "LUVAS E ÓCULOS"},
             {"TEMPO:", "01:30", "TEMPO:"}})
        EXPECT_GE(linhaCom(p1, l), 0) << l.join(QLatin1Char('|')).toStdString();
    // Comparing the whole line with its caption proves that no value follows it. "FALHA:" is also
    // the end of "LOCAL DA FALHA:" and "CAUSA DA FALHA:", so this check relies on the plain
    // caption being printed above those two.
    for (const char *vazia : {"FALHA:", "LOCAL DA FALHA:", "CAUSA DA FALHA:", "NOVO EQUIPAMENTO INSTALADO:", "EQUIPAMENTO NA OFICINA:",
                              "OBSERVAÇÃO DO ATIVO:"})
        EXPECT_EQ(linhaInteira(p1, QString::fromUtf8(vazia)), QString::fromUtf8(vazia));
    // Page 2: order 803 with its analysis and transfer.
    const QString &p2 = v.paginas[1];
    // The transfer names 712 as the installed and 711 as the removed equipment, hence ACOPLAMENTO
    // as the new one and MOTOR DA BOMBA in the workshop.
    for (const QStringList &l : QList<QStringList>{
             {"MANUTENÇÃO INDUSTRIAL", "VALV-03"},
             {"N.º", "00000000803"},
             {"FALHA:", "ROLAMENTO TRAVADO"},
             {"LOCAL DA FALHA:", "MANCAL DIANTEIRO"},
             {"CAUSA DA FALHA:", "FALTA DE LUBRIFICAÇÃO"},
             {"NOVO EQUIPAMENTO INSTALADO:", "ACOPLAMENTO"},
             {"EQUIPAMENTO NA OFICINA:", "MOTOR DA BOMBA"},
             {"OBSERVAÇÃO DO ATIVO:", "MOTOR ENVIADO PARA REBOBINAR"}})
        EXPECT_GE(linhaCom(p2, l), 0) << l.join(QLatin1Char('|')).toStdString();

    // The stop of production: 801 stopped in total (01:30), not in part; 803 neither.
    auto marcadas = [&](int pagina) {
        // Counts the ticked boxes of a page from its drawing commands. Empty boxes are check
        // commands too, with the flag off, and add 0.
        int n = 0;
        for (const ReportCommand &c : v.documento->pages[pagina].commands)
            n += c.kind == ReportCommand::Kind::Check && c.flag;
        return n;
    };
    EXPECT_EQ(marcadas(0), 1);
    EXPECT_EQ(marcadas(1), 0);
}

TEST_F(ImpressaoOS, LayoutCImprimeLiberacaoDaQualidade)
{
    // Order 802 has a preventive plan and a partial stop, the two values that the form can show
    // beyond those of a corrective order.
    layout(QStringLiteral("LAYOUT_C"));
    const Visualizacao v = imprime({802}, QStringLiteral("layout_c.pdf"), QStringLiteral("preview_os_layout_c.png"));
    ASSERT_EQ(v.paginas.size(), 1);
    const QString &p = v.paginas[0];
    // The 30 is the period in days of plan 1001, to which the order is linked. NÃO comes from risk
    // 104, which requires no ATR. In the line with two TEMPO captions, 12:00 has to stand to the
    // right of the second, the partial stop: half a day.
    const QList<QStringList> linhas = {
        {"MANUTENÇÃO INDUSTRIAL METALÚRGICA ALFA LTDA"},
        {"BOMBA-01"},
        {"N.º", "00000000802"},
        {"NORMAL", "PREVENTIVA", "NORMAL", "30", "JOSÉ DA SILVA", "NÃO"},
        {"PREVENTIVA MENSAL BOMBA"},
        {"EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL", "CINTO PARAQUEDISTA"},
        {"SISTEMAS DE SEGURANÇA E PROTEÇÕES DO EQUIPAMENTO"},
        {"LIBERAÇÃO PÓS MANUTENÇÃO PELA GARANTIA DA QUALIDADE"},
        {"QUESTÃO 01 - MANUTENÇÃO FOI REALIZADA NO INTERIOR DA FÁBRICA EM ÁREA", "SIM", "VÁ PARA QUESTÃO 02"},
        {"DE PRODUTO EXPOSTO?", "NÃO", "LIBERAÇÃO DA QUALIDADE NÃO NECESSÁRIA"},
        {"QUESTÃO 02 - MANUTENÇÃO FOI REALIZADA DURANTE PROCESSO PRODUTIVO?", "SIM", "LIBERAÇÃO PELA QUALIDADE OBRIGATORIA"},
        {"NÃO", "VÁ PARA QUESTÃO 03"},
        {"QUESTÃO 03 - O PROCEDIMENTO ENVOLVERÁ ABERTURA DE EQUIPAMENTO,", "SIM", "LIBERAÇÃO PELA QUALIDADE OBRIGATORIA"},
        {"TROCA DE PEÇAS, USO DE FERRAMENTAS GERAIS PEQUENAS", "NÃO", "LIBERAÇÃO DA QUALIDADE NÃO NECESSÁRIA"},
        {"(ALICATES, MARTELO, CHAVES DE FENDA)?"},
        {"SEGURANÇA", "SEGURANÇA", "EXECUTANTE", "OPERAÇÃO-TRABALHO FINALIZADO"},
        {"GARANTIA DA QUALIDADE"},
        {"LIBERAÇÃO ATR", "LIBERAÇÃO FINAL", "SOLICITANTE DE ABERTURA OS", "PARADA DE PRODUÇÃO"},
        {"TEMPO:", "TEMPO:", "12:00"},
        {"ENCERRAMENTO"},
        {"PRESERVE SUA VIDA, TRABALHE COM SEGURANÇA"},
        {"Página 1 de 1"},
    };
    esperaEmOrdem(p, linhas);
    // These blocks belong to layout B; layout C has the quality questions and "LIBERAÇÃO FINAL" in
    // their place.
    for (const char *ausente : {"ANÁLISE DE FALHA", "TRANSFERÊNCIA DE ATIVOS", "LIBERAÇÃO INÍCIO"})
        EXPECT_LT(linhaCom(p, {QString::fromUtf8(ausente)}), 0) << ausente;
    // 802 stopped in part (12:00), not in total.
    const auto &cmds = v.documento->pages[0].commands;
    EXPECT_EQ(std::count_if(cmds.begin(), cmds.end(), [](const ReportCommand &c) {
                  return c.kind == ReportCommand::Kind::Check && c.flag;
              }),
              1);
    // The closing line keeps its trailing blank.
    TF_ROrdemServicoNovo relatorio;
    // Looks at the label itself, since a search in the page text finds the sentence with or
    // without a blank behind it. Creating the report is enough; it does not have to run.
    bool achou = false;
    for (ReportLabel *l : relatorio.ppReportLayoutC->findChildren<ReportLabel *>())
        achou = achou || l->caption == QStringLiteral("PRESERVE SUA VIDA, TRABALHE COM SEGURANÇA ");
    EXPECT_TRUE(achou);
}

// An empty set of orders warns, in every layout, and shows nothing.
TEST_F(ImpressaoOS, SemOrdensAvisaENadaMostra)
{
    // Done once before the loop, since the value list stays empty through the three runs.
    ordens({});
    for (const char *l : {"LAYOUT_A", "LAYOUT_B", "LAYOUT_C"}) {
        SCOPED_TRACE(l);
        layout(QString::fromLatin1(l));
        // Registered anew for each layout, because verifyAllConsumed demands that the warning
        // appears in this very run.
        dialogs->expectMessage(Kind::Warning,
                               QStringLiteral("Não Existem dados para  a Impressão do Relatório de Ordem de Serviço!"),
                               Dialogs::Ok);
        TF_ROrdemServicoNovo relatorio;
        relatorio.executarRelatorioOrdemServico(Report::Device::Screen);
        dialogs->verifyAllConsumed();
        // The warning must be the only thing shown: a preview would be recorded here as a modal
        // window.
        EXPECT_TRUE(dialogs->modalsShown().isEmpty());
        // The dataset has been opened to find out that it is empty, and must be closed on this way
        // out too.
        EXPECT_FALSE(relatorio.qryRelatorio->active());
    }
}

// ---- the list's print command ----------------------------------------------------------------------

// Three marked orders without attachments give one report, one page group each
// in number order; unmarked orders stay out.
TEST_F(ImpressaoOS, ListaImprimeAsMarcadasSemAnexos)
{
    TF_Ordem_Servico *w = abreLista();
    // A click on a disabled button does nothing, and the test would then fail on the missing
    // preview without showing why.
    ASSERT_TRUE(w->B_ImprimirOS->isEnabled());
    // The grid sorted by description: the marks are walked in this order, the form keeps number order.
    w->Q_Ordem_Servico->sortBy(w->Q_Ordem_Servico->fieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).index(), true);
    // By description the rows stand as REPARO (804), TROCA (801) and VÁLVULA (803), which is not
    // number order. The result below can therefore tell the walk through the marks from the
    // sorting of the report.
    marca({804, 801, 803});
    Visualizacao v;
    esperaVisualizacao(v, QStringLiteral("lista.pdf"));
    w->B_ImprimirOS->click();
    dialogs->verifyAllConsumed();
    ASSERT_EQ(v.vezes, 1);
    // The keys remain in the value list after printing and hold the marked orders and no others.
    EXPECT_EQ(listaClausula(1), (QList<int>{801, 803, 804}));
    QStringList numeros;
    for (const QString &p : v.paginas) {
        // Pages that continue an order show no number and are skipped, so one entry per order is
        // left, in page order.
        const auto m = QRegularExpression(QStringLiteral("O\\.S:\\s+(\\d{11})")).match(p);
        if (m.hasMatch())
            numeros << m.captured(1);
    }
    EXPECT_EQ(numeros, (QStringList{"00000000801", "00000000803", "00000000804"}));
    // 802 and 805 are in the list but not marked, and 798 shares its equipment with 801. None of
    // them may get a page.
    for (const char *fora : {"00000000802", "00000000805", "00000000798"})
        EXPECT_TRUE(paginasComNumero(v.paginas, QStringLiteral("O.S:"), QString::fromLatin1(fora)).isEmpty()) << fora;
    // The list is back on its first row.
    EXPECT_EQ(w->Q_Ordem_Servico->currentRow(), w->grdTableOrdemServico->gridModel()->sourceRow(0));
}

TEST_F(ImpressaoOS, ListaSemMarcadasAvisaENaoImprime)
{
    TF_Ordem_Servico *w = abreLista();
    // The warning is the report's own: with no marks the list still starts the print, on an empty
    // set.
    dialogs->expectMessage(Kind::Warning,
                           QStringLiteral("Não Existem dados para  a Impressão do Relatório de Ordem de Serviço!"), Dialogs::Ok);
    w->B_ImprimirOS->click();
    dialogs->verifyAllConsumed();
    EXPECT_TRUE(dialogs->modalsShown().isEmpty());
    // The list empties the values before printing, so keys of an earlier print cannot come out
    // again.
    EXPECT_TRUE(listaClausula(1).isEmpty());
}

// The second of three marked orders has attachments: the attachment window opens
// for it; "&Visualiza" shows the form of all three and opens the ticked files,
// "&Imprime" prints layout A (whatever the setting), prints the files and closes.
TEST_F(ImpressaoOS, ListaComAnexosAbreJanelaDeAnexos)
{
    // Layout C makes the two buttons distinguishable: the form on screen follows the setting,
    // while the printed one is layout A.
    layout(QStringLiteral("LAYOUT_C"));
    TF_Ordem_Servico *w = abreLista();
    marca({801, 805, 803});
    // The slash is added so that the text can be compared with the parent of a view's folder.
    const QString pastaAnexos = TF_Visualiza_Impressao_OS::PastaAnexos() + QLatin1Char('/');
    EXPECT_EQ(QFileInfo(pastaAnexos).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0)
        << "the folder is the user's alone";
    // Each view is a file of the stored name in a new folder of its own inside the private folder.
    auto nomeDaVista = [&](const QString &caminho) {
        // Goes up two levels: the file's own folder, then the private folder. It returns the bare
        // file name for the caller to check.
        const QFileInfo f(caminho);
        EXPECT_EQ(QFileInfo(f.path()).path() + QLatin1Char('/'), pastaAnexos) << caminho.toStdString();
        return f.fileName();
    };

    Visualizacao tela, papel;
    // Runs inside the click on the list's print button further down. A failed fatal check in here
    // leaves this handler, not the test.
    dialogs->onModal(QStringLiteral("F_Visualiza_Impressao_OS"), [&](QDialog *d) {
        auto *j = static_cast<TF_Visualiza_Impressao_OS *>(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Impressão Ordem Serviço"));
        EXPECT_TRUE(j->B_Visualiza->isEnabled());
        EXPECT_EQ(j->B_Visualiza->text(), QStringLiteral("&Visualiza"));
        EXPECT_EQ(j->B_Imprime->text(), QStringLiteral("&Imprime"));
        EXPECT_EQ(j->findChild<QToolButton *>(QStringLiteral("B_Sair"))->text(), QStringLiteral("&Sair"));
        // The attachments of order 805's equipment, none ticked.
        TDBGrid *g = j->grdAnexos;
        // Three rows, the attachment without a name included: it can be ticked and is answered
        // with a message later.
        ASSERT_EQ(g->gridModel()->rowCount(), 3);
        EXPECT_EQ(g->gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Imprimir"));
        EXPECT_EQ(g->gridModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Ordem Serviço"));
        EXPECT_EQ(g->gridModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nome do Arquivo"));
        EXPECT_EQ(g->gridModel()->displayText(0, 1), QStringLiteral("00000000805"));
        // The grid shows the name as stored, with its Windows path; the path is removed when the
        // file is written out.
        EXPECT_EQ(g->gridModel()->displayText(0, 2), QStringLiteral("C:\\Manuais\\manual_compressor.pdf"));
        EXPECT_EQ(g->gridModel()->displayText(2, 2), QStringLiteral("esquema eletrico.txt"));
        // The footer of the mark column shows the number of rows, not the number of ticks, as
        // nothing is ticked yet.
        EXPECT_EQ(g->footerText(0), QStringLiteral("3"));
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(g->gridModel()->value(r, 0).toInt(), 0);

        // Tick the manual and the row without a file, as the user does.
        for (int r : {0, 1})
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(r, 0)).center());
        EXPECT_EQ(g->gridModel()->value(0, 0).toInt(), 1);
        // The message and the preview are both caused by the one click below, so both are
        // registered before it.
        dialogs->expectMessage(Kind::Information, QStringLiteral("Arquivo não Anexado! Verifique."), Dialogs::Ok);
        esperaVisualizacao(tela, QStringLiteral("anexos_tela.pdf"));
        j->B_Visualiza->click();
        // Two rows were ticked but one has no file: it gives the message, and the other is still
        // opened.
        ASSERT_EQ(dialogs->openedFiles().size(), 1);
        EXPECT_EQ(nomeDaVista(dialogs->openedFiles()[0]), QStringLiteral("manual_compressor.pdf"));
        EXPECT_TRUE(dialogs->printedFiles().isEmpty());
        EXPECT_TRUE(d->isVisible());

        // Then the wiring diagram too, and print.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(2, 0)).center());
        // The row without a file is still ticked from before, so the same message comes a second
        // time.
        dialogs->expectMessage(Kind::Information, QStringLiteral("Arquivo não Anexado! Verifique."), Dialogs::Ok);
        // This button goes straight to the printer dialog. No preview handler is registered, and a
        // preview would be unexpected.
        dialogs->onModal(QStringLiteral("PrintDialog1"), [&](QDialog *p) {
            Impressora().setOutputFormat(QPrinter::PdfFormat);
            Impressora().setOutputFileName(arquivo(QStringLiteral("anexos_papel.pdf")));
            p->done(QDialog::Accepted);
        });
        j->B_Imprime->click();
        // The files are printed in grid order, the manual before the diagram.
        ASSERT_EQ(dialogs->printedFiles().size(), 2);
        EXPECT_EQ(nomeDaVista(dialogs->printedFiles()[0]), QStringLiteral("manual_compressor.pdf"));
        EXPECT_EQ(nomeDaVista(dialogs->printedFiles()[1]), QStringLiteral("esquema eletrico.txt"));
        // After a complete print the window closes by itself, so this handler does not close it.
        EXPECT_FALSE(d->isVisible());
    });
    // Blocks until the attachment window has closed; the results filled in by the handlers can be
    // checked after it.
    w->B_ImprimirOS->click();
    dialogs->verifyAllConsumed();

    // The form on the screen: the three marked orders, in the layout of the setting.
    ASSERT_EQ(tela.vezes, 1);
    EXPECT_TRUE(tela.paginas.join(QLatin1Char('\n')).contains(QStringLiteral("LIBERAÇÃO PÓS MANUTENÇÃO PELA GARANTIA DA QUALIDADE")));
    QStringList numeros;
    for (const QString &p : tela.paginas) {
        // Layout C has a number caption other than layout A's, hence a different pattern from the
        // one in the list test above.
        const auto m = QRegularExpression(QStringLiteral("N\\.º\\s+(\\d{11})")).match(p);
        if (m.hasMatch())
            numeros << m.captured(1);
    }
    EXPECT_EQ(numeros, (QStringList{"00000000801", "00000000803", "00000000805"}));
    // On paper: layout A, the same three orders.
    const QStringList papelPaginas = pdfPaginas(arquivo(QStringLiteral("anexos_papel.pdf")));
    ASSERT_FALSE(papelPaginas.isEmpty());
    for (const char *n : {"00000000801", "00000000803", "00000000805"})
        EXPECT_EQ(paginasComNumero(papelPaginas, QStringLiteral("O.S:"), QString::fromLatin1(n)).size(), 1) << n;
    EXPECT_TRUE(papelPaginas.join(QLatin1Char('\n')).contains(QStringLiteral("Lançamento dos Serviços")));

    // The files stay in the private folder, with the attachment's content; each view made its own.
    const QStringList vistas = dialogs->openedFiles() + dialogs->printedFiles();
    // One file opened and two printed make three distinct paths, although the manual is among them
    // twice: a second view does not write over the first.
    EXPECT_EQ(QSet<QString>(vistas.begin(), vistas.end()).size(), 3);
    // In the order of the joined list: the manual opened, then the manual and the diagram printed.
    const QByteArray conteudos[] = {"%PDF manual do compressor", "%PDF manual do compressor", "L1 L2 L3 - esquema"};
    for (int i = 0; i < vistas.size(); ++i) {
        QFile f(vistas[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << vistas[i].toStdString();
        EXPECT_EQ(f.readAll(), conteudos[i]);
    }
}

// An attachment that cannot be written stops the attachments with the error; the
// ones after it are not opened. Here another user planted a link where the private
// folder goes: it is refused and nothing is written through it.
TEST_F(ImpressaoOS, AnexoQueNaoPodeSerGravadoInterrompeOsDemais)
{
    // The window is used without the order list here, so the value list is emptied by hand to keep
    // orders of another print out.
    ApagaClausulaIn(1);
    QTemporaryDir alvo;
    // The link has to carry the very name that the private folder gets below the runtime folder,
    // and has to exist before the window first writes a file.
    ASSERT_TRUE(QFile::link(alvo.path(), pasta.path() + QStringLiteral("/maintenance-QUENTARO")));
    QStringList erros;
    // The handler is global to the program; the previous one is kept so that it can be put back.
    const Guard::Handler anterior = Guard::handler();
    // Exceptions raised in a button's click end up here and not in the test. Rethrowing tells the
    // application's own type, whose message is kept, from others, which are noted as "?" and fail
    // the check of the text below.
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            erros << x.message();
        } catch (...) {
            erros << QStringLiteral("?");
        }
    });
    TF_Visualiza_Impressao_OS janela;
    // The window takes the order and its equipment from these two fields, so they are set before
    // it is shown.
    janela.OrdemServico = 805;
    janela.ObjetoIndustria = 705;
    dialogs->onModal(QStringLiteral("F_Visualiza_Impressao_OS"), [&](QDialog *d) {
        TDBGrid *g = janela.grdAnexos;
        // The two rows that have a file are ticked. The row without one would add a message that
        // is not expected here.
        for (int r : {0, 2})
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(r, 0)).center());
        // No list: no order is marked, so the form is not shown; the files are.
        janela.B_Visualiza->click();
        // The error leaves the window open, and ShowModal does not return until it is closed.
        d->close();
    });
    janela.ShowModal();
    // Restored before the fatal check below: leaving the test with the handler still installed
    // would keep a reference to a local list that no longer exists.
    Guard::setHandler(anterior);
    dialogs->verifyAllConsumed();
    // Two files were ticked but one error is reported, so the run stopped at the first.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("Erro ao Carregar o Arquivo de Anexo!"))) << erros[0].toStdString();
    // The fixed text must be followed by something, namely the reason for the failure.
    EXPECT_GT(erros[0].size(), QStringLiteral("Erro ao Carregar o Arquivo de Anexo!").size());
    EXPECT_TRUE(dialogs->openedFiles().isEmpty());
    // The listing includes system entries, such as broken links, so whatever was created in the
    // link's target would be found.
    EXPECT_TRUE(QDir(alvo.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
    EXPECT_FALSE(janela.BotaoClicado);
}

// The desktop finds no program for a file, or the printer refuses it: the user is
// told, and "&Imprime" does not close the window as if all was printed.
TEST_F(ImpressaoOS, FalhaAoAbrirOuImprimirAnexoEhInformada)
{
    layout(QStringLiteral("LAYOUT_A"));
    TF_Ordem_Servico *w = abreLista();
    // One order is enough, as its equipment has the attachments that bring up the window.
    marca({805});
    QStringList erros;
    const Guard::Handler anterior = Guard::handler();
    Guard::setHandler([&](QObject *, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const Exception &x) {
            erros << x.message();
        } catch (...) {
            erros << QStringLiteral("?");
        }
    });
    // Covers both failures in one visit to the window: first opening, then printing.
    dialogs->onModal(QStringLiteral("F_Visualiza_Impressao_OS"), [&](QDialog *d) {
        auto *j = static_cast<TF_Visualiza_Impressao_OS *>(d);
        TDBGrid *g = j->grdAnexos;
        // Ticks the text file. It has content, so the failures below come from the desktop and not
        // from a missing file.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->gridModel()->index(2, 0)).center());
        // Set before the click, which opens the file right after the form has been shown.
        dialogs->failOpenFiles(QStringLiteral("sem programa"));
        Visualizacao tela;
        // The result lives in this handler, which is sufficient because the preview comes and goes
        // within the next click.
        esperaVisualizacao(tela, QStringLiteral("falha_tela.pdf"));
        j->B_Visualiza->click();
        // Compares the entire list, so a second report of the same failure would be noticed too.
        EXPECT_EQ(erros, QStringList{QStringLiteral("sem programa")});
        EXPECT_TRUE(d->isVisible());

        // Emptied so that the next comparison sees the print error alone.
        erros.clear();
        dialogs->failPrintFiles(QStringLiteral("impressora recusou"));
        dialogs->onModal(QStringLiteral("PrintDialog1"), [&](QDialog *p) {
            Impressora().setOutputFormat(QPrinter::PdfFormat);
            Impressora().setOutputFileName(arquivo(QStringLiteral("falha_papel.pdf")));
            p->done(QDialog::Accepted);
        });
        // The form itself prints normally to the PDF; the failure comes with the attachment after
        // it.
        j->B_Imprime->click();
        EXPECT_EQ(erros, QStringList{QStringLiteral("impressora recusou")});
        EXPECT_TRUE(d->isVisible()) << "the window closed as if the file was printed";
        EXPECT_TRUE(dialogs->printedFiles().isEmpty());
        // The refused print leaves the window open, and the click on the list's print button would
        // not return without this.
        d->close();
    });
    w->B_ImprimirOS->click();
    Guard::setHandler(anterior);
    dialogs->verifyAllConsumed();
}

// Only the name of an attachment is used: folders of the machine that attached it are dropped.
// The list reads names only; the bytes are read when a file is written out.
TEST_F(ImpressaoOS, AnexoGravadoSoComONomeDoArquivo)
{
    // The stored name and the file name that must be left of it.
    struct Caso {
        const char *nome, *arquivo;
    };
    // Both kinds of slash separate folders, and steps upwards are dropped with them:
    // "..\..\etc\plano.txt" becomes plano.txt. A name without folders is kept as it is.
    for (const Caso &c : {Caso{"C:\\Documentos\\OS\\foto 1.jpg", "foto 1.jpg"}, Caso{"/home/ana/desenho.dwg", "desenho.dwg"},
                          Caso{"..\\..\\etc\\plano.txt", "plano.txt"}, Caso{"leia-me", "leia-me"}}) {
        // The bytes come from attachment 3 whatever name is given, so the four files have the same
        // content.
        const QString caminho = TF_Visualiza_Impressao_OS::GravaAnexo(QString::fromUtf8(c.nome), 3);
        EXPECT_EQ(QFileInfo(caminho).fileName(), QString::fromUtf8(c.arquivo));
        // Two levels up from the file is the private folder, even for the names that point
        // upwards.
        EXPECT_EQ(QFileInfo(QFileInfo(caminho).path()).path(), TF_Visualiza_Impressao_OS::PastaAnexos());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.nome;
        EXPECT_EQ(f.readAll(), QByteArray("L1 L2 L3 - esquema"));
    }
    // A name ending in a separator leaves no file name, which is an error and not a file with an
    // invented name.
    EXPECT_THROW(TF_Visualiza_Impressao_OS::GravaAnexo(QStringLiteral("C:\\pasta\\"), 3), Exception);
    // An attachment deleted meanwhile leaves no file behind.
    EXPECT_THROW(TF_Visualiza_Impressao_OS::GravaAnexo(QStringLiteral("sumiu.txt"), 999), Exception);
    const QStringList restos = QDir(TF_Visualiza_Impressao_OS::PastaAnexos()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    // Four names were written, each into a folder of its own. The two failed calls must not have
    // left one behind.
    EXPECT_EQ(restos.size(), 4);
}

// The attachment list reads no bytes: a file too large for the server to hand out
// as text still lets the list show and the others be opened.
TEST_F(ImpressaoOS, ListaDeAnexosNaoLeOsBytes)
{
    TF_Visualiza_Impressao_OS janela;
    janela.OrdemServico = 805;
    janela.ObjetoIndustria = 705;
    // Starts at a value that a field count cannot have, so it also shows whether the handler has
    // run.
    int colunas = -1;
    dialogs->onModal(QStringLiteral("F_Visualiza_Impressao_OS"), [&](QDialog *d) {
        colunas = janela.Q_Anexos->fieldCount();
        // Finding no such field proves something only if the query has fields, which the check of
        // the count at the end ensures.
        EXPECT_EQ(janela.Q_Anexos->findField(QStringLiteral("ARQUIVO")), nullptr);
        // The three rows are listed although their content is not part of the query.
        EXPECT_EQ(janela.grdAnexos->gridModel()->rowCount(), 3);
        d->close();
    });
    janela.ShowModal();
    EXPECT_GT(colunas, 0);
}

} // namespace
