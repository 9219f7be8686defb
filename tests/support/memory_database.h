#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/search_database.h"

namespace testsupport {

// A database held in memory: one result of rows, each a key and a text (either may be NULL).
// It records what a search asks of it, from whichever thread, and can be made to fail at any
// step.
class MemoryDatabase : public isci::SearchDatabase {
 public:
  using Row = std::vector<std::optional<std::string>>;
  enum class Step { Reconnect, Execute, NextRow, CloseStatement };

  explicit MemoryDatabase(std::vector<Row> rows) : rows_(std::move(rows)) {}

  // Makes `step` throw; for NextRow, the move to row `row` (from 1, or one past the last).
  void failAt(Step step, std::size_t row = 1) {
    failStep_ = step;
    failRow_ = row;
  }

  void reconnect(const isci::Login& login) override {
    record("reconnect " + login.server + "/" + login.database + "/" + login.user);
    failIf(Step::Reconnect, "reconnect");
  }
  void execute(const std::string& sql) override {
    record("execute " + sql);
    failIf(Step::Execute, "execute");
    current_ = 0;
  }
  bool nextRow() override {
    record("next");
    if (failStep_ == Step::NextRow && current_ + 1 == failRow_) throw std::runtime_error("next");
    const std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == rows_.size()) return false;
    ++current_;
    return true;
  }
  std::string_view columnText(int number) override {
    record("column " + std::to_string(number));
    const Row& row = rows_.at(current_ - 1);
    if (number < 1 || static_cast<std::size_t>(number) > row.size()) return {};
    const std::optional<std::string>& value = row[static_cast<std::size_t>(number) - 1];
    return value ? std::string_view(*value) : std::string_view();
  }
  void closeStatement() override {
    record("close");
    failIf(Step::CloseStatement, "close");
  }

  // What was asked, in order; read it once the search has ended.
  std::vector<std::string> calls;

  // The rows moved to so far; may be read while a search runs.
  std::size_t rowsRead() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return current_;
  }

 private:
  void record(std::string call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back(std::move(call));
  }

  void failIf(Step step, const char* what) const {
    if (failStep_ == step) throw std::runtime_error(what);
  }

  std::vector<Row> rows_;
  std::size_t current_ = 0;
  std::optional<Step> failStep_;
  std::size_t failRow_ = 0;
  std::mutex mutex_;
};

}  // namespace testsupport
