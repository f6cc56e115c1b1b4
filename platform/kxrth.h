// What the module uses of the runtime library kxrth170: one export, looked up
// by name at run time.
//
// Fills log_path (261 characters, cleared by the caller) with the JVM log file
// path of the web configuration, or leaves it empty. extra (1024 characters,
// cleared) is not read by the caller. Neither buffer's size is passed: the
// function writes at most 260 characters and a terminator into log_path and
// nothing into extra beyond its 1024 characters.
#pragma once

extern "C" {
typedef int (*KX_RTGetJvmWebConfigFn)(char16_t* log_path, char16_t* extra);
}

constexpr const char* KX_RTGetJvmWebConfigName = "KX_RTGetJvmWebConfig";
