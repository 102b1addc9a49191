// The character creation screens joined to the front end and the application: the character
// list's New button makes the profession screen, the log-in messages delete the creation screens,
// and the create-character request is built from the new character the screens put together.
#include "app/services.h"

#include "appstate/app_hooks.h"
#include "base/report.h"
#include "frontend/front_end.h"
#include "frontend/new_character.h"
#include "frontend/profession_gump.h"
#include "frontend/shard_list.h"
#include "net/builders.h"

void wireCharacterCreation()
{
    FrontEndLinks& f = frontEndLinks();
    f.createProfessionScreen = []() -> CGump* {
        professionFreeChoice() = false;
        newCharacter() = NewCharacterRecord{};
        return new CProfessionGump();
    };
    f.deleteScreen = [](CGump* screen) { delete screen; };
    appHooks().creationChoices = [](NewCharacterChoices& out) {
        const NewCharacterRecord& n = newCharacter();
        const int32_t skills[3] = {n.skill[0], n.skill[1], n.skill[2]};
        // Only three different skills of the table leave the profession screen; a record that has
        // none such is not sent.
        if (!ThreeDistinctSkills(skills)) {
            ZQReport::error("wireCharacterCreation: the new character has no three different skills.\n");
            return false;
        }
        out.sex = n.sex;
        out.strength = n.strength;
        out.dexterity = n.dexterity;
        out.intelligence = n.intelligence;
        for (int i = 0; i < 3; ++i) {
            out.skill[i] = static_cast<uint8_t>(n.skill[i]);
            out.skillValue[i] = n.skillValue[i];
        }
        out.skinHue = n.skinHue;
        out.hairItem = n.hairItem;
        out.hairHue = n.hairHue;
        out.facialHairItem = n.facialHairItem;
        out.facialHairHue = n.facialHairHue;
        out.shard = static_cast<uint8_t>(NewCharacterShard() & 0xFF);
        out.startCity = n.startCity;
        out.slot = n.slot;
        out.shirtHue = n.shirtHue;
        out.pantsHue = n.pantsHue;
        return true;
    };
}
