#pragma once

#include <string>
#include <string_view>

#include "search/search_io.h"

namespace isci {

// Hands everything on to another sink, each found or context line's key led by a prefix, as
// grep leads each line with its file's name when it reads several files.
class KeyPrefixSink : public ReportSink {
 public:
  // Passes to `inner`, prefixing keys with `prefix`.
  KeyPrefixSink(ReportSink& inner, std::string prefix)
      : inner_(inner), prefix_(std::move(prefix)) {}

  void startReport() override { inner_.startReport(); }
  void addMarker(std::string_view marker) override { inner_.addMarker(marker); }
  Next addFound(const FoundLine& found) override;
  void addContext(const ContextLine& context) override;
  void finish() noexcept override { inner_.finish(); }

 private:
  // `key` led by the prefix, valid until the next call.
  std::string_view prefixed(std::string_view key);

  ReportSink& inner_;
  std::string prefix_;
  std::string key_;
};

}  // namespace isci
