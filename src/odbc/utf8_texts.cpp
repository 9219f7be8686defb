#include "odbc/utf8_texts.h"

#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace odbc {

namespace {

bool ctypeIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// The categories that LC_ALL overrides, LC_CTYPE aside.
constexpr const char* kOtherCategories[] = {
    "LC_COLLATE",        "LC_MESSAGES",    "LC_MONETARY", "LC_NUMERIC", "LC_TIME",     "LC_ADDRESS",
    "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_NAME",     "LC_PAPER",   "LC_TELEPHONE"};

// psqlODBC calls setlocale(LC_CTYPE, "") itself at every connect and asks the server for the
// character set named in the locale it gets, so the environment must name the UTF-8 one too.
// Every other category keeps the locale it resolved to: LC_ALL, which would override LC_CTYPE,
// is handed on to them and to LANG.
void pointEnvironmentAt(const char* locale) {
  if (const char* all = getenv("LC_ALL"); all && *all) {
    const std::string was = all;
    for (const char* category : kOtherCategories)
      if (getenv(category)) setenv(category, was.c_str(), 1);
    setenv("LANG", was.c_str(), 1);
    unsetenv("LC_ALL");
  }
  setenv("LC_CTYPE", locale, 1);
}

}  // namespace

// FreeTDS converts every text to the character set of the process's LC_CTYPE (nl_langinfo at
// connect) where freetds.conf names no client charset, and puts "?" for what that set lacks.
void useUtf8Texts(std::string_view program, std::initializer_list<const char*> locales) {
  std::setlocale(LC_CTYPE, "");
  if (ctypeIsUtf8()) return;
  const std::string codeset = nl_langinfo(CODESET);
  const std::string environment = std::setlocale(LC_CTYPE, nullptr);
  for (const char* locale : locales) {
    if (std::setlocale(LC_CTYPE, locale) && ctypeIsUtf8()) {
      pointEnvironmentAt(locale);
      return;
    }
  }
  std::setlocale(LC_CTYPE, environment.c_str());
  std::fprintf(stderr,
               "%.*s: warning: the locale's character set is %s and no UTF-8 locale could be "
               "set: text that is not ASCII may arrive from the driver as \"?\"; install the "
               "C.UTF-8 locale or set LC_ALL to a UTF-8 one\n",
               static_cast<int>(program.size()), program.data(), codeset.c_str());
}

}  // namespace odbc
