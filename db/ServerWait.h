// How a run learns that the server keeps it waiting. A server whose process
// is stopped (a storage hang, a paused virtual machine) still has its
// machine's network answer for it, so the link stays up and an answer may be
// minutes away. The remote server's session tells an observer, once it has
// heard nothing from the server for ServerWaitShownSeconds, the whole
// seconds it has waited, about once a second for as long as the wait lasts,
// and 0 once the server is heard again. A wait the link ends (the connection
// lost) ends without the 0: the statement fails instead.
#pragma once

#include <functional>

inline constexpr int ServerWaitShownSeconds = 5;

// Called while an answer is awaited: it must not throw.
using ServerWaitObserver = std::function<void(int secondsWaited)>;
