// The handler of the bulletin-board message 0x71: sub-command 0 opens a board (or raises the one
// shown), 1 is a message's summary (a line of the board), 2 a message's body (a message window).
#pragma once

void InstallBoardMessageHandlers();
