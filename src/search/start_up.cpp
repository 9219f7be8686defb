/*
 * Builds the opening request over the struct's defaults, so user, password and condition2 stay
 * empty.
 */
#include "search/start_up.h"

namespace isci {

SearchRequest startUpRequest() {
  SearchRequest r;
  r.server = "(local)";
  r.database = "msVelmora";
  r.table = "RunSQLPost";
  r.memoField = "SQLExp";
  r.returnField = "Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje";
  r.orderBy = "Kljuc, Poz";
  r.condition1 = "fPogoj1";
  r.trimLine = true;
  return r;
}

}  // namespace isci
