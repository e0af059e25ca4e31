/*
 * Turns values into the text the store and its feed use: rows into UTF-8, times, UUIDs and run
 * ends into fixed forms. ParseUuid reads back what UuidText writes, and ResultFeedId builds on
 * UuidText.
 */
#include "store/stored_values.h"

#include <cstdio>

#include "search/ascii.h"
#include "search/code_page.h"

namespace jichuan {

// When the row already holds UTF-8, texts_ points into it, so the row must outlive this object;
// otherwise it points to made_, filled below.
RowUtf8::RowUtf8(const GatheredRow& row) : texts_(row.utf8 ? &*row.utf8 : &made_) {
  if (row.utf8) return;
  made_ = {.keyword = GbkToUtf8(row.keyword.View()),
           .title = GbkToUtf8(row.title.View()),
           .url = GbkToUtf8(row.url.View()),
           .target = GbkToUtf8(row.target.View())};
}

std::string UtcText(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Rounding down keeps the time of day from going negative before 1970: half a second before the
  // epoch gives 1969-12-31T23:59:59Z.
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto day = floor<days>(seconds);
  const year_month_day date(day);
  const hh_mm_ss clock_time(seconds - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock_time.hours().count()),
                static_cast<int>(clock_time.minutes().count()),
                static_cast<int>(clock_time.seconds().count()));
  return text;
}

std::string UuidText(const StoreUuid& uuid) {
  std::string text;
  for (size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kLowerHexDigits[uuid[i] >> 4];
    text += kLowerHexDigits[uuid[i] & 0xF];
  }
  return text;
}

std::optional<StoreUuid> ParseUuid(std::string_view text) {
  StoreUuid uuid{};
  size_t digits = 0;
  for (const char c : text) {
    // Hyphens are skipped wherever they stand, so 32 bare digits parse too.
    if (c == '-') continue;
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    // Checked before the write, as a 33rd digit would land past the 16 bytes.
    if (digits == 32) return std::nullopt;
    // The first digit moves up as the second comes in: "a5" gives 0x0a, then 0xa5.
    uuid[digits / 2] = static_cast<unsigned char>(uuid[digits / 2] << 4 | value);
    ++digits;
  }
  if (digits != 32) return std::nullopt;
  return uuid;
}

std::string ResultFeedId(const StoreUuid& store, int64_t result) {
  StoreUuid uuid = store;
  const auto row = static_cast<uint64_t>(result);
  // The row number goes big-endian into the last eight bytes: row 258 (0x0102) flips bits of byte
  // 14 with 1 and byte 15 with 2. XOR keeps ids distinct within one store.
  for (int i = 0; i < 8; ++i) uuid[15 - i] ^= static_cast<unsigned char>(row >> (8 * i));
  return "urn:uuid:" + UuidText(uuid);
}

std::string_view RunEndText(StoredRunEnd end) {
  switch (end) {
    case StoredRunEnd::kDone:
      return "done";
    case StoredRunEnd::kFailed:
      return "failed";
    case StoredRunEnd::kBlocked:
      return "blocked";
    case StoredRunEnd::kInterrupted:
      return "interrupted";
  }
  return "failed";
}

}  // namespace jichuan
