#include "practice/IniListText.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {

const char* const kGeneralSection = "General";  // where QSettings keeps keys without a group

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray WithoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// A line ending in a backslash that escapes nothing goes on in the next line.
bool GoesOn(const QByteArray& line)
{
    qsizetype backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

// The key before '=', written with %XX escapes as QSettings writes keys.
QString KeyOf(const QByteArray& written)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(written.trimmed()));
}

// The lines of the file, each continued line joined to the one it goes on from.
QList<QByteArray> LogicalLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    bool goesOn = false;
    for (const QByteArray& physical : text.split('\n')) {
        const QByteArray line = WithoutCarriageReturn(physical);
        if (goesOn) {
            lines.back().chop(1);
            lines.back() += line;
        } else {
            lines.append(line);
        }
        goesOn = GoesOn(lines.back());
    }
    return lines;
}

// The text after '=' of the last line for `key` in [General] or before any section.
std::optional<QByteArray> StoredValue(const QString& fileName, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<QByteArray> value;
    bool inGeneral = true;
    for (const QByteArray& line : LogicalLines(file.readAll())) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            const QByteArray section = trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
            inGeneral = QString::fromUtf8(section).compare(kGeneralSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inGeneral && equals > 0 && KeyOf(line.left(equals)) == key) value = line.mid(equals + 1);
    }
    return value;
}

// The separators QSettings reads in a stored value: each comma outside
// quotes, with the blanks before and after it. A backslash escapes the next
// character; a semicolon outside quotes begins a comment.
QStringList Separators(const QByteArray& stored)
{
    QStringList separators;
    bool quoted = false;
    qsizetype blanksFrom = -1;  // where the blanks before the current character begin
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ';') {
            break;
        } else if (!quoted && IsBlank(c)) {
            if (blanksFrom < 0) blanksFrom = i;
            continue;
        } else if (!quoted && c == ',') {
            const qsizetype from = blanksFrom < 0 ? i : blanksFrom;
            while (i + 1 < stored.size() && IsBlank(stored[i + 1])) ++i;
            separators.append(QString::fromLatin1(stored.mid(from, i + 1 - from)));
        }
        blanksFrom = -1;
    }
    return separators;
}

}  // namespace

std::optional<QString> JoinedAsStored(const QString& fileName, const QString& key, const QStringList& items)
{
    const std::optional<QByteArray> stored = StoredValue(fileName, key);
    if (!stored || items.isEmpty()) return std::nullopt;
    const QStringList separators = Separators(*stored);
    if (separators.size() != items.size() - 1) return std::nullopt;
    QString joined = items.front();
    for (qsizetype i = 0; i < separators.size(); ++i) joined += separators[i] + items[i + 1];
    return joined;
}
