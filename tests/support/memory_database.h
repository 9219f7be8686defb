#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/search_database.h"

namespace testsupport {

// A database held in memory: one result of rows, each a key and a text (either may be NULL).
// It records what a search asks of it, and can be made to fail at any step.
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

  // The claim is not among the calls: it is what every search does first and last.
  void beginSearch() override {
    if (busy) throw std::runtime_error("busy");
    busy = true;
  }
  void endSearch() noexcept override { busy = false; }
  void reconnect(const isci::Login& login) override {
    calls.push_back("reconnect " + login.server + "/" + login.database + "/" + login.user);
    failIf(Step::Reconnect, "reconnect");
  }
  void execute(const std::string& sql) override {
    calls.push_back("execute " + sql);
    failIf(Step::Execute, "execute");
    current_ = 0;
  }
  bool nextRow() override {
    calls.push_back("next");
    if (failStep_ == Step::NextRow && current_ + 1 == failRow_) throw std::runtime_error("next");
    if (current_ == rows_.size()) return false;
    ++current_;
    return true;
  }
  std::string_view columnText(int number) override {
    calls.push_back("column " + std::to_string(number));
    return value(number);
  }
  // Cuts the value as pieceLengths says.
  void columnPieces(int number, isci::FunctionRef<void(std::string_view, bool)> piece) override {
    calls.push_back("pieces " + std::to_string(number));
    const std::string_view text = value(number);
    for (std::size_t at = 0, k = 0; at < text.size();) {
      const std::size_t length =
          std::min(pieceLengths.empty() ? text.size() : pieceLengths[k++ % pieceLengths.size()],
                   text.size() - at);
      piece(text.substr(at, length), markLast && at + length == text.size());
      at += length;
    }
  }
  std::optional<std::size_t> cutAtNul(int number) override {
    const auto cut = cutsAtNul.find(current_);
    if (number != 2 || cut == cutsAtNul.end()) return std::nullopt;
    return cut->second;
  }
  void closeStatement() override {
    calls.push_back("close");
    failIf(Step::CloseStatement, "close");
  }
  std::string dbmsName() override {
    calls.push_back("dbms name");
    return dbms;
  }
  void stop() noexcept override { calls.push_back("stop"); }
  void discardError(const std::exception& error) noexcept override {
    calls.push_back(std::string("discard ") + error.what());
  }

  std::vector<std::string> calls;
  bool busy = false;            // a search holds the database
  std::string dbms = "Memory";  // what dbmsName answers
  // The lengths columnPieces cuts a value into, taken in turn and over again, at least one of
  // them not 0 (none: the value whole); and whether it marks the last piece, as a driver that
  // learns of the end only after a piece does not.
  std::vector<std::size_t> pieceLengths;
  bool markLast = true;
  // The rows (from 1) whose text the database cut at a NUL itself, as a driver's short character
  // columns are, and the NUL's place: what cutAtNul answers for the text's column.
  std::map<std::size_t, std::size_t> cutsAtNul;

 private:
  std::string_view value(int number) const {
    const Row& row = rows_.at(current_ - 1);
    if (number < 1 || static_cast<std::size_t>(number) > row.size()) return {};
    const std::optional<std::string>& value = row[static_cast<std::size_t>(number) - 1];
    return value ? std::string_view(*value) : std::string_view();
  }

  void failIf(Step step, const char* what) const {
    if (failStep_ == step) throw std::runtime_error(what);
  }

  std::vector<Row> rows_;
  std::size_t current_ = 0;
  std::optional<Step> failStep_;
  std::size_t failRow_ = 0;
};

}  // namespace testsupport
