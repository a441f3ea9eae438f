/*
 * Walks through SQL text and steps over literals, quoted names, comments and dollar quotes as
 * whole pieces, so that only code is examined. One function recognises such a piece and returns
 * its end, or the starting position when there is none, and both public functions steer their
 * loops by that answer. One replaces :name markers with numbered ones and collects the names, the
 * other blanks the pieces out without changing the length. A piece that is never closed runs to
 * the end of the text.
 */
#include "SqlParams.h"

namespace {
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// End (one past) of a '...' literal starting at i; E'...' also takes backslash escapes.
qsizetype skipLiteral(const QString &s, qsizetype i, bool backslash)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        const QChar c = s[j];
        if (backslash && c == u'\\') {
            // Skips the escaped character too, so \' does not close the literal. This may step
            // past the end, which is why the result is n and not j.
            j += 2;
            continue;
        }
        if (c == u'\'') {
            // A doubled quote is a quote inside the literal: 'it''s' ends after its seventh
            // character.
            if (j + 1 < n && s[j + 1] == u'\'') {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

qsizetype skipQuotedIdent(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s[j] == u'"') {
            if (j + 1 < n && s[j + 1] == u'"') {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

qsizetype skipBlockComment(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'*') {
            ++depth;
            j += 2;
        } else if (s[j] == u'*' && j + 1 < n && s[j + 1] == u'/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return n;
}

// $tag$ ... $tag$ (function bodies); returns i when this '$' opens no dollar quote.
qsizetype skipDollarQuote(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    // A '$' inside a name, as in a$b$, belongs to that name.
    if (i > 0 && isIdentChar(s[i - 1]))
        return i;
    qsizetype j = i + 1;
    // The tag may be empty, as in $$. A digit cannot start one, so $1 is left as code.
    if (j < n && isIdentStart(s[j]))
        while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
            ++j;
    if (j >= n || s[j] != u'$')
        return i;
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype end = s.indexOf(tag, j + 1);
    return end < 0 ? n : end + tag.size();
}

// The end of the literal, quoted name, comment or dollar quote that starts at i, or i
// when none starts there; `name` tells a quoted name apart.
qsizetype skipNonCode(const QString &text, qsizetype i, bool &name)
{
    const qsizetype n = text.size();
    const QChar c = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    name = false;
    if (c == u'\'') {
        // The E must stand alone. In LIKE'a\' it ends a longer word, so the backslash is an
        // ordinary character and the literal closes.
        const bool escaped = i > 0 && (text[i - 1] == u'E' || text[i - 1] == u'e')
            && (i < 2 || !isIdentChar(text[i - 2]));
        return skipLiteral(text, i, escaped);
    }
    if (c == u'"') {
        name = true;
        return skipQuotedIdent(text, i);
    }
    if (c == u'-' && next == u'-') {
        // Stops at the line break, not after it, so maskSql() and parse() handle the break as
        // code.
        const qsizetype eol = text.indexOf(u'\n', i);
        return eol < 0 ? n : eol;
    }
    if (c == u'/' && next == u'*')
        return skipBlockComment(text, i);
    if (c == u'$')
        return skipDollarQuote(text, i);
    return i;
}
} // namespace

SqlParams SqlParams::parse(const QString &text)
{
    SqlParams out;
    out.sql.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Appends before moving i, which marks the start of the part not yet copied.
    auto copyTo = [&](qsizetype end) {
        out.sql.append(QStringView(text).mid(i, end - i));
        i = end;
    };
    while (i < n) {
        bool quotedName = false;
        const qsizetype end = skipNonCode(text, i, quotedName);
        if (end > i) {
            copyTo(end);
            continue;
        }
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        // Both characters are taken together; otherwise the second colon of a::int would begin a
        // parameter named "int".
        if (c == u':' && (next == u':' || next == u'=')) {
            copyTo(i + 2);
        } else if (c == u':' && (isIdentStart(next) || (next.isDigit() && (i == 0 || !isIdentChar(text[i - 1]))))) {
            // Names may be numbers too (":1"), as the suite's statements use them;
            // right after a name or number (an array slice a[1:2]) it is no parameter.
            qsizetype j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            // A repeated name keeps its first number, without regard to case: ":id, :ID, :x"
            // becomes "$1, $1, $2" with the names id and x.
            qsizetype k = 0;
            while (k < out.names.size() && out.names[k].compare(name, Qt::CaseInsensitive) != 0)
                ++k;
            if (k == out.names.size())
                out.names.append(name);
            out.sql += u'$' + QString::number(k + 1);
            i = j;
        } else {
            copyTo(i + 1);
        }
    }
    return out;
}

QString maskSql(const QString &text)
{
    // Pieces are recognised in `text` and blanked in this copy, so what is already masked cannot
    // affect what follows.
    QString out = text;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Line breaks stay, so a position or line in the mask is the same one in the original text.
    // The quotes of a name are overwritten too: "select" becomes eight x's.
    auto blank = [&](qsizetype end, QChar with = u' ') {
        for (qsizetype k = i; k < end; ++k)
            if (out[k] != u'\n')
                out[k] = with;
        i = end;
    };
    while (i < n) {
        bool quotedName = false;
        const qsizetype end = skipNonCode(text, i, quotedName);
        if (end > i)
            blank(end, quotedName ? u'x' : u' '); // a quoted name is still a name, never a keyword
        else
            ++i;
    }
    return out;
}
