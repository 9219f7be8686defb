#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace odbc {

// What goes into a driver connection string, element by element. A search never names a data
// source: the driver and the attributes say everything.
struct ConnectionSettings {
  std::string userName;
  std::string password;
  std::string driver;
  std::vector<std::string> attributes;  // each "KEY=value", sent in this order
};

// Builds the string for SQLDriverConnect. Empty values are left out; other values go out as
// typed, except a login or password holding ";" or starting with "{", which is braced (with
// "}" doubled) so that the driver receives it whole.
std::string buildConnectionString(const ConnectionSettings& settings);

// Empty when `text`, sent as typed after "KEY=", leaves every value it opens with "{" closed by
// a "}" that ends the element; otherwise what is wrong, naming the piece of `text` concerned.
std::string braceFault(std::string_view text);

}  // namespace odbc
