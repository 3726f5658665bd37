#pragma once
// Whether this build runs under AddressSanitizer, which needs more room
// than a reading process is given otherwise: terabytes of address space,
// and a pipe of its own to look whether memory may be read.

namespace nadbavka::import {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
#else
inline constexpr bool underAddressSanitizer = false;
#endif

} // namespace nadbavka::import
