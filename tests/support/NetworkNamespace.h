// A workstation of the test's own on the far side of a network cable: a
// network namespace joined to this machine by a veth pair, each end with an
// address of a small subnet chosen by the test program's process id. A
// program run in it (Command) reaches this machine at HostAddress(); Cut()
// pulls the cable (nothing more passes either way, and neither side is
// told), Mend() plugs it in again.
//
// Needs root (ip netns, from iproute2); Available() says whether the tests
// can make one here. The namespace and its link go when the object goes.
#pragma once

#include <QStringList>

#include <string>

class NetworkNamespace {
public:
    NetworkNamespace();
    ~NetworkNamespace();
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // Whether this machine lets the tests make a namespace (root, iproute2),
    // and if not, why.
    static bool Available(std::string* whyNot = nullptr);

    // This machine's address as the workstation sees it, and the workstation's own.
    const std::string& HostAddress() const { return FHostAddress; }
    const std::string& WorkstationAddress() const { return FWorkstationAddress; }

    // The program and its arguments, run inside the namespace: ip netns exec NAME ...
    QStringList Command(const QStringList& programAndArguments) const;

    void Cut();
    void Mend();

private:
    std::string FName;
    std::string FHostEnd;
    std::string FWorkstationEnd;
    std::string FHostAddress;
    std::string FWorkstationAddress;
};
