// gen_rows: writes the benchmark table as CSV (Kljuc, Poz, SQLExp) and the same texts one
// after the other in a plain file, the bytes that grep reads; prints the rare, the absent and
// the every-row term and the rare and the absent pattern on one line.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/csv_field.h"
#include "bench/row_text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROWS CSV_FILE TEXT_FILE\n", argv[0]);
    return 2;
  }
  const unsigned long long rows = std::strtoull(argv[1], nullptr, 10);
  std::FILE* csv = std::fopen(argv[2], "wb");
  std::FILE* texts = std::fopen(argv[3], "wb");
  if (!csv || !texts) {
    std::perror("gen_rows");
    return 2;
  }
  std::string text;
  for (unsigned long long row = 0; row < rows; ++row) {
    bench::rowText(row, text);
    std::fprintf(csv, "%s,%d,", bench::rowKljuc(row).c_str(), bench::rowPoz(row));
    bench::writeCsvField(csv, text);
    std::fputs("\r\n", csv);
    std::fwrite(text.data(), 1, text.size(), texts);
  }
  if (std::fclose(csv) != 0 || std::fclose(texts) != 0) {
    std::perror("gen_rows");
    return 2;
  }
  for (std::string_view term : {bench::kRareTerm, bench::kAbsentTerm, bench::kEveryRowTerm,
                                 bench::kRarePattern, bench::kAbsentPattern})
    std::printf("%.*s%c", static_cast<int>(term.size()), term.data(),
                term == bench::kAbsentPattern ? '\n' : ' ');
  return 0;
}
