#pragma once

#include <string_view>

#include "search/search_io.h"

class TForm1;

namespace isci {

// The window's boxes as the source of a search: texts are read and written as UTF-8 bytes.
class FormRequestSource : public RequestSource {
 public:
  explicit FormRequestSource(TForm1& form) : form_(form) {}

  SearchRequest request() const override;
  void writeTerms(std::string_view condition1, std::string_view condition2) override;

 private:
  TForm1& form_;
};

}  // namespace isci
