// The locale both front ends set up before any ODBC call: UTF-8 in the process and in its
// environment, whatever the environment said, or a warning that names the cause and the fix.

#include "odbc/utf8_texts.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets locale variables for one test, and puts them and LC_CTYPE back afterwards.
class Utf8TextsTest : public testing::Test {
 protected:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LC_TIME", "LANG"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
    ctype_ = std::setlocale(LC_CTYPE, nullptr);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    std::setlocale(LC_CTYPE, ctype_.c_str());
  }

  static std::string variable(const char* name) {
    const char* value = getenv(name);
    return value ? value : "(unset)";
  }
  static std::string codeset() { return nl_langinfo(CODESET); }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
  std::string ctype_;
};

// LC_ALL would override the LC_CTYPE that libraries such as psqlODBC read again at connect; the
// other categories keep the locale they had.
TEST_F(Utf8TextsTest, SwitchesAnAsciiLocaleToUtf8InTheProcessAndItsEnvironment) {
  setenv("LC_ALL", "C", 1);
  setenv("LC_TIME", "sl_SI.UTF-8", 1);
  odbc::useUtf8Texts("t");
  EXPECT_EQ(codeset(), "UTF-8");
  EXPECT_EQ(variable("LC_CTYPE"), "C.UTF-8");
  EXPECT_EQ(variable("LC_ALL"), "(unset)");
  EXPECT_EQ(variable("LANG"), "C");
  EXPECT_EQ(variable("LC_TIME"), "C");
  std::setlocale(LC_CTYPE, "C");
  std::setlocale(LC_CTYPE, "");
  EXPECT_EQ(codeset(), "UTF-8") << "what the environment now says";
}

TEST_F(Utf8TextsTest, LeavesAUtf8LocaleAsItIs) {
  setenv("LANG", "C.UTF-8", 1);
  odbc::useUtf8Texts("t");
  EXPECT_EQ(codeset(), "UTF-8");
  EXPECT_EQ(variable("LC_CTYPE"), "(unset)");
  EXPECT_EQ(variable("LANG"), "C.UTF-8");
}

TEST_F(Utf8TextsTest, WarnsWhereNoUtf8LocaleCanBeHad) {
  setenv("LC_ALL", "C", 1);
  testing::internal::CaptureStderr();
  odbc::useUtf8Texts("isci-cli", {"no_such_locale.UTF-8"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "isci-cli: warning: the locale's character set is ANSI_X3.4-1968 and no UTF-8 locale "
            "could be set: text that is not ASCII may arrive from the driver as \"?\"; install "
            "the C.UTF-8 locale or set LC_ALL to a UTF-8 one\n");
  EXPECT_EQ(codeset(), "ANSI_X3.4-1968");
  EXPECT_EQ(variable("LC_ALL"), "C");
  EXPECT_EQ(variable("LC_CTYPE"), "(unset)");
}

}  // namespace
