/*
 * Cuts a script into statements in one scan from left to right. FbSplitScript keeps the current
 * statement's text and the active terminator. Each character opens a comment, opens a quoted run,
 * matches the terminator, or is plain text. finishStatement trims the collected text and then
 * either adopts a new terminator from a SET TERM statement or appends the statement to the result.
 */
#include "platform/db/FbScript.h"

#include <QRegularExpression>

namespace {
const QRegularExpression& SetTermPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}
} // namespace

bool FbIsSetTerm(const QString& AStatement)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SET\\s+TERM\\b"), QRegularExpression::CaseInsensitiveOption);
    // This is looser than SetTermPattern: a bare "SET TERM" passes here, fails the strict pattern,
    // and is returned as an ordinary statement.
    return pattern.match(AStatement).hasMatch();
}

QStringList FbSplitScript(const QString& AScript)
{
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    bool hasContent = false; // anything but blanks in current
    const int length = AScript.size();
    int pos = 0;

    // With ";" active, "SET TERM ^ ;" ends at ";" as "SET TERM ^", which makes "^" the terminator.
    // "SET TERM ; ^" later ends at "^" and brings ";" back.
    auto finishStatement = [&]() {
        const QString statement = current.trimmed();
        current.clear();
        hasContent = false;
        if (statement.isEmpty())
            return;
        if (FbIsSetTerm(statement)) {
            const QRegularExpressionMatch match = SetTermPattern().match(statement);
            if (match.hasMatch()) {
                terminator = match.captured(1);
                return;
            }
        }
        result.append(statement);
    };

    while (pos < length) {
        const QChar c = AScript.at(pos);
        // Taken before the character is handled. Leading blanks do not set hasContent, so a
        // comment after them is still dropped, and the blanks fall away when the statement is
        // trimmed.
        const bool blankSoFar = !hasContent;

        // Comments before a statement are dropped, so a statement starts with its
        // keyword; comments inside one are kept, as the engine accepts them.
        if (c == QLatin1Char('-') && pos + 1 < length && AScript.at(pos + 1) == QLatin1Char('-')) {
            // The line comment stops before its newline, and the newline is then read as plain
            // text. Example: "a; -- x\nb;" gives "a" and "b".
            int end = AScript.indexOf(QLatin1Char('\n'), pos);
            if (end < 0)
                end = length;
            if (!blankSoFar)
                current += AScript.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == QLatin1Char('/') && pos + 1 < length && AScript.at(pos + 1) == QLatin1Char('*')) {
            int end = AScript.indexOf(QStringLiteral("*/"), pos + 2);
            // An unclosed block comment or quote (below) runs to the end of the script, so a
            // terminator after it is never seen.
            end = end < 0 ? length : end + 2;
            if (!blankSoFar)
                current += AScript.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside reads as closing and reopening: same result.
            int end = AScript.indexOf(c, pos + 1);
            end = end < 0 ? length : end + 1;
            current += AScript.mid(pos, end - pos);
            hasContent = true;
            pos = end;
            continue;
        }
        // Checked only after comments and quotes, so a terminator inside them is skipped. A
        // terminator of several characters is compared at the current position, ignoring case.
        if (QStringView(AScript).mid(pos, terminator.size()).compare(terminator, Qt::CaseInsensitive) == 0) {
            pos += terminator.size();
            finishStatement();
            continue;
        }
        current += c;
        hasContent = hasContent || !c.isSpace();
        ++pos;
    }
    finishStatement();
    return result;
}
