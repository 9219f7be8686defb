#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/search_database.h"

namespace isci {

// A database whose rows are read on a thread of their own, a few rows ahead of the search, so
// that reading the rows and matching them overlap on two processor cores. The inner database
// sees the same calls in the same order as without it; only the rows are read on the other
// thread, with the two columns a search reads handed over without a copy. Rows read ahead are
// held to a bounded number and size.
class ReadAheadDatabase : public SearchDatabase {
 public:
  // The most rows read ahead of the search.
  static constexpr std::size_t kAheadRows = 256;

  explicit ReadAheadDatabase(SearchDatabase& inner) : inner_(inner) {}
  ReadAheadDatabase(const ReadAheadDatabase&) = delete;
  ReadAheadDatabase& operator=(const ReadAheadDatabase&) = delete;
  // Stops reading, waiting for a row the inner database is reading to come in.
  ~ReadAheadDatabase() override { stopReading(); }

  void reconnect(const Login& login) override;
  void execute(const std::string& sql) override;
  // Waits for the next row; a failure to read it is thrown here, after the rows before it.
  bool nextRow() override;
  std::string_view columnText(int number) override;
  void closeStatement() override;

 private:
  struct Row {
    ColumnText key;   // column 1
    ColumnText text;  // column 2
  };

  void readRows() noexcept;
  // True when the rows waiting reach `rows` or their texts `bytes`; never when none wait.
  bool heldBack(std::size_t rows, std::size_t bytes) const;
  // True when enough rows wait to be worth waking the search for.
  bool batchReady() const;
  void stopReading() noexcept;
  void recycle(std::unique_ptr<Row> row);

  SearchDatabase& inner_;
  std::thread reader_;
  std::unique_ptr<Row> current_;  // the search's row

  std::mutex mutex_;
  std::condition_variable rowReady_;   // a row was read, or the reading ended
  std::condition_variable roomFreed_;  // the search took a row, or the reading is to stop
  std::deque<std::unique_ptr<Row>> ready_;
  std::vector<std::unique_ptr<Row>> spare_;
  std::size_t readyBytes_ = 0;
  bool ended_ = false;
  bool stopping_ = false;
  bool searchWaiting_ = false;  // the search waits for rows
  bool readerWaiting_ = false;  // the reading waits for room
  std::exception_ptr failure_;
};

}  // namespace isci
