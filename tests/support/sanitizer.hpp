// VX_UNDER_SANITIZER is 1 in AddressSanitizer builds, where the heavier
// model tests run a smaller set to keep the suite within its time budget.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VX_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_UNDER_SANITIZER 1
#endif
#endif
#ifndef VX_UNDER_SANITIZER
#define VX_UNDER_SANITIZER 0
#endif
