#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "search/search_io.h"

namespace isci {

// Passes a search's report on to `sink` and counts its found lines; once `max` of them have
// gone, in all rows together, it passes on no more and wants no more but the context after the
// last one (as grep -m prints its trailing context), or nothing when `sink` wanted no more of
// the row.
class LineLimit : public ReportSink {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // Stops after `max` found lines; kNone never stops.
  LineLimit(ReportSink& sink, std::size_t max) noexcept : sink_(sink), max_(max) {}

  void startReport() override { sink_.startReport(); }
  void addMarker(std::string_view marker) override { sink_.addMarker(marker); }
  Next addFound(const FoundLine& found) override;
  void addContext(const ContextLine& context) override { sink_.addContext(context); }
  void finish() noexcept override { sink_.finish(); }

  // The found lines passed on so far.
  std::size_t found() const noexcept { return found_; }

 private:
  ReportSink& sink_;
  std::size_t max_;
  std::size_t found_ = 0;
};

}  // namespace isci
