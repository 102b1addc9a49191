// The handlers of the small notices: following (0x15), grouping (0x39) and the answer to a name
// request (0x98).
#pragma once

void InstallNoticeHandlers();
