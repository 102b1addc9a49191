#include "datagen/demo_world.h"

#include "datagen/demo_art.h"
#include "datagen/demo_mobiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace datagen {

using namespace demoworld;

namespace {

constexpr double kGrassRadius = 12.0;
constexpr double kBeachRadius = 15.0;
constexpr int8_t kWaterZ = -3;

struct Hill {
    int dx, dy;
    double radius;
    int peak;
};
constexpr Hill kHills[] = {{-9, 6, 5.5, 20}, {7, 7, 4.5, 14}};

// The village around the houses stays flat.
bool inVillage(int dx, int dy) { return dx >= -7 && dx <= 7 && dy >= -8 && dy <= 2; }
// The slope east of the village, and the yard around it that keeps free of trees.
bool onSlope(int dx, int dy)
{
    return dx >= kSlopeX - kCentreX && dx <= kSlopeX - kCentreX + 3 && dy >= kSlopeY0 - kCentreY && dy <= kSlopeY1 - kCentreY;
}
bool inSlopeYard(int dx, int dy)
{
    return dx >= kSlopeX - kCentreX - 1 && dx <= kSlopeX - kCentreX + 4 && dy >= kSlopeY0 - kCentreY - 1 &&
           dy <= kSlopeY1 - kCentreY + 1;
}
bool onPath(int dx, int dy) { return (dy == 2 && dx >= -8 && dx <= 8) || (dx == 0 && dy >= 2 && dy <= 13); }

uint32_t hash(int x, int y)
{
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

double radiusOf(int dx, int dy) { return std::hypot(static_cast<double>(dx), static_cast<double>(dy)); }

MapCell cellAt(int x, int y)
{
    int dx = x - kCentreX, dy = y - kCentreY;
    double r = radiusOf(dx, dy);
    if (r > kBeachRadius) return MapCell{kWaterTile, kWaterZ};
    if (r > kGrassRadius) {
        int z = static_cast<int>(std::lround(-(r - kGrassRadius) * 0.9));
        return MapCell{kSandTile, static_cast<int8_t>(std::max<int>(z, kWaterZ))};
    }
    double z = 0;
    if (onSlope(dx, dy)) {
        z = std::min((dx - (kSlopeX - kCentreX) + 1) * kSlopeRise, kSlopeTopZ);
    } else if (!inVillage(dx, dy)) {
        for (const Hill& h : kHills) {
            double d = radiusOf(dx - h.dx, dy - h.dy) / h.radius;
            if (d < 1.0) z += h.peak * (1.0 - d * d) * (1.0 - d * d);
        }
    }
    int zi = static_cast<int>(std::lround(z));
    uint16_t tile = zi >= 14 ? kStoneTile : onPath(dx, dy) ? kDirtTile : kGrassTile;
    return MapCell{tile, static_cast<int8_t>(zi)};
}

// ---- pictures

bool inDiamond(int x, int y)
{
    if (y < 0 || y > 43) return false;
    int start = y < 22 ? 21 - y : y - 22, width = y < 22 ? 2 * y + 2 : 44 - 2 * (y - 22);
    return x >= start && x < start + width;
}

Picture diamondPicture(uint16_t a, uint16_t b, int stripe)
{
    Picture p(44, 44);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x)
            if (inDiamond(x, y)) p.set(x, y, ((x + 2 * y) / stripe) % 2 ? a : b);
    return p;
}

// A wall piece standing on the north edge (along x) or the west edge (along y) of its cell.
Picture wallPicture(bool alongX)
{
    const int face = kWallHeight * 4;
    Picture p(44, 102);
    for (int c = 0; c < 44; ++c) {
        int base = -1;
        if (alongX && c >= 22) base = 102 - 43 + (c - 22);
        if (!alongX && c <= 21) base = 102 - 43 + (22 - c);
        if (base < 0) continue;
        for (int r = base - face + 1; r <= base; ++r) {
            int k = base - r;  // height above the edge
            bool mortar = k % 10 == 0 || ((c + (k / 10) * 5) % 11 == 0);
            int shade = alongX ? 17 : 21;
            uint16_t colour = mortar ? rgb555(8, 8, 9) : rgb555(shade, shade - 1, shade - 3);
            if (k >= face - 2) colour = rgb555(25, 25, 24);  // the wall's top
            p.set(c, r, colour);
        }
    }
    return p;
}

// A block whose top face stands `height` units (4 pixels each) above its cell: the top diamond, the
// darker left face and the lighter right face down to the cell's own diamond.
Picture blockPicture(int height, uint16_t top, uint16_t left, uint16_t right)
{
    const int lift = height * 4;
    Picture p(44, 44 + lift);
    for (int c = 0; c < 44; ++c) {
        int topEdge = c < 22 ? 21 - c : c - 22;        // the top diamond's upper boundary
        int middle = c < 22 ? 22 + c : 22 + (43 - c);  // where its lower boundary meets the faces
        for (int r = topEdge; r < middle + lift && r < 44 + lift; ++r) {
            bool onTop = r < middle && inDiamond(c, r);
            p.set(c, r, onTop ? top : (c < 22 ? left : right));
        }
    }
    return p;
}

// A roof piece: a striped diamond with a skirt of its height (3 units, 12 pixels) below its lower
// edges, so that a row of the slope one step lower still meets it without a gap.
Picture roofPicture(uint16_t a, uint16_t b)
{
    constexpr int kRoofHeight = 3;
    auto shade = [](uint16_t c) { return rgb555(((c >> 10) & 31) * 3 / 4, ((c >> 5) & 31) * 3 / 4, (c & 31) * 3 / 4); };
    Picture p = blockPicture(kRoofHeight, a, shade(b), b);
    Picture top = diamondPicture(a, b, 4);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x)
            if (inDiamond(x, y)) p.set(x, y, top.at(x, y));
    return p;
}

Picture lampPicture()
{
    Picture p(14, 48);
    p.fillRect(6, 12, 3, 36, rgb555(6, 5, 4));
    p.fillRect(2, 2, 10, 10, rgb555(10, 8, 4));
    p.fillRect(4, 4, 6, 6, rgb555(31, 28, 12));
    p.fillRect(1, 0, 12, 2, rgb555(5, 4, 3));
    return p;
}

// A pile of coins: more coins for a bigger pile.
Picture coinPilePicture(int size)
{
    Picture p(22, 16);
    for (int k = 0; k <= size; ++k) p.fillEllipse(8 + 3 * k, 10 - k, 7, 4, k % 2 ? rgb555(30, 24, 6) : rgb555(22, 16, 3));
    p.set(9, 8 - size, rgb555(31, 31, 20));
    return p;
}

Picture firePicture(int frame)
{
    Picture p(22, 28);
    p.fillRect(2, 23, 18, 4, rgb555(9, 5, 2));  // the logs
    for (int k = 0; k < 3; ++k) {
        int cx = 6 + 5 * k, h = 12 + (frame + 2 * k) % 6 * 2;
        p.fillEllipse(cx, 23 - h / 2, 3 + (frame + k) % 2, h / 2, rgb555(31, 14 + 2 * k, 2));
        p.fillEllipse(cx, 24 - h / 3, 1, h / 4, rgb555(31, 29, 10));
    }
    return p;
}

uint16_t jitter(uint16_t colour, uint32_t h, int amount)
{
    auto ch = [&](int v, int shift) { return std::clamp(v + static_cast<int>((h >> shift) % (2 * amount + 1)) - amount, 0, 31); };
    return rgb555(ch((colour >> 10) & 31, 0), ch((colour >> 5) & 31, 5), ch(colour & 31, 10));
}

}  // namespace

// ---- the map and its statics

MapCell demoMapCell(int x, int y)
{
    if (x < kOriginX || y < kOriginY || x >= kOriginX + kSize || y >= kOriginY + kSize) return MapCell{};
    return cellAt(x, y);
}

std::map<int32_t, MapBlock> demoMapBlocks()
{
    std::map<int32_t, MapBlock> blocks;
    for (int bx = 0; bx < kSize / 8; ++bx) {
        for (int by = 0; by < kSize / 8; ++by) {
            MapBlock b;
            for (int cy = 0; cy < 8; ++cy)
                for (int cx = 0; cx < 8; ++cx)
                    b.cells[static_cast<size_t>(cy * 8 + cx)] = cellAt(kOriginX + bx * 8 + cx, kOriginY + by * 8 + cy);
            blocks[mapBlockNumber(kOriginX + bx * 8, kOriginY + by * 8)] = b;
        }
    }
    return blocks;
}

std::vector<std::pair<int, int>> demoTreePositions()
{
    std::vector<std::pair<int, int>> trees;
    for (int y = kOriginY; y < kOriginY + kSize; ++y) {
        for (int x = kOriginX; x < kOriginX + kSize; ++x) {
            int dx = x - kCentreX, dy = y - kCentreY;
            MapCell c = cellAt(x, y);
            if (c.tile != kGrassTile || inVillage(dx, dy) || onPath(dx, dy) || inSlopeYard(dx, dy) ||
                radiusOf(dx, dy) > kGrassRadius - 1)
                continue;
            if (hash(x, y) % 7 == 0) trees.emplace_back(x, y);
        }
    }
    return trees;
}

std::map<int32_t, std::vector<StaticEntry>> demoStatics()
{
    std::map<int32_t, std::vector<StaticEntry>> blocks;
    auto put = [&](uint16_t id, int x, int y, int z) {
        blocks[mapBlockNumber(x, y)].push_back(
            StaticEntry{id, static_cast<uint8_t>(x & 7), static_cast<uint8_t>(y & 7), static_cast<int8_t>(z), 0});
    };
    for (auto [x, y] : demoTreePositions()) put(kTree, x, y, cellAt(x, y).z);
    put(kLamp, kLampPostX, kLampPostY, 0);
    put(kLamp, kCentreX + 1, kCentreY - 1, 0);
    put(kFire, kFireX, kFireY, 0);
    for (int k = 0; k < kStairPieces; ++k) put(kStairs, kStairsX, kStairsY - k, k * kStairRise);
    for (int y = kPlatformY - 1; y <= kPlatformY; ++y)
        for (int x = kStairsX - 1; x <= kStairsX + 1; ++x) put(kPlatform, x, y, 0);
    for (int k = 0; k < 3; ++k) put(kWallAlongY, kWallX, kWallY + k, 0);
    return blocks;
}

// ---- multis

std::vector<MultiEntry> demoMulti(int n)
{
    int x0 = -2, x1 = 2, y0 = -2, y1 = 2;
    uint16_t roof = kRedRoof;
    if (n == kHall) {
        x0 = -3;
        x1 = 3;
        y1 = 1;
        roof = kSlateRoof;
    } else if (n == kHut) {
        x0 = y0 = -1;
        x1 = y1 = 1;
    }
    auto at = [](uint16_t id, int x, int y, int z, uint32_t flags = 1) {
        return MultiEntry{id, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), flags};
    };
    std::vector<MultiEntry> r;
    r.push_back(at(kFloor, 0, 0, 0));  // the first record: the multi item's own graphic
    for (int v = y0; v <= y1; ++v)
        for (int u = x0; u <= x1; ++u)
            if (u != 0 || v != 0) r.push_back(at(kFloor, u, v, 0));
    r.push_back(at(kFloor, 0, 0, 0, 0));  // an invisible record: not a piece
    int door = (x0 + x1) / 2;
    for (int u = x0; u <= x1; ++u) {
        r.push_back(at(kWallAlongX, u, y0, 0));
        if (u != door) r.push_back(at(kWallAlongX, u, y1 + 1, 0));
    }
    for (int v = y0; v <= y1; ++v) {
        r.push_back(at(kWallAlongY, x0, v, 0));
        r.push_back(at(kWallAlongY, x1 + 1, v, 0));
    }
    // The roof covers every cell a wall stands in: the south and east walls stand on the north and
    // west edges of the row and column past the floor, so the roof reaches over them as an eave.
    // A player is under the roof when the cell one step toward the viewer holds a roof tile; with
    // the eave that holds for every floor cell, the last row and column too. It slopes up from the
    // eaves at the walls' height to a ridge along its middle.
    for (int v = y0; v <= y1 + 1; ++v)
        for (int u = x0; u <= x1 + 1; ++u)
            r.push_back(at(roof, u, v, kWallHeight + 3 * std::min(v - y0, y1 + 1 - v)));
    return r;
}

// ---- textures and lights

Texture demoTexture(int id)
{
    Texture t;
    t.side = id == kStoneTexture ? 128 : 64;
    uint16_t base = id == kGrassTexture  ? demoLandColour(demoart::kLandGrass)
                    : id == kDirtTexture ? demoLandColour(demoart::kLandDirt)
                    : id == kSandTexture ? demoLandColour(demoart::kLandSand)
                                         : demoLandColour(demoart::kLandStone);
    // Flat stretched land is shaded to darkness 5 (27/32): the texture is that much brighter than the
    // land art, so that flat ground looks the same drawn either way.
    auto brighter = [](int c) { return std::min(31, (c * 32 + 13) / 27); };
    base = rgb555(brighter((base >> 10) & 31), brighter((base >> 5) & 31), brighter(base & 31));
    for (int y = 0; y < t.side; ++y)
        for (int x = 0; x < t.side; ++x) t.texels.push_back(jitter(base, hash(x + 97 * id, y), id == kStoneTexture ? 3 : 2));
    return t;
}

std::map<int, LightImage> demoLights()
{
    return {{kLampLight, roundLight(48, 30)}, {kFireLight, roundLight(72, 31)}, {kHeldLight, roundLight(40, 24)}};
}

// ---- art and tile data

Picture demoWorldPicture(int32_t artId)
{
    int g = artId - 0x4000;
    switch (g) {
    case kWallAlongX: return wallPicture(true);
    case kWallAlongY: return wallPicture(false);
    case kFloor: return diamondPicture(rgb555(17, 11, 5), rgb555(14, 9, 4), 5);
    case kRedRoof: return roofPicture(rgb555(22, 6, 4), rgb555(17, 4, 3));
    case kSlateRoof: return roofPicture(rgb555(9, 11, 16), rgb555(6, 8, 12));
    case kLamp: return lampPicture();
    case kStairs: return blockPicture(kStairRise, rgb555(20, 19, 17), rgb555(12, 11, 10), rgb555(16, 15, 13));
    case kPlatform: return blockPicture(kPlatformHeight, rgb555(18, 17, 15), rgb555(10, 9, 8), rgb555(14, 13, 11));
    case kCoins + 1: return coinPilePicture(1);
    case kCoins + 2: return coinPilePicture(2);
    default: break;
    }
    if (g >= kFire && g < kFire + kFireFrames) return firePicture(g - kFire);
    return Picture();
}

std::vector<Item> demoWorldArt()
{
    std::vector<Item> art;
    std::vector<int> ids = {kWallAlongX, kWallAlongY, kFloor, kRedRoof, kSlateRoof, kLamp, kCoins + 1, kCoins + 2,
                            kStairs, kPlatform};
    for (int f = 0; f < kFireFrames; ++f) ids.push_back(kFire + f);
    for (int g : ids) art.push_back(Item{0x4000 + g, encodeStaticArt(demoWorldPicture(0x4000 + g)), 0});
    return art;
}

void addDemoWorldTiles(std::map<int, LandTileEntry>& land, std::map<int, ItemTileEntry>& items)
{
    land[kGrassTile] = {0, kGrassTexture, "grass"};
    land[kDirtTile] = {0, kDirtTexture, "dirt"};
    land[kSandTile] = {0, kSandTexture, "sand"};
    land[kStoneTile] = {0, kStoneTexture, "stone"};
    land[kWaterTile] = {0x40 | 0x80, 0, "water"};  // impassable and wet
    auto item = [&](int id, uint32_t flags, uint8_t height, const std::string& name, uint8_t quality = 0) {
        ItemTileEntry e;
        e.flags = flags;
        e.height = height;
        e.name = name;
        e.weight = 255;
        e.amount = 1;
        e.quality = quality;
        items[id] = e;
    };
    item(kWallAlongX, 0x40 | 0x10 | 0x4000, kWallHeight, "stone wall");
    item(kWallAlongY, 0x40 | 0x10 | 0x4000, kWallHeight, "stone wall");
    item(kFloor, 0x200 | 0x4000, 0, "wooden floor");
    // A stair piece is a surface whose whole height can be climbed (0x400); its top is half its height.
    item(kStairs, 0x200 | 0x400 | 0x4000, kStairRise * 2, "stone stairs");
    item(kPlatform, 0x200 | 0x4000, kPlatformHeight, "stone platform");
    item(kRedRoof, 0x10000000 | 0x4000, 3, "roof");
    item(kSlateRoof, 0x10000000 | 0x4000, 3, "roof");
    item(kChest, 0x200000 | 0x200 | 0x4000, 5, "chest");
    item(kLamp, 0x800000 | 0x4000, 3, "lamp", kLampLight);
    items[kLamp].animation = kLampAnim;
    // The fire and every frame it shows give light.
    for (int f = 0; f < kFireFrames; ++f)
        item(kFire + f, (f == 0 ? 0x1000000u : 0u) | 0x800000 | 0x4000, 10, "fire", kFireLight);
}

std::string demoWorldScript()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "# The demo island's objects, as a server sends them to a player standing in the village.\n"
                  "light 9\n"
                  "item 0x40000101 0x%04X %d %d 0   # the cottage (multi %d)\n"
                  "item 0x40000102 0x%04X %d %d 0   # the hall (multi %d)\n"
                  "item 0x40000103 0x%04X %d %d 0   # a chest\n"
                  "contain 0x40000104 0x%04X 0x40000103 30 30 amount=40\n"
                  "item 0x40000105 0x%04X %d %d 0 amount=7\n"
                  "item 0x40000106 0x%04X %d %d 0 dir=%d   # a lamp on the ground\n",
                  0x4000 + kCottage, kCottageX, kCottageY, kCottage, 0x4000 + kHall, kHallX, kHallY, kHall, kChest,
                  kCentreX + 3, kCentreY + 1, kCoins, kCoins, kCentreX - 2, kCentreY + 3, kLamp, kCentreX + 4,
                  kCentreY + 1, kLampLight);
    return text + demoMobilesScript();
}

bool writeDemoWorld(const std::string& dir, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    auto path = [&](int fileId) { return (std::filesystem::path(dir) / kDataFileNames[fileId]).string(); };
    if (!writeMapFile(path(0), demoMapBlocks())) return fail("cannot write " + path(0));
    if (!writeStaticsFiles(path(1), path(2), demoStatics())) return fail("cannot write the statics");
    std::vector<Item> textures;
    for (int id : {kGrassTexture, kDirtTexture, kSandTexture, kStoneTexture}) textures.push_back(textureItem(id, demoTexture(id)));
    if (!writeIndexedPair(path(9), path(10), layOutItems(textures))) return fail("cannot write the textures");
    std::vector<Item> multis;
    for (int n : {kCottage, kHall, kHut}) multis.push_back(Item{n, encodeMulti(demoMulti(n)), 0});
    if (!writeIndexedPair(path(13), path(14), layOutItems(multis))) return fail("cannot write the multis");
    LightFiles lights = buildLights(demoLights());
    auto inDir = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
    if (!writeFile(inDir("lightidx.mul"), lights.index) || !writeFile(inDir("light.mul"), lights.data))
        return fail("cannot write the lights");
    std::string script = demoWorldScript();
    if (!writeFile(inDir("demo-world.txt"), std::vector<uint8_t>(script.begin(), script.end())))
        return fail("cannot write demo-world.txt");
    return true;
}

}  // namespace datagen
