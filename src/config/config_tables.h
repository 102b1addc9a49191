// The option tables: the settings that the options window shows and changes, by kind (booleans,
// "$" booleans that take effect at the next start, colours and hues, integers, fonts, string
// choices), their accessors by UTF-16 key, and the whole-file writers of both configuration files.
#pragma once

#include <cstdint>
#include <string>

// Booleans; a key ending in "$" names a row of the "$" table (a pending value for the next start).
bool BoolOptionExists(const char16_t* key);
bool GetBoolOptionValue(const char16_t* key);
bool GetBoolOptionDefault(const char16_t* key);
void SetBoolOptionValue(const char16_t* key, bool value);

// Colours (15-bit 5-5-5) and hues; also "%SpeechHue" and "%EmoteHue".
bool ColorOptionExists(const char16_t* key);
int32_t GetColorOptionValue(const char16_t* key);
int32_t GetColorOptionDefault(const char16_t* key);
void SetColorOptionValue(const char16_t* key, int32_t value);

int32_t GetIntOptionValue(const char16_t* key);
int32_t GetIntOptionDefault(const char16_t* key);
void SetIntOptionValue(const char16_t* key, int32_t value);

int32_t GetFontOptionValue(const char16_t* key);
int32_t GetFontOptionDefault(const char16_t* key);
void SetFontOptionValue(const char16_t* key, int32_t value);

// String choices (FullScreenRes, GamePlayWindowSize, Language) as 8-bit text.
std::string GetChoiceOptionValue(const char16_t* key);
std::string GetChoiceOptionDefault(const char16_t* key);
void SetSavedRadioConfigOption(const char16_t* key, const char16_t* value);

// Rewrites "zq.cfg" and the character's file from the tables; the second the global file alone.
void SaveConfigOptions();
void SaveConfigOptionsOldWay();

// True when a configuration line belongs to the tables (and is rewritten by the writers above).
bool IsOptionTableLine(const std::string& line);

// Raised when a "$" option or the play window size changes to another value; the options window
// clears it before applying and tells the user that a restart is needed when it is raised after.
bool& restartNoticeFlag();

constexpr const char* kOptionSeparatorLine = ";------------------------------";
