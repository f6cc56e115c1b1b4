// CKX_StringRef's reference counting, observed through the counts that
// AddRef and Release return, and its failures through the shared library's
// allocation failure injection.
#include "config/string_ref.h"

#include <gtest/gtest.h>

#include "platform/kxshr.h"
#include "tests/support/test_support.h"

namespace {

// The string's current count: one AddRef and one Release.
uint32_t Refs(IKX_String* string) {
  uint32_t count = string->AddRef() - 1;
  string->Release();
  return count;
}

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }
void FailAllocation(int64_t nth) { SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, nth); }

std::string Text(const CKX_StringRef& holder) { return kx_test::ToUtf8(holder.Text()); }

// True when the next allocation still fails, i.e. nothing allocated since
// FailAllocation(1).
bool NextAllocationFails() {
  IKX_String* probe = nullptr;
  HRESULT hr = CreateString(u"probe", &probe);
  if (SUCCEEDED(hr) && probe != nullptr) {
    probe->Release();
    return false;
  }
  return true;
}

class StringRefTest : public ::testing::Test {
 protected:
  void SetUp() override { live_at_start_ = LiveBlocks(); }
  void TearDown() override {
    FailAllocation(0);
    EXPECT_EQ(LiveBlocks(), live_at_start_) << "a string or block was leaked";
  }

 private:
  int64_t live_at_start_ = 0;
};

TEST_F(StringRefTest, TextAndLengthOfEmptyAndFilledHolders) {
  CKX_StringRef none;
  CKX_StringRef empty(u"");
  CKX_StringRef abc(u"abc");
  CKX_StringRef copied(CKX_StringRef::CopyTag{}, u"abc");
  EXPECT_EQ(none.Text(), nullptr);
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(Text(empty), "");
  EXPECT_EQ(empty.Length(), 1);
  EXPECT_EQ(Text(abc), "abc");
  EXPECT_EQ(abc.Length(), 4);
  EXPECT_EQ(Text(copied), "abc");
  EXPECT_EQ(Refs(abc.Get()), 1u);
  EXPECT_EQ(Refs(copied.Get()), 1u);
}

TEST_F(StringRefTest, CopySharesAndDestructionReleases) {
  CKX_StringRef original(u"shared");
  {
    CKX_StringRef copy(original);
    EXPECT_EQ(copy.Get(), original.Get());
    EXPECT_EQ(Refs(original.Get()), 2u);
  }
  EXPECT_EQ(Refs(original.Get()), 1u);
}

TEST_F(StringRefTest, AssigningOperationsReturnOneFurtherReference) {
  CKX_StringRef holder;
  {
    CKX_StringRef result = holder.Assign(u"first");
    EXPECT_EQ(Refs(holder.Get()), 2u);
  }
  EXPECT_EQ(Refs(holder.Get()), 1u);
  holder.AssignCopy(u"second");  // the returned holder is dropped at once
  EXPECT_EQ(Text(holder), "second");
  EXPECT_EQ(Refs(holder.Get()), 1u);
}

TEST_F(StringRefTest, AssignReleasesTheOldStringOnce) {
  CKX_StringRef holder(u"old");
  IKX_String* old = holder.Get();
  old->AddRef();  // the test's own reference keeps it observable
  holder.Assign(u"new");
  EXPECT_EQ(Refs(old), 1u);
  holder.AssignCopy(nullptr);
  EXPECT_EQ(holder.Get(), nullptr);
  old->Release();
}

TEST_F(StringRefTest, AssignRefToItselfChangesNothing) {
  CKX_StringRef holder(u"self");
  IKX_String* string = holder.Get();
  holder.AssignRef(holder);
  EXPECT_EQ(holder.Get(), string);
  EXPECT_EQ(Refs(string), 1u);
}

TEST_F(StringRefTest, AssignRefSharesTheOtherAndReleasesItsOwn) {
  CKX_StringRef holder(u"mine");
  CKX_StringRef other(u"theirs");
  IKX_String* mine = holder.Get();
  mine->AddRef();
  holder.AssignRef(other);
  EXPECT_EQ(holder.Get(), other.Get());
  EXPECT_EQ(Refs(other.Get()), 2u);
  EXPECT_EQ(Refs(mine), 1u);
  mine->Release();
  CKX_StringRef empty;
  holder.AssignRef(empty);
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(Refs(other.Get()), 1u);
}

TEST_F(StringRefTest, AppendOntoEmptySharesAndOntoTextConcatenates) {
  CKX_StringRef empty;
  CKX_StringRef nothing;
  empty.Append(nothing);
  EXPECT_EQ(empty.Get(), nullptr);

  CKX_StringRef piece(u"abc");
  empty.Append(piece);
  EXPECT_EQ(empty.Get(), piece.Get());
  EXPECT_EQ(Refs(piece.Get()), 2u);

  CKX_StringRef holder(u"x");
  IKX_String* before = holder.Get();
  before->AddRef();
  holder.Append(piece);
  EXPECT_EQ(Text(holder), "xabc");
  EXPECT_EQ(Refs(before), 1u) << "the old string is released exactly once";
  holder.Append(nothing);
  EXPECT_EQ(Text(holder), "xabc") << "an empty holder appends nothing";
  before->Release();
}

TEST_F(StringRefTest, ReleaseForOutputEmptiesAndTakesTheNewString) {
  CKX_StringRef holder(u"old");
  IKX_String* old = holder.Get();
  old->AddRef();
  IKX_String** slot = holder.ReleaseForOutput();
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(Refs(old), 1u);
  old->Release();
  ASSERT_EQ(CreateString(u"filled", slot), S_OK);
  EXPECT_EQ(Text(holder), "filled");
  EXPECT_EQ(Refs(holder.Get()), 1u);
  holder.ReleaseForOutput();  // a call that fails and stores nothing
  EXPECT_EQ(holder.Get(), nullptr);
}

TEST_F(StringRefTest, NullTextMakesNoCopyAndNoString) {
  CKX_StringRef holder(u"old");
  FailAllocation(1);
  CKX_StringRef constructed(CKX_StringRef::CopyTag{}, nullptr);
  holder.AssignCopy(nullptr);
  EXPECT_EQ(constructed.Get(), nullptr);
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_TRUE(NextAllocationFails()) << "AssignCopy(nullptr) allocated";
}

TEST_F(StringRefTest, FailedCreationLeavesTheHolderEmpty) {
  struct Case {
    const char* name;
    int failing_allocation;
    bool through_copy;
  } cases[] = {
      {"direct string", 1, false},
      {"private copy", 1, true},
      {"string made from the copy", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t live = LiveBlocks();
    CKX_StringRef holder(u"old");
    FailAllocation(c.failing_allocation);
    if (c.through_copy) {
      holder.AssignCopy(u"text");
    } else {
      holder.Assign(u"text");
    }
    FailAllocation(0);
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(holder.Text(), nullptr);
    holder.Assign(u"again");
    EXPECT_EQ(Text(holder), "again");
    holder.ReleaseForOutput();
    EXPECT_EQ(LiveBlocks(), live) << "the old string or the copy was not freed";
  }
}

TEST_F(StringRefTest, FailedConcatenationEmptiesAndReleasesOnce) {
  CKX_StringRef holder(u"built so far");
  CKX_StringRef piece(u" and more");
  IKX_String* old = holder.Get();
  old->AddRef();
  FailAllocation(1);
  holder.Append(piece);
  FailAllocation(0);
  EXPECT_EQ(holder.Get(), nullptr);
  EXPECT_EQ(Refs(old), 1u);
  EXPECT_EQ(Refs(piece.Get()), 1u);
  old->Release();
}

}  // namespace
