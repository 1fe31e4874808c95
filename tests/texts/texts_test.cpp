// The text table: every message in every language, with the arguments the
// German text takes, and the language switch.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "texts/texts.h"

namespace zandrel {
namespace {

// The printf conversions of `format` in order, each as its length and
// conversion ("llu", "s", "c", "llx"); flags, width and precision do not
// change the argument a conversion takes. More than two 'l' count as "ll":
// the second language writes "%llld" where German has "%lld", and the
// formatter reads both alike.
std::vector<std::string> Conversions(const char* format) {
  std::vector<std::string> found;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*' || *p == '.') ++p;
    std::string length;
    while (*p != '\0' && std::strchr("hlLzjt", *p) != nullptr) length += *p++;
    if (length.size() > 2 && length.find_first_not_of('l') == std::string::npos) length = "ll";
    found.push_back(length + (*p != '\0' ? std::string(1, *p) : std::string("<end>")));
    if (*p == '\0') break;
  }
  return found;
}

TEST(Texts, ConversionsAreReadAsTheFormatterReadsThem) {
  const struct {
    const char* format;
    std::vector<std::string> conversions;
  } cases[] = {
      {"plain", {}},
      {"100%% sicher", {}},
      {"%s%sDatei '%s', Offset 0x%llx", {"s", "s", "s", "llx"}},
      {"%llu,%llu %cByte", {"llu", "llu", "c"}},
      {"Было доступно %llld МБайт, %lld", {"lld", "lld"}},
      {"%-8.3f|%5d", {"f", "d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Conversions(c.format), c.conversions) << c.format;
}

TEST(Texts, EveryMessageExistsInEveryLanguageWithTheSameArguments) {
  for (int32_t i = 0; i < static_cast<int32_t>(MessageId::kCount); ++i) {
    const auto id = static_cast<MessageId>(i);
    const char* german = TextIn(id, Language::kGerman);
    ASSERT_NE(german, nullptr) << "message " << i;
    ASSERT_NE(*german, '\0') << "message " << i;
    for (int32_t l = 0; l < kLanguageCount; ++l) {
      const char* text = TextIn(id, static_cast<Language>(l));
      ASSERT_NE(text, nullptr) << "message " << i << ", language " << l;
      EXPECT_NE(*text, '\0') << "message " << i << ", language " << l;
      EXPECT_EQ(Conversions(text), Conversions(german)) << "message " << i << ", language " << l
                                                        << ":\n" << text << "\n" << german;
    }
  }
}

TEST(Texts, TheLanguageSwitchPicksTheColumn) {
  const int32_t saved = g_language;
  const MessageId id = MessageId::kAccessError;
  const struct {
    int32_t language;
    Language column;
  } cases[] = {{0, Language::kGerman},  {1, Language::kSecond}, {2, Language::kEnglish},
               {3, Language::kGerman}, {-1, Language::kGerman}};
  for (const auto& c : cases) {
    SetLanguage(c.language);
    EXPECT_EQ(g_language, c.language);
    EXPECT_EQ(LangText(id), TextIn(id, c.column)) << c.language;
    EXPECT_STREQ(LangText("de", "second"), c.column == Language::kSecond ? "second" : "de");
    EXPECT_STREQ(LangText("de", "second", "en"),
                 c.column == Language::kSecond ? "second" : c.column == Language::kEnglish ? "en" : "de");
  }
  SetLanguage(saved);
}

}  // namespace
}  // namespace zandrel
