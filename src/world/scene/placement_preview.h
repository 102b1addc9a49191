// PlacementPreview: the translucent multi or server-given list of objects shown under the target
// cursor at the tile under the mouse, made before each frame's world pass and deleted after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlacementPreview {
public:
    struct Entry {
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;
        uint16_t graphic = 0;
        uint16_t hue = 0;
    };

    // The one instance the client uses.
    static PlacementPreview& instance();
    // Resets the instance (no list, not placed, inactive) and fills the frame's preview hooks and
    // the message links that load a list.
    static void startup();

    // The list from every record of a multi (offsets less (x, y, z), hue 0); false, with the
    // previous list kept, when the multi is missing.
    bool LoadMulti(int multiId, int x, int y, int z);
    // The list from count groups of {graphic, hue, x, y, z} (low 16 bits of each value used).
    void LoadObjectList(int count, const std::vector<int32_t>& values, int x, int y, int z);
    // The most entries a list keeps (a longer multi or server list is cut there, with a log line).
    static constexpr size_t kMaxEntries = 2048;

    // Makes the preview objects around a map tile: a multi's pieces at the tile's surface height
    // plus their height offsets (where the multi placed there would stand), a server list's entries
    // each at the surface height of its own tile plus its offset. The heights are taken when the
    // tile differs from the one placed last.
    void PlaceAt(int x, int y);
    // Deletes every preview object (the item drawn before each is redrawn).
    static void DeleteObjects();
    // Frees the list; the preview becomes inactive.
    void Clear();

    bool active() const { return m_active; }
    const std::string& name() const { return m_name; }
    const std::vector<Entry>& entries() const { return m_entries; }
    int lastX() const { return m_lastX; }
    int lastY() const { return m_lastY; }
    int baseZ() const { return m_baseZ; }

private:
    std::string m_name;
    std::vector<Entry> m_entries;
    std::vector<int> m_heights;  // of each entry at the tile placed last
    int m_lastX = -1;
    int m_lastY = -1;
    int m_baseZ = 0;
    bool m_active = false;
};
