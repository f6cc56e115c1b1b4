// The one way the project's libraries mark what they export: KX_API_EXPORT on
// the definition inside the library, KX_API_IMPORT on the declaration that
// users see. Everything else is hidden (-fvisibility=hidden).
#pragma once

#if defined(_WIN32)
#define KX_API_EXPORT __declspec(dllexport)
#define KX_API_IMPORT __declspec(dllimport)
#else
#define KX_API_EXPORT __attribute__((visibility("default")))
#define KX_API_IMPORT
#endif
