// Long values read piece by piece from a simulated driver of every kind: exact totals, no
// totals or a total only at first; full pieces, pieces a few bytes short, or pieces that stop
// before a character that would not fit, delivering nothing when the room is narrower than it.
// The pieces handed on must join into the value whole, or, for character data holding a NUL,
// whole up to that NUL, where its text ends anyway; only the last is marked last, and the
// buffer stays two pieces wide.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "odbc/long_value.h"
#include "odbc/value_text.h"
#include "support/fake_piece_driver.h"

using testsupport::FakeDriver;
using testsupport::Fill;
using testsupport::Indicator;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "long_value_fuzz: %s read wrongly\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto style = static_cast<Indicator>(in.ConsumeIntegralInRange(0, 2));
  const bool terminated = in.ConsumeBool();
  auto fill = static_cast<Fill>(in.ConsumeIntegralInRange(0, 2));
  // Drivers end a piece early only so as not to split a character: by three bytes at most.
  const std::size_t shortBy = in.ConsumeIntegralInRange<std::size_t>(0, 3);
  const std::size_t blobSize = in.ConsumeIntegralInRange<std::size_t>(1, 64);
  // Binary data is never converted: only a driver that reports the remaining length is taken
  // to end a binary piece early, since nothing else could tell where it ended.
  if (!terminated && style != Indicator::ExactTotal) fill = Fill::Full;
  std::string value = in.ConsumeRemainingBytesAsString();
  // Without a remaining length, only the NUL the driver ends a piece with tells where it ended,
  // and a NUL of the value's own among a piece's last bytes would look the same; the text ends at
  // such a NUL anyway. Those values are left out here.
  if (terminated && style != Indicator::ExactTotal)
    for (char& c : value)
      if (c == '\0') c = '\1';

  FakeDriver driver(value, style, terminated, fill, shortBy);
  std::vector<char> buffer;
  std::string out;
  bool ended = false;
  const std::optional<std::size_t> length =
      odbc::readLongValue(std::ref(driver), blobSize, terminated, buffer,
                          [&](std::string_view piece, bool last) {
                            if (ended || (piece.empty() && !last))
                              fail("a piece after the last, or an empty one");
                            out.append(piece);
                            ended = last;
                          },
                          {2, 1});
  if (!length || *length != out.size() || !ended) fail("the length or the end of the value");
  if (buffer.size() > 2 * (std::max<std::size_t>(blobSize, 4) + 1)) fail("the buffer's size");
  const bool whole = terminated ? odbc::untilNul(out) == odbc::untilNul(value) : out == value;
  if (!whole) fail("the bytes");
  return 0;
}
