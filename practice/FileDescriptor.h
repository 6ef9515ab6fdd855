// A POSIX file descriptor that is closed when it goes out of scope.
#pragma once

#include <unistd.h>

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (FDescriptor >= 0) close(FDescriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return FDescriptor; }  // negative when opening failed

private:
    int FDescriptor;
};
