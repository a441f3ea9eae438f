#pragma once
#include <QDateTime>

#include "Param.h"
#include "Value.h"

#include <QImage>
#include <QString>
#include <optional>

class Query;

// Shared data routines. Each one that reads the database runs one statement on
// its own query on the alias "Data_Base" and releases it before returning, also
// when the statement fails. Server errors propagate as EDatabaseError.

// Company name in capitals; "<Todas>" for a code of 0 or less; empty when unknown.
QString NomeEmpresa(double codigo);
// Logo of the session's company; a null image when there is none or it is unreadable.
QImage LogotipoEmpresa();
// A stored logo picture decoded; a null image when it is no picture, or claims more
// than 4096 pixels a side or 64 MB.
QImage ImagemLogotipo(const QByteArray &bytes);
QString UsuarioAtual();
int EmpresaAtual();
QDateTime DataHoraServidor();
// A column of the configuration row, or null when there is no row.
Value ValorConfiguracao(const QString &coluna);

// Value of `campo` in the first row of `tabela` whose `chave` equals `valor`
// (compared as text), or null. `filtro` is an extra condition written by code.
Value BuscaValor(const QString &tabela, const QString &campo, const QString &chave, const Value &valor,
                 const QString &filtro = {});
// The columns of the first matching row as parameters (value as text, empty when
// null), or nothing when no row matches.
std::optional<Params> BuscaRegistro(const QString &tabela, const QString &campos, const QString &chave,
                                    const Value &valor, const QString &filtro = {});

// Next value of a sequence; any failure reads "Sequence <name> não existe!".
double ProximoSequencial(const QString &sequencia);

// Value lists of VEXOR.CLAUSULA_IN, kept per session by the server.
void ApagaClausulaIn(int chave);
void GravaClausulaIn(int chave, const Value &valor);
// Many numbers under one key in one statement (a whole list's keys).
void GravaClausulaIn(int chave, const QList<double> &numeros);

bool MaterialBloqueado(double codigoMaterial);

// True when the query's current record holds unsaved changes.
bool RegistroAlterado(const Query *query);

// Every occurrence of `antigo` (case-sensitive) replaced, scanning left to right
// without rescanning the replacement.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo);
void SubstituiNoSQL(Query *query, const QString &antigo, const QString &novo);

Value Se(const Value &condicao, const Value &a, const Value &b);

// "HH:MM" as a fraction of a day; 0 for anything that does not convert.
double TextoParaHoras(const QString &texto);

// True when the current user may perform `acao` on the screen `tela`.
bool TemPermissao(const QString &acao, const QString &tela);

// The host's hand-over rows as "NAME=value" lines (each ending with a line break);
// the rows are deleted.
QString LeParametrosSessao();
