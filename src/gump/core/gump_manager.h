// CGumpManager: the list of top-level gumps and the special gumps (modal box, keyboard focus, gump
// under the mouse, tooltip, options window, radar, quest pointer); linking, hit search, focus,
// the per-frame update, closing groups of gumps, finding the gump of a world object; the drawing
// pass over the ring back buffer with save-under and tooltips. GumpCursor: the walk over a list of
// gumps that survives deletions.
#pragma once

#include "base/rect.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <vector>

class UnicodeString;
class NetGumpHooks;

// A walk over a sibling list that may delete gumps as it goes, the visited one included: the
// destructor of a gump moves every live cursor that points at it on to the gump after it. Walks
// nest freely (each cursor is its own object).
//     for (GumpCursor c(CGumpManager::head()); CGump* g = c.take();) g->Update();
class GumpCursor {
public:
    enum class Direction { Down, Up };  // Down follows `next` (topmost first), Up follows `prev`
    explicit GumpCursor(CGump* start, Direction direction = Direction::Down);
    ~GumpCursor();
    GumpCursor(const GumpCursor&) = delete;
    GumpCursor& operator=(const GumpCursor&) = delete;

    // The gump to visit now (null at the end); the cursor moves on to the one after it first.
    CGump* take();
    CGump* peek() const { return m_at; }

    // Called by the CGump destructor.
    static void gumpDying(CGump* gump);

private:
    CGump* step(CGump* g) const { return m_direction == Direction::Down ? g->next : g->prev; }

    CGump* m_at;
    Direction m_direction;
    GumpCursor* m_outer;
};

// Where the gump routines of a drawing pass address the screen: pixel (x, y) is pixels[y * width + x]
// (the back buffer's base moved along the ring for the piece being drawn) and its saved copy
// save[y * width + x]. Only pixels inside the rectangle handed to Draw and SaveUnder may be touched.
struct GumpDrawTarget {
    uint16_t* pixels = nullptr;
    uint16_t* save = nullptr;
    int width = 0;
    int height = 0;
    int64_t baseOffset = 0;  // pixels - the back buffer's start, in pixels
};

class CGumpManager {
public:
    static constexpr int kSaveUnderStartRecords = 0x8000;
    static constexpr int kCascadeStart = 16;

    // Clears every pointer, makes the save buffer (640 x 480 pixels), sets the cascade position to
    // (16, 16), marks the gump DC as not yet created and loads the skill groups.
    static void startup();
    // Deletes every gump, then the back buffer; frees the save buffer.
    static void shutdown();

    // Links a new gump on top: at the head of the top-level list, or as its parent's first child.
    static void AddGump(CGump* gump, CGump* parent = nullptr, int unused = 0);
    // The gump under a screen point, or null. While a modal gump exists only it can be hit; with
    // barksOnlyOverObjects, overhead texts without a mobile or corpse owner let the point through.
    static CGump* GetGumpAt(int x, int y, CGump* skip, bool barksOnlyOverObjects);
    // A waiting box in its plain style that becomes the modal gump, linked at the top; null (and
    // the modal gump stays what it was) when none can be made.
    static CGump* OpenWaitingGump(const char* text, CGump* hiddenGump = nullptr, bool large = false,
                                  bool cancelReturnsToMenu = false);
    static CGump* OpenWaitingGump(const char16_t* text, CGump* hiddenGump, bool large, bool cancelReturnsToMenu);
    // The current waiting box of the log-in flow ("Connecting... ", "Verifying Account... ", a
    // message box in their place): the one the transport opened last, or the one the front end
    // made current; null once it is gone.
    static CGump* currentWaitingBox();
    static void setCurrentWaitingBox(CGump* box);

    static CGump* focusGump();
    // Releases the old focus (committing it) and gives the focus to the gump; nothing when it has it.
    static void SetFocusGump(CGump* gump);
    // Drops the focus; unless quitting, the former focus gump commits what it holds.
    static void ReleaseFocus();

    // Once per frame: expires overhead texts, updates the radar, then every top-level gump.
    static void Update();
    // Every chain of overhead texts follows its owner (and is trimmed when it has an owner object).
    static void LayoutBarks();
    // Deletes every top-level gump but the game view, speech line, game view edges and quest
    // pointer, then resets the world view.
    static void CloseAllGumps();
    // Deletes every top-level gump that answers IsClosedByCloseGumps.
    static void CloseClosableGumps();
    static void CloseEffects();
    static void ScrollEffects(int dx, int dy);

    // (Re)creates the back buffer and the save buffer for the current screen size; frames are
    // presented from then on.
    static void CreateGumpDC();
    static bool gumpDCCreated();

    // Opens the window of a gump number, or raises (and restores) the one that shows the object
    // already; null when nothing opens. Container gumps are wanted with `container` for numbers
    // without a class of their own (open_gump.h holds the registry and the rules).
    static CGump* OpenGump(CObj* object, int number, CGump* parent, bool container);
    // The desktop (desktop.cpp): written at log-out and when the options are applied (only while
    // in the world), read when the log-in completes; the windows the server opens are reopened one
    // at a time (ReopenNextContainer, every frame step until the restore is done) and placed as
    // they arrive (PlaceRestoredGump, from the open-container handling).
    static void SaveDesktop();
    // The same without emptying the messenger stores, for a session that goes on (the options
    // window's Apply): the desktop file, the macros, the skill groups and the settings.
    static void SaveDesktopAndSettings();
    static void LoadDesktop();
    static void ReopenNextContainer();
    static void PlaceRestoredGump(uint32_t serial, CGump* containerGump, CGump* spellbookGump);
    // Open or raise the staff chat, web page and messenger windows at their remembered placement.
    static void OpenGMChatGump();
    static void OpenWebPageGump();
    static void OpenMessengerGump();
    // The gump that shows the object (Algorithms of FindGumpForObject in gump_manager.cpp).
    static CGump* FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* start);
    // The top-level paperdoll or container gump that shows the item's container.
    static CGump* FindParentGump(const CObj* item);
    static void SetQuestPointer(int x, int y, bool active);
    // A world object is gone: every gump (children included) that shows it forgets it.
    static void ForgetOwner(const CObj* object);

    // The drawing pass: saves the back buffer under every top-level gump, draws them bottom-up over
    // rect (screen coordinates), shows the tooltip, and with flush presents and puts the saved
    // pixels back. A rectangle across the ring's wrap is drawn in pieces.
    static void DrawAllGumps(const Rect& rect, bool flush);
    // The screen areas that the shown top-level windows paint whole (their opaque areas), bottom
    // first: what lies under them never shows.
    static void OpaqueCovers(std::vector<Rect>& out);
    // Steps the animations, redraws the status gumps and presents the whole frame (once the gump
    // DC exists).
    static void PresentRect(const Rect& rect);
    // The tooltip text of a number (language sections "gt_5400" ... "gt_0000", "tooltips"), or null.
    static const UnicodeString* GetTooltipText(int number);

    // The ring index of screen pixel (0, 0), the one PresentFrame copies from: the world view's ring
    // start less the window's view offset, in 0 .. width x height - 1 (0 without a back buffer).
    static int64_t ScreenRingStart();
    // The mouse position on the screen: the mouse manager's, else the window's, else the platform's.
    static void MousePosition(int& x, int& y);
    // The game view's screen offset (the window's view offset until the game view keeps its own).
    static void GameViewOffset(int& x, int& y);
    // The target of the piece being drawn (outside a pass: the back buffer as it is).
    static GumpDrawTarget drawTarget();
    // Copies the back buffer under the rectangle (screen coordinates, inside the piece being drawn)
    // into the save buffer and records it for the restore after the present.
    static void SaveArea(const Rect& rect);
    static int saveUnderCount();

    // The lists and special gumps.
    static CGump* head();
    static CGump* tail();
    static void setHead(CGump* g);
    static void setTail(CGump* g);
    static CGump* modalGump();
    // Makes the gump the modal one; the one modal before it is kept below it and is modal again when
    // this one goes or a null gump is set (each modal gump's destructor does that). Null with none
    // kept below: no modal gump.
    static void setModalGump(CGump* gump);
    static CGump* mouseonGump();
    static void setMouseonGump(CGump* gump);
    static CGump* helpTextGump();
    static void setHelpTextGump(CGump* gump);
    static CGump* tooltipGump();
    static CGump* optionsGump();
    static void setOptionsGump(CGump* gump);
    static CGump* radarGump();
    static void setRadarGump(CGump* gump);
    static CGump* questPointer();
    static CGump* gameView();
    static void setGameView(CGump* gump);
    static int cascadeX();
    static int cascadeY();
    static void setCascade(int x, int y);

    // True while focus releases must not commit: the window is being destroyed, or a gump is
    // deleting its children.
    static bool quitting();
    // Called by the CGump destructor: every reference of the manager that names the gump is cleared.
    static void forgetGump(CGump* gump);
    // The tooltip state of the drawing pass: the gump under the mouse last pass and since when.
    static CGump* tooltipTarget();
    static uint32_t tooltipTargetTick();
};

// BarkOwnerIsMobileOrCorpse: the overhead text has an owner object that is a mobile or a corpse.
bool BarkOwnerIsMobileOrCorpse(const CGump* bark);

// What the transport asks of the gump framework (the waiting box, a whole frame).
NetGumpHooks& gumpNetHooks();
