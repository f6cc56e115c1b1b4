// Class tags: kx::Ref<Tag> and kx::as<Tag> make object descriptors deduced,
// kx::cast checks an Object's class, and what does not fit is refused.
#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

struct ProbeTag {
  static constexpr char kName[] = "kxface/Probe";
};
struct CharSequence {
  static constexpr char kName[] = "java/lang/CharSequence";
};
struct Form {
  static constexpr char kName[] = "java/text/Normalizer$Form";
};
struct Number {
  static constexpr char kName[] = "java/lang/Number";
};

using TagTest = FaceTest;

TEST_F(TagTest, DescriptorsAreDeducedFromTags) {
  static_assert(std::string_view(kx::detail::kTagCode<Form>.chars) ==
                "Ljava/text/Normalizer$Form;");
  kx::Ref<ProbeTag> made = probe.call_static<kx::Ref<ProbeTag>>("withValue", 9);  // (I)Lkxface/Probe;
  EXPECT_EQ(made.call<kx::Ref<ProbeTag>>("self").get<int>("value"), 9);
  EXPECT_EQ(probe.call_static<int>("valueOf", made), 9);  // (Lkxface/Probe;)I
  kx::Object plain = std::move(made);                      // a Ref is an Object
  EXPECT_EQ(plain.get<int>("value"), 9);
  ExpectNoJniWarnings();

  if (!ClassLibraryHas("java/text/Normalizer")) {
    GTEST_SKIP() << "the JVM's class library has no java.text.Normalizer";
  }
  // (Ljava/lang/CharSequence;Ljava/text/Normalizer$Form;)Ljava/lang/String;
  const kx::Vm& vm = TheVm();
  kx::Ref<Form> nfd = vm.find_class("java/text/Normalizer$Form").get_static<kx::Ref<Form>>("NFD");
  const std::string text = "\xC3\xA9";  // é, one unit; NFD makes two
  const std::string decomposed = vm.find_class("java/text/Normalizer")
                                     .call_static<std::string>("normalize", kx::as<CharSequence>(text), nfd);
  EXPECT_EQ(decomposed, "e\xCC\x81");
  ExpectNoJniWarnings();
}

TEST_F(TagTest, CastAndAsCheckTheClass) {
  auto integer = [] {
    return TheVm().find_class("java/lang/Integer").call_static<kx::Object>(
        "valueOf", kx::sig("(I)Ljava/lang/Integer;"), 3);
  };
  kx::Ref<Number> number = kx::cast<Number>(integer());
  EXPECT_EQ(number.call<int>("intValue"), 3);
  EXPECT_FALSE(kx::cast<Number>(kx::Object()));

  std::string what = KX_EXPECT_ERROR(kx::cast<ProbeTag>(integer()), kx::Error, kInvalidArgument, 0);
  EXPECT_NE(what.find("not a kxface.Probe"), std::string::npos) << what;
  kx::Object wrong = integer();
  what = KX_EXPECT_ERROR(probe.call_static<int>("valueOf", kx::as<ProbeTag>(wrong)), kx::Error,
                         kInvalidArgument, 0);
  EXPECT_NE(what.find("argument 1 of valueOf"), std::string::npos) << what;
  EXPECT_NE(what.find("declares kxface.Probe"), std::string::npos) << what;
  const std::string text = "x";
  KX_EXPECT_ERROR(probe.call_static<std::string>("numberKind", kx::as<Number>(text)), kx::Error,
                  kInvalidArgument, 0);
  EXPECT_EQ(probe.call_static<std::string>("numberKind", kx::as<Number>(wrong)), "java.lang.Integer");
  ExpectNoJniWarnings();
}

}  // namespace
}  // namespace kx_face_test
