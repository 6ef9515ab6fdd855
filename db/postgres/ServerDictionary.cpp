/*
 * Turns the text of a server dictionary into a ServerDictionary and back, with one table of keys,
 * Fields, steering both directions. Reading strips a byte order mark, demands the mark on the
 * first line, then hands each key and value to a DictionaryReader, which throws at the first one
 * it refuses. Writing puts the values through the same rules for each key, parses the finished
 * text once more and only then creates the file, so a refused value leaves nothing on the disk.
 * Recognising a file stops as soon as the mark is found or missed.
 */
#include "db/postgres/ServerDictionary.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/PrintableText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

const char* const Blanks = " \t\r\n\f\v";

std::string_view Trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

const std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

// The test c > 0 keeps out the end of the stream, which is negative, and a zero byte, for which
// strchr would find the terminator of Blanks and so call it a blank.
bool IsBlank(int c) { return c > 0 && std::strchr(Blanks, c) != nullptr; }  // c as a stream hands it over

// Reads up to `count` characters, fewer at the end of the stream.
std::string ReadUpTo(std::istream& in, std::size_t count)
{
    std::string text(count, '\0');
    in.read(text.data(), static_cast<std::streamsize>(count));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

// Longer than any host name (253 bytes) or unix socket path (107 bytes).
constexpr std::size_t HostBytes = 255;

// The cast matters where char is signed: a byte of a UTF-8 letter, such as 0xC3, would be negative
// there and count as below 0x20.
bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

std::string TooLong(std::string_view value, std::size_t limit, const std::string& what)
{
    return "is " + std::to_string(value.size()) + " bytes long; " + what + " at most " + std::to_string(limit) +
           " bytes";
}

// What is wrong with the value of one key, empty when nothing is.
std::string HostProblem(std::string_view value)
{
    return value.size() > HostBytes ? "host " + TooLong(value, HostBytes, "a host name, address or socket folder is")
                                    : "";
}

std::string PortProblem(std::string_view value)
{
    const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && value.size() <= 5 ? "" : "port must be a number, not " + ShownValue(value);
}

// Counts bytes, not letters: a name of 40 two-byte letters is 80 bytes long and is refused.
std::string DatabaseProblem(std::string_view value)
{
    return value.size() > ServerNameBytes
               ? "database " + ShownValue(value) + " " + TooLong(value, ServerNameBytes, "the server's names are")
               : "";
}

// Letter case counts here, unlike in the keys, which are lowered before their look-up: "Require"
// is refused.
std::string SslModeProblem(std::string_view value)
{
    return std::find(std::begin(ServerSslModes), std::end(ServerSslModes), value) != std::end(ServerSslModes)
               ? ""
               : "sslmode must be disable, allow, prefer, require, verify-ca or verify-full, not " + ShownValue(value);
}

// The keys, in the order the file is written.
struct Field {
    const char* key;
    std::string ServerDictionary::*value;
    std::string (*problem)(std::string_view value);
};
const Field Fields[] = {
    {"host", &ServerDictionary::host, HostProblem},
    {"port", &ServerDictionary::port, PortProblem},
    {"database", &ServerDictionary::database, DatabaseProblem},
    {"sslmode", &ServerDictionary::sslmode, SslModeProblem},
};

const Field* FieldOf(const std::string& key)
{
    const Field* field =
        std::find_if(std::begin(Fields), std::end(Fields), [&](const Field& f) { return key == f.key; });
    return field == std::end(Fields) ? nullptr : field;
}

// The tests for an empty value, control characters and blanks come before the key's own rule,
// which may rely on them. A parsed value arrives trimmed, so the blank test serves values about to
// be written: " main" would be read back as "main".
std::string ValueProblem(const Field& field, std::string_view value)
{
    const std::string key = field.key;
    if (value.empty()) return key + " has no value";
    if (std::any_of(value.begin(), value.end(), IsControlCharacter))
        return key + " holds a control character: " + ShownValue(value);
    if (Trimmed(value) != value) return key + " starts or ends with a blank: " + ShownValue(value);
    return field.problem(value);
}

std::string KnownKeys()
{
    std::string known;
    for (const Field& field : Fields) known += (known.empty() ? "" : ", ") + std::string(field.key);
    return known;
}

// Collects the keys of one text, so each text needs a reader of its own; the path is held by
// reference and must outlive the reader.
class DictionaryReader {
public:
    explicit DictionaryReader(const std::string& shownPath) : FShownPath(shownPath) {}

    [[noreturn]] void fail(int line, const std::string& problem) const
    {
        throw DbConnectError("Server dictionary " + FShownPath + ", line " + std::to_string(line) + ": " + problem);
    }
    [[noreturn]] void fail(const std::string& problem) const
    {
        throw DbConnectError("Server dictionary " + FShownPath + ": " + problem);
    }

    // Each key once: a key written again is refused rather than one of its
    // lines winning, since a reader of the file may well see the other one.
    void setValue(ServerDictionary& dictionary, int line, const std::string& key, std::string_view value)
    {
        const Field* field = FieldOf(key);
        if (!field) {
            // Fields has no password, so the key would be refused anyway; the separate message
            // explains why, and leaves the value out.
            if (key == "password") {
                fail(line, "a server dictionary never holds a password: the login is the practice's user and "
                           "dictionary password");
            }
            fail(line, "unknown key " + ShownValue(key) + " (known: " + KnownKeys() + ")");
        }
        if (const auto seen = FLines.find(key); seen != FLines.end()) {
            fail(line, key + " is written twice, on lines " + std::to_string(seen->second) + " and " +
                           std::to_string(line) + "; a server dictionary names each once");
        }
        FLines[key] = line;
        if (std::string problem = ValueProblem(*field, value); !problem.empty()) fail(line, problem);
        dictionary.*field->value = value;
    }

private:
    const std::string& FShownPath;
    std::map<std::string, int> FLines;  // the line of each key read so far
};

}  // namespace

bool IsServerDictionaryFile(const std::filesystem::path& file)
{
    // The mark after a byte order mark and any number of blanks, where a
    // read of the whole file finds it; the rest of the file is not read.
    std::ifstream in(file, std::ios::binary);
    if (ReadUpTo(in, ByteOrderMark.size()) != ByteOrderMark) {
        // A file shorter than three bytes has failed the stream by now, and seekg does nothing on
        // a failed stream, so clear() must come first.
        in.clear();
        in.seekg(0);
    }
    while (IsBlank(in.peek())) in.get();
    return ReadUpTo(in, ServerDictionaryMark.size()) == ServerDictionaryMark;
}

ServerDictionary ReadServerDictionary(const std::filesystem::path& file, const std::string& shownPath)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DbConnectError("Cannot read the server dictionary " + shownPath);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseServerDictionary(text.str(), shownPath);
}

ServerDictionary ParseServerDictionary(std::string_view text, const std::string& shownPath)
{
    DictionaryReader reader(shownPath);
    text = WithoutByteOrderMark(text);
    if (Trimmed(FirstLine(text)) != ServerDictionaryMark) {
        reader.fail(1, "the first line must be " + std::string(ServerDictionaryMark));
    }
    ServerDictionary dictionary;
    int lineNumber = 1;
    // At the top of each turn `start` is the line end before the line to read, so it and the line
    // number step on first. Where no further line end follows, `end` is npos: substr takes the
    // rest of the text, and start = npos ends the loop.
    for (std::size_t start = text.find('\n'); start != std::string_view::npos;) {
        ++start;
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        std::string_view line = Trimmed(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // Only the first = divides, so "database = a=b" gives the value "a=b". A # further along
        // the line starts no comment: "port = 5432 # usual" fails as a port.
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) reader.fail(lineNumber, "expected key = value");
        reader.setValue(dictionary, lineNumber, AsciiLower(Trimmed(line.substr(0, equals))),
                        Trimmed(line.substr(equals + 1)));
    }
    // setValue refuses an empty value, so an empty host here means that no line named it; hence
    // the error without a line number.
    if (dictionary.host.empty()) reader.fail("host is missing");
    if (dictionary.database.empty()) reader.fail("database is missing");
    return dictionary;
}

std::string ServerDictionaryText(const ServerDictionary& dictionary)
{
    std::string text = std::string(ServerDictionaryMark) + "\n" +
                       "# A practice on a database server. The login is the practice's user and\n"
                       "# dictionary password, checked by the server: never put a password here.\n";
    for (const Field& field : Fields) text += std::string(field.key) + " = " + dictionary.*field.value + "\n";
    return text;
}

void CheckServerDictionaryValues(const ServerDictionary& dictionary, const std::string& shownPath)
{
    const DictionaryReader reader(shownPath);
    for (const Field& field : Fields) {
        const std::string problem = ValueProblem(field, dictionary.*field.value);
        if (!problem.empty()) reader.fail(problem);
    }
}

void WriteServerDictionary(const std::string& path, const ServerDictionary& dictionary)
{
    CheckServerDictionaryValues(dictionary, path);
    const std::string text = ServerDictionaryText(dictionary);
    // The result is thrown away: the call is there for its exceptions, so that text the reader
    // would refuse never reaches the disk.
    ParseServerDictionary(text, path);
    const std::filesystem::path target = PathFromUtf8(path);
    std::FILE* file = CreateNewFile(target);
    if (!file) {
        // Kept at once, as the look at the file system below may change errno.
        const int reason = errno;
        std::error_code error;
        throw DbError(std::filesystem::exists(target, error)
                          ? path + " already exists; a server dictionary never replaces it"
                          : "Cannot create " + path + ": " + std::strerror(reason));
    }
    // On the disk before anything relies on it.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && SyncFile(file);
    // Taken before fclose, which may set errno anew. The file is closed in either case, since
    // fclose is the first operand of the condition.
    const int reason = errno;
    if (std::fclose(file) != 0 || !written) {
        std::error_code error;
        // A partly written file would stand in the way of the next attempt, which replaces
        // nothing; an error of the removal is dropped in favour of the write's.
        std::filesystem::remove(target, error);
        throw DbError("Cannot write " + path + ": " + std::strerror(written ? errno : reason));
    }
}
