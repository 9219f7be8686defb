#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/signal_watch.h"
#include "search/search_database.h"

namespace isci {

// Thrown before a step of a search that a signal has asked to stop.
class SearchInterrupted : public std::runtime_error {
 public:
  SearchInterrupted() : std::runtime_error("search interrupted") {}
};

// A search's database that ends the search once a signal has come, before each step that would
// ask the server for more: a step taken locally (a row the driver holds already) cannot be
// cancelled on the server.
class InterruptibleDatabase : public SearchDatabase {
 public:
  InterruptibleDatabase(SearchDatabase& database, const SignalWatch& watch) noexcept
      : database_(database), watch_(watch) {}

  void reconnect(const Login& login) override {
    stopIfSignalled();
    database_.reconnect(login);
  }
  void execute(const std::string& sql) override {
    stopIfSignalled();
    database_.execute(sql);
  }
  bool nextRow() override {
    stopIfSignalled();
    return database_.nextRow();
  }
  std::string_view columnText(int number) override { return database_.columnText(number); }
  void closeStatement() override { database_.closeStatement(); }

 private:
  void stopIfSignalled() const {
    if (watch_.signal() != 0) throw SearchInterrupted();
  }

  SearchDatabase& database_;
  const SignalWatch& watch_;
};

}  // namespace isci
