// A small file system of a test's own, to fill up for real: a tmpfs mounted
// on a fresh folder with the options given ("size=64k", or "nr_inodes=3" for
// one that holds three entries, its root folder included), unmounted with
// everything on it when it goes. Mounting takes root on Linux, as the tests
// run here and in CI; anywhere else Mounted() is false and WhyNot() says why,
// for the test to skip.
#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& options)
    {
#ifdef __linux__
        if (geteuid() != 0) {
            FWhyNot = "mounting a small file system takes root";
            return;
        }
        if (mount("tmpfs", FFolder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            FMounted = true;
        else
            FWhyNot = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
#else
        (void)options;
        FWhyNot = "a small file system of the test's own is mounted on Linux only";
#endif
    }
    ~SmallFileSystem()
    {
#ifdef __linux__
        if (FMounted) umount2(FFolder.path().c_str(), MNT_DETACH);
#endif
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return FMounted; }
    const std::string& WhyNot() const { return FWhyNot; }
    const std::filesystem::path& path() const { return FFolder.path(); }

private:
    TempDir FFolder;
    bool FMounted = false;
    std::string FWhyNot;
};
