// GumpWatch: tells whether a gump still lives after a call that may delete it (a button's callback,
// a notification of its parent), so that the caller touches nothing of a deleted gump.
#pragma once

#include "gump/core/gump_manager.h"

// It rides on the manager's walk cursors, which the CGump destructor moves on from a dying gump.
class GumpWatch {
public:
    explicit GumpWatch(CGump* gump) : m_gump(gump), m_cursor(gump) {}
    bool alive() const { return m_gump && m_cursor.peek() == m_gump; }

private:
    CGump* m_gump;
    GumpCursor m_cursor;
};
