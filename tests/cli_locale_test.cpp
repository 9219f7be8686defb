// Texts intact whatever the locale: isci-cli run in locales whose character set is not UTF-8
// (the C locale of cron jobs and services, and a Latin-2 locale the C library can load) finds a
// term outside ASCII and prints its line byte for byte as in C.UTF-8, on every backend. FreeTDS
// would convert texts to the locale's character set, and psqlODBC would ask the server for
// the one in the locale's name.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;

class CliLocaleTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts({{"K", 1, "select x\nwhere šola = 'Osnovna šola Velmora'"}});
  }

  static testsupport::CliResult search(const std::string& locale) {
    const isci::SearchRequest r = backend().request();
    return testsupport::runCli(
        {"-S", r.server, "-d", r.database, "-U", r.user,
         "--return-field=" + backend().keyExpression(), "šola"},
        r.password, {"LC_ALL=" + locale, "LOCPATH=" ISCI_TEST_LOCALES, "LANG", "LC_CTYPE"});
  }
};

TEST_P(CliLocaleTest, FindsAndPrintsTextsOutsideAsciiAsInUtf8) {
  const testsupport::CliResult utf8 = search("C.UTF-8");
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  ASSERT_NE(utf8.out.find("K-1 ==== Line: 2 ====> where šola = 'Osnovna šola Velmora'\n"),
            std::string::npos)
      << utf8.out;

  const testsupport::CliResult cli = search(GetParam());
  EXPECT_EQ(cli.status, 0) << cli.err;
  EXPECT_EQ(cli.out, utf8.out);
  EXPECT_EQ(cli.err, "");
}

INSTANTIATE_TEST_SUITE_P(Locales, CliLocaleTest, testing::Values("C", "POSIX", "sl_SI.ISO-8859-2"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
