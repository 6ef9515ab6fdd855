#include "tests/support/TestCluster.h"

#include <cstdlib>

ThrowawayCluster& TestCluster()
{
    static ThrowawayCluster cluster = [] {
        const char* shared = std::getenv("TOLVANE_TEST_CLUSTER");
        if (shared && *shared) return ThrowawayCluster(ReadClusterAddress(shared));
        return ThrowawayCluster();
    }();
    return cluster;
}
