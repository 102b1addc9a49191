/*
 * Keeps the list of top-level gumps, topmost first, and the pointers to the gumps with a special
 * role: modal, focus, radar, quest pointer and others. All of it lives in one gumpmanager::State
 * that the drawing pass shares. Loops that may delete gumps walk with a GumpCursor, which
 * gumpDying moves on when the gump it waits at dies, and forgetGump clears the role pointers to a
 * dying gump. Work that belongs to other modules goes through gumpLinks(), whose empty entries are
 * skipped. The end of the file answers the transport's requests with the same state.
 */
#include "gump/core/gump_manager.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "gfx/graphic_manager.h"
#include "gump/core/drag_gump.h"
#include "gump/core/gump_links.h"
#include "gump/text/input_control.h"
#include "gump/desktop/macros.h"
#include "gump/core/gump_manager_state.h"
#include "net/net_hooks.h"
#include "platform/clock.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace gumpmanager {

// Made on the first call and never moved, so a reference to it stays good across startup(), which
// assigns new contents to the same object.
State& state()
{
    static State s;
    return s;
}

// Checks the gump before the cursor steps, because stepping reads the gump's own links. A gump
// that fails gives null, so the caller's loop ends just as it does at the end of the list.
CGump* takeChecked(GumpCursor& cursor, const char* failure)
{
    CGump* g = cursor.peek();
    if (!g) return nullptr;
    if (!ZQ_VALIDATE(g)) {
        ZQReport::error("%s", failure);
        return nullptr;
    }
    return cursor.take();
}

}  // namespace gumpmanager

using gumpmanager::state;
using gumpmanager::takeChecked;

namespace {

GumpCursor* g_cursors = nullptr;  // the live cursors, innermost first

// ReleaseFocus swaps the first picture for the second, and only when the field shows the first.
constexpr int32_t kFocusedFieldArt = 2444;
constexpr int32_t kFieldArt = 2443;

bool keptByCloseAll(const CGump* g)
{
    return g->IsMapGump() || g->IsInputGump() || g->IsGameAreaEdgeGump() || g->IsPointerGump();
}

// Deletes every top-level gump the test picks.
template <class Pick>
void closeTopLevel(Pick pick, const char* failure)
{
    // The cursor already stands on the next gump when g is deleted. If that delete takes the next
    // gump along, gumpDying moves the cursor further.
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = takeChecked(walk, failure))
        if (pick(g)) delete g;
}

// Tells whether g is the window FindGumpForObject wants for the object. The two flags ask for one
// special window of a mobile; with both false the object's ordinary window is meant.
bool showsObject(const CGump* g, const CObj* object, bool wantPaperdoll, bool wantShop)
{
    // An overhead text keeps its speaker in the owner field too, but it shows no object.
    if (g->owner != object || g->IsBarkGump()) return false;
    // These two kinds match whatever the flags ask for.
    if (g->IsCourseGump() || g->IsStackGump()) return true;
    const GumpLinks& links = gumpLinks();
    bool container = links.isContainer && links.isContainer(object);
    bool mobile = links.isMobile && links.isMobile(object);
    if (container && !wantPaperdoll && !wantShop && g->IsContainerGump()) return true;
    // From here on only windows of a mobile can match, so an object that is neither container nor
    // mobile is found by the two kinds above alone.
    if (!mobile) return false;
    if (wantPaperdoll && g->IsPaperdollGump()) return true;
    if (wantShop && g->IsShopGump()) return true;
    // With no flag set, a mobile's paperdoll and shop are passed over, so that another gump it
    // owns is found instead.
    return !wantPaperdoll && !wantShop && !g->IsPaperdollGump() && !g->IsShopGump();
}

}  // namespace

// ---- GumpCursor -------------------------------------------------------------------------------

GumpCursor::GumpCursor(CGump* start, Direction direction) : m_at(start), m_direction(direction), m_outer(g_cursors)
{
    // The new cursor heads the chain, and m_outer leads to the cursors that were live before it.
    g_cursors = this;
}

// A cursor left in the chain after its scope would have gumpDying write to dead stack memory.
GumpCursor::~GumpCursor()
{
    // Cursors of nested scopes end innermost first; one that ends out of turn is unlinked where it is.
    for (GumpCursor** link = &g_cursors; *link; link = &(*link)->m_outer) {
        // The loop holds the address of the pointer that leads here, so the head of the chain
        // needs no case of its own.
        if (*link == this) {
            *link = m_outer;
            break;
        }
    }
}

// Steps before handing the gump out, so the caller may delete what it gets. Returns null at the
// end of the list, and again on each later call.
CGump* GumpCursor::take()
{
    CGump* g = m_at;
    if (g) m_at = step(g);
    return g;
}

// Moves each cursor that waits at this gump on to the next one in its own direction. It has to run
// while the gump's links still hold, as the step starts from the gump itself.
void GumpCursor::gumpDying(CGump* gump)
{
    for (GumpCursor* c = g_cursors; c; c = c->m_outer)
        if (c->m_at == gump) c->m_at = c->step(gump);
}

// ---- start-up and the lists -------------------------------------------------------------------

void CGumpManager::startup()
{
    ZQReport::debug("CGumpManager::startup(): begin.\n");
    gumpmanager::State& s = state();
    // This drops the old pointers without deleting any gump, so the list has to be empty by now,
    // as shutdown() leaves it.
    s = gumpmanager::State{};
    ScreenSurfaces& surfaces = screenSurfaces();
    constexpr size_t kStartPixels = 640 * 480;
    // The buffer only grows here: one that is already larger keeps its size and contents.
    if (surfaces.saveBuffer.size() < kStartPixels) surfaces.saveBuffer.assign(kStartPixels, 0);
    // Reserved after the reset above, which replaces this vector too.
    s.saves.reserve(kSaveUnderStartRecords);
    ForgetKeptWorld();  // windows of an earlier start are not this one's
    if (gumpLinks().loadSkillGroups) gumpLinks().loadSkillGroups();
    setNetGumpHooks(&gumpNetHooks());  // the transport draws whole frames through the gumps from now on
}

// The gumps go first, while the state and the links that their destructors may use still stand;
// the buffers and the hooks follow.
void CGumpManager::shutdown()
{
    ZQReport::debug("CGumpManager::shutdown(): begin.\n");
    gumpmanager::State& s = state();
    while (s.head) delete s.head;  // each gump unlinks itself
    // A finished drawing pass has already deleted its tooltip, and then this deletes null, which
    // does nothing.
    delete s.tooltip;
    DeleteBackBufferBitmap();  // forgets the windows kept in it too
    s.dcCreated = false;
    s.saves.clear();
    // The next GetTooltipText loads the sections again; the pointers are only dropped here, not
    // deleted.
    s.tooltipSectionsLoaded = false;
    for (LanguageSection*& section : s.tooltipSections) section = nullptr;
    // The swap gives the memory back, where clear() would keep the capacity. startup() sees a size
    // of 0 and allocates anew.
    std::vector<uint16_t>().swap(screenSurfaces().saveBuffer);
    // Hooks that someone else has installed since startup() stay in place.
    if (&netGumpHooks() == &gumpNetHooks()) setNetGumpHooks(nullptr);
}

// Puts the gump in front of its siblings, so it becomes the topmost of the list or of the parent's
// children. Adding A and then B to an empty list gives head B and tail A. The gump must not be in
// a list already: its links are overwritten without unlinking it first.
void CGumpManager::AddGump(CGump* gump, CGump* parent, int)
{
    if (!gump) return;
    gumpmanager::State& s = state();
    gump->prev = nullptr;
    gump->parent = parent;
    if (!parent) {
        gump->next = s.head;
        if (s.head) s.head->prev = gump;
        s.head = gump;
        if (!s.tail) s.tail = gump;
    } else {
        gump->next = parent->firstChild;
        if (parent->firstChild) parent->firstChild->prev = gump;
        parent->firstChild = gump;
        if (!parent->lastChild) parent->lastChild = gump;
    }
}

// Finds the gump under a screen point, `skip` left out. The first visible top-level gump that
// contains the point decides: its own GetGumpAt gives the answer, and nothing beneath it is tried.
CGump* CGumpManager::GetGumpAt(int x, int y, CGump* skip, bool barksOnlyOverObjects)
{
    gumpmanager::State& s = state();
    // A modal gump takes the mouse for itself: a point outside it hits nothing, even when another
    // window lies there.
    if (s.modal) {
        int mx = x, my = y;
        s.modal->ScreenToGumpCoords(mx, my);
        if (!s.modal->IsPointInside(mx, my)) return nullptr;
        return s.modal->GetGumpAt(mx, my, skip);
    }
    for (CGump* g = s.head; g; g = g->next) {
        if (!ZQ_VALIDATE(g)) {
            ZQReport::error("CGumpManager::GetGumpAt: either pointer 'pGump' is not valid, or the data it points to is "
                            "not valid. returning NULL.\n");
            return nullptr;
        }
        // ScreenToGumpCoords changes its arguments, so each gump starts from a fresh copy of the
        // screen point.
        int gx = x, gy = y;
        g->ScreenToGumpCoords(gx, gy);
        if (g == skip || !g->visible || !g->IsPointInside(gx, gy)) continue;
        if (g->IsBarkGump() && barksOnlyOverObjects && !BarkOwnerIsMobileOrCorpse(g)) continue;
        return g->GetGumpAt(gx, gy, skip);
    }
    return nullptr;
}

namespace {
CGump* openWaitingGump(const WaitingBoxRequest& request)
{
    const GumpLinks& links = gumpLinks();
    CGump* box = links.createWaitingGump ? links.createWaitingGump(request) : nullptr;
    if (!links.createWaitingGump) {
        // The two overloads below turn a null text into an empty one, so whichever of the two
        // fields is read here is set.
        std::string text = request.text ? request.text : unicodeToUtf8(request.unicodeText);
        ZQReport::message("CGumpManager::OpenWaitingGump: '%s'\n", text.c_str());
    }
    if (!box) return nullptr;  // the modal gump stays what it was
    // The former modal gump is put aside by this call and comes back when the box is forgotten.
    CGumpManager::setModalGump(box);
    CGumpManager::AddGump(box);
    return box;
}
}  // namespace

CGump* CGumpManager::OpenWaitingGump(const char* text, CGump* hiddenGump, bool large, bool cancelReturnsToMenu)
{
    WaitingBoxRequest r;
    r.text = text ? text : "";
    r.hiddenGump = hiddenGump;
    r.large = large;
    r.cancelReturnsToMenu = cancelReturnsToMenu;
    return openWaitingGump(r);
}

CGump* CGumpManager::OpenWaitingGump(const char16_t* text, CGump* hiddenGump, bool large, bool cancelReturnsToMenu)
{
    WaitingBoxRequest r;
    r.unicodeText = text ? text : u"";
    r.hiddenGump = hiddenGump;
    r.large = large;
    r.cancelReturnsToMenu = cancelReturnsToMenu;
    return openWaitingGump(r);
}

// This is the transport's box alone. OpenWaitingGump makes its box modal but does not store it
// here; GumpNetHooks does that itself.
CGump* CGumpManager::currentWaitingBox() { return state().netWaitingBox; }
void CGumpManager::setCurrentWaitingBox(CGump* box) { state().netWaitingBox = box; }

// ---- focus --------------------------------------------------------------------------------------

CGump* CGumpManager::focusGump() { return state().focus; }

// Passing null only takes the focus away. Passing the gump that has it already changes nothing, so
// its input is not committed.
void CGumpManager::SetFocusGump(CGump* gump)
{
    gumpmanager::State& s = state();
    if (gump == s.focus) return;
    // Must come before the new focus is stored, since ReleaseFocus takes the former gump from
    // s.focus and clears it.
    ReleaseFocus();
    s.focus = gump;
    if (gumpLinks().redrawInputWindow) gumpLinks().redrawInputWindow();
}

void CGumpManager::ReleaseFocus()
{
    gumpmanager::State& s = state();
    CGump* former = s.focus;
    if (!former) return;
    // Cleared before CommitFocus, so that a release asked for during the commit finds no focus and
    // returns at once.
    s.focus = nullptr;
    if (quitting()) return;  // the focus goes with its gump: nothing is committed
    // A text field shows its unfocused look again before it redraws.
    if ((former->IsInputControlGump() || former->IsUnicodeInputControlGump()) && former->artId == kFocusedFieldArt)
        former->artId = kFieldArt;
    former->CommitFocus();
    if (theApp().inGame && gumpLinks().redrawInputWindow) gumpLinks().redrawInputWindow();
}

bool CGumpManager::quitting() { return mainWindowState().quitRequested; }

// ---- the update and the closing loops ----------------------------------------------------------

void CGumpManager::Update()
{
    gumpmanager::State& s = state();
    const GumpLinks& links = gumpLinks();
    if (links.barkExpired) {
        // Read once, so that all barks of this update are judged by the same time.
        uint32_t now = platform::clock().ticks();
        GumpCursor walk(s.head);
        while (CGump* g = takeChecked(walk, "CGumpManager::UpdateBarks: either pointer 'pGump' is not valid, or the "
                                            "data it points to is not valid. breaking out of loop.\n"))
            if (g->IsBarkGump() && links.barkExpired(g, now)) delete g;
    }
    if (s.radar && links.updateRadar) links.updateRadar(s.radar);
    // Starts at the head as it is now, after the expired barks are gone.
    GumpCursor walk(s.head);
    while (CGump* g = takeChecked(walk, "CGumpManager::Update: either pointer 'pGump' is not valid, or the data it "
                                        "points to is not valid. breaking out of loop.\n"))
        g->Update();
}

void CGumpManager::LayoutBarks()
{
    const GumpLinks& links = gumpLinks();
    if (!links.barkHeadsChain) return;
    GumpCursor walk(state().head);
    while (CGump* g = takeChecked(walk, "CGumpManager::LayoutBarks: either pointer 'pGump' is not valid, or the data "
                                        "it points to is not valid. breaking out of loop.\n")) {
        // Only the head of a chain is handled, because the two calls below work on the whole chain
        // under it.
        if (!g->IsBarkGump() || !links.barkHeadsChain(g)) continue;
        if (links.barkFollowOwner) links.barkFollowOwner(g);
        if (g->owner && links.barkTrimStack) links.barkTrimStack(g);
    }
}

void CGumpManager::CloseAllGumps()
{
    closeTopLevel([](const CGump* g) { return !keptByCloseAll(g); },
                  "CGumpManager::CloseAllGumps: either pointer 'pGump' is not valid, or the data it points to is not "
                  "valid. breaking out of loop.\n");
    // Comes after the closing, so the view is reset with the windows already gone.
    if (gumpLinks().resetView) gumpLinks().resetView();
}

void CGumpManager::CloseClosableGumps()
{
    // Each gump decides for itself here, unlike CloseAllGumps with its fixed list of kinds to
    // keep.
    closeTopLevel([](const CGump* g) { return g->IsClosedByCloseGumps(); },
                  "CGumpManager::CloseClosableGumps: either pointer 'pGump' is not valid, or the data it points to is "
                  "not valid. breaking out of loop.\n");
}

void CGumpManager::CloseEffects()
{
    closeTopLevel([](const CGump* g) { return g->IsEffectGump(); },
                  "CGumpManager::CloseEffects: either pointer 'pGump' is not valid, or the data it points to is not "
                  "valid. breaking out of loop.\n");
}

void CGumpManager::ScrollEffects(int dx, int dy)
{
    const GumpLinks& links = gumpLinks();
    // A plain walk without a cursor: g->next is read after the link has run, so scrollEffect must
    // not delete the effect.
    for (CGump* g = state().head; g; g = g->next) {
        if (!g->IsEffectGump()) continue;
        g->x += dx;
        g->y += dy;
        if (links.scrollEffect) links.scrollEffect(g, dx, dy);
    }
}

// ---- the gump DC ---------------------------------------------------------------------------------

void CGumpManager::CreateGumpDC()
{
    // PresentRect does nothing until dcCreated is set here, so no frame is presented before the
    // back buffer is made.
    gumpmanager::State& s = state();
    // A back buffer of the size and form asked for is kept and cleared; another one is made anew.
    CreateBackBuffer();  // also sizes the save buffer to the back buffer
    s.saves.clear();     // saved areas of the old buffer mean nothing in the new one
    s.dcCreated = true;
}

bool CGumpManager::gumpDCCreated() { return state().dcCreated; }

// ---- finding gumps -------------------------------------------------------------------------------

CGump* CGumpManager::FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* start)
{
    // Without this, a null object would match gumps that have no owner.
    if (!object) return nullptr;
    // Searches depth first from `start` along its siblings: with A holding the child A1 and B
    // after A, the order is A, A1, B. Gumps before `start` are not looked at.
    for (CGump* g = start; g; g = g->next) {
        if (showsObject(g, object, wantPaperdoll, wantShop)) return g;
        if (g->firstChild)
            if (CGump* found = FindGumpForObject(object, wantPaperdoll, wantShop, g->firstChild)) return found;
    }
    return nullptr;
}

// Finds the window that shows the place an item lies in: the paperdoll when a mobile holds it,
// otherwise the container's gump. Only top-level gumps are searched, and null means that no such
// window is open.
CGump* CGumpManager::FindParentGump(const CObj* item)
{
    const GumpLinks& links = gumpLinks();
    CObj* container = (item && links.containerOf) ? links.containerOf(item) : nullptr;
    if (!container) return nullptr;
    bool mobile = links.isMobile && links.isMobile(container);
    // Mobile is asked first and wins, so an object that counts as both is looked up by its
    // paperdoll.
    bool box = !mobile && links.isContainer && links.isContainer(container);
    if (!mobile && !box) return nullptr;
    for (CGump* g = state().head; g; g = g->next) {
        if (g->owner != container) continue;
        if (mobile ? g->IsPaperdollGump() : g->IsContainerGump()) return g;
    }
    return nullptr;
}

namespace {
// Goes through the siblings in a loop and into the children by recursion; a null first child ends
// a branch.
void forgetOwnerIn(CGump* first, const CObj* object)
{
    for (CGump* g = first; g; g = g->next) {
        if (g->owner == object) g->owner = nullptr;
        forgetOwnerIn(g->firstChild, object);
    }
}
}  // namespace

// Clears the object from every gump in the list, children included. Only addresses are compared
// and the object itself is not read.
void CGumpManager::ForgetOwner(const CObj* object)
{
    if (object) forgetOwnerIn(state().head, object);
}

// False when the bark has no owner, and also while neither link is set; GetGumpAt then passes over
// barks if it was asked for those over objects only.
bool BarkOwnerIsMobileOrCorpse(const CGump* bark)
{
    if (!bark || !bark->owner) return false;
    const GumpLinks& links = gumpLinks();
    return (links.isMobile && links.isMobile(bark->owner)) || (links.isCorpse && links.isCorpse(bark->owner));
}

// Keeps at most one quest pointer, hidden rather than deleted when it is switched off. Switching
// it off leaves its target as it was.
void CGumpManager::SetQuestPointer(int x, int y, bool active)
{
    gumpmanager::State& s = state();
    const GumpLinks& links = gumpLinks();
    if (s.quest) {
        if (active) {
            if (links.setQuestPointerTarget) links.setQuestPointerTarget(s.quest, x, y);
            s.quest->visible = 1;
        } else {
            s.quest->visible = 0;
        }
        return;
    }
    // Reached for an inactive pointer too: it is made and added hidden, ready for a later call to
    // show it.
    CGump* pointer = links.createQuestPointer ? links.createQuestPointer(x, y, active) : nullptr;
    if (!pointer) return;
    AddGump(pointer);
    pointer->visible = active ? 1 : 0;
    s.quest = pointer;
}

// ---- the special gumps ----------------------------------------------------------------------------

CGump* CGumpManager::head() { return state().head; }
CGump* CGumpManager::tail() { return state().tail; }
// setHead and setTail store the pointer and nothing else. Whoever relinks the list has to keep
// both ends and the gumps' own links in agreement.
void CGumpManager::setHead(CGump* g) { state().head = g; }
void CGumpManager::setTail(CGump* g) { state().tail = g; }
CGump* CGumpManager::modalGump() { return state().modal; }
// Works as a stack. With A modal, setting B puts A aside, and setting null then makes A modal
// again; null with nothing put aside leaves no modal gump.
void CGumpManager::setModalGump(CGump* gump)
{
    gumpmanager::State& s = state();
    if (gump == s.modal) return;
    std::vector<CGump*>& below = s.modalsBelow;
    if (!gump) {
        s.modal = below.empty() ? nullptr : below.back();
        if (!below.empty()) below.pop_back();
        return;
    }
    // A gump that is raised again is taken out first, so it is never both modal and waiting below.
    // With B modal over A, setting A leaves B waiting and A modal.
    below.erase(std::remove(below.begin(), below.end(), gump), below.end());
    if (s.modal) below.push_back(s.modal);
    s.modal = gump;
}
CGump* CGumpManager::mouseonGump() { return state().mouseon; }
void CGumpManager::setMouseonGump(CGump* gump) { state().mouseon = gump; }
CGump* CGumpManager::helpTextGump() { return state().helpText; }
void CGumpManager::setHelpTextGump(CGump* gump) { state().helpText = gump; }
CGump* CGumpManager::tooltipGump() { return state().tooltip; }
CGump* CGumpManager::optionsGump() { return state().options; }
void CGumpManager::setOptionsGump(CGump* gump) { state().options = gump; }
CGump* CGumpManager::radarGump() { return state().radar; }
void CGumpManager::setRadarGump(CGump* gump) { state().radar = gump; }
CGump* CGumpManager::questPointer() { return state().quest; }
CGump* CGumpManager::gameView() { return state().gameView; }
void CGumpManager::setGameView(CGump* gump) { state().gameView = gump; }
int CGumpManager::cascadeX() { return state().cascadeX; }
int CGumpManager::cascadeY() { return state().cascadeY; }
void CGumpManager::setCascade(int x, int y)
{
    state().cascadeX = x;
    state().cascadeY = y;
}
CGump* CGumpManager::tooltipTarget() { return state().tooltipTarget; }
// The time at which showTooltip first saw the mouse over the target; the tooltip's delay counts
// from it.
uint32_t CGumpManager::tooltipTargetTick() { return state().tooltipTick; }

// Has to run for each gump that dies, before its memory is freed: the state does not notice a
// deletion by itself, and any pointer missed here would dangle.
void CGumpManager::forgetGump(CGump* gump)
{
    gumpmanager::State& s = state();
    if (s.mouseon == gump) s.mouseon = nullptr;
    // Goes through ReleaseFocus, not a plain null, so the field still commits what it holds; the
    // gump must therefore still be usable at this point.
    if (s.focus == gump) ReleaseFocus();
    // Covers a gump that dies while another is modal above it. Left in the list, it would become
    // modal again when the upper one closes.
    s.modalsBelow.erase(std::remove(s.modalsBelow.begin(), s.modalsBelow.end(), gump), s.modalsBelow.end());
    if (s.modal == gump) setModalGump(nullptr);
    if (s.helpText == gump) s.helpText = nullptr;
    if (s.tooltip == gump) s.tooltip = nullptr;
    if (s.options == gump) s.options = nullptr;
    if (s.radar == gump) s.radar = nullptr;
    if (s.quest == gump) s.quest = nullptr;
    // A new gump could be given the same address and would then inherit the old tick, showing its
    // tooltip too early.
    if (s.tooltipTarget == gump) s.tooltipTarget = nullptr;
    if (s.netWaitingBox == gump) s.netWaitingBox = nullptr;
    if (s.gameView == gump) {
        s.gameView = nullptr;
        // The graphic manager keeps a pointer of its own to the game view.
        GraphicManager::setMapGump(nullptr);
    }
}

// ---- what the transport asks of the gumps --------------------------------------------------------

namespace {
// Until the waiting box joins (GumpLinks::createWaitingGump), the transport's defaults answer.
class GumpNetHooks final : public NetGumpHooks {
public:
    bool waitingBoxOpen() const override
    {
        if (!gumpLinks().createWaitingGump) return NetGumpHooks::waitingBoxOpen();
        return state().netWaitingBox != nullptr;
    }
    // The box's button (its first child) is shown or hidden; logOut makes it return to the main menu.
    void OpenWaitingGump(const char* message, bool button, bool logOut) override
    {
        if (!gumpLinks().createWaitingGump) {
            NetGumpHooks::OpenWaitingGump(message, button, logOut);
            return;
        }
        // The transport's boxes follow one another: a new one takes the place of the last.
        delete state().netWaitingBox;  // its destructor forgets it
        // Opened after the old box is gone, so the old one is not put aside beneath the new one as
        // a modal gump.
        CGump* box = CGumpManager::OpenWaitingGump(message, nullptr, false, logOut);
        // AddGump puts children in front, so a button added that way has to be the last child the
        // box adds.
        if (box && !button && box->firstChild) box->firstChild->visible = 0;  // the box's button
        // Null when no box could be made, and waitingBoxOpen then answers false.
        state().netWaitingBox = box;
    }
    void UpdateDeathFade() override { GraphicManager::UpdateDeathFade(); }
    // A lost connection drops the item held on the mouse: its drag gump goes.
    void deleteHeldItem() override
    {
        if (dragLinks().deleteHeldItem) dragLinks().deleteHeldItem();
    }
    // The target answers record the macros' last target: an object (kind 1), or a place on the
    // ground (kind 2) or on a static item (kind 3, with its graphic). The serial of the last object
    // stays for AttackLast when a place is targeted.
    uint32_t lastTargetSerial() const override
    {
        // A negative stored serial means no target and is answered as 0.
        int64_t serial = macroState().lastTargetSerial;
        return serial < 0 ? 0 : static_cast<uint32_t>(serial);
    }
    void setLastTargetObject(uint32_t serial) override
    {
        MacroState& s = macroState();
        s.lastTargetSerial = serial;
        s.lastTargetKind = 1;
    }
    void setLastTargetLocation(int x, int y, int z, uint16_t graphic) override
    {
        MacroState& s = macroState();
        // Graphic 0 records kind 2, and any other graphic, such as 1500, records kind 3.
        s.lastTargetKind = graphic ? 3 : 2;
        s.lastTargetX = x;
        s.lastTargetY = y;
        s.lastTargetZ = z;
        s.lastTargetGraphic = graphic;
    }
    void clearPendingNameRequest() override { CInputControlGump::ForgetNameRequest(); }
    void OpenLastTargetBar(uint32_t serial) override
    {
        if (gumpLinks().openLastTargetBar) gumpLinks().openLastTargetBar(serial);
    }
};
}  // namespace

// There is one object for the whole run; shutdown() compares its address to tell whether these
// hooks are the ones installed.
NetGumpHooks& gumpNetHooks()
{
    static GumpNetHooks hooks;
    return hooks;
}
