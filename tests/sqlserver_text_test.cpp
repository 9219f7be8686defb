// SQL Server's character sets through its driver: texts in code-page-1250 varchar columns and in
// UCS-2 nvarchar(max) columns reach the search as UTF-8, whole however long, and a Slovenian term
// finds them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

using testsupport::kBegin;
using testsupport::kEnd;

// The driver converts UCS-2 to UTF-8 a piece at a time, and a piece may stop short of its buffer
// rather than split a character: every line here has two-byte characters in it.
TEST(SqlServerText, A200KilobyteUnicodeTextIsReadWholeAndItsLastLineFound) {
  REQUIRE_BACKEND();
  std::string text;
  int lines = 0;
  while (text.size() < 200 * 1024)
    text += "Vrstica " + std::to_string(++lines) + ": čaša, šola, žaba in đak ob cesti\r\n";
  text += "KONEC: zadnja vrstica, že tu.";
  testsupport::createStoredTexts({{"DOLGO", 1, text}});

  testsupport::Session session;
  session.connect(backend().request());
  session.stmt.setSql("select SQLExp as SQLExp__nvarchar_max from RunSQLPost");
  session.stmt.execute();
  ASSERT_TRUE(session.stmt.fetchNext());
  EXPECT_EQ(session.stmt.columnText(1), text);
  session.stmt.close();

  isci::SearchRequest r = backend().request();
  r.memoField = "SQLExp as SQLExp__nvarchar_max";
  r.condition1 = "KONEC";
  r.condition2 = "že";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  session.search(source, pane);
  EXPECT_EQ(pane.lines, (Lines{kBegin,
                               "DOLGO-1 ==== Line: " + std::to_string(lines + 1) +
                                   " ====> KONEC: zadnja vrstica, že tu.",
                               kEnd}));
}

// The text column comes as varchar with a code-page-1250 collation, as Slovenian texts are kept.
TEST(SqlServerText, ACodePage1250TextIsFoundByItsTermAndPrintedInUtf8) {
  REQUIRE_BACKEND();
  testsupport::createStoredTexts({{"SOLA", 1, "select * from Šola\r\nwhere ime = 'šola'"}});
  const isci::SearchRequest r = backend().request();
  const testsupport::CliResult cli =
      testsupport::runCli({"-S", r.server, "-d", r.database, "-U", r.user, "šola"}, r.password);
  EXPECT_EQ(cli.status, 0) << cli.err;
  EXPECT_EQ(cli.out, kBegin + "\nSOLA-1 ==== Line: 2 ====> where ime = 'šola'\n" + kEnd + "\n");
}

}  // namespace
