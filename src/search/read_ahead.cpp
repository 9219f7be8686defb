#include "search/read_ahead.h"

#include <chrono>
#include <utility>

namespace isci {

namespace {

// How far the reading may run ahead (kAheadRows rows, or so many bytes of text, whichever comes
// first; one row is always let through, however long). Once held back, it goes on when the
// search has taken half of them.
constexpr std::size_t kAheadRows = ReadAheadDatabase::kAheadRows;
constexpr std::size_t kAheadBytes = 4 << 20;

// A search that has run out of rows is woken for a batch of this many, or after this long
// with what there is: a wake-up for every row would cost more than reading the row.
constexpr std::size_t kBatchRows = 64;
constexpr auto kBatchWait = std::chrono::milliseconds(2);

// A buffer that grew past this for one long value is let go once the value is done with.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

void release(ColumnText& column) {
  if (column.buffer.capacity() > kKeptBufferBytes) std::vector<char>().swap(column.buffer);
}

}  // namespace

void ReadAheadDatabase::reconnect(const Login& login) {
  stopReading();
  inner_.reconnect(login);
}

void ReadAheadDatabase::execute(const std::string& sql) {
  stopReading();
  inner_.execute(sql);
  ended_ = false;
  stopping_ = false;
  failure_ = nullptr;
  reader_ = std::thread(&ReadAheadDatabase::readRows, this);
}

bool ReadAheadDatabase::nextRow() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (current_) recycle(std::move(current_));
  while (ready_.empty() && !ended_) {
    searchWaiting_ = true;
    rowReady_.wait_for(lock, kBatchWait, [this] { return ended_ || batchReady(); });
    searchWaiting_ = false;
  }
  if (ready_.empty()) {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return false;
  }
  current_ = std::move(ready_.front());
  ready_.pop_front();
  readyBytes_ -= current_->key.text.size() + current_->text.text.size();
  if (readerWaiting_ && !heldBack(kAheadRows / 2, kAheadBytes / 2)) roomFreed_.notify_one();
  return true;
}

std::string_view ReadAheadDatabase::columnText(int number) {
  if (!current_) return {};
  if (number == 1) return current_->key.text;
  if (number == 2) return current_->text.text;
  return {};
}

void ReadAheadDatabase::closeStatement() {
  stopReading();
  inner_.closeStatement();
}

void ReadAheadDatabase::readRows() noexcept {
  for (;;) {
    std::unique_ptr<Row> row;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (heldBack(kAheadRows, kAheadBytes)) {
        readerWaiting_ = true;
        roomFreed_.wait(lock,
                        [this] { return stopping_ || !heldBack(kAheadRows / 2, kAheadBytes / 2); });
        readerWaiting_ = false;
      }
      if (stopping_) return;
      if (spare_.empty()) {
        row = std::make_unique<Row>();
      } else {
        row = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    bool more = false;
    try {
      more = inner_.nextRow();
      if (more) {
        inner_.takeColumnText(1, row->key);
        inner_.takeColumnText(2, row->text);
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      if (more) {
        readyBytes_ += row->key.text.size() + row->text.text.size();
        ready_.push_back(std::move(row));
        if (searchWaiting_ && batchReady()) rowReady_.notify_one();
      } else {
        ended_ = true;
      }
    } catch (...) {
      more = false;
      const std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      ended_ = true;
    }
    if (!more) {
      rowReady_.notify_one();
      return;
    }
  }
}

void ReadAheadDatabase::stopReading() noexcept {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomFreed_.notify_one();
  reader_.join();
  while (!ready_.empty()) {
    recycle(std::move(ready_.front()));
    ready_.pop_front();
  }
  if (current_) recycle(std::move(current_));
  readyBytes_ = 0;
}

bool ReadAheadDatabase::heldBack(std::size_t rows, std::size_t bytes) const {
  return !ready_.empty() && (ready_.size() >= rows || readyBytes_ >= bytes);
}

bool ReadAheadDatabase::batchReady() const {
  return ready_.size() >= kBatchRows || readyBytes_ >= kAheadBytes / 2;
}

void ReadAheadDatabase::recycle(std::unique_ptr<Row> row) {
  release(row->key);
  release(row->text);
  spare_.push_back(std::move(row));
}

}  // namespace isci
