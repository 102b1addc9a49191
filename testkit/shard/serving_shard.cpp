#include "shard/serving_shard.h"

namespace shard {

ServingShard::ServingShard(const datagen::KeyFileValues& keys,
                           std::shared_ptr<const std::vector<datagen::ShardAccount>> accounts)
    : m_login(keys), m_game(keys), m_accounts(std::move(accounts))
{
}

ServingShard::~ServingShard() { stop(); }

void ServingShard::setClock(const platform::Clock* clock)
{
    m_login.setClock(clock);
    m_game.setClock(clock);
}

bool ServingShard::start(uint16_t loginPort, uint16_t gamePort)
{
    if (!m_login.listen(loginPort) || !m_game.listen(gamePort)) return false;
    // A shard that serves for days keeps only its latest lines.
    m_login.setHistoryLimit(10000);
    m_game.setHistoryLimit(10000);
    LoginRoadPlan plan;
    plan.gamePort = m_game.port();
    plan.accounts = m_accounts;
    plan.waitForever = true;
    plan.tell = [this](const std::string& line) { say(line); };
    plan.skyTurnMs = skyTurnMs;
    Scenario loginSide = loginServerScenario(plan);
    Scenario gameSide = gameServerScenario(plan);
    m_loginThread = std::thread([this, loginSide] { serve(m_login, loginSide, "login server"); });
    m_gameThread = std::thread([this, gameSide] { serve(m_game, gameSide, "game server"); });
    return true;
}

void ServingShard::stop()
{
    m_stopping = true;
    m_login.stop();
    m_game.stop();
    if (m_loginThread.joinable()) m_loginThread.join();
    if (m_gameThread.joinable()) m_gameThread.join();
}

// The scenario again for every client.
void ServingShard::serve(TestShard& server, const Scenario& scenario, const char* side)
{
    while (!m_stopping) {
        bool ok = server.run(scenario);
        if (m_stopping) break;
        // A client that closes the connection where a player may leave (the shard list, the
        // character list) has left as a player does, not stopped the road by a fault.
        const std::string left = server.leftAt();
        say(std::string(side) + (!ok            ? ": the log-in road stopped: " + server.failure()
                                 : left.empty() ? std::string(": the client left")
                                                : ": the client closed the connection " + left));
    }
}

void ServingShard::say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_reportMutex);
    if (report) report(line);
}

}  // namespace shard
