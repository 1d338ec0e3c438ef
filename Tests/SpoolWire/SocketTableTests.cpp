// The socket table names the owner of the peer of a spool-wire connection:
// rows parsed from fixtures of /proc/net/tcp, the peer's row found from
// either end, time-wait rows (which show uid 0 for any owner) never trusted,
// and live connections whose sockets other users own.
#include "SpoolWire/SocketTable.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <bit>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orlix {
namespace {

using SocketTable::Endpoint;

const std::uint32_t loopback = htonl(INADDR_LOOPBACK);

Endpoint at(std::uint16_t port) { return Endpoint{loopback, port}; }

// A table as the kernel writes it on a little-endian machine: the spool
// listener of uid 1000 (port 58632 = E508), a connection from the backend
// (uid 7, port 39978 = 9C2A) to it, an old connection from port 40000 (9C40)
// in time-wait, and the listener's other row of that connection owned by 1000.
const char* const table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711 1 "
    "0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:E508 0100007F:9C2A 01 00000000:00000000 00:00000000 00000000  1000        0 4712 1 "
    "0000000000000000 20 4 30 10 -1\n"
    "   2: 0100007F:9C2A 0100007F:E508 01 00000000:00000000 00:00000000 00000000     7        0 4713 1 "
    "0000000000000000 20 4 30 10 -1\n"
    "   3: 0100007F:9C40 0100007F:E508 06 00000000:00000000 03:00001770 00000000     0        0 0 3 "
    "0000000000000000\n"
    "   4: 0100007F:E508 0100007F:9C40 08 00000001:00000000 00:00000000 00000000  1000        0 4714 1 "
    "0000000000000000 20 4 30 10 -1\n";

class Fixtures : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "fixtures of a little-endian kernel";
    }
};

struct LineCase {
    const char* why;
    const char* line;
    bool parsed;
    Endpoint local, remote;
    int state;
    uid_t uid;
};

TEST_F(Fixtures, ParsesRowsAndRefusesAnythingElse) {
    const LineCase cases[] = {
        {"listener", "   0: 0100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711",
         true, at(58632), Endpoint{0, 0}, 10, 1000},
        {"established, high uid",
         "  12: 0100007F:9C2A 0100007F:E508 01 00000000:00000000 00:00000000 00000000 "
         "65534 0 99",
         true, at(39978), at(58632), 1, 65534},
        {"tabs between fields", "5:\t0100007F:0050\t0100007F:9C2A\t01\t0:0\t0:0\t0\t42", true, at(80), at(39978), 1,
         42},
        {"heading",
         "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode",
         false,
         {},
         {},
         0,
         0},
        {"empty", "", false, {}, {}, 0, 0},
        {"address too short",
         "   0: 100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000",
         false,
         {},
         {},
         0,
         0},
        {"port not hexadecimal",
         "   0: 0100007F:E5G8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000",
         false,
         {},
         {},
         0,
         0},
        {"no uid", "   0: 0100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000", false, {}, {}, 0, 0},
        {"uid not a number",
         "   0: 0100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000 -1 0",
         false,
         {},
         {},
         0,
         0},
        {"slot without colon",
         "   0 0100007F:E508 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000",
         false,
         {},
         {},
         0,
         0},
    };
    for (const auto& c : cases) {
        const auto entry = SocketTable::parseLine(c.line);
        ASSERT_EQ(entry.has_value(), c.parsed) << c.why;
        if (!entry) continue;
        EXPECT_EQ(entry->local, c.local) << c.why;
        EXPECT_EQ(entry->remote, c.remote) << c.why;
        EXPECT_EQ(entry->state, c.state) << c.why;
        EXPECT_EQ(entry->uid, c.uid) << c.why;
    }
}

struct OwnerCase {
    const char* why;
    Endpoint local, remote;
    std::optional<uid_t> owner;
};

TEST_F(Fixtures, FindsThePeersOwnerFromEitherEnd) {
    const OwnerCase cases[] = {
        {"the backend asks for the application's socket", at(58632), at(39978), 1000},
        {"the application asks for the backend's socket", at(39978), at(58632), 7},
        {"a time-wait row shows uid 0 and names no owner", at(40000), at(58632), std::nullopt},
        {"the listener's end of that old connection", at(58632), at(40000), 1000},
        {"no such connection", at(58632), at(41000), std::nullopt},
        {"another address", Endpoint{htonl(0x7F000002), 58632}, at(39978), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SocketTable::ownerOf(table, c.local, c.remote), c.owner) << c.why;
    EXPECT_EQ(SocketTable::ownerOf("", at(58632), at(39978)), std::nullopt);
    EXPECT_EQ(SocketTable::ownerOf("garbage\n\n\n", at(58632), at(39978)), std::nullopt);
}

// A TCP socket on the loopback, made while the thread's file-system uid is
// `owner`, so the kernel records that user as its owner.
int socketOwnedBy(uid_t owner) {
    const uid_t before = static_cast<uid_t>(::setfsuid(owner));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setfsuid(before);
    return fd;
}

struct Pair {
    int listener = -1, client = -1, server = -1;
    ~Pair() {
        for (const int fd : {listener, client, server})
            if (fd >= 0) ::close(fd);
    }
};

// A listener owned by `owner` on a free loopback port, and a client owned by `clientOwner`
// connected to it (not yet accepted).
void listenAndConnect(Pair& p, uid_t owner, uid_t clientOwner) {
    p.listener = socketOwnedBy(owner);
    ASSERT_GE(p.listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = loopback;
    ASSERT_EQ(::bind(p.listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(p.listener, 4), 0);
    socklen_t size = sizeof a;
    ASSERT_EQ(::getsockname(p.listener, reinterpret_cast<sockaddr*>(&a), &size), 0);
    p.client = socketOwnedBy(clientOwner);
    ASSERT_GE(p.client, 0);
    ASSERT_EQ(::connect(p.client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
}

// A listener owned by `listenerOwner` and a client owned by `clientOwner`, connected.
void connectPair(Pair& p, uid_t listenerOwner, uid_t clientOwner) {
    listenAndConnect(p, listenerOwner, clientOwner);
    if (::testing::Test::HasFatalFailure()) return;
    // The accepted socket belongs to whoever accepts it: here, as in life, the listener's owner.
    const uid_t before = static_cast<uid_t>(::setfsuid(listenerOwner));
    p.server = ::accept4(p.listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::setfsuid(before);
    ASSERT_GE(p.server, 0);
}

TEST(SocketTableLive, OwnConnectionFromBothEnds) {
    Pair p;
    connectPair(p, ::geteuid(), ::geteuid());
    EXPECT_EQ(SocketTable::peerOwner(p.client), ::geteuid());
    EXPECT_EQ(SocketTable::peerOwner(p.server), ::geteuid());
}

TEST(SocketTableLive, SocketsOfAnotherUserShowThatUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make sockets owned by another user";
    constexpr uid_t nobody = 65534;
    {
        // A listener of another user: the connection it accepts carries that user.
        Pair p;
        connectPair(p, nobody, 0);
        EXPECT_EQ(SocketTable::peerOwner(p.client), nobody);
        EXPECT_EQ(SocketTable::peerOwner(p.server), 0u);
    }
    {
        // The connection is answered only once it is accepted; before that
        // the waiting connection already names the listener's owner.
        Pair p;
        ASSERT_NO_FATAL_FAILURE(listenAndConnect(p, nobody, 0));
        EXPECT_EQ(SocketTable::peerOwner(p.client), nobody);
    }
    {
        // A client of another user, seen from the accepted socket.
        Pair p;
        connectPair(p, 0, nobody);
        EXPECT_EQ(SocketTable::peerOwner(p.server), nobody);
    }
}

TEST(SocketTableLive, NoOwnerWithoutATableOrAConnection) {
    Pair p;
    connectPair(p, ::geteuid(), ::geteuid());
    EXPECT_EQ(SocketTable::peerOwner(p.client, "/nonexistent/tcp"), std::nullopt);
    EXPECT_EQ(SocketTable::peerOwner(p.listener), std::nullopt) << "a listener has no peer";
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(SocketTable::peerOwner(unconnected), std::nullopt);
    ::close(unconnected);
}

} // namespace
} // namespace orlix
