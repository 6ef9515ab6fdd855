#include "tests/support/TestCluster.h"

#include <cstdlib>

ThrowawayCluster& TestCluster()
{
    static ThrowawayCluster cluster = [] {
#ifdef _WIN32
        // Practices on the server are reached over TCP here: the repair runs
        // of this program present the cluster's password, unless told another.
        if (!std::getenv("TOLVANE_DICTIONARY_PASSWORD"))
            _putenv_s("TOLVANE_DICTIONARY_PASSWORD", TestDictionaryPassword());
#endif
        const char* shared = std::getenv("TOLVANE_TEST_CLUSTER");
        if (shared && *shared) return ThrowawayCluster(ReadClusterAddress(shared));
        return ThrowawayCluster();
    }();
    return cluster;
}
