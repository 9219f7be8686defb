#pragma once

#include <initializer_list>
#include <string_view>

namespace odbc {

// Makes the texts the drivers hand over UTF-8 whatever the environment's locale says: takes
// LC_CTYPE from the environment and, where its character set is not UTF-8, switches it to the
// first of `locales` that can be had, in the process and in its environment. Where none can, says
// so on standard error after "`program`: ". Call before any ODBC call and before other threads
// start.
void useUtf8Texts(std::string_view program, std::initializer_list<const char*> locales = {
                                                "C.UTF-8", "C.utf8", "en_US.UTF-8"});

}  // namespace odbc
