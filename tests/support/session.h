#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "odbc/errors.h"
#include "odbc/odbc_database.h"
#include "search/search_run.h"
#include "search/start_up.h"

namespace testsupport {

// Runs `work`, which must throw an Error, and returns a copy of what it threw; a test failure
// and nothing when it threw nothing.
template <typename Error = odbc::DatabaseError, typename Work>
std::optional<Error> thrown(Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "nothing was thrown";
  return std::nullopt;
}

// The database a front end owns, with its connection and statement at hand.
struct Session {
  odbc::OdbcDatabase database{std::string(isci::kDriverName)};
  odbc::Connection& db = database.connection();
  odbc::Statement& stmt = database.statement();

  // Runs one search on this connection.
  isci::SearchSummary search(isci::RequestSource& source, isci::ReportSink& sink) {
    return isci::runSearch(database, source, sink);
  }

  // Runs a search that must fail, lets the connection discard the error as a front end does
  // once it has reported it, and returns the error.
  template <typename Error = odbc::DatabaseError>
  std::optional<Error> failingSearch(isci::RequestSource& source, isci::ReportSink& sink) {
    try {
      search(source, sink);
    } catch (const Error& error) {
      database.discardError(error);
      return error;
    }
    ADD_FAILURE() << "the search succeeded";
    return std::nullopt;
  }

  // Connects with the login of `request`, for tests that work the statement directly.
  void connect(const isci::SearchRequest& request) {
    odbc::setLogin(db.settings, isci::loginOf(request));
    db.open();
  }
};

}  // namespace testsupport
