/*
 * Supplies the backend for an embedded SQLite database kept in a temporary directory of its own.
 * The start-up request is pointed at the database file, statements run through raw ODBC on that
 * same request, and the files go when the single instance is destroyed at exit.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "search/start_up.h"
#include "support/backend.h"
#include "support/raw_odbc.h"

namespace testsupport {

namespace {

// An embedded database in a file of its own; DATABASE= names the file.
class SqliteBackend : public Backend {
 public:
  SqliteBackend() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char dir[] = "/tmp/isci-sqlite-XXXXXX";
    file_ = std::string(mkdtemp(dir)) + "/msVelmora.db";
  }
  ~SqliteBackend() override {
    // rmdir removes only an empty directory, so both databases are unlinked first.
    unlink(file_.c_str());
    unlink(otherDatabase().c_str());
    rmdir(file_.substr(0, file_.rfind('/')).c_str());
  }
  std::string name() const override { return "sqlite"; }
  isci::SearchRequest request() const override {
    isci::SearchRequest r = isci::startUpRequest();
    r.database = file_;
    return r;
  }
  void exec(const std::vector<std::string>& statements) const override {
    rawExec(connectionStringFor(request()), statements);
  }
  std::string table(const std::string& base) const override { return base; }
  std::string keyExpression() const override { return "Kljuc || '-' || Poz"; }
  std::string otherDatabase() const override {
    return file_.substr(0, file_.rfind('/')) + "/other.db";
  }

 private:
  std::string file_;
};

}  // namespace

const Backend& backend() {
  static SqliteBackend instance;
  return instance;
}

}  // namespace testsupport
