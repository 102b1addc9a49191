// The server feature flag: bit 0 of the feature bits of the server's last feature message (0 at
// start); the paperdoll's chat button works only while it is set.
#pragma once

#include <cstdint>

namespace serverfeature {
inline int32_t& storage()
{
    static int32_t flag = 0;
    return flag;
}
}  // namespace serverfeature

inline int32_t GetServerFeatureFlag() { return serverfeature::storage(); }
inline void SetServerFeatureFlag(int32_t value) { serverfeature::storage() = value; }
