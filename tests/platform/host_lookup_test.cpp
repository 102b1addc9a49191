// Host look-ups that never block the caller, and the local address that needs no look-up at all.
#include "platform/clock.h"
#include "platform/host_lookup.h"
#include "platform/tcp_socket.h"
#include "shard/unanswering.h"
#include "support/hang_guard.h"

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <thread>

namespace {
// Look-ups can reach the functions below from threads of their own, so plain ints would be a data
// race here.
std::atomic<int> g_getaddrinfoCalls{0};
std::atomic<int> g_getifaddrsCalls{0};
}  // namespace

// The resolver's and the interface list's entry points, counted on their way to the C library, so
// that a test sees which the client uses.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res)
{
    ++g_getaddrinfoCalls;
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // RTLD_NEXT finds the definition after this one in the search order; a plain call by name
    // would come straight back here and never end. The static keeps the pointer after the first
    // call.
    static Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, res) : EAI_FAIL;
}

extern "C" int getifaddrs(ifaddrs** list)
{
    ++g_getifaddrsCalls;
    using Real = int (*)(ifaddrs**);
    static Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getifaddrs"));
    return real ? real(list) : -1;
}

namespace {

TEST(LocalAddress, ComesFromTheInterfacesOnceWithoutTheResolver)
{
    // Other tests in the same process may already have raised the count, so only the change from
    // here on is compared.
    int lookUps = g_getaddrinfoCalls;
    uint32_t first = platform::localIPv4Address();
    uint32_t second = platform::localIPv4Address();
    uint32_t third = platform::localIPv4Address();
    EXPECT_EQ(g_getaddrinfoCalls, lookUps) << "no name is looked up for the local address";
    // This count has no starting value taken off it, so the bound holds for the whole process and
    // not just for these three calls.
    EXPECT_LE(g_getifaddrsCalls, 1) << "the interfaces are read once";
    EXPECT_NE(first, 0u) << "the loopback interface is up at least";
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
}

// Returns the last state seen. If the deadline passes first that is still Pending, so the caller's
// comparison fails instead of the test hanging. The deadline uses the real steady clock, because
// the manual clock stands still unless a test advances it.
platform::HostLookup::State pollUntilOver(platform::HostLookup& lookup)
{
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
    platform::HostLookup::State st = lookup.poll();
    while (st == platform::HostLookup::State::Pending && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        st = lookup.poll();
    }
    return st;
}

struct HostLookupTest : testing::Test {
    platform::ManualClock clock{5000};
    void SetUp() override { platform::setClock(&clock); }
    // The clock is a member of the fixture, so its pointer is taken back before the fixture is
    // destroyed.
    void TearDown() override { platform::setClock(nullptr); }
};

TEST_F(HostLookupTest, ANameIsAnsweredOnItsThreadWhileTheCallerGoesOn)
{
    shard::HeldResolver resolver;
    platform::HostLookup lookup("login.example", 10000);
    // Once the call has arrived, the Pending below means a resolver that is holding its answer,
    // not a thread that has yet to start.
    ASSERT_TRUE(resolver.waitForCalls(1));
    EXPECT_EQ(lookup.poll(), platform::HostLookup::State::Pending) << "the resolver has not answered";
    EXPECT_EQ(lookup.poll(), platform::HostLookup::State::Pending);
    resolver.open({0x0A000001, 0x0A000002});
    EXPECT_EQ(pollUntilOver(lookup), platform::HostLookup::State::Done);
    EXPECT_EQ(lookup.addresses(), (std::vector<uint32_t>{0x0A000001, 0x0A000002}));
    EXPECT_EQ(resolver.names(), std::vector<std::string>{"login.example"});
}

TEST_F(HostLookupTest, ANameWithoutAddressFails)
{
    shard::HeldResolver resolver;
    // Opened before the look-up starts, so the resolver has its empty answer ready and nothing is
    // held.
    resolver.open({});
    platform::HostLookup lookup("nowhere.example", 10000);
    EXPECT_EQ(pollUntilOver(lookup), platform::HostLookup::State::Failed);
    platform::HostLookup empty("", 10000);
    EXPECT_EQ(empty.poll(), platform::HostLookup::State::Failed);
}

TEST_F(HostLookupTest, DottedAddressesNeedNoResolver)
{
    shard::HeldResolver resolver;  // never opened: a look-up through it would stay pending
    platform::HostLookup lookup("10.1.2.3", 10000);
    EXPECT_EQ(lookup.poll(), platform::HostLookup::State::Done);
    // The first number is the highest byte: 10, 1, 2, 3 gives 0x0A010203.
    EXPECT_EQ(lookup.addresses(), std::vector<uint32_t>{0x0A010203u});
    EXPECT_TRUE(resolver.names().empty());
}

TEST_F(HostLookupTest, AResolverThatNeverAnswersTimesOutAndIsLeftBehind)
{
    shard::HeldResolver resolver;
    {
        platform::HostLookup lookup("stuck.example", 10000);
        ASSERT_TRUE(resolver.waitForCalls(1));
        // The clock starts at 5000 and the limit is 10000: 14999 is still Pending, and the next
        // step to 15000 is already TimedOut.
        clock.advance(9999);
        EXPECT_EQ(lookup.poll(), platform::HostLookup::State::Pending);
        clock.advance(1);
        EXPECT_EQ(lookup.poll(), platform::HostLookup::State::TimedOut);
        EXPECT_EQ(lookup.poll(), platform::HostLookup::State::TimedOut) << "it stays so";
        // The clock no longer moves, so this look-up is destroyed while still pending, and the
        // first one after its time-out.
        platform::HostLookup other("stuck-too.example", 10000);
        ASSERT_TRUE(resolver.waitForCalls(2));
    }  // destroyed while their resolver calls still wait: nothing here waits for them
    EXPECT_EQ(resolver.names().size(), 2u);
}

TEST(SystemResolver, AnswersNamesAndDottedAddresses)
{
    std::vector<uint32_t> local = platform::systemResolve("localhost");
    ASSERT_FALSE(local.empty());
    // The whole 127.x.x.x block is loopback, so only the top byte is checked.
    EXPECT_EQ(local.front() >> 24, 127u);
    EXPECT_EQ(platform::systemResolve("10.1.2.3"), std::vector<uint32_t>{0x0A010203u});
    EXPECT_TRUE(platform::systemResolve("").empty());
}

}  // namespace
