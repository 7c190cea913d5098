/*
 * Pins down how strictly the JSON layer reads, converts and writes. Tables of texts go through
 * json::parse, which yields an empty result for a refused document, and an accepted one must equal
 * what json::Value::parse builds. The as_u64 and field helpers are then tried on parsed documents,
 * where an unsuitable value gives an empty result or a null pointer. The last tests go the other
 * way, from values built in code or parsed to the exact text of json::write.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json.hpp"

namespace {

struct Case {
  const char* name;
  // A std::string rather than a C string, because two cases carry a NUL inside the text. They pass
  // an explicit length: {"a":1} is 7 bytes, so 8 takes in the NUL and 10 also the two bytes after
  // it.
  std::string text;
  bool ok;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ParseTest : public testing::TestWithParam<Case> {};

TEST_P(ParseTest, AcceptsOnlyOneStrictDocument) {
  const Case& c = GetParam();
  EXPECT_EQ(json::parse(c.text).has_value(), c.ok) << c.text;
}

// The lambda turns each name into part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Documents, ParseTest,
    testing::Values(
        Case{"object", R"({"a":1,"b":[true,null,"x"]})", true},
        Case{"surrounding_white_space", " \t\r\n{\"a\":1}\n \t", true},
        Case{"scalar", "42", true},
        Case{"same_key_in_sibling_objects", R"({"a":{"k":1},"b":{"k":2}})", true},
        Case{"same_key_at_two_depths", R"({"k":{"k":1}})", true},
        Case{"valid_multibyte_utf8", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", true},
        Case{"paired_surrogate_escape", R"("\ud83d\ude00")", true},
        Case{"empty", "", false},
        Case{"only_space", "  \n", false},
        Case{"duplicate_top_key", R"({"a":1,"a":1})", false},
        Case{"duplicate_nested_key", R"({"x":{"a":1,"b":2,"a":3}})", false},
        Case{"duplicate_key_in_array_element", R"({"x":[{"a":1},{"a":1,"a":2}]})", false},
        Case{"trailing_value", R"({"a":1} {"b":2})", false},
        Case{"trailing_garbage", R"({"a":1}x)", false},
        Case{"trailing_nul", std::string("{\"a\":1}\0", 8), false},
        Case{"garbage_after_nul", std::string("{\"a\":1}\0{]", 10), false},
        Case{"byte_order_mark", "\xEF\xBB\xBF{\"a\":1}", false},
        Case{"comment", "{\"a\":1} // c", false},
        Case{"lone_continuation_byte", "\"\x80\"", false},
        Case{"overlong_slash", "\"\xC0\xAF\"", false},
        Case{"truncated_sequence", "\"\xE2\x82\"", false},
        Case{"encoded_surrogate", "\"\xED\xA0\x80\"", false},
        Case{"unpaired_surrogate_escape", R"("\ud800")", false},
        Case{"raw_control_character", "\"a\tb\"", false},
        Case{"single_quotes", "{'a':1}", false},
        Case{"trailing_comma", R"({"a":1,})", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(JsonParse, BuildsTheDocumentTheLibraryWould) {
  // The second text includes 2^64 - 1, which must survive as an exact integer, and an unescaped
  // multibyte letter.
  for (const char* text : {R"({"files":[{"path":"a/b","mode":493,"sha256":"00"},{"path":"c","kind":"link"}],"n":-3})",
                           R"([[0,1,2,[3,[4,{"deep":[{},[]]}]]],1.5,-2,18446744073709551615,true,false,null,"é"])",
                           R"({"":{"":""},"z":{},"y":[]})", R"("only a string")"}) {
    auto ours = json::parse(text);
    ASSERT_TRUE(ours) << text;
    EXPECT_EQ(*ours, json::Value::parse(text)) << text;
  }
}

struct U64Case {
  const char* text;
  bool ok;
  // Compared only when ok is true; the zeros in the refused rows are never looked at.
  std::uint64_t value;
};

TEST(JsonU64, OnlyPlainDigitsThatFit) {
  const U64Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"18446744073709551615", true, 18446744073709551615ull},
      {"18446744073709551616", false, 0},
      {"-0", false, 0},
      {"-1", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"1E0", false, 0},
      {"\"7\"", false, 0},
      {"true", false, 0},
      {"null", false, 0},
  };
  for (const auto& c : cases) {
    auto value = json::parse(c.text);
    // Every row is a valid document on its own, so a refusal must come from as_u64 and not from
    // the parser. 18446744073709551616 is 2^64, one more than fits.
    ASSERT_TRUE(value) << c.text;
    auto number = json::as_u64(*value);
    EXPECT_EQ(number.has_value(), c.ok) << c.text;
    // The expectation above does not stop the test, so number is checked again before it is
    // dereferenced.
    if (c.ok && number) {
      EXPECT_EQ(*number, c.value) << c.text;
    }
  }
}

TEST(JsonFields, MissingWrongTypeAndNull) {
  auto doc = json::parse(R"({"s":"text","n":7,"neg":-7,"z":null,"o":{}})");
  ASSERT_TRUE(doc);

  EXPECT_EQ(json::string_field(*doc, "s").value_or(""), "text");
  EXPECT_FALSE(json::string_field(*doc, "n"));
  EXPECT_FALSE(json::string_field(*doc, "z"));
  EXPECT_FALSE(json::string_field(*doc, "absent"));

  EXPECT_EQ(json::u64_field(*doc, "n").value_or(0), 7u);
  EXPECT_FALSE(json::u64_field(*doc, "neg"));
  EXPECT_FALSE(json::u64_field(*doc, "s"));
  EXPECT_FALSE(json::u64_field(*doc, "absent"));

  auto o = json::field(*doc, "o");
  ASSERT_TRUE(o);
  EXPECT_TRUE((*o)->is_object());
  EXPECT_TRUE(json::field(*doc, "z"));  // present: the caller judges null
  EXPECT_FALSE(json::field(*doc, "absent"));

  // Here an explicit null counts as absent, unlike json::field, which reports it as present.
  EXPECT_EQ(json::optional_field(*doc, "z"), nullptr);
  EXPECT_EQ(json::optional_field(*doc, "absent"), nullptr);
  ASSERT_NE(json::optional_field(*doc, "n"), nullptr);
  EXPECT_EQ(*json::optional_field(*doc, "n"), 7);
}

TEST(JsonFields, NonObjectHasNoFields) {
  for (const char* text : {"[1]", "\"s\"", "3", "null"}) {
    auto doc = json::parse(text);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(json::field(*doc, "a")) << text;
    EXPECT_FALSE(json::string_field(*doc, "a")) << text;
    EXPECT_FALSE(json::u64_field(*doc, "a")) << text;
    EXPECT_EQ(json::optional_field(*doc, "a"), nullptr) << text;
  }
}

TEST(JsonWrite, CompactInInsertionOrder) {
  json::Ordered record;
  record["code"] = "c\"d";
  record["port"] = 50000;
  record["list"] = {1, 2};
  // The keys are deliberately out of alphabetical order, so sorting them would change the expected
  // text.
  record["nested"] = {{"z", true}, {"a", nullptr}};
  EXPECT_EQ(json::write(record), R"({"code":"c\"d","port":50000,"list":[1,2],"nested":{"z":true,"a":null}})");

  auto parsed = json::parse(" { \"b\" : [ 1 , 2 ] , \"a\" : \"\xC3\xA9\\n\" } ");
  ASSERT_TRUE(parsed);
  // A parsed json::Value comes out with its keys sorted, so b, a in the input becomes a, b. The
  // accented letter stays as raw UTF-8, while the newline is escaped again.
  EXPECT_EQ(json::write(*parsed), "{\"a\":\"\xC3\xA9\\n\",\"b\":[1,2]}");
}

TEST(JsonWrite, InvalidUtf8InBuiltValueDoesNotAbort) {
  // The byte 0xFF can never occur in UTF-8, and the strict parser would refuse it, so write has to
  // put something valid in its place.
  json::Value value = std::string("a\xFF");
  std::string text = json::write(value);
  EXPECT_TRUE(json::parse(text)) << "written text must read back";
}

}  // namespace
