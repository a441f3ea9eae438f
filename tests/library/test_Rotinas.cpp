/*
 * Runs the functions of Rotinas against a live test database, and its text helpers without one.
 * The database tests share rows that are inserted once for the whole suite, while each test gets
 * its own connected module. The functions take no connection argument: they work on whatever
 * session the module's Database1 holds, so a test steers them by changing that session's company,
 * attaching another connection or ending the session. Results are then checked with plain SQL,
 * through the same session or a second one.
 */
#include "LibraryFixture.h"
#include "Query.h"
#include "Rotinas.h"

#include <QBuffer>
#include <QImage>

namespace {

// Hex input needs no quoting or escaping: the bytes 01 02 become '\x0102'::bytea. An empty array
// gives an empty bytea, not null.
QString byteaLiteral(const QByteArray &bytes)
{
    return QStringLiteral("'\\x%1'::bytea").arg(QString::fromLatin1(bytes.toHex()));
}

// Width and height differ so that a swapped size would show, and PNG is lossless, so the test can
// compare a pixel with exact blue.
QByteArray logotipoPng()
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    // The buffer writes straight into bytes and keeps a pointer to it, so bytes must be declared
    // first and outlive it.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Companies, materials and their block history, written once as superuser.
class Rotinas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The test framework may call this again in the same process, for instance when the tests
        // are repeated, and the fixed keys below would then be inserted twice.
        static bool feito = false;
        if (feito)
            return;
        // Set before the inserts: if one of them throws, a later call does not try again on
        // half-written data.
        feito = true;
        // Each company covers one logo case: 9001 has a real image, 9002 has none, and 9003 has
        // two bytes that are no image. Only 9002 has a nome_fantasia, which the searches for null
        // columns and the extra conditions rely on.
        TestDatabase::instance().exec(
            QStringLiteral(
                "insert into vexor_fis.empresa (codigo_empresa, razao_social, nome_fantasia, logotipo) values "
                "(9001, 'Metalúrgica São João Ltda', null, %1), "
                "(9002, 'Sem Logotipo S/A', 'SL', null), "
                "(9003, 'Logotipo Ruim', null, '\\x0102'::bytea)")
                .arg(byteaLiteral(logotipoPng())));
        for (int empresa : {9001, 9002, 9003})
            empresaPermitida(empresa);
        TestDatabase::instance().exec(
            "insert into vexor_mat.unidade_medida values ('UN', 'Unidade');"
            "insert into vexor_mat.familia (codigo_familia, nome) values (1, 'Geral');"
            "insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'Geral');"
            "insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, "
            "  codigo_grupo, situacao) values "
            "(501, 'Bloqueado sem historico', 'UN', 1, 1, 'B'),"
            "(502, 'Liberado pelo historico', 'UN', 1, 1, 'B'),"
            "(503, 'Bloqueado pelo historico', 'UN', 1, 1, 'A'),"
            "(504, 'Livre', 'UN', 1, 1, 'A');"
            // The newest row is the one with the highest id, whatever its date says.
            "insert into vexor_mat.historico_bloqueio_material "
            "  (id_historico_bloqueio_material, codigo_material, data, tipo) values "
            "(1001, 502, '2024-05-01', 'B'), (1002, 502, '2024-01-01', 'D'),"
            "(1003, 503, '2024-05-01', 'D'), (1004, 503, '2024-01-01', 'B');");
    }

    // Built anew for each test, after the suite's rows exist, so a test may switch company, close
    // the database or lose the session without harming the next one.
    std::unique_ptr<TDataModule_Library> modulo = moduloConectado(QStringLiteral("9001"));
    // The very session the functions under test use, so SQL run here shares its company and sees
    // its own clausula_in rows.
    PGconn *conexao() { return modulo->Database1->handle(); }
};

TEST_F(Rotinas, SessionIdentity)
{
    EXPECT_EQ(UsuarioAtual(), usuarioTeste());
    EXPECT_EQ(EmpresaAtual(), 9001);

    const QDateTime servidor = DataHoraServidor();
    // localtimestamp(0) rounds to the nearest second, so 10:00:00.6 reads as 10:00:01. With the
    // time between the two queries added, the values can differ slightly, hence the two seconds
    // allowed below.
    const QDateTime agora = QDateTime::fromString(
        valorSql(conexao(), "select to_char(localtimestamp(0), 'YYYY-MM-DD HH24:MI:SS')"), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(servidor.isValid());
    EXPECT_LE(qAbs(servidor.secsTo(agora)), 2);
    EXPECT_EQ(servidor.time().msec(), 0);
}

TEST_F(Rotinas, NomeEmpresa)
{
    // Codes -1 and 0 stand for all companies, and an unknown code gives empty text instead of an
    // error. The name is razao_social in capitals, accented letters included: 9002 does not answer
    // with its nome_fantasia, 'SL'.
    const struct {
        double codigo;
        QString nome;
    } casos[] = {{-1, "<Todas>"}, {0, "<Todas>"}, {9001, "METALÚRGICA SÃO JOÃO LTDA"}, {9002, "SEM LOGOTIPO S/A"},
                 {9999, ""}};
    for (const auto &c : casos)
        EXPECT_EQ(NomeEmpresa(c.codigo), c.nome) << c.codigo;
}

TEST_F(Rotinas, LogotipoEmpresaOfTheSessionCompany)
{
    const QImage logo = LogotipoEmpresa();
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(3, 2));
    EXPECT_EQ(QColor(logo.pixel(0, 0)), QColor(Qt::blue));

    for (const char *empresa : {"9002", "9003"}) { // none, not an image
        // The function takes no company, so the session's is switched. The logo of 9001 was read
        // just before, so a result kept from that call would fail here.
        valorSql(conexao(), QStringLiteral("select vexor_pkg_vexor.set_empresa(%1)").arg(empresa));
        EXPECT_TRUE(LogotipoEmpresa().isNull()) << empresa;
    }
}

TEST_F(Rotinas, ValorConfiguracao)
{
    // Emptying the table first shows that a missing configuration row reads as null and raises
    // nothing.
    TestDatabase::instance().exec("delete from vexor.config_vexor");
    EXPECT_TRUE(ValorConfiguracao("LAYOUT_OS").isNull());
    TestDatabase::instance().exec("insert into vexor.config_vexor (layout_os, plano_contas_unificado) values ('LAYOUT_B', 1)");
    EXPECT_EQ(ValorConfiguracao("LAYOUT_OS").toString(), "LAYOUT_B");
    // The setting's name is a column name, accepted in either case; below, text that carries more
    // SQL than a name is refused.
    EXPECT_EQ(ValorConfiguracao("plano_contas_unificado").toInt(), 1);
    EXPECT_TRUE(ValorConfiguracao("nome_sistema").isNull());
    EXPECT_THROW(ValorConfiguracao("layout_os FROM vexor.config_vexor; DELETE"), Exception);
}

TEST_F(Rotinas, BuscaValor)
{
    const QString t = "VEXOR_FIS.EMPRESA", c = "RAZAO_SOCIAL", k = "CODIGO_EMPRESA";
    // The key goes as text: numbers of any type meet the integer column.
    EXPECT_EQ(BuscaValor(t, c, k, 9002).toString(), "Sem Logotipo S/A");
    EXPECT_EQ(BuscaValor(t, c, k, 9002.0).toString(), "Sem Logotipo S/A");
    EXPECT_EQ(BuscaValor(t, c, k, QString("9002")).toString(), "Sem Logotipo S/A");
    // No such row and a null column both come back as null, so a caller cannot tell the two apart
    // from the result.
    EXPECT_TRUE(BuscaValor(t, c, k, 9999).isNull());
    EXPECT_TRUE(BuscaValor(t, "NOME_FANTASIA", k, 9001).isNull());

    EXPECT_EQ(BuscaValor(t, c, k, 9002, " NOME_FANTASIA = 'SL' ").toString(), "Sem Logotipo S/A");
    EXPECT_TRUE(BuscaValor(t, c, k, 9002, " NOME_FANTASIA <> 'SL' ").isNull());
    // The extra condition is enclosed, so an OR in it cannot widen the key match.
    EXPECT_TRUE(BuscaValor(t, c, k, 9999, "1 = 1 OR 1 = 1").isNull());

    // Table, result column and key column are names, and each is tried here with SQL added to it.
    // The extra condition is different: it is taken as an SQL expression, as the calls above show.
    EXPECT_THROW(BuscaValor("VEXOR_FIS.EMPRESA; DELETE FROM X", c, k, 1), Exception);
    EXPECT_THROW(BuscaValor(t, "RAZAO_SOCIAL FROM VEXOR_FIS.EMPRESA --", k, 1), Exception);
    EXPECT_THROW(BuscaValor(t, c, "1 = 1 OR CODIGO_EMPRESA", 1), Exception);
}

TEST_F(Rotinas, BuscaRegistro)
{
    // Fields are found by the name the select list gives them: E.CODIGO_EMPRESA loses its table
    // prefix and RAZAO_SOCIAL AS NOME answers to NOME.
    const auto registro =
        BuscaRegistro("VEXOR_FIS.EMPRESA E", "E.CODIGO_EMPRESA, RAZAO_SOCIAL AS NOME, NOME_FANTASIA", "E.CODIGO_EMPRESA",
                      9001, {});
    ASSERT_TRUE(registro.has_value());
    ASSERT_EQ(registro->count(), 3);
    EXPECT_EQ((*registro)[0].name().toUpper(), "CODIGO_EMPRESA");
    // The type is the column's own, yet the value is held as text: the integer 9001 arrives as
    // "9001".
    EXPECT_EQ((*registro)[0].dataType(), FieldType::Integer);
    EXPECT_EQ((*registro)[0].value(), Value(QString("9001")));
    ASSERT_NE(registro->find("NOME"), nullptr);
    EXPECT_EQ(registro->find("NOME")->value(), Value(QString("Metalúrgica São João Ltda")));
    // A null column reads as empty text.
    const Param *fantasia = registro->find("NOME_FANTASIA");
    ASSERT_NE(fantasia, nullptr);
    EXPECT_FALSE(fantasia->value().isNull());
    EXPECT_EQ(fantasia->value().toString(), "");

    // A missing key and a row ruled out by the extra condition both give no record, which differs
    // from a record with empty values.
    EXPECT_FALSE(BuscaRegistro("VEXOR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9999, {}).has_value());
    EXPECT_FALSE(BuscaRegistro("VEXOR_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 9001, "NOME_FANTASIA IS NOT NULL")
                     .has_value());
    EXPECT_THROW(BuscaRegistro("VEXOR_FIS.EMPRESA", "RAZAO_SOCIAL, (SELECT 1)", "CODIGO_EMPRESA", 9001, {}), Exception);
}

TEST_F(Rotinas, ProximoSequencial)
{
    const double primeiro = ProximoSequencial("vexor_mat.sq_endereco_almoxarifado");
    // Blanks around the name and its case are ignored, so both calls draw from one sequence and
    // the second gets the next number.
    EXPECT_EQ(ProximoSequencial(" VEXOR_MAT.SQ_ENDERECO_ALMOXARIFADO "), primeiro + 1);

    // The message repeats the name as given, less the outer blanks. A name with quotes or too many
    // parts is reported as a missing sequence too, and the empty name leaves two spaces in the
    // text.
    const struct {
        QString nome, mensagem;
    } falhas[] = {
        {"vexor_mat.sq_nao_existe", "Sequence vexor_mat.sq_nao_existe não existe!"},
        {"  sq_nao_existe  ", "Sequence sq_nao_existe não existe!"},
        {"dual') , nextval('x", "Sequence dual') , nextval('x não existe!"},
        {"a.b.c", "Sequence a.b.c não existe!"},
        {"", "Sequence  não existe!"},
    };
    for (const auto &f : falhas) {
        try {
            ProximoSequencial(f.nome);
            ADD_FAILURE() << "no error for " << f.nome.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), f.mensagem);
        }
    }

    // A session that ended is no missing sequence: the user hears the connection is gone.
    PGconn *outra = TestDatabase::instance().connect();
    // Ends the module's session from a second connection, since the module itself must find out
    // only when it next asks for a number.
    valorSql(outra, QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(conexao())));
    PQfinish(outra);
    try {
        ProximoSequencial("vexor_mat.sq_endereco_almoxarifado");
        ADD_FAILURE() << "no error on a lost session";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A conexão com o banco de dados foi perdida"))) << e.message().toStdString();
    }
}

TEST_F(Rotinas, GravaClausulaInChoosesTheColumnByType)
{
    const struct {
        Value valor;
        QString linha; // numero|data|caracter as the server stores them
    } casos[] = {
        {Value(int(5)), "5||"},
        {Value(uint(6)), "6||"},
        {Value::fromValue<short>(7), "7||"},
        {Value::fromValue<uchar>(8), "8||"},
        {Value(2.5), "2.5||"},
        {Value(1.25f), "1.25||"},
        {Value(QDate(2024, 3, 1)), "|2024-03-01 00:00:00|"},
        {Value(QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30))), "|2024-03-01 10:20:30|"},
        {Value(QString("ABC")), "||ABC"},
    };
    // Null columns become empty text, as one null would blank the whole concatenation. Rows are
    // joined with ';', so a value written twice would show up as a longer string.
    const QString leitura = "select string_agg(coalesce(numero::text, '') || '|' || "
                            "coalesce(to_char(data, 'YYYY-MM-DD HH24:MI:SS'), '') || '|' || coalesce(caracter, ''), ';') "
                            "from vexor.clausula_in where chave = 7";
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.typeName());
        // Clears the previous case's row, so that the reading holds just the value written next.
        ApagaClausulaIn(7);
        GravaClausulaIn(7, c.valor);
        EXPECT_EQ(valorSql(conexao(), leitura), c.linha) << c.valor.typeName();
    }

    ApagaClausulaIn(7);
    // The accepted types are narrower than they look: int and uint pass above, while 64-bit
    // integers are refused like booleans, nulls and bytes. The count below proves that a refused
    // value leaves no row.
    const Value invalidos[] = {Value(true), Value(qlonglong(1)), Value(qulonglong(1)), Value(), Value(QByteArray("x"))};
    for (const Value &v : invalidos) {
        try {
            GravaClausulaIn(7, v);
            ADD_FAILURE() << "accepted " << v.typeName();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(valorSql(conexao(), "select count(*) from vexor.clausula_in where chave = 7"), "0");

    // A whole list of keys in one go; an empty list writes nothing.
    GravaClausulaIn(7, QList<double>{});
    EXPECT_EQ(valorSql(conexao(), "select count(*) from vexor.clausula_in where chave = 7"), "0");
    // Covers a fraction and a number beyond 32 bits, which must be stored in full and not in
    // rounded or exponent form.
    GravaClausulaIn(7, QList<double>{802, 801, 123456789012.0, 2.5});
    EXPECT_EQ(valorSql(conexao(), "select string_agg(numero::text, ',' order by numero) from vexor.clausula_in "
                                  "where chave = 7 and data is null and caracter is null"),
              "2.5,801,802,123456789012");
}

TEST_F(Rotinas, ClausulaInRowsBelongToTheirSession)
{
    // Both sessions use the same user and role, so only the session itself can keep their rows
    // apart.
    Conexao a(TestDatabase::instance().connect(usuarioTeste()));
    Conexao b(TestDatabase::instance().connect(usuarioTeste()));
    valorSql(a.get(), "set role vexor_user");
    valorSql(b.get(), "set role vexor_user");
    // The functions follow Database1, so its own session is closed before a and b are attached in
    // turn.
    modulo->Database1->close();

    modulo->Database1->attach(a.get());
    ApagaClausulaIn(1);
    GravaClausulaIn(1, 10);
    GravaClausulaIn(1, 11);
    GravaClausulaIn(2, 12);
    modulo->Database1->detach();

    modulo->Database1->attach(b.get());
    ApagaClausulaIn(1);
    GravaClausulaIn(1, 20);
    // Uses the table as a query would, inside an IN. Session a must see 10 and 11 but not 12,
    // which is under key 2; session b uses key 1 as well and must see only its 20.
    const QString membros = "select string_agg(g::text, ',' order by g) from generate_series(1, 30) g "
                            "where g in (select numero from vexor.clausula_in where chave = 1)";
    EXPECT_EQ(valorSql(a.get(), membros), "10,11");
    EXPECT_EQ(valorSql(b.get(), membros), "20");

    ApagaClausulaIn(1);
    // The local b goes out of scope before the fixture's module does, so Database1 lets go of it
    // here.
    modulo->Database1->detach();
    EXPECT_EQ(valorSql(b.get(), membros), "");
    EXPECT_EQ(valorSql(a.get(), membros), "10,11");
    EXPECT_EQ(valorSql(a.get(), "select count(*) from vexor.clausula_in where chave = 2"), "1");
}

TEST_F(Rotinas, MaterialBloqueado)
{
    // History outranks the material's situacao: 502 is 'B' but its newest entry is 'D', so it is
    // free, while 503 is 'A' with a newest 'B', so it is blocked. Without history situacao
    // decides, as for 501 and 504, and an unknown material is not blocked.
    const struct {
        double material;
        bool bloqueado;
    } casos[] = {{501, true}, {502, false}, {503, true}, {504, false}, {999, false}};
    for (const auto &c : casos)
        EXPECT_EQ(MaterialBloqueado(c.material), c.bloqueado) << c.material;
}

TEST_F(Rotinas, TemPermissaoAsksTheServer)
{
    // The screen is stored in capitals and asked for in mixed case. F_Outra has a row that denies
    // and F_Sem_Direito has no row at all; both must be refused.
    TestDatabase::instance().exec(
        QStringLiteral("insert into vexor.permissao_tela (usuario, tela, acao, permitido) values "
                       "('%1', 'F_LISTAGEM', 'print', 1), ('%1', 'F_OUTRA', '*', 0)")
            .arg(usuarioTeste()));
    EXPECT_TRUE(TemPermissao("print", "F_Listagem"));
    EXPECT_FALSE(TemPermissao("print", "F_Outra"));
    EXPECT_FALSE(TemPermissao("print", "F_Sem_Direito"));
}

TEST_F(Rotinas, RegistroAlterado)
{
    Query q(nullptr, "Q_Empresa");
    EXPECT_FALSE(RegistroAlterado(nullptr));
    q.setSql({"select codigo_empresa, razao_social, nome_fantasia, logotipo from vexor_fis.empresa",
              "where codigo_empresa = :codigo"});
    q.paramByName("codigo").setAsInteger(9002);
    EXPECT_FALSE(RegistroAlterado(&q)); // closed
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q)); // browsing

    q.edit();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName("razao_social").setAsString("Sem Logotipo S/A"); // same text
    // Both fields have now been assigned, but the comparison is by value: the text "9002" in an
    // integer column is still 9002.
    q.fieldByName("codigo_empresa").setAsString("9002");
    EXPECT_FALSE(RegistroAlterado(&q));
    q.fieldByName("nome_fantasia").setAsString("Outro");
    EXPECT_TRUE(RegistroAlterado(&q));
    // Drops the edit so that the next step starts again from the stored row.
    q.cancel();

    q.edit();
    // Company 9002 has a null logo, so by content alone an empty value could pass for no change.
    q.fieldByName("logotipo").setValue(QByteArray()); // a blob counts by its modified flag
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();

    q.append();
    EXPECT_FALSE(RegistroAlterado(&q)); // new row, every field null
    q.fieldByName("nome_fantasia").setAsString("X");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.cancel();

    // The new code takes effect only when the query is closed and opened again, and it matches no
    // row.
    q.paramByName("codigo").setAsInteger(9999);
    q.close();
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q)); // no current record
}

TEST(RotinasTexto, SubstituiTexto)
{
    const struct {
        QString texto, antigo, novo, resultado;
    } casos[] = {
        {"aaa", "aa", "b", "ba"},             // matches do not overlap
        {"abcabc", "b", "bb", "abbcabbc"},    // the replacement is not rescanned
        {"AbA", "a", "x", "AbA"},             // case-sensitive
        {"Aba", "a", "x", "Abx"},
        {"texto", "", "x", "texto"},
        {"x = :A", ":A", "", "x = "},
        {"", "a", "b", ""},
    };
    // In the first case the leading "aa" becomes "b" and the search goes on at the third letter,
    // giving "ba". An empty search text leaves the input as it is.
    for (const auto &c : casos)
        EXPECT_EQ(SubstituiTexto(c.texto, c.antigo, c.novo), c.resultado) << c.texto.toStdString();
}

TEST(RotinasTexto, SubstituiNoSQLRewritesEveryLine)
{
    Query q(nullptr, "Q_Teste");
    q.setSql({"select *", "  from t", "/* Clausula WHERE */", "/* Clausula WHERE */ and 1 = 1"});
    // The marker is replaced wherever it stands and the rest of its line is kept. The parameter
    // list must follow the new text, or :valor could not be given a value before opening.
    SubstituiNoSQL(&q, "/* Clausula WHERE */", "where a = :valor");
    EXPECT_EQ(q.sql(), QStringList({"select *", "  from t", "where a = :valor", "where a = :valor and 1 = 1"}));
    EXPECT_NE(q.params().find("valor"), nullptr);
}

TEST(RotinasTexto, Se)
{
    const struct {
        Value condicao;
        bool escolheA;
    } casos[] = {{Value(true), true}, {Value(false), false}, {Value(1), true},  {Value(0), false},
                 {Value(2.5), true},  {Value("true"), true}, {Value("0"), false}, {Value(), false}};
    // The two choices differ in type as well as value, so the result shows plainly which was
    // taken. An unset condition counts as false.
    for (const auto &c : casos)
        EXPECT_EQ(Se(c.condicao, "a", 2), c.escolheA ? Value("a") : Value(2)) << c.condicao.toString().toStdString();
}

TEST(RotinasTexto, TextoParaHoras)
{
    // The result is a fraction of a day: 01:30 is 1.5 / 24 = 0.0625, and 120:00 is 5 days. Hours
    // need at least two digits and minutes exactly two, and seconds are dropped, so 08:15:59
    // counts as 08:15. Unreadable text gives 0, the same as no time at all.
    const struct {
        QString texto;
        double dia;
    } casos[] = {
        {"01:30", 0.0625}, {"1:30", 0},       {"", 0},          {"12:00", 0.5},
        {"00:01", 1.0 / 1440}, {"23:59", 23.0 / 24 + 59.0 / 1440}, {"ab:cd", 0}, {"10", 0},
        {"08:15:59", 8.0 / 24 + 15.0 / 1440},
        // Stop times of 100 hours and more, as the server shows them.
        {"120:00", 5.0}, {"100:30", 100.0 / 24 + 30.0 / 1440}, {"1234:05", 1234.0 / 24 + 5.0 / 1440},
        {"12a:00", 0}, {"120:5", 0},
        // More digits than a double holds: no hours rather than infinity.
        {QString(342, QLatin1Char('9')) + ":00", 0},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(TextoParaHoras(c.texto), c.dia) << c.texto.toStdString();
}

} // namespace
