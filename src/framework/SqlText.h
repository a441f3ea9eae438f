#pragma once
#include "Errors.h"
#include "Param.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class Query;

// Rules for user text that becomes part of a statement (filter criteria, search
// words): literals are quoted, names are quoted, dates go through TO_DATE, and
// the statement runs as one read-only SELECT.
namespace SqlText {

// 'text' with every apostrophe doubled; E'text' with backslashes doubled too when it
// has any, so the server reads it the same whatever its standard_conforming_strings.
QString literal(const QString &text);
// "name" with every double quote doubled.
QString identifier(const QString &name);

// A date typed in the short format "dd/mm/yyyy" (one-digit day and month accepted);
// an invalid QDate when the text is no real date.
QDate parseShortDate(const QString &text);
// TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY')
QString toDate(const QDate &date);

// Text fields, date fields and the rest are written differently in a criterion.
enum class Kind { Text, Date, Other };
Kind kindOf(FieldType type);
// A typed value as it stands in a criterion on a field of that type: text quoted,
// a date through TO_DATE, anything else as typed; nothing for a date that is no
// real date (the caller says so in its own words).
std::optional<QString> criterionValue(FieldType type, const QString &value);

// Throws Exception when a criterion written by the user could be more than one
// condition: read as the server reads it (literals with or without backslash
// escapes, quoted names, comments, dollar quotes), a statement terminator, a comment,
// a dollar quote, a parenthesis that leaves the condition, an unfinished literal, a
// row lock or a word that writes or changes the schema is refused.
void checkCriterion(const QString &criterion);

// Seconds a statement with user criteria may run before the server stops it: the
// setting "filter_timeout" (MAINT_FILTER_TIMEOUT), 30 when unset; 0 for no limit.
double filterTimeoutSeconds();

// A statement with user criteria ran past filterTimeoutSeconds() and was stopped.
class EFilterTimeout : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Runs what it guards in a read-only transaction (or a read-only savepoint when a
// transaction is already open), and always rolls it back: a criterion that calls
// a writing function fails and leaves nothing behind. Statements inside run under
// the filter time limit, so a runaway criterion cannot hang the session.
class ReadOnlyScope {
public:
    explicit ReadOnlyScope(Database *db);
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope &) = delete;
    ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;

private:
    Database *m_db;
    bool m_savepoint = false;
};

// The mark a statement carries where user text (a typed criterion) goes into it:
// every run of such a statement, by any query and on any path, is read-only under
// filterTimeoutSeconds() and throws EFilterTimeout past it. Put it in every
// statement that takes a criterion checked with checkCriterion.
QString userTextMark();
}
