// The PostgreSQL cluster a test program uses. A test run shares one cluster
// between its programs: ctest starts it before the first test that needs it
// and stops it after the last (TestClusterMain.cpp), and the cluster's
// address is in a file named by the environment variable
// TOLVANE_TEST_CLUSTER. A test program run by hand starts a cluster of its
// own on first use, stopped when the program ends.
#pragma once

#include "support/cluster/ThrowawayCluster.h"

ThrowawayCluster& TestCluster();
