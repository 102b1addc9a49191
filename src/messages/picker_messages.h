// The handlers of the server's choices: 0x7C opens an object picker (its first entry has a graphic)
// or a modal string picker, 0xAB a modal string query.
#pragma once

void InstallPickerMessageHandlers();
