/*
 * Walks the stored values in push order, wrapping at the count rather than at the capacity.
 */
#include "base/intring.h"

#include "base/report.h"

void IntRing::Clear()
{
    m_count = 0;
    m_position = 0;
}

void IntRing::Push(int32_t value)
{
    if (m_count >= kCapacity) {
        ZQReport::error("IntRing::Push: the ring holds %d values already; %d is dropped.\n", kCapacity, value);
        return;
    }
    m_values[m_count++] = value;
}

int32_t IntRing::Current() const { return m_count > 0 ? m_values[m_position] : 0; }

int32_t IntRing::Next()
{
    if (m_count == 0) return 0;
    // With three values the position runs 0, 1, 2, 0.
    if (++m_position >= m_count) m_position = 0;
    return m_values[m_position];
}
