// The PostgreSQL cluster a test program uses. A test run shares one cluster
// between its programs: ctest starts it before the first test that needs it
// and stops it after the last (TestClusterMain.cpp), and the cluster's
// address is in a file named by the environment variable
// TOLVANE_TEST_CLUSTER. A test program run by hand starts a cluster of its
// own on first use, stopped when the program ends.
#pragma once

#include "support/cluster/ThrowawayCluster.h"

ThrowawayCluster& TestCluster();

// The dictionary password the tests' programs present. On Linux the empty
// one: the tests' practices reach the server over its unix socket, which
// trusts them, and their local dictionaries have no users and take any
// password. A Windows program reaches the server over TCP, where the
// password is checked: there it is the cluster user's.
inline const char* TestDictionaryPassword()
{
#ifdef _WIN32
    return ThrowawayCluster::UserPassword;
#else
    return "";
#endif
}
