// A disk that fails on demand, the way SQLite tests itself: a shim over the
// engine's default file system (VFS), registered as the default of the test
// process, that passes every call through until it is told to fail the Nth
// write. Syncs reach no disk: the tests look at errors, not at power loss,
// and a real sync per commit would make a loop of runs slow.
#pragma once

enum class DiskFault {
    Full,        // the write fails with SQLITE_FULL ("database or disk is full")
    WriteError,  // the write fails with SQLITE_IOERR_WRITE ("disk I/O error")
};

struct DiskFaultPlan {
    int failAt = 0;  // the operation, counted from 1 after Arm, that fails; 0 never
    DiskFault fault = DiskFault::Full;
    bool persists = false;           // every operation after the failing one fails too, until Disarm
    bool syncsAndTruncates = false;  // syncs and truncations count and fail too (as I/O errors)
};

class FaultyDisk {
public:
    // Registers the shim as the default VFS on first use; every database
    // opened afterwards in the process goes through it.
    static FaultyDisk& Installed();

    // Starts counting operations (writes, and syncs and truncations when the
    // plan says so) and fails them as planned.
    void Arm(const DiskFaultPlan& plan);
    // Passes everything through again.
    void Disarm();

    int Operations() const { return FOperations; }  // counted since Arm
    bool Fired() const { return FFired; }           // whether an operation failed since Arm

    // For the shim: whether the write, or the sync or truncation, at hand fails.
    bool WriteFails() { return Fails(true); }
    bool SyncOrTruncateFails() { return Fails(FPlan.syncsAndTruncates); }
    DiskFault Fault() const { return FPlan.fault; }

private:
    FaultyDisk() = default;
    bool Fails(bool counted);

    DiskFaultPlan FPlan;
    bool FArmed = false;
    int FOperations = 0;
    bool FFired = false;
};
