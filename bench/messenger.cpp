// The messenger stores taking the program's lists: "/s" message lists of 2,000 and 20,000 entries
// and address books of 600 and 6,000 (the stores keep at most 1,999 records each: a longer list is
// cut once the store is full). Growth rule: 10 times the entries cost at most 12 times as much.
#include "messenger/messenger_store.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string messageList(int n)
{
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        // Correspondents in an order the store must sort: many groups, times out of order.
        out += id + "\r\nTo: <" + id + "@x> \"Player " + std::to_string((i * 7919) % 97) + "\"\r\nFrom: <9@x> \"Irsa\"\r\n";
        out += "Date: Thu, Dec " + std::to_string(1 + i % 28) + " 10:15:00 1999 UT\r\nSubject: message " + id +
               "\r\nRead: " + std::to_string(i % 2) + "\r\n";
    }
    return wide(out);
}

std::u16string addressBook(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(i);
        out.append("<").append(id).append("@x> \"Friend ").append(std::to_string((i * 7919) % 1009));
        out.append("\" (met ").append(id).append(")\r\n");
    }
    out.append(".\r\n");
    return wide(out);
}

void BM_MessageList(benchmark::State& state)
{
    const std::u16string list = messageList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Messenger::ResetMessages();
        Messenger::ParseMessageList(list);
        benchmark::DoNotOptimize(Messenger::messageCount());
    }
    Messenger::ClearMessages();
}
BENCHMARK(BM_MessageList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AddressBook(benchmark::State& state)
{
    const std::u16string book = addressBook(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Messenger::ResetAddresses();
        Messenger::ParseAddresses(book);
        benchmark::DoNotOptimize(Messenger::addressCount());
    }
    Messenger::ClearAddresses();
}
BENCHMARK(BM_AddressBook)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
