// The server dictionary reader on any text, and on any text after the
// dictionary's first line. A file it reads as a dictionary is known for one
// by its first line (so that the practice is looked for on a server), and
// the dictionary, written out again, reads back as itself.
#include "db/DbError.h"
#include "db/postgres/ServerDictionary.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/TempDir.h"

#include <fstream>

namespace {

const std::string ShownPath = "/practice/MWDDF.ADD";

bool Same(const ServerDictionary& a, const ServerDictionary& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.sslmode == b.sslmode;
}

void ReadAndWriteBack(std::string_view text)
{
    ServerDictionary read;
    try {
        read = ParseServerDictionary(text, ShownPath);
    } catch (const DbConnectError&) {
        return;  // refused with a message: what a malformed file gets
    }
    static const TempDir directory;
    const std::string file = directory.file("MWDDF.ADD");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    Expect(IsServerDictionaryFile(file), "a file read as a server dictionary is not known for one");
    const std::string written = ServerDictionaryText(read);
    try {
        Expect(Same(ParseServerDictionary(written, ShownPath), read), "written back, the dictionary reads otherwise");
    } catch (const DbConnectError& error) {
        Finding(std::string("the dictionary's own text is refused: ") + error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = InputText(data, size);
    ReadAndWriteBack(text);
    ReadAndWriteBack(std::string(ServerDictionaryMark) + "\n" + std::string(text));
    return 0;
}
