/*
 * Runs short database lookups and updates, each on its own local Query, and adds a few helpers for
 * text, times, pictures and unsaved edits. Values are bound as parameters, but table, column and
 * sequence names cannot be, so they are joined into the SQL only after matching the patterns
 * defined first. BuscaValor and BuscaRegistro share one statement builder and differ in how they
 * bind the key and what they return. The CLAUSULA_IN routines work as a pair: one empties a key,
 * the other only adds to it. LeParametrosSessao consumes what it reads, so a second call finds
 * nothing until the host writes new rows.
 */
#include "Rotinas.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

#include <algorithm>

#include "Errors.h"
#include "Query.h"

#include <QMetaType>
#include <QRegularExpression>

namespace {
const QString Identificador = QStringLiteral("[A-Za-z_][A-Za-z0-9_]*");
// Ends in a group without a quantifier: each user appends '?' to make the part after the dot
// optional. It is built from Identificador, so it must stay below it.
const QString IdentificadorQualificado = Identificador + QStringLiteral("(?:\\.") + Identificador + ')';

// True only when the whole text matches. The group keeps the anchors outside any alternatives in
// the pattern, and \z, unlike $, does not accept a trailing line break.
bool casa(const QString &padrao, const QString &texto)
{
    const QRegularExpression re(QStringLiteral("\\A(?:") + padrao + QStringLiteral(")\\z"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(texto).hasMatch();
}

// Table, column and key names come from code; checking them keeps any other text
// from changing what the statement does.
QString nomeValidado(const QString &nome, const QString &padrao)
{
    // The trimmed name goes into the SQL, while the message shows the name as it was given.
    const QString n = nome.trimmed();
    if (!casa(padrao, n))
        throw Exception(QStringLiteral("Nome inválido no comando SQL: \"%1\"").arg(nome));
    return n;
}

// Accepts "CAMPO" and "M.CAMPO", but not "A.B.C", quoted names or expressions.
QString nomeQualificado(const QString &nome)
{
    return nomeValidado(nome, IdentificadorQualificado + '?');
}

// "tabela" or "tabela apelido".
QString nomeTabela(const QString &nome)
{
    return nomeValidado(nome, IdentificadorQualificado + QStringLiteral("?(?:\\s+") + Identificador + ')' + '?');
}

// "A, B.C, D AS E, F G"
QString listaColunas(const QString &lista)
{
    // One column with an optional alias, where AS may be left out; the list repeats it after
    // commas. "*" and calls such as COUNT(X) are refused.
    const QString coluna = IdentificadorQualificado + QStringLiteral("?(?:\\s+(?:AS\\s+)?") + Identificador + ")?";
    return nomeValidado(lista, QStringLiteral("\\s*") + coluna + QStringLiteral("(?:\\s*,\\s*") + coluna + ")*");
}

// Only builds the statement; the caller binds parameter "1" and opens it. There is no ORDER BY, so
// when several rows match, the server decides which comes first.
void preparaBusca(Query &q, const QString &tabela, const QString &campos, const QString &chave,
                  const QString &filtro)
{
    q.setSql({QStringLiteral("SELECT ") + listaColunas(campos) + QStringLiteral(" FROM ") + nomeTabela(tabela)
              + QStringLiteral(" WHERE ") + nomeQualificado(chave) + QStringLiteral(" = :1")});
    // The parentheses keep an OR inside the filter from escaping the key: "A = 1 OR B = 2" still
    // applies only to rows where the key matches.
    if (!filtro.isEmpty())
        q.addSql(QStringLiteral("AND (") + filtro + ')');
}

// Gives the text form sent to the server. Dates are written year first, independent of the
// dd/mm/yyyy locale set at start-up, and times are cut to whole seconds.
QString textoDoValor(const Value &v)
{
    switch (v.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QString::number(v.toInt()); // a small number, not a character
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}
}

QString NomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    Query q;
    q.setSql({QStringLiteral("select RAZAO_SOCIAL NOME from VEXOR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty())
        return {};
    return q.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

QImage LogotipoEmpresa()
{
    // Any failure means "no logo": callers print without one.
    try {
        Query q;
        // The company is the one set on the server session, so the host must have chosen it
        // before.
        q.setSql({QStringLiteral("SELECT LOGOTIPO FROM VEXOR_FIS.EMPRESA"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = vexor_pkg_vexor.get_empresa()")});
        q.open();
        if (q.isEmpty())
            return {};
        const Field &logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return {};
        return ImagemLogotipo(logo.value().toByteArray());
    } catch (...) {
        return {};
    }
}

QImage ImagemLogotipo(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader leitor(&buffer);
    // A stored picture is decoded only when its size is that of a logo: a crafted
    // one must not take the memory of a poster.
    constexpr int MaxLado = 4096;
    // The size comes from the header, before any pixels are decoded. A format that cannot tell its
    // size in advance gives an invalid one and is refused too.
    const QSize tamanho = leitor.size();
    if (!tamanho.isValid() || tamanho.width() > MaxLado || tamanho.height() > MaxLado)
        return {};
    // The limit is in megabytes. 4096 x 4096 pixels at 4 bytes each are exactly 64 MB, so it
    // mainly stops pictures with deeper pixels that pass the side check.
    leitor.setAllocationLimit(64);
    QImage imagem;
    // The picture read may be larger than its header said (a GIF's frame and screen).
    if (!leitor.read(&imagem) || imagem.width() > MaxLado || imagem.height() > MaxLado)
        return {};
    return imagem;
}

QString UsuarioAtual()
{
    Query q;
    // The session's login in upper case, even where a host has switched roles.
    q.setSql({QStringLiteral("select vexor.usuario_atual() \"USER\" from dual")});
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

int EmpresaAtual()
{
    Query q;
    q.setSql({QStringLiteral("select vexor_pkg_vexor.get_empresa() EMPRESA from dual")});
    q.open();
    return int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

// Server time without a zone, in whole seconds. PostgreSQL fixes it at the start of the
// transaction, so repeated calls inside one transaction give the same time.
QDateTime DataHoraServidor()
{
    Query q;
    q.setSql({QStringLiteral("SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL")});
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

Value ValorConfiguracao(const QString &coluna)
{
    Query q;
    q.setSql({QStringLiteral("SELECT ") + nomeQualificado(coluna) + QStringLiteral(" FROM VEXOR.CONFIG_VEXOR")});
    q.open();
    if (q.isEmpty())
        return {};
    // Read by position, because the column may have been given with a qualifier that is not part
    // of the field's name.
    return q.field(0).value();
}

Value BuscaValor(const QString &tabela, const QString &campo, const QString &chave, const Value &valor,
                 const QString &filtro)
{
    Query q;
    preparaBusca(q, tabela, campo, chave, filtro);
    // As text, so a number meets its column through the server's conversion.
    q.paramByName(QStringLiteral("1")).setAsString(textoDoValor(valor));
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

std::optional<Params> BuscaRegistro(const QString &tabela, const QString &campos, const QString &chave,
                                    const Value &valor, const QString &filtro)
{
    Query q;
    preparaBusca(q, tabela, campos, chave, filtro);
    // Bound with its own type, unlike in BuscaValor, which sends the key as text.
    q.paramByName(QStringLiteral("1")).setValue(valor);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Params registro;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const Field &f = q.field(i);
        // The parameter takes the column's name, or its alias, and its data type, although the
        // value set next is text.
        Param &p = registro.add(f.fieldName(), f.dataType());
        p.setValue(f.isNull() ? QString() : f.asString());
    }
    return registro;
}

double ProximoSequencial(const QString &sequencia)
{
    const QString nome = sequencia.trimmed();
    const QString mensagem = QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!");
    // Checked with casa and not nomeValidado, so a malformed name gives the same message as a
    // missing sequence. The pattern admits no quote, which keeps the name inside the literal
    // below.
    if (!casa(IdentificadorQualificado + '?', nome))
        throw Exception(mensagem);
    try {
        Query q;
        q.setSql({QStringLiteral("SELECT nextval('") + nome + QStringLiteral("') SEQUENCIAL FROM DUAL")});
        q.open();
        // nextval is not undone by a rollback, so gaps in the numbers are normal.
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const EDatabaseError &e) {
        // A lost session is no missing sequence: the user must hear that the connection is gone.
        if (e.sqlState().startsWith(QLatin1String("08")) || e.sqlState().startsWith(QLatin1String("57P")))
            throw;
        throw Exception(mensagem);
    } catch (...) {
        throw Exception(mensagem);
    }
}

// GravaClausulaIn only inserts, so a key that is used again must be emptied here first or its old
// values stay in the list.
void ApagaClausulaIn(int chave)
{
    Query q;
    q.setSql({QStringLiteral("DELETE FROM VEXOR.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void GravaClausulaIn(int chave, const Value &valor)
{
    QString coluna;
    // The value's type picks the column that receives it: numbers go to NUMERO, dates to DATA,
    // text to CARACTER.
    switch (valor.typeId()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::Double:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    // Whatever is not listed ends here, including 64-bit integers, booleans and a value without a
    // type.
    default:
        throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q;
    q.setSql({QStringLiteral("INSERT INTO VEXOR.CLAUSULA_IN ( CHAVE , "), coluna,
              QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setAsString(textoDoValor(valor));
    q.execSql();
}

void GravaClausulaIn(int chave, const QList<double> &numeros)
{
    if (numeros.isEmpty())
        return;
    QStringList textos;
    textos.reserve(numeros.size());
    // 17 significant digits bring every double back unchanged. The decimal mark is a point in any
    // locale, so the comma is free to separate the numbers.
    for (double n : numeros)
        textos << QString::number(n, 'g', 17);
    Query q;
    // UNNEST makes one row per number: key 7 with "1,2,3" inserts (7, 1), (7, 2) and (7, 3).
    q.setSql({QStringLiteral("INSERT INTO VEXOR.CLAUSULA_IN ( CHAVE , NUMERO ) "),
              QStringLiteral("SELECT :CHAVE , UNNEST(STRING_TO_ARRAY(:DADOS , ',')::NUMERIC[])")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.paramByName(QStringLiteral("DADOS")).setAsString(textos.join(QLatin1Char(',')));
    q.execSql();
}

// The history entry with the highest id decides. The material's own SITUACAO counts only when it
// has no history at all, so a later entry other than "B" unblocks a material whose SITUACAO is
// still "B". An unknown material is not blocked.
bool MaterialBloqueado(double codigoMaterial)
{
    Query q;
    q.setSql({
        QStringLiteral("SELECT H.TIPO"),
        QStringLiteral("  FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral(" WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL ="),
        QStringLiteral("       (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_MATERIAL)"),
        QStringLiteral("          FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H2"),
        QStringLiteral("         WHERE H2.CODIGO_MATERIAL = :CODIGO_MATERIAL)"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT M.SITUACAO TIPO"),
        QStringLiteral("  FROM VEXOR_MAT.MATERIAL M"),
        QStringLiteral(" WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1"),
        QStringLiteral("                     FROM VEXOR_MAT.HISTORICO_BLOQUEIO_MATERIAL H3"),
        QStringLiteral("                    WHERE H3.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"),
    });
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(codigoMaterial);
    q.open();
    if (q.isEmpty())
        return false;
    return q.fieldByName(QStringLiteral("tipo")).asString() == QLatin1String("B");
}

bool RegistroAlterado(const Query *query)
{
    if (!query || !query->active() || query->currentRow() < 0)
        return false;
    const DataSetState estado = query->state();
    if (estado != DataSetState::Edit && estado != DataSetState::Insert)
        return false;
    // Blobs are judged by their modified flag, without comparing contents. In an edit the other
    // fields are compared as text, so retyping the same value is no change. In a new record any
    // filled field counts, defaults included.
    for (int i = 0; i < query->fieldCount(); ++i) {
        const Field &f = query->field(i);
        if (f.isBlob()) {
            if (f.modified)
                return true;
        } else if (estado == DataSetState::Edit) {
            if (f.newValue().toString() != f.oldValue().toString())
                return true;
        } else if (!f.isNull()) {
            return true;
        }
    }
    return false;
}

QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    // An empty search text would match at the same position forever.
    if (antigo.isEmpty())
        return texto;
    QString resultado;
    qsizetype inicio = 0;
    for (qsizetype pos = texto.indexOf(antigo, 0, Qt::CaseSensitive); pos >= 0;
         pos = texto.indexOf(antigo, inicio, Qt::CaseSensitive)) {
        resultado += QStringView(texto).mid(inicio, pos - inicio);
        resultado += novo;
        // The search goes on behind the match in the source text, so replacing "a" by "aa" in
        // "aba" ends with "aabaa".
        inicio = pos + antigo.size();
    }
    resultado += QStringView(texto).mid(inicio);
    return resultado;
}

void SubstituiNoSQL(Query *query, const QString &antigo, const QString &novo)
{
    if (!query)
        return;
    QStringList linhas = query->sql();
    // Each line is searched alone, so a text that spans a line break of the statement is not
    // found.
    for (QString &linha : linhas)
        linha = SubstituiTexto(linha, antigo, novo);
    query->setSql(linhas);
}

// Both a and b are evaluated before the call, unlike with the ?: operator, so neither may depend
// on the condition being met.
Value Se(const Value &condicao, const Value &a, const Value &b)
{
    return condicao.toBool() ? a : b;
}

double TextoParaHoras(const QString &texto)
{
    // Two or more digits of hours (stop times reach 100 hours and more), a colon and
    // two digits of minutes; what follows is ignored; anything else reads as 0.
    const qsizetype doisPontos = texto.indexOf(QLatin1Char(':'));
    // Covers a missing colon (-1) as well as a single hour digit such as "8:30".
    if (doisPontos < 2)
        return 0;
    const QString textoHoras = texto.left(doisPontos);
    const QString textoMinutos = texto.mid(doisPontos + 1, 2);
    // Compares with 0 to 9 directly, so signs, spaces and digits of other scripts are refused.
    const auto soDigitos = [](const QString &t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!soDigitos(textoHoras) || textoMinutos.size() != 2 || !soDigitos(textoMinutos))
        return 0;
    const double horas = textoHoras.toDouble();
    // More digits than a double holds read as infinity: no hours, like other text that is none.
    if (!std::isfinite(horas))
        return 0;
    const int minutos = textoMinutos.toInt();
    // "36:30" gives 30 / 24 / 60 + 36 / 24 = 0.0208 + 1.5, about 1.5208 days.
    return minutos / 24.0 / 60.0 + horas / 24.0;
}

bool TemPermissao(const QString &acao, const QString &tela)
{
    Query q;
    q.setSql({QStringLiteral("SELECT vexor.tem_permissao(:acao, :tela) PERMITIDO FROM DUAL")});
    q.paramByName(QStringLiteral("acao")).setAsString(acao);
    q.paramByName(QStringLiteral("tela")).setAsString(tela);
    q.open();
    // Only a row holding 1 grants the permission; no row at all refuses it.
    return !q.isEmpty() && q.field(0).asInteger() == 1;
}

QString LeParametrosSessao()
{
    Query q;
    q.setDatabaseName(QStringLiteral("data_base"));
    q.setSql({QStringLiteral("select * from vexor.vexor_session where name like '*BDE*%' order by n_value")});
    q.open();
    QString texto;
    // A row named *BDE*LANGUAGE with the value 1 becomes the line "LANGUAGE=1".
    for (; !q.eof(); q.next()) {
        QString nome = q.fieldByName(QStringLiteral("NAME")).asString();
        nome.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        texto += nome + '=' + q.fieldByName(QStringLiteral("C_VALUE")).asString() + '\n';
    }
    q.close();
    // Deletes by the same prefix as the read above, so rows of the session table with other names
    // stay.
    q.setSql({QStringLiteral("delete from vexor.vexor_session where name like '*BDE*%'")});
    q.execSql();
    return texto;
}
