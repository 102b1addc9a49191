// The serving shard (zq-testshard --serve, what scripts/play runs): a login server and a game server
// on loopback that play the log-in road into the demo world (login_road.h, world_session.h) for one
// client after another until stopped. Every step waits for the player for as long as the player
// likes, and the world answers for as long as the client stays. It lets in the accounts of its book.
#pragma once

#include "datagen/shard_accounts.h"
#include "shard/login_road.h"
#include "shard/test_shard.h"

#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace shard {

class ServingShard {
public:
    ServingShard(const datagen::KeyFileValues& keys, std::shared_ptr<const std::vector<datagen::ShardAccount>> accounts);
    ~ServingShard();  // stops
    ServingShard(const ServingShard&) = delete;
    ServingShard& operator=(const ServingShard&) = delete;

    // The clock the servers wait on (null: the real one); before start.
    void setClock(const platform::Clock* clock);
    // The story of the players' sessions, a line a step (each log-in refused or let in, each
    // character made, deleted or played into the world, each client gone, each road stopped by a
    // fault), from the servers' threads one line at a time. Before start.
    std::function<void(const std::string& line)> report;
    // How long each phase of the demo world's day lasts on the clock (0, the default: the sky
    // stands at morning). Before start.
    uint32_t skyTurnMs = 0;

    // Listens (port 0: a free one) and starts serving on threads of its own.
    bool start(uint16_t loginPort = 0, uint16_t gamePort = 0);
    // Ends the roads being played (their clients see the servers close) and the threads.
    void stop();

    uint16_t loginPort() const { return m_login.port(); }
    uint16_t gamePort() const { return m_game.port(); }
    // The servers, for what they read and wrote (all the roads', the latest 10000 lines of each).
    const TestShard& login() const { return m_login; }
    const TestShard& game() const { return m_game; }

private:
    void serve(TestShard& server, const Scenario& scenario, const char* side);
    void say(const std::string& line);

    TestShard m_login, m_game;
    std::shared_ptr<const std::vector<datagen::ShardAccount>> m_accounts;
    std::thread m_loginThread, m_gameThread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_reportMutex;
};

}  // namespace shard
