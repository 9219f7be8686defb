#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "search/search_io.h"

namespace isci {

// The words that say a NUL byte at `offset` ended the text of the row keyed `key` early.
std::string nulCutText(std::string_view key, std::size_t offset);

// Hands a search's report on to another sink, and says on `err` of every row whose text a NUL
// byte ended while more of the value followed, since the lines after it were never searched,
// as grep says that a file it took for binary matches.
class NulNotices : public ReportSink {
 public:
  // Each line on `err` is led by `lead`, as the run's other lines there are.
  NulNotices(ReportSink& inner, std::FILE* err, std::string lead)
      : inner_(inner), err_(err), lead_(std::move(lead)) {}

  void startReport() override { inner_.startReport(); }
  void addMarker(std::string_view marker) override { inner_.addMarker(marker); }
  Next addFound(const FoundLine& found) override { return inner_.addFound(found); }
  void addContext(const ContextLine& context) override { inner_.addContext(context); }
  bool wantsNulCuts() const override { return true; }
  void addNulCut(const NulCut& cut) override;
  void finish() noexcept override { inner_.finish(); }

 private:
  ReportSink& inner_;
  std::FILE* err_;
  std::string lead_;
};

}  // namespace isci
