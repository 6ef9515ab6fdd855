// Waiting for the server's answer where the wait can be seen. libpq's own
// waits (PQgetResult, PQexec) block without a word for as long as the server
// is silent; a link that sends without blocking (PQsetnonblocking) and this
// wait instead wait on the link's socket a second at a time, so that the
// session can tell how long the server has kept it waiting (ServerWait.h).
// Nothing spins: between the server's words the program sleeps in poll().
#pragma once

#include "db/ServerWait.h"

#include <libpq-fe.h>

// Waits until libpq holds the next result whole, so that PQgetResult returns
// it at once, first sending whatever libpq still holds of the commands.
// Tells `observer` (when set) of the server's silence as ServerWait.h says.
// Returns false when the link failed on the way: libpq's message for the
// link says why, and the link is broken.
bool AwaitAnswer(PGconn* conn, const ServerWaitObserver& observer);
