// The module's string table, the one list behind both the Windows resource
// script (kxjvm170.rc) and the table that the POSIX build registers
// (string_table.cpp). The includer defines KX_STRING(id, text) and includes
// this file where the entries belong; text is a narrow literal with C escapes
// that both compilers read alike (\n is one line feed, \\ one backslash).
// No include guard: it is meant to be expanded more than once.

KX_STRING(IDS_SERVICE_TITLE_CORVENNA, "Corvenna Java VM Service")
KX_STRING(IDS_SERVICE_TITLE_LUMISHEET, "Lumisheet Java VM Service")
KX_STRING(IDS_ERROR_MISSING_KEY,
          "Error initializing Java VM.\nCould not find Registry key:\nHKEY_LOCAL_MACHINE\\%s\\%s")
KX_STRING(IDS_ERROR_MISSING_VALUE,
          "Error initializing Java VM.\nCould not find Registry value:\nHKEY_LOCAL_MACHINE\\%s\\%s\\%s")
