#include "cli/term_warnings.h"

namespace isci {

std::vector<std::string> termWarnings(const SearchRequest& request) {
  std::vector<std::string> warnings;
  if (!request.trimLine) return warnings;
  // Trimming removes the spaces from each line before it is compared, but never from a term.
  const struct {
    const char* name;
    const std::string& term;
  } terms[] = {{"TERM1", request.condition1}, {"TERM2", request.condition2}};
  for (const auto& t : terms)
    if (t.term.find(' ') != std::string::npos)
      warnings.push_back("warning: " + std::string(t.name) + " \"" + t.term +
                         "\" holds a blank, which never matches while blanks are trimmed; "
                         "use --no-trim");
  return warnings;
}

}  // namespace isci
