// What the serving shard keeps of its demo world while it runs: each character's own world as it
// left it, and the island's notice board (world_session.h says which is which).
#include "shard/world_session.h"

#include <cctype>

namespace shard {

std::string KeptWorlds::key(const std::string& account, const std::string& name)
{
    std::string k = account + '\n';
    for (char c : name) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return k;
}

KeptWorld KeptWorlds::find(const std::string& account, const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    KeptWorld kept;
    auto it = m_characters.find(key(account, name));
    if (it != m_characters.end()) kept.character = it->second;
    kept.board = m_board;
    return kept;
}

std::optional<WorldPlayer> KeptWorlds::player(const std::string& account, const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_characters.find(key(account, name));
    if (it == m_characters.end()) return std::nullopt;
    return it->second.player;
}

void KeptWorlds::keep(const std::string& account, const std::string& name, const WorldState& left)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    WorldState& kept = m_characters[key(account, name)] = left;
    // The answers waited for go with the session that asked.
    kept.awaitedTargets.clear();
    m_board = left.board;
}

void KeptWorlds::forget(const std::string& account, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_characters.erase(key(account, name));
}

void restoreKept(WorldState& fresh, const KeptWorld& kept)
{
    if (kept.character) {
        WorldState restored = *kept.character;
        // What lasts only while a player plays comes from the fresh state: the client knows
        // nothing of it at a new entry.
        restored.inView = fresh.inView;
        restored.awaitedTargets = fresh.awaitedTargets;
        restored.held = fresh.held;
        restored.trade = fresh.trade;
        restored.menu = fresh.menu;
        restored.pointer = fresh.pointer;
        restored.combatTarget = fresh.combatTarget;
        restored.player.war = fresh.player.war;
        for (auto& [serial, course] : restored.courses) course.editing = false;
        WorldState::Village& v = restored.village;
        const WorldState::Village& f = fresh.village;
        v.skyTurnMs = f.skyTurnMs;
        v.skyStarted = f.skyStarted;
        v.skyStartMs = f.skyStartMs;
        v.lastWeatherMs = f.lastWeatherMs;
        v.phase = f.phase;
        v.phasesBegun = f.phasesBegun;
        v.area = f.area;
        v.prompts = f.prompts;
        v.versionAsker = f.versionAsker;
        v.versionCheck = f.versionCheck;
        fresh = std::move(restored);
    }
    if (kept.board) fresh.board = *kept.board;
}

}  // namespace shard
