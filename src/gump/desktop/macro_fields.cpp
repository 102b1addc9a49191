/*
 * Connects the macro editor's hooks to the real input controls, so that a row's fields become
 * CInputControlGump objects and their lists CListBoxControlGump pop-ups. The accessors go through
 * asField, which turns a gump of another kind into null, read as 0 or empty text. Installation has
 * to come before the first row is built: the fallback CMacroFieldGump also answers true to
 * IsInputControlGump, so asField would cast it to the wrong class.
 */
#include "gump/desktop/macro_fields.h"

#include "gump/controls/list_box.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/desktop/macro_editor.h"
#include "gump/text/input_control.h"

namespace {

CInputControlGump* asField(CGump* g) { return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr; }
const CInputControlGump* asField(const CGump* g)
{
    return g && g->IsInputControlGump() ? static_cast<const CInputControlGump*>(g) : nullptr;
}

}  // namespace

void InstallMacroEditorFields()
{
    MacroFieldHooks& h = macroFieldHooks();
    h.create = [](const MacroFieldSpec& s, CGump* row) -> CGump* {
        uint8_t kind = s.kind == MacroFieldSpec::List ? kInputList : kInputText;
        auto* f = new CInputControlGump(kArtSizedField, s.x, s.y, row, s.art, s.art, kind, s.maximum, s.font, s.hue,
                                        s.editable, s.centred, 0);
        f->leftMargin = static_cast<uint8_t>(s.leftMargin);
        f->topMargin = static_cast<uint8_t>(s.topMargin);
        return f;
    };
    h.number = [](const CGump* g) {
        const CInputControlGump* f = asField(g);
        return f ? static_cast<int>(f->number) : 0;
    };
    h.setNumber = [](CGump* g, int number) {
        if (CInputControlGump* f = asField(g)) f->number = number;
    };
    h.text = [](const CGump* g) {
        const CInputControlGump* f = asField(g);
        return f ? std::string(f->GetText()) : std::string();
    };
    h.setText = [](CGump* g, const std::string& text) {
        if (CInputControlGump* f = asField(g)) {
            f->SetText(text.c_str());
            f->Redraw();
        }
    };
    h.openChoiceList = [](CGump* g, int sx, int sy, int32_t art, int rows, const std::vector<MacroChoice>& entries) {
        CInputControlGump* f = asField(g);
        if (!f || entries.empty()) return;
        auto* box = new CListBoxControlGump(sx, sy, art, 0, 0, f->font, f->hue, rows);
        for (const MacroChoice& e : entries) box->AddItem(e.id, e.label.c_str());
        box->Redraw(-1);
        box->visible = 1;
        CGumpManager::AddGump(box);
        box->ownerField = f;
        // The mouse button is still held from the press on the field; with the capture, the drag
        // and the release go to the box.
        MouseManager::SetCapture(box);
        int mx = 0, my = 0;
        CGumpManager::MousePosition(mx, my);
        box->ScreenToGumpCoords(mx, my);
        // The box gets one drag at the pointer's present position, in its own coordinates, so it
        // need not wait for the next mouse movement.
        box->OnMouseDrag(mx, my);
    };
}
