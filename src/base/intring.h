// IntRing: a fixed ring of up to 32 integers that is walked round and round (the credits' songs).
#pragma once

#include <cstdint>

class IntRing {
public:
    static constexpr int kCapacity = 32;

    void Clear();
    // Appends a value; a full ring refuses it (an error report).
    void Push(int32_t value);
    // The value at the position; 0 for an empty ring.
    int32_t Current() const;
    // Moves on (back to the first after the last) and returns the value there.
    int32_t Next();
    int count() const { return m_count; }

private:
    int m_count = 0;
    int m_position = 0;
    int32_t m_values[kCapacity] = {};
};
