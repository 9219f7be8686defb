/*
 * Builds a title by narrowing a path.
 */
#include "app/app_title.h"

#include "search/lower_case.h"

namespace isci {

std::string applicationTitle(std::string_view path) {
  // Without a slash, npos + 1 wraps to 0 and keeps everything.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  if (name.empty()) return {};
  return name.front() + lowerAscii(name.substr(1));
}

}  // namespace isci
