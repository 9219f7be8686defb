/*
 * Builds a row's key and text by computation, with nothing stored between calls, so rows can be
 * made in any order. rowText seeds one Random, draws a case style, writes a header line and has
 * appendLine add the others from the same generator. The order and number of draws are thus part
 * of the result: an added or moved draw changes the text that follows it.
 */
#include "bench/row_text.h"

#include <array>
#include <cstdio>

namespace bench {

namespace {

// splitmix64: a small generator whose whole state is one number, so each row seeds its own.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Unsigned arithmetic wraps by definition, so a seed gives the same sequence on every platform.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 12> kTables = {
    "Narocila",       "NarocilaPostavke", "Kupci",     "Artikli", "Zaloga",    "Racuni",
    "RacuniPostavke", "Dobavitelji",      "Skladisca", "Cenik",   "Partnerji", "Dokumenti"};
// "Zaloga" must stay out of this list: a column can be followed by "_" and a number, and
// "Zaloga_42" would match kRarePattern outside the rare lines. As a table name it is followed by a
// space.
constexpr std::array<std::string_view, 16> kColumns = {
    "Kljuc", "Poz",          "Datum",      "Status",      "Znesek", "Kolicina", "Cena",   "Opis",
    "Naziv", "SifraArtikla", "SifraKupca", "DatumDobave", "Popust", "DDV",      "Valuta", "Opomba"};
constexpr std::array<std::string_view, 6> kAliases = {"a", "b", "np", "k", "r", "z"};
constexpr std::array<std::string_view, 8> kValues = {"OPEN",       "ZAPRT",     "EUR", "V delu",
                                                     "2019-01-01", "Ljubljana", "0",   "Preklican"};
constexpr std::array<std::string_view, 6> kNotes = {
    "Popravek za mesecno porocilo", "NE SPREMINJAJ brez dogovora", "Prenos iz starega sistema",
    "Izracun popusta po kupcu",     "Uporablja nocni izvoz",       "Zacasno, do konca leta"};
constexpr std::array<std::string_view, 5> kIndents = {"", "  ", "    ", "        ", "\t"};
constexpr std::array<std::string_view, 3> kStornoSpellings = {"StornoDatum", "STORNODATUM",
                                                              "stornoDatum"};

// Keywords in the case style of one row: upper, lower or capitalised.
std::string keyword(std::string_view word, std::size_t style) {
  // The word must come in upper case, since letters are only ever lowered. Style 0 keeps it, 1
  // lowers it all, and 2 keeps a letter at the start or after a space: " WITH (NOLOCK)" becomes "
  // With (nolock)".
  std::string out(word);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const bool upper = style == 0 || (style == 2 && (i == 0 || out[i - 1] == ' '));
    if (c >= 'A' && c <= 'Z' && !upper) out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void appendLine(std::string& out, Random& random, std::size_t style) {
  // These six draws are made for every line, even where its kind leaves some unused, and each has
  // its own statement so that their order is fixed.
  const std::string_view indent = random.pick(kIndents);
  const std::string_view a = random.pick(kAliases);
  const std::string_view b = random.pick(kAliases);
  const std::string_view c = random.pick(kColumns);
  const std::string_view d = random.pick(kColumns);
  const std::string_view t = random.pick(kTables);
  std::string line(indent);
  auto add = [&line](std::string_view piece) { line.append(piece); };
  // A row makes about 39 of these draws, so roughly one row in five holds the rare term.
  if (random.below(200) == 0) {
    add(keyword("AND ", style)), add(a), add("."), add(random.pick(kStornoSpellings));
    add(keyword(" IS NULL", style));
  } else {
    switch (random.below(10)) {
      case 0:
        add(keyword("SELECT ", style)), add(a), add("."), add(c), add(", "), add(b), add(".");
        add(d), add(", "), add(a), add("."), add(d);
        break;
      case 1:
        add(keyword("ISNULL(", style)), add(a), add("."), add(c), add(", 0)");
        add(keyword(" AS ", style)), add(c), add("_");
        add(std::to_string(random.below(100))), add(",");
        break;
      case 2:
        add(keyword("FROM ", style)), add("dbo."), add(t), add(" "), add(a);
        add(keyword(" WITH (NOLOCK)", style));
        break;
      case 3:
        add(keyword("LEFT JOIN ", style)), add(t), add(" "), add(b), add(keyword(" ON ", style));
        add(b), add("."), add(c), add(" = "), add(a), add("."), add(c);
        break;
      case 4:
        add(keyword("WHERE ", style)), add(a), add("."), add(c), add(" = '");
        add(random.pick(kValues)), add("'"), add(keyword(" AND ", style)), add(b), add(".");
        add(d), add(keyword(" IS NOT NULL", style));
        break;
      case 5:
        add(keyword("AND ", style)), add(a), add("."), add(d), add(" >= :"), add(d);
        add(keyword(" OR ", style)), add(a), add("."), add(d), add(keyword(" IS NULL", style));
        break;
      case 6:
        add("-- "), add(random.pick(kNotes));
        break;
      case 7:
        add(keyword("GROUP BY ", style)), add(a), add("."), add(c), add(", "), add(a), add(".");
        add(d);
        break;
      case 8:
        add(keyword("ORDER BY ", style)), add(a), add("."), add(c), add(keyword(" DESC", style));
        break;
      default:
        // Drops the indent too, leaving only the CR LF.
        line.clear();  // an empty line between the statement's parts
        break;
    }
  }
  out.append(line);
  out.append("\r\n");
}

}  // namespace

std::string rowKljuc(std::uint64_t row) {
  char key[24];
  // Row 12345 gives POR001234, with 6 from rowPoz. Six digits are a minimum: the largest row
  // number needs 19, which still fits with the prefix and the NUL.
  std::snprintf(key, sizeof key, "POR%06llu", static_cast<unsigned long long>(row / 10));
  return key;
}

int rowPoz(std::uint64_t row) { return static_cast<int>(row % 10) + 1; }

void rowText(std::uint64_t row, std::string& out) {
  // The odd multiplier gives different rows different seeds, even when the product wraps.
  Random random(row * 7919 + 1);
  const std::size_t style = random.below(3);
  out.clear();
  out.append("-- Avtor: ").append(random.pick(kColumns)).append(", verzija ");
  out.append(std::to_string(random.below(20) + 1)).append("\r\n");
  // 36 to 44 lines counting the header, hence the loop's start at 1.
  const std::size_t lines = 36 + random.below(9);
  for (std::size_t n = 1; n < lines; ++n) appendLine(out, random, style);
}

}  // namespace bench
