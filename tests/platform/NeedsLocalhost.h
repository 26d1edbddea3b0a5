// Tests that need the machine's own name: "localhost" resolves through the
// system's look-up only where the hosts file names it (a minimal root has
// none). Such tests skip with a message instead of failing on a false.
#pragma once

#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

inline bool LocalhostResolves() {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const bool found = ::getaddrinfo("localhost", nullptr, &hints, &list) == 0 && list;
    if (list)
        ::freeaddrinfo(list);
    return found;
}

#define SKIP_WITHOUT_LOCALHOST()                                                                                       \
    do {                                                                                                               \
        if (!LocalhostResolves())                                                                                      \
            GTEST_SKIP() << "\"localhost\" does not resolve on this machine (no hosts file entry): skipped";           \
    } while (0)
