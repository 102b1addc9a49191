#include "gump/text/bark_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/outline_text.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "language/language.h"
#include "language/translation_server.h"
#include "net/builders.h"
#include "platform/clock.h"
#include "window/mainwindow.h"
#include "window/surfaces.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

BarkLinks& barkLinks()
{
    static BarkLinks links;
    return links;
}

namespace {

// The newest bark of each owner's chain, and of the chain of system barks.
std::unordered_map<const CObj*, CBarkGump*>& ownerChains()
{
    static std::unordered_map<const CObj*, CBarkGump*> chains;
    return chains;
}
CBarkGump* g_newestSystem = nullptr;
// Raised while a trim or an object's end deletes barks: their destructors do not re-lay the chain.
int g_quietDeletes = 0;

CBarkGump* newestOf(const CObj* key)
{
    if (!key) return g_newestSystem;
    auto it = ownerChains().find(key);
    return it == ownerChains().end() ? nullptr : it->second;
}

void setNewest(const CObj* key, CBarkGump* bark)
{
    if (!key) {
        g_newestSystem = bark;
        return;
    }
    if (bark) ownerChains()[key] = bark;
    else ownerChains().erase(key);
}

void copyLanguage(char (&out)[4], const char* code)
{
    int i = 0;
    for (; code && i < 3 && code[i]; ++i) out[i] = code[i];
    for (; i < 4; ++i) out[i] = 0;
}

int clampTo(int v, int high)
{
    v = std::min(v, high);
    return std::max(v, 0);
}

bool isMobile(const CObj* o) { return o && gumpLinks().isMobile && gumpLinks().isMobile(o); }
bool isCorpse(const CObj* o) { return o && gumpLinks().isCorpse && gumpLinks().isCorpse(o); }
bool isPlayer(const CObj* o) { return o && gumpLinks().isPlayer && gumpLinks().isPlayer(o); }
// The container an item lies in; a mobile wearing the item is no container for its texts.
CObj* containerOf(const CObj* o)
{
    CObj* c = o && gumpLinks().containerOf ? gumpLinks().containerOf(o) : nullptr;
    return c && !isMobile(c) ? c : nullptr;
}

// The screen point above the owner in the game view: the middle of its bounds' top, 4 pixels down.
bool objectAnchor(const CObj* owner, bool withMobileOffset, int& x, int& y)
{
    const BarkLinks& links = barkLinks();
    Rect b;
    if (!links.ownerBounds || !links.ownerBounds(owner, b)) return false;
    int sx = 0, sy = 0;
    if (gumpLinks().viewScroll) gumpLinks().viewScroll(sx, sy);
    x = (b.left + b.right) / 2 - sx;
    y = b.top - sy + 4;
    if (withMobileOffset && isMobile(owner) && links.mobileOffsetY) y += links.mobileOffsetY(owner);
    return true;
}

int systemAnchorY(int bottom)
{
    return std::min(GraphicManager::getGameplayWindowPixelHeight(), screenSurfaces().height) - bottom;
}

// The keyed half-and-half mix of a covered bark for 5-6-5 pixels.
void halfBlend565KeyedSpan(uint16_t* target, const uint16_t* source, int count)
{
    for (int i = 0; i < count; ++i) {
        uint16_t s = source[i];
        if (!s) continue;
        uint16_t d = target[i];
        target[i] = static_cast<uint16_t>((((d >> 1) & 0x7BEF) + ((s >> 1) & 0x7BEF)) | 1);
    }
}

void freePicture(CGump* g)
{
    if (!g->frames) return;
    FreeGumpBitmap(g->frames[0].picture, "bark frame0 pBMP");
    MemoryManager::FreeMem(g->frames, "bark framedata");
    g->frames = nullptr;
    g->frameCount = 0;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------------

CBarkGump::CBarkGump(CObj* ownerObject, int hueNumber, int fontNumber, void* extraObject, int speechType)
    : extra(extraObject), hue(hueNumber), font(fontNumber), m_speechType(speechType)
{
    debugName = "bark gump";
    owner = ownerObject;
    m_chainKey = ownerObject;
    artId = -1;  // hit where the picture is drawn
}

CBarkGump* CBarkGump::Create(CObj* ownerObject, const char* text, int hueNumber, int fontNumber, void* extraObject,
                             int speechType)
{
    auto* b = new CBarkGump(ownerObject, hueNumber, fontNumber, extraObject, speechType);
    b->m_text = text ? text : "";
    if (!b->begin(nullptr, b->m_text.c_str())) {
        delete b;
        return nullptr;
    }
    int w = 0, h = 0, baseline = 0;
    FontManager::CalcInfoWrap(fontNumber, b->m_text.empty() ? " " : b->m_text.c_str(), b->m_wrap, &w, &h, &baseline, 0);
    b->lines = h / kLineHeight;
    b->makePicture(std::max(w, 1), std::max(h, 1));
    b->drawText(hueNumber);
    b->finish();
    return b;
}

CUnicodeBarkGump* CUnicodeBarkGump::Create(CObj* ownerObject, const char16_t* text, int hueNumber, int fontNumber,
                                           const char* languageCode, void* extraObject)
{
    auto* b = new CUnicodeBarkGump(ownerObject, hueNumber, fontNumber, extraObject);
    b->m_wide = text ? text : u"";
    if (!b->begin(&b->m_wide, nullptr)) {
        delete b;
        return nullptr;
    }
    const char* code = languageCode && languageCode[0] ? languageCode : "enu";
    copyLanguage(b->language, code);
    int saved = UnicodeGetFont();
    UnicodeSetFont(config().BarkFontNumber);
    int w = 0, h = 0, zero = 0;
    UnicodeCalcInfo(b->m_wide.c_str(), b->m_wrap, &w, &h, &zero);
    UnicodeSetFont(saved);
    w += 2;
    h += 2;
    b->lines = h / kLineHeight;
    b->makePicture(w, h);
    b->drawText(hueNumber);
    b->finish();
    return b;
}

bool CBarkGump::begin(const std::u16string* wide, const char* narrow)
{
    // 1. The journal takes the line with the speaker's prefix; the bark shows the text alone.
    BarkPrefix& p = TextManager::prefix();
    int mode = p.mode;
    if (wide) {
        std::u16string line;
        if (mode == BarkPrefix::kSpeaker) line = utf8ToUnicode(p.name) + u": ";
        else if (mode == BarkPrefix::kYouSee) line = u"You see: ";
        line += *wide;
        TextManager::AddJournalUnicode(line.c_str(), hue);
    } else {
        std::string line;
        if (mode == BarkPrefix::kSpeaker) line = p.name + ": ";
        else if (mode == BarkPrefix::kYouSee) line = "You see: ";
        line += narrow;
        TextManager::AddJournalText(line.c_str(), hue);
        copyLanguage(language, LanguageManager::getUserLanguageCodeString());
    }
    p = BarkPrefix{};

    // 2. The anchor and the wrap width.
    int bottom = wide ? CUnicodeBarkGump::kSystemBottom : kSystemBottom;
    if (!owner) {
        m_wrap = kSystemWrap;
        anchorX = 0;
        anchorY = systemAnchorY(bottom);
        return true;
    }
    m_wrap = kOwnerWrap;
    const BarkLinks& links = barkLinks();
    if (CObj* container = containerOf(owner)) {
        m_inContainer = true;
        CGump* g = links.containerGump ? links.containerGump(container) : nullptr;
        if (!g) return false;  // a closed container shows nothing
        int sx = 0, sy = 0, px = 0, py = 0;
        g->GumpToScreenCoords(sx, sy);
        if (links.gumpPressPoint) links.gumpPressPoint(g, px, py);
        anchorX = sx + px;
        anchorY = sy + py;
        return true;
    }
    if (!isMobile(owner) && mode == BarkPrefix::kYouSee && !isCorpse(owner)) {
        int px = 0, py = 0;
        if (links.gameViewPressPoint) links.gameViewPressPoint(px, py);
        anchorX = px;
        anchorY = py;
        return true;
    }
    if (!objectAnchor(owner, true, anchorX, anchorY)) {
        anchorX = 0;
        anchorY = systemAnchorY(bottom);
    }
    return true;
}

bool CBarkGump::makePicture(int w, int h)
{
    width = w;
    height = h;
    pitch = w;  // exactly as wide as the text
    frameCount = 1;
    frames = static_cast<GumpFrame*>(MemoryManager::GetMem(sizeof(GumpFrame), "bark framedata"));
    new (frames) GumpFrame{};
    frames[0].picture = NewGumpBitmap(w, h, "bark frame0 pBMP");
    return frames[0].picture != nullptr;
}

void CBarkGump::limits(int& w, int& h) const
{
    if (m_inContainer) {
        w = screenSurfaces().width;
        h = screenSurfaces().height;
    } else {
        w = GraphicManager::getGameplayWindowPixelWidth();
        h = GraphicManager::getGameplayWindowPixelHeight();
    }
}

void CBarkGump::finish()
{
    // 4. Clamped to the view (the screen for an item inside a container).
    int lw = 0, lh = 0;
    limits(lw, lh);
    unclampedX = owner ? anchorX - width / 2 : anchorX;
    x = clampTo(unclampedX, lw - 1 - width);
    unclampedY = anchorY - height;
    y = clampTo(unclampedY, lh - 1 - height);
    normalX = minimizedX = x;
    normalY = minimizedY = y;

    // The bark becomes its chain's newest; 6. the older ones move up by its height.
    older = newestOf(m_chainKey);
    if (older) older->newer = this;
    setNewest(m_chainKey, this);
    for (CBarkGump* o = older; o; o = o->older) {
        o->unclampedY -= height;
        o->y = std::max(o->unclampedY, 0);
        if (o->y + o->height > lh) o->y = lh - o->height;
    }
    standClearOfOtherOwners();
    // 7.
    TrimStack();

    // 8. At least one line's time: a text lower than a line still shows for it.
    startTime = platform::clock().ticks();
    int64_t modifier = std::max(0, config().BarkTimeModifier);
    int64_t ms = modifier * kBaseLifetimeMs / 100;
    if (config().ScaleBarkTimes) ms *= std::max(lines, 1);
    lifetime = static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX));

    // 9. Texts over world objects are bounded in all: the oldest goes for a new one.
    if (owner)
        MakeRoomForGump([](const CGump& g) { return g.IsBarkGump() && g.owner; }, kMostOverheadTexts,
                        "overhead texts");
    CGumpManager::AddGump(this);
}

// ---- the chain --------------------------------------------------------------------------------------

namespace {
// The rectangle of a gump laid with its top at `top`.
Rect placedAt(const CGump* g, int top) { return Rect{g->x, top, g->x + g->width, top + g->height}; }
}  // namespace

void CBarkGump::standClearOfOtherOwners()
{
    // Two speakers side by side: a new text laid over the text of another object, or pushing its
    // owner's older texts onto one, would hide it (and be hidden by it in turn). The owner's texts
    // go up instead, as one stack (the newest at the bottom, each older one right above the next),
    // until none of them meets a text of another object; with no room left above, they stay as the
    // stacking put them.
    if (!owner || m_inContainer) return;
    std::vector<CBarkGump*> stack;
    int left = x, right = x + width;
    for (CBarkGump* b = this; b; b = b->older) {
        stack.push_back(b);
        left = std::min(left, b->x);
        right = std::max(right, b->x + b->width);
    }
    // The texts of other objects in the stack's columns, the only ones it can meet however far it
    // rises: one walk of the windows for all the tries below.
    std::vector<Rect> others;
    for (const CGump* g = CGumpManager::head(); g; g = g->next) {
        if (g == this || !g->IsBarkGump() || !g->visible) continue;
        const auto* b = static_cast<const CBarkGump*>(g);
        if (!b->owner || b->m_inContainer || b->m_chainKey == m_chainKey) continue;
        const Rect r = placedAt(b, b->y);
        if (r.left < right && left < r.right) others.push_back(r);
    }
    if (others.empty()) return;
    // How far a rectangle must rise to clear the texts of other objects it overlaps (0: none).
    auto riseToClear = [&others](const Rect& r) {
        int rise = 0;
        for (const Rect& o : others)
            if (RectsIntersect(r, o)) rise = std::max(rise, r.bottom - o.top);
        return rise;
    };
    if (std::none_of(stack.begin(), stack.end(), [&](const CBarkGump* b) { return riseToClear(placedAt(b, b->y)) > 0; }))
        return;
    std::vector<int> above(stack.size(), 0);  // each text's top over the newest's top
    for (size_t i = 1; i < stack.size(); ++i) above[i] = above[i - 1] - stack[i]->height;
    int top = y;
    for (;;) {
        int rise = 0;
        for (size_t i = 0; i < stack.size(); ++i) rise = std::max(rise, riseToClear(placedAt(stack[i], top + above[i])));
        if (rise == 0) break;
        top -= rise;  // strictly higher each time
        if (top + above.back() < 0) return;
    }
    for (size_t i = 0; i < stack.size(); ++i) {
        CBarkGump* b = stack[i];
        const int t = top + above[i];
        b->unclampedY -= b->y - t;
        b->y = t;
    }
}

CBarkGump* CBarkGump::newestOfChain()
{
    CBarkGump* b = this;
    while (b->newer) b = b->newer;
    return b;
}

void CBarkGump::TrimStack()
{
    int lw = 0, lh = 0;
    limits(lw, lh);
    int64_t sum = 0;
    forEachInChain([&sum](CBarkGump* b) { sum += b->height; });
    CBarkGump* oldest = this;
    while (oldest->older) oldest = oldest->older;
    ++g_quietDeletes;
    while (sum > lh - 1 && oldest != this) {
        CBarkGump* gone = oldest;
        oldest = gone->newer;
        sum -= gone->height;
        delete gone;
    }
    --g_quietDeletes;
    CBarkGump* newest = newestOfChain();
    if (oldest->unclampedY >= 0) {
        if (newest->unclampedY + newest->height <= lh) return;
        newest->y = lh - newest->height;
        for (CBarkGump* b = newest; b->older; b = b->older) b->older->y = b->y - b->older->height;
    } else {
        oldest->y = 0;
        for (CBarkGump* b = oldest; b->newer; b = b->newer) b->newer->y = b->y + b->height;
    }
}

void CBarkGump::FollowOwner()
{
    if (!owner || isPlayer(owner) || m_inContainer) return;
    int ax = 0, ay = 0;
    if (!objectAnchor(owner, false, ax, ay)) return;
    unclampedX += ax - anchorX;
    unclampedY += ay - anchorY;
    anchorX = ax;
    anchorY = ay;
    int lw = 0, lh = 0;
    if (IsGameAreaRelative()) {
        lw = GraphicManager::getGameplayWindowPixelWidth();
        lh = GraphicManager::getGameplayWindowPixelHeight();
    } else {
        lw = screenSurfaces().width;
        lh = screenSurfaces().height;
    }
    x = clampTo(unclampedX, lw - 1 - width);
    y = clampTo(unclampedY, lh - 1 - height);
}

CGump* CBarkGump::AttachedGump() const
{
    // A system text given a gump (a window's own note, such as the paperdoll's) belongs to that
    // gump: it moves and rises with it and goes with it.
    if (!owner) return static_cast<CGump*>(extra);
    if (!m_inContainer) return nullptr;
    CObj* container = containerOf(owner);
    return container && barkLinks().containerGump ? barkLinks().containerGump(container) : nullptr;
}

CBarkGump::~CBarkGump()
{
    const BarkLinks& links = barkLinks();
    // Out of the chain; the chain's newest passes to the older neighbour.
    bool linked = newer || older || newestOf(m_chainKey) == this;
    CBarkGump* rest = newer ? newer : older;
    if (newer) newer->older = older;
    if (older) older->newer = newer;
    if (linked && newestOf(m_chainKey) == this) setNewest(m_chainKey, older);
    newer = older = nullptr;

    if (owner && links.forgetText) links.forgetText(owner, this);
    bool quiet = g_quietDeletes > 0 || (links.ownerReleasingTexts && links.ownerReleasingTexts());
    if (rest && owner && !quiet) {
        rest->forEachInChain([](CBarkGump* b) { b->FollowOwner(); });
        rest->newestOfChain()->TrimStack();
    }
    freePicture(this);
}

void CBarkGump::OwnerGone(const CObj* object)
{
    if (!object || !newestOf(object)) return;
    ++g_quietDeletes;
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = walk.take())
        if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->m_chainKey == object) delete g;
    --g_quietDeletes;
}

CBarkGump* CBarkGump::newestSystemBark() { return g_newestSystem; }

// ---- drawing ----------------------------------------------------------------------------------------

void CBarkGump::drawText(int hueNumber)
{
    GumpBitmap* p = picture();
    if (!p) return;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    FontManager::DrawstringBuf(0, 0, font, hueNumber, m_text.c_str(), p->width, p, Rect{0, 0, p->width, p->height}, 0, 0,
                               false);
}

void CUnicodeBarkGump::drawText(int hueNumber)
{
    GumpBitmap* p = picture();
    if (!p) return;
    uint16_t* pixels = p->pixels();
    const size_t n = static_cast<size_t>(p->width) * p->height;
    std::fill(pixels, pixels + n, uint16_t{0});
    int saved = UnicodeGetFont();
    UnicodeSetFont(config().BarkFontNumber);
    UnicodeDrawTextWrapped(p, p->width, m_wide.c_str(), 1, 1, UnicodeTextColour(hueNumber),
                           Rect{0, 0, p->width, p->height}, false);
    UnicodeSetFont(saved);
    OutlineText(pixels, p->width, p->height, 1);
    // The text colour is written as it stands: a 5-6-5 display gets it converted like other art.
    if (config().use565)
        for (size_t i = 0; i < n; ++i)
            if (pixels[i]) pixels[i] = Pixel555To565(pixels[i]);
}

void CBarkGump::Redraw(int hueNumber, const Rect&) { drawText(hueNumber); }

std::u16string CBarkGump::unicodeText() const { return utf8ToUnicode(m_text); }
std::string CUnicodeBarkGump::KeptText() const { return unicodeToUtf8(m_wide.c_str()); }

void CBarkGump::Draw(const Rect& rect)
{
    if (!visible) return;
    const GumpBitmap* p = picture();
    Rect g = screenRect();
    if (!p || !RectsIntersect(g, rect)) return;
    Rect part;
    IntersectRects(g, rect, part);
    SpanCallback span = CopySpan;
    if (IsCovered(this)) span = config().use565 ? halfBlend565KeyedSpan : HalfBlendKeyedSpan;
    GumpDrawTarget t = CGumpManager::drawTarget();
    BitmapBlitClipped(span, p->pixels(), part, p->width, p->height, g.left, g.top, t.pixels, t.width, t.height);
}

bool IsCovered(const CGump* bark)
{
    if (!bark) {
        ZQReport::fatal("IsCovered: pBark == NULL\n");
        return false;
    }
    Rect mine = bark->screenRect();
    for (const CGump* g = bark->prev; g; g = g->prev)
        if (g->IsBarkGump() && g->visible && RectsIntersect(g->screenRect(), mine)) return true;
    return false;
}

// ---- the mouse --------------------------------------------------------------------------------------

void CBarkGump::HandleMouseMove(int, int)
{
    if (prev) BringToFront(true);  // the mouse passing over a text leaves the keyboard focus where it is
    if (!m_highlighted && BarkOwnerIsMobileOrCorpse(this)) {
        m_highlighted = true;
        Redraw(kHighlightHue, Rect{0, 0, width, height});
    }
}

void CBarkGump::HandleMouseMoveAway()
{
    if (!m_highlighted) return;
    m_highlighted = false;
    Redraw(hue, Rect{0, 0, width, height});
}

void CBarkGump::OnLButtonDown(int px, int py) { m_clicks.press(px, py); }

void CBarkGump::OnMouseUpdate()
{
    if (m_clicks.tick() == ClickTracker::Event::SingleClick) OnClick();  // may delete this bark
}

void CBarkGump::OnLButtonUp(int, int)
{
    bool doubleClick = m_clicks.release();
    CObj* target = doubleClick && BarkOwnerIsMobileOrCorpse(this) ? owner : nullptr;
    ReleaseCaptureHandler();
    if (target && barkLinks().activateObject) barkLinks().activateObject(target);  // may delete this bark
}

void CBarkGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void CBarkGump::OnClick()
{
    const BarkLinks& links = barkLinks();
    // Everything the translation needs is taken first: the target handler may delete this bark.
    CObj* who = owner;
    bool offerTarget = BarkOwnerIsMobileOrCorpse(this);
    uint32_t serial = who && links.serialOf ? links.serialOf(who) : 0;
    std::u16string text = unicodeText();
    char code[4];
    std::memcpy(code, language, sizeof code);

    CApp& app = theApp();
    if (offerTarget && app.targeting() && app.targetCallback) {
        if (config().NotorietyQuery && isMobile(who) && links.takeCriminalConfirmation &&
            links.takeCriminalConfirmation(who)) {
            app.CancelTarget();
            RestoreCursorType(0);
            if (links.askCriminalTarget) links.askCriminalTarget(who);
        } else {
            TargetPick pick;
            if (links.targetPick && links.targetPick(who, pick)) {
                auto handler = app.targetCallback;
                handler(&pick);
            }
        }
    }
    // The reply finds its object again by the serial: no pointer to the object is handed on.
    if (LanguageTranslationServer::isEnabled() && LanguageTranslationServer::setSourceLanguage(code))
        LanguageTranslationServer::translate(nullptr, text.c_str(), ShowTranslatedText, nullptr, serial);
}

void ShowTranslatedText(void*, uint32_t serial, const char16_t*, const char16_t* text)
{
    if (serial == 0 || !barkLinks().findObject) return;
    CObj* object = barkLinks().findObject(serial);
    if (!object) return;
    CUnicodeBarkGump::Create(object, text, CBarkGump::kHighlightHue, config().BarkFontNumber,
                             LanguageManager::getUserLanguageCodeString(), nullptr);
}

void InstallBarkGumpLinks(GumpLinks& l)
{
    auto bark = [](const CGump* g) { return static_cast<const CBarkGump*>(g); };
    l.barkExpired = [bark](const CGump* g, uint32_t now) { return bark(g)->Expired(now); };
    l.barkOwnerGump = [bark](const CGump* g) { return bark(g)->AttachedGump(); };
    l.barkHeadsChain = [bark](const CGump* g) { return bark(g)->newer == nullptr; };
    l.barkFollowOwner = [](CGump* g) {
        static_cast<CBarkGump*>(g)->forEachInChain([](CBarkGump* b) { b->FollowOwner(); });
    };
    l.barkTrimStack = [](CGump* g) { static_cast<CBarkGump*>(g)->TrimStack(); };
    l.createSystemBark = [](const char* text, int hue, int font) -> CGump* {
        return CBarkGump::Create(nullptr, text, hue, font, nullptr, 0);
    };
}
