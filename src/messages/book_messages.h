// The handlers of the book messages: 0x93 opens a book's window (or renames the one shown) and 0x66
// fills its pages.
#pragma once

void InstallBookMessageHandlers();
