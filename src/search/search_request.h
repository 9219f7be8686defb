#pragma once

#include <string>

#include "search/term_rules.h"

namespace isci {

// The eleven inputs of one search, each text taken exactly as the operator typed it.
struct SearchRequest {
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  std::string table;
  std::string memoField;
  std::string returnField;
  std::string orderBy;
  std::string condition1;
  std::string condition2;
  bool trimLine = true;
  TermRules termRules;  // not one of the eleven: the window never changes it
};

// What a search connects with: the four login values of a request.
struct Login {
  std::string server;
  std::string database;
  std::string user;
  std::string password;
};

// Returns the request's server, database, user and password.
Login loginOf(const SearchRequest& request);

// Lower-cases both search terms in place, as they are written back to their boxes; patterns
// stay as typed, since their escapes (\W against \w) depend on case.
void normaliseTerms(SearchRequest& request);

// Returns the one SELECT statement a search sends; the terms never reach it.
std::string queryText(const SearchRequest& request);

}  // namespace isci
