// gen_long_value: writes a table of one row as CSV (Kljuc, Poz, SQLExp) whose text is the
// benchmark's row texts one after the other, cut to exactly BYTES bytes: one long stored text
// that is searched, and read by the bare fetch loop, as a whole.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/csv_field.h"
#include "bench/row_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BYTES CSV_FILE\n", argv[0]);
    return 2;
  }
  const unsigned long long bytes = std::strtoull(argv[1], nullptr, 10);
  std::string value, text;
  value.reserve(bytes);
  for (unsigned long long row = 0; value.size() < bytes; ++row) {
    bench::rowText(row, text);
    value.append(text);
  }
  value.resize(bytes);
  std::FILE* csv = std::fopen(argv[2], "wb");
  if (!csv) {
    std::perror("gen_long_value");
    return 2;
  }
  std::fputs("LONG,1,", csv);
  bench::writeCsvField(csv, value);
  std::fputs("\r\n", csv);
  if (std::fclose(csv) != 0) {
    std::perror("gen_long_value");
    return 2;
  }
  return 0;
}
