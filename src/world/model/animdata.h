// Animated art: the frame offsets of "animdata.mul" by item graphic, the stepping of every animated
// object once per movement update (animCrap::Update), and the season substitutions of graphics.
#pragma once

#include "data/verdata.h"

#include <cstddef>
#include <cstdint>

constexpr int kAnimDataRecords = 16384;
constexpr long kAnimDataGroupBytes = 4 + kAnimDataGroupEntries * kAnimDataRecordSize;  // 548
constexpr long kAnimDataFileBytes = (kAnimDataRecords / kAnimDataGroupEntries) * kAnimDataGroupBytes;
constexpr uint8_t kDefaultAnimInterval = 8;

struct AnimDataRecord {
    int8_t frames[64] = {};
    uint8_t currentFrame = 0;  // the file's starting frame; always below frameCount (0 for none)
    uint8_t frameCount = 0;    // at most 64
    uint8_t interval = kDefaultAnimInterval;
    uint8_t startInterval = 0;
    uint32_t lastStepTick = 0;
};

// Clears the table (interval 8 everywhere) and reads "animdata.mul" through the file manager; the
// defaults stay when it cannot be opened. Then applies (and drops) the animation groups the patch
// store kept and makes the table the patch target.
void LoadAnimData();
// The load on first use: CObjectManager::startup marks it pending (the main menu animates nothing),
// and the file is read just after the first frame (kAfterFirstFrameSteps) or by the first of
// animDataRecord, animDataRecordForWrite, readAnimData and animCrap::Update, whichever comes first.
// CObjectManager::shutdown drops a pending load.
void deferAnimDataLoad();
void dropPendingAnimDataLoad();
bool animDataLoadPending();
void LoadAnimDataIfPending();
// Reads a whole "animdata.mul" image into the table; returns the number of records read.
int readAnimData(const uint8_t* bytes, size_t size);
void resetAnimData();
const AnimDataRecord& animDataRecord(int graphic);  // graphic taken modulo the table size
AnimDataRecord& animDataRecordForWrite(int graphic);

// The patch target of the verdata animation groups: the table, once LoadAnimData has read it.
AnimDataPatchTarget& animDataPatchTarget();

struct animCrap {
    // One step of every object of the animated list.
    static void Update();
    static uint32_t tick;  // the animation tick
};

// The season of the world is fixed and substitutes nothing: both answer the id unchanged.
int SeasonLandGraphic(int landId);
int SeasonItemGraphic(int itemId);
