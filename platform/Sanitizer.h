#pragma once
// KX_ADDRESS_SANITIZER is 1 in builds under AddressSanitizer (either
// compiler), where the project's own pools step aside so that the
// sanitizer sees every block allocated and freed.

#if defined(__SANITIZE_ADDRESS__)
#define KX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KX_ADDRESS_SANITIZER
#define KX_ADDRESS_SANITIZER 0
#endif
