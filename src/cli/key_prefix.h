#pragma once

#include <string>
#include <string_view>

#include "search/search_io.h"

namespace isci {

// Hands everything on to another sink, each found line's key led by a prefix, as grep leads
// each line with its file's name when it reads several files.
class KeyPrefixSink : public ReportSink {
 public:
  // Passes to `inner`, prefixing keys with `prefix`.
  KeyPrefixSink(ReportSink& inner, std::string prefix)
      : inner_(inner), prefix_(std::move(prefix)) {}

  void startReport() override { inner_.startReport(); }
  void addMarker(std::string_view marker) override { inner_.addMarker(marker); }
  Next addFound(const FoundLine& found) override;
  void finish() noexcept override { inner_.finish(); }

 private:
  ReportSink& inner_;
  std::string prefix_;
  std::string key_;
};

}  // namespace isci
