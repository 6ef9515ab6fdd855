/*
 * Tells whether a dictionary path means a local or a server practice and which place to show for
 * it. An empty path is answered first, as local, and NamesServerDictionary decides the rest.
 */
#include "db/PracticeLocation.h"

#include "db/DbError.h"
#include "db/postgres/RemoteServer.h"

namespace {

// "/srv/practices/main/" of "/srv/practices/main/MWDDF.ADD"; '\' counts as a
// separator as it does in every connect path.
std::string DataDirectory(const std::string& dictionaryPath)
{
    const std::size_t separator = dictionaryPath.find_last_of("/\\");
    return separator == std::string::npos ? "." : dictionaryPath.substr(0, separator + 1);
}

}  // namespace

PracticeLocation LocatePractice(const std::string& dictionaryPath)
{
    if (dictionaryPath.empty()) return {"local", "no data path"};
    if (NamesServerDictionary(dictionaryPath)) {
        try {
            return {"server", ServerPlaceOf(dictionaryPath)};
        } catch (const DbError&) {
            // When the server's place cannot be had, the dictionary's own path is shown, so a
            // DbError does not reach the caller.
            return {"server", dictionaryPath};
        }
    }
    return {"local", DataDirectory(dictionaryPath)};
}
