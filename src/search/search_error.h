#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace isci {

// A failure of the database a search runs on. The database may have said more than its first
// message, which is what() and what an error box shows; a front end that can show more lines
// shows them all.
class DatabaseFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // Every message the failure carries, what() first.
  virtual std::vector<std::string> messages() const { return {what()}; }
};

}  // namespace isci
