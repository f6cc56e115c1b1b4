// The forms of the contract, explicit signatures with object arguments and
// results, constructors, object fields, and signatures that do not fit.
#include <functional>
#include <vector>

#include "tests/face/face_test_support.h"

namespace kx_face_test {
namespace {

using SignatureTest = FaceTest;

// With no signature given, the call form is deduced from the C++ types: two ints and an int result
// make "(II)I", which picks Math.max(int, int) among its overloads. Class names work with slashes
// and, in the last check, with dots.
TEST_F(SignatureTest, ContractForms) {
  const kx::Vm& vm = TheVm();
  kx::Class math = vm.find_class("java/lang/Math");
  int m = math.call_static<int>("max", 3, 7);
  EXPECT_EQ(m, 7);
  // A text result of a static call with a text argument: every JVM's version
  // begins with a number (its value is checked against the JDK elsewhere).
  std::string v = vm.find_class("java/lang/System")
                      .call_static<std::string>("getProperty", std::string("java.version"));
  // An ASSERT, because the next line reads the first character and means nothing for an empty
  // text.
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(v[0] >= '1' && v[0] <= '9') << v;
  kx::Object sb = vm.find_class("java/lang/StringBuilder").construct(std::string("a"));
  // The signature has to be spelled out here: append is overloaded, and a kx::Object result does
  // not tell which class the method declares. The call changes the builder in place, so the
  // returned handle can be dropped, and "a" followed by 5 reads "a5".
  sb.call<kx::Object>("append", kx::sig("(I)Ljava/lang/StringBuilder;"), 5);
  std::string s = sb.call<std::string>("toString");
  EXPECT_EQ(s, "a5");
  EXPECT_EQ(vm.find_class("java.lang.Math").call_static<int>("min", 3, 7), 3);
}

// A text argument is deduced as java.lang.String, so the Object overload can only be reached by
// naming it. The same "x" goes to both overloads, and the answer tells which one ran.
TEST_F(SignatureTest, AnExplicitSignatureChoosesTheOverload) {
  EXPECT_EQ(probe.call_static<std::string>("which", "x"), "String");
  EXPECT_EQ(probe.call_static<std::string>("which",
                                           kx::sig("(Ljava/lang/Object;)Ljava/lang/String;"), "x"),
            "Object");
  // The signature may also come from a std::string, not just from a literal.
  const std::string text_signature = "(Ljava/lang/String;)Ljava/lang/String;";
  EXPECT_EQ(probe.call_static<std::string>("which", kx::sig(text_signature), "x"), "String");
}

// One signature that declares Object takes each kind of reference argument in turn; the result
// names the class of what arrived in Java.
TEST_F(SignatureTest, ReferencesPassAsArguments) {
  const kx::Sig kind = kx::sig("(Ljava/lang/Object;)Ljava/lang/String;");
  kx::Object builder = TheVm().find_class("java/lang/StringBuilder").construct();
  kx::Global global = builder.global();
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, builder), "java.lang.StringBuilder");
  // A kx::Class passes as the java.lang.Class object itself, not as an instance of the class it
  // stands for.
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, probe), "java.lang.Class");
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, global), "java.lang.StringBuilder");
  // Both nullptr and an empty kx::Object arrive as Java null.
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, nullptr), "null");
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, kx::Object()), "null");
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, std::string("s")), "java.lang.String");
  // A vector of bytes becomes a Java byte[], whose class name is "[B".
  EXPECT_EQ(probe.call_static<std::string>("kind", kind, std::vector<std::uint8_t>{1}), "[B");
}

TEST_F(SignatureTest, ReferencesComeBackAsResults) {
  kx::Object made = probe.call_static<kx::Object>("make", kx::sig("()Ljava/lang/Object;"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made.call<std::string>("toString"), "made");
  // A Java null is not an error for an object result: it comes back as an empty handle, which
  // tests false and has a null ref().
  kx::Object none = probe.call_static<kx::Object>("none", kx::sig("()Ljava/lang/Object;"));
  EXPECT_FALSE(none);
  EXPECT_EQ(none.ref(), nullptr);

  // A result can be taken as kx::Class because the signature declares java/lang/Class; one that
  // declares Object is refused, as SignaturesThatDoNotFitAreRefused checks. The handle then serves
  // both ways, as an object for getName and as a class for the static sI.
  kx::Class cls = object.call<kx::Class>("getClass", kx::sig("()Ljava/lang/Class;"));
  EXPECT_EQ(cls.call<std::string>("getName"), "kxface.Probe");
  EXPECT_EQ(cls.call_static<int>("sI", 4), 4);

  // The 9 is followed through two object results: withValue makes the object, self hands it back,
  // and the field is read from that second handle.
  kx::Object other = probe.call_static<kx::Object>("withValue", kx::sig("(I)Lkxface/Probe;"), 9);
  EXPECT_EQ(other.call<kx::Object>("self", kx::sig("()Lkxface/Probe;")).get<int>("value"), 9);
}

TEST_F(SignatureTest, ConstructorsTakeDeducedAndExplicitArguments) {
  EXPECT_EQ(probe.construct().get<int>("value"), 0);
  EXPECT_EQ(probe.construct(5).get<int>("value"), 5);
  // The String constructor is told apart from the int one by its result: value becomes the length
  // of the text, 4 for "abcd".
  EXPECT_EQ(probe.construct(std::string("abcd")).get<int>("value"), 4);
  EXPECT_EQ(probe.construct(kx::sig("(I)V"), 7).get<int>("value"), 7);
  // A constructor's signature may end after the parenthesis, so "(I)" means the same as "(I)V".
  // For a method, "(I)" is refused as having no result.
  EXPECT_EQ(probe.construct(kx::sig("(I)"), 8).get<int>("value"), 8);
  // A Global made from a class can construct too.
  kx::Global global = probe.global();
  EXPECT_EQ(global.construct(6).get<int>("value"), 6);
}

// A field's signature is a bare type without parentheses. The list is stored in a field declared
// as Object and read back; its text "[x, y]" shows that the same contents came back, and storing
// nullptr makes the field read as an empty handle.
TEST_F(SignatureTest, ObjectFieldsTakeTheirSignature) {
  kx::Object list = probe.get_static<kx::Object>("fsList", kx::sig("Ljava/util/List;"));
  EXPECT_EQ(list.call<int>("size"), 2);
  object.set("fiObject", kx::sig("Ljava/lang/Object;"), list);
  kx::Object back = object.get<kx::Object>("fiObject", kx::sig("Ljava/lang/Object;"));
  EXPECT_EQ(back.call<std::string>("toString"), "[x, y]");
  object.set("fiObject", kx::sig("Ljava/lang/Object;"), nullptr);
  EXPECT_FALSE(object.get<kx::Object>("fiObject", kx::sig("Ljava/lang/Object;")));
}

// A signature that does not fit the C++ types would make JNI read the
// arguments wrongly: it is refused before anything is called.
TEST_F(SignatureTest, SignaturesThatDoNotFitAreRefused) {
  // Each call is wrapped in a function so that it runs, and throws, inside the loop below rather
  // than while the table is built.
  struct Case {
    const char* label;
    std::function<void()> call;
  };
  const kx::Class& p = probe;
  const kx::Object& o = object;
  // For sI with one int, "(I)I" is what fits, and most cases depart from it in one place: "(J)I"
  // in the argument, "(I)J" in the result, "(I)II" in text after a complete result. Others keep a
  // well-formed signature but ask for a C++ type that does not match it.
  const std::vector<Case> cases = {
      {"int for long", [&] { p.call_static<int>("sI", kx::sig("(J)I"), 1); }},
      {"result int for long", [&] { p.call_static<int>("sI", kx::sig("(I)J"), 1); }},
      {"no closing parenthesis", [&] { p.call_static<int>("sI", kx::sig("(I"), 1); }},
      {"no opening parenthesis", [&] { p.call_static<int>("sI", kx::sig("I)I"), 1); }},
      {"no result", [&] { p.call_static<int>("sI", kx::sig("(I)"), 1); }},
      {"too many types", [&] { p.call_static<int>("sI", kx::sig("(II)I"), 1); }},
      {"too few types", [&] { p.call_static<int>("sI", kx::sig("()I"), 1); }},
      {"class without ;",
       [&] {
         // Without its semicolon the class name has no end before the parenthesis: the next
         // semicolon is the one that closes the result type.
         p.call_static<std::string>("sText", kx::sig("(Ljava/lang/String)Ljava/lang/String;"), "x");
       }},
      {"text for Integer",
       [&] {
         // Text fits parameters declared as String or Object, but not another class such as
         // Integer.
         p.call_static<std::string>("kind", kx::sig("(Ljava/lang/Integer;)Ljava/lang/String;"),
                                    "x");
       }},
      {"bytes for String",
       [&] {
         p.call_static<std::string>("kind", kx::sig("(Ljava/lang/String;)Ljava/lang/String;"),
                                    std::vector<std::uint8_t>{});
       }},
      {"object for int", [&] { p.call_static<int>("sI", kx::sig("(I)I"), o); }},
      {"string result for Object",
       [&] { p.call_static<std::string>("make", kx::sig("()Ljava/lang/Object;")); }},
      {"object result for int", [&] { p.call_static<kx::Object>("sI", kx::sig("(I)I"), 1); }},
      {"class result for Object",
       [&] { p.call_static<kx::Class>("make", kx::sig("()Ljava/lang/Object;")); }},
      {"void result for int", [&] { p.call_static<void>("sI", kx::sig("(I)I"), 1); }},
      {"trailing text", [&] { p.call_static<int>("sI", kx::sig("(I)II"), 1); }},
      {"empty", [&] { p.call_static<int>("sI", kx::sig(""), 1); }},
      {"constructor with a result", [&] { p.construct(kx::sig("(I)I"), 1); }},
      {"field of two types", [&] { p.get_static<int>("fsI", kx::sig("II")); }},
      {"field int for long", [&] { p.set_static("fsJ", kx::sig("J"), 1); }},
      {"instance method", [&] { o.call<int>("iI", kx::sig("(J)I"), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The mark is set anew for each case, so a change left by one case cannot hide or fake the
    // outcome of the next. Finding it still there after the error shows that no method which
    // records its call has run.
    probe.set_static("seen", "untouched");
    const std::string what = KX_EXPECT_ERROR(c.call(), kx::Error, kInvalidArgument, 0);
    // The code alone could come from another bad argument; the message has to speak of the
    // signature.
    EXPECT_NE(what.find("signature"), std::string::npos) << what;
    EXPECT_EQ(Seen(), "untouched");
  }
}

}  // namespace
}  // namespace kx_face_test

namespace kx_face_test {
namespace {

// An object of another class than the signature declares would be read as
// one by the JVM (which crashes): each route refuses it first, naming the
// argument and both classes, and the process goes on.
TEST_F(SignatureTest, AnObjectOfTheWrongClassIsRefused) {
  const kx::Vm& vm = TheVm();
  // This Integer is the misfit in most cases, and its Global in one. Its signatures are well
  // formed and fit the C++ types, so only the class of the object itself can give the mistake
  // away.
  kx::Object integer = vm.find_class("java/lang/Integer")
                           .call_static<kx::Object>("valueOf", kx::sig("(I)Ljava/lang/Integer;"), 5);
  kx::Global global = integer.global();
  kx::Class string = vm.find_class("java/lang/String");
  struct Case {
    const char* label;
    std::function<void()> call;
    const char* expected;
  };
  const kx::Class& p = probe;
  const kx::Object& o = object;
  const std::vector<Case> cases = {
      {"char[] for the slot",
       [&] { string.call_static<std::string>("valueOf", kx::sig("([C)Ljava/lang/String;"), integer); },
       "argument 1 of valueOf is a java.lang.Integer where its signature declares char[]"},
      {"String[] through the JNIEnv",
       [&] { p.call_static<int>("sI", kx::sig("([Ljava/lang/String;)I"), integer); },
       "argument 1 of sI is a java.lang.Integer where its signature declares java.lang.String[]"},
      {"the second argument, a Global",
       [&] {
         // Arguments are counted from 1 and primitives count too: the int is argument 1, so the
         // misfit List is argument 2.
         p.call_static<std::string>("listKind", kx::sig("(ILjava/util/List;)Ljava/lang/String;"),
                                    1, global);
       },
       "argument 2 of listKind is a java.lang.Integer where its signature declares java.util.List"},
      {"a Class for an instance method",
       [&] { o.call<bool>("equals", kx::sig("(Lkxface/Probe;)Z"), p); },
       "argument 1 of equals is a java.lang.Class where its signature declares kxface.Probe"},
      {"a constructor",
       [&] { vm.find_class("java/util/ArrayList").construct(kx::sig("(Ljava/util/Collection;)V"), o); },
       "argument 1 of the constructor is a kxface.Probe where its signature declares "
       "java.util.Collection"},
      {"a field",
       [&] { p.set_static("fsList", kx::sig("Ljava/util/List;"), integer); },
       "argument 1 of fsList is a java.lang.Integer where its signature declares java.util.List"},
  };
  const bool names = JvmNamesClasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string what = KX_EXPECT_ERROR(c.call(), kx::Error, kInvalidArgument, 0);
    if (names) {
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    } else {  // the JVM cannot name the argument's class
      // The expected text is cut around the class that cannot be named. For sI, the message must
      // begin with "kx: argument 1 of sI" and contain " where its signature declares
      // java.lang.String[]"; what stands between them is left open.
      const std::string expected(c.expected);
      const std::string declares = expected.substr(expected.find(" where "));
      // Searching backwards from position 0 can only match at the very start, so a result of 0
      // means that the message begins with this text.
      EXPECT_EQ(what.rfind("kx: " + expected.substr(0, expected.find(" is a ")), 0), 0u) << what;
      EXPECT_NE(what.find(declares), std::string::npos) << what;
    }
  }
  // What fits still passes: a subclass, an interface, null, Object.
  kx::Object list = p.get_static<kx::Object>("fsList", kx::sig("Ljava/util/List;"));
  // A List passes where Collection is declared. The size of 2 also shows that the refused write to
  // fsList above left the field as it was.
  EXPECT_EQ(vm.find_class("java/util/ArrayList")
                .construct(kx::sig("(Ljava/util/Collection;)V"), list)
                .call<int>("size"),
            2);
  EXPECT_EQ(p.call_static<std::string>("numberKind", kx::sig("(Ljava/lang/Number;)Ljava/lang/String;"),
                                       integer),
            "java.lang.Integer");
  EXPECT_EQ(p.call_static<std::string>("numberKind", kx::sig("(Ljava/lang/Number;)Ljava/lang/String;"),
                                       kx::Object()),
            "null");
  // The field accepts a value that fits, and as this is the list just read from it, its contents
  // stay the same for other tests.
  p.set_static("fsList", kx::sig("Ljava/util/List;"), list);
  ExpectNoJniWarnings();
}

// A signature that fitted is not parsed again for the same text; the same
// buffer with another text is.
TEST_F(SignatureTest, ARewrittenSignatureIsCheckedAgain) {
  std::string text = "(I)I";
  EXPECT_EQ(probe.call_static<int>("sI", kx::sig(text), 4), 4);
  EXPECT_EQ(probe.call_static<int>("sI", kx::sig(text), 5), 5);
  // The text keeps its buffer and its length of 4 while "(I)I" becomes "(J)I". A check remembered
  // by address or length alone would let this through and pass an int where a long is declared.
  text[1] = 'J';
  KX_EXPECT_ERROR(probe.call_static<int>("sI", kx::sig(text), 6), kx::Error, kInvalidArgument, 0);
  // The refusal in between must not stick: once the text fits again, the call goes through.
  text[1] = 'I';
  EXPECT_EQ(probe.call_static<int>("sI", kx::sig(text), 7), 7);
}

// A declared class that does not exist is said so before the call.
TEST_F(SignatureTest, AnUnknownDeclaredClassIsAJavaError) {
  // The argument is a real object, so the declared class is needed to check it against. Failing to
  // find that class surfaces as a kx::JavaError with kFail, not as the kInvalidArgument of a
  // misfit, and the message gives the name with slashes, as the signature wrote it.
  const std::string what = KX_EXPECT_ERROR(
      probe.call_static<std::string>("kind", kx::sig("(Lno/such/Type;)Ljava/lang/String;"),
                                     object),
      kx::JavaError, kFail, -1001);
  EXPECT_NE(what.find("no/such/Type"), std::string::npos) << what;
}

}  // namespace
}  // namespace kx_face_test
