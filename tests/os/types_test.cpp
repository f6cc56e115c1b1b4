// os/types.h: IsEqualGuid and the Win32 widths.
#include "os/types.h"

#include <gtest/gtest.h>

namespace {

// Each unequal row below changes one field of this value by one, so a comparison that skips that
// field fails on its own row.
constexpr GUID kBase = {0x12345678u, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(Types, Widths) {
  EXPECT_EQ(4u, sizeof(DWORD));
  EXPECT_EQ(2u, sizeof(WORD));
  EXPECT_EQ(4u, sizeof(LONG));
  EXPECT_EQ(16u, sizeof(GUID));
  EXPECT_TRUE(SUCCEEDED(S_OK));
  // S_FALSE is nonzero yet a success code, so SUCCEEDED has to test the sign of the value, not
  // compare it with zero.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
}

TEST(IsEqualGuid, Cases) {
  struct {
    const char* name;
    GUID other;
    bool equal;
  } cases[] = {
      {"same", kBase, true},
      {"data1", {0x12345679u, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
      {"data2", {0x12345678u, 0x9abd, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
      {"data3", {0x12345678u, 0x9abc, 0xdef1, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
      {"data4_first", {0x12345678u, 0x9abc, 0xdef0, {0, 2, 3, 4, 5, 6, 7, 8}}, false},
      {"data4_last", {0x12345678u, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 9}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.equal, IsEqualGuid(kBase, c.other)) << c.name;
    // The swapped call catches a comparison that depends on argument order.
    EXPECT_EQ(c.equal, IsEqualGuid(c.other, kBase)) << c.name << " (swapped)";
  }
}

}  // namespace
