#include "world/model/world_hooks.h"

#include "world/effects/effects.h"
#include "world/model/highlight.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <utility>
#include <vector>

WorldHooks& worldHooks()
{
    static WorldHooks hooks;
    return hooks;
}

namespace {
struct Observer {
    int id;
    ObjectGoneObserver call;
};
std::vector<Observer>& observers()
{
    static std::vector<Observer> list;
    return list;
}
int g_nextObserverId = 1;
int g_notifying = 0;  // objectGone calls running (an observer may release further objects)
}  // namespace

int addObjectGoneObserver(ObjectGoneObserver observer)
{
    int id = g_nextObserverId++;
    observers().push_back(Observer{id, std::move(observer)});
    return id;
}

void removeObjectGoneObserver(int id)
{
    auto& list = observers();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id != id) continue;
        // While a notification walks the list, the entry is only emptied, so that no index moves.
        if (g_notifying) list[i].call = nullptr;
        else list.erase(list.begin() + static_cast<long>(i));
        return;
    }
}

// The world's own references first (the highlight list, the lifted item's holder, effects and
// sequences), then every registered observer. An
// observer may add or remove observers while it runs: the walk goes by index and sees the entries
// added, and removed entries are only emptied until the walk ends.
void objectGone(CObj& obj)
{
    if (obj.IsMobile()) HighlightedMobileList::MobileGone(static_cast<CMobile*>(&obj));
    CObjectManager::ObjectGone(obj);
    EffectManager::ObjectGone(obj);
    auto& list = observers();
    ++g_notifying;
    for (size_t i = 0; i < list.size(); ++i) {
        ObjectGoneObserver call = list[i].call;  // a copy: the entry may be emptied while it runs
        if (call) call(obj);
    }
    if (--g_notifying == 0) std::erase_if(list, [](const Observer& o) { return !o.call; });
}
