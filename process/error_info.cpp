// Error records handed to callers.
#include "process/error_info.h"

#include <cstring>

#include "platform/kxshr.h"

KX_ErrorInfo* MakeErrorInfo(const char16_t* text, int32_t code) {
  void* block = SharedAlloc(sizeof(KX_ErrorInfo));
  if (block == nullptr) return nullptr;
  KX_ErrorInfo* record = static_cast<KX_ErrorInfo*>(block);
  std::memset(record, 0, sizeof(KX_ErrorInfo));
  constexpr size_t kMaxText = sizeof(record->Text) / sizeof(record->Text[0]) - 1;
  for (size_t i = 0; text != nullptr && i < kMaxText && text[i] != 0; ++i) {
    record->Text[i] = text[i];
  }
  record->Code = code;
  return record;
}
