// Remembered passwords: the account password, the character password and the obscenity filter's
// password never stand in a configuration file. The files keep their keys with empty values; the
// clear texts live in the platform's credential store. Older files may hold a scrambled value: it
// is read, moved to the store and blanked in its file at once, but only once the store has taken
// it; without a store that takes it the file keeps it (the log says so once).
#pragma once

#include <string>

enum class PasswordKey { AcctPassword, Password, FilterPassword };

const char* passwordKeyName(PasswordKey key);
// The password key of a configuration key, or false when it is none of the three.
bool passwordKeyOf(const char* configKey, PasswordKey& out);

// The reader calls these around one file: values seen while reading are settled at the end, when
// the account and character names of the file are known.
void beginPasswordRead();
void passwordValueRead(PasswordKey key, const std::string& fileValue);
// relPath: the file's name relative to the config folder, where a legacy value is blanked. False
// when a value could not be moved to the store (its file keeps it).
bool endPasswordRead(const std::string& relPath);

// The writers call this for a password key: stores a non-empty (scrambled) value in the credential
// store (the file gets the key with an empty value). False when the store is absent or refused it.
bool storePasswordForWrite(PasswordKey key, const std::string& scrambledValue);
// Forgets the remembered account password (RememberAcctPW written off, or an empty AcctPassword).
void forgetAccountPassword();
