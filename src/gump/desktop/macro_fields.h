// The macro editor rows' fields made of the text input controls: text fields and list fields
// (CInputControlGump) whose lists are pop-up list boxes (CListBoxControlGump) that open under the
// field while the mouse button is held and write the chosen entry back into it.
#pragma once

// Fills macroFieldHooks() with the real controls; until it runs the rows use CMacroFieldGump.
void InstallMacroEditorFields();
