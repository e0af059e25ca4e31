/*
 * Turns stored results into output rows as the store reads them. The options are checked and the
 * keyword filter built before the store is looked for, so a refused keyword stops the listing
 * before anything is opened or written. Each result then passes through ListedRow, the row filter
 * and the writer into a text piece, which goes to the output whenever it is large enough and once
 * more at the end.
 */
#include "cli/recording/store_listing.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/command_line_failure.h"
#include "cli/output/row_cleaning.h"
#include "cli/output/row_output.h"
#include "cli/output/row_writer.h"
#include "cli/program_streams.h"
#include "cli/run/keyword_list.h"
#include "cli/run/run_checks.h"
#include "search/code_page.h"
#include "search/file_name.h"
#include "store/store_name.h"

namespace jichuan {
namespace {

// Rows are handed to the output in pieces of about this size: a listing may
// hold millions, and each write of the output is flushed.
constexpr size_t kPieceBytes = 1 << 16;

constexpr RowColumns kListedColumns{
    .keyword = true, .page_and_rank = true, .target = true, .ad = true, .seen = true};

// A filter left without keywords stands for all of them. The keyword file takes precedence over
// the single keyword, and either way the keywords are checked as UTF-8 first and then converted to
// GBK.
StoredResultFilter Filter(const CliOptions& options, std::istream& in) {
  StoredResultFilter filter;
  filter.first_seen_since = options.since;
  if (options.keywords_path) {
    const std::string source = KeywordSourceName(*options.keywords_path);
    for (const ListedKeyword& keyword :
         ReadKeywordFile(*options.keywords_path, in, options.keywords_encoding)) {
      RefuseUnsendableKeyword(keyword.utf8, KeywordPlace(keyword, source));
      filter.keywords.emplace_back(Utf8ToGbk(keyword.utf8));
    }
  } else if (!options.keyword_utf8.empty()) {
    RefuseUnsendableKeyword(options.keyword_utf8);
    filter.keywords.emplace_back(Utf8ToGbk(options.keyword_utf8));
  }
  return filter;
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // The error_code overload keeps a path that cannot be examined from throwing; it counts as
  // absent.
  return std::filesystem::exists(PathFromUtf8Name(path), ignored);
}

}  // namespace

DetailedRow ListedRow(const StoredResult& result) {
  return {.title = result.title,
          .url = result.url,
          .keyword = result.keyword,
          .page = result.page,
          .rank = result.rank,
          .target = result.target,
          .advertisement = result.advertisement,
          .first_seen = result.first_seen,
          .last_seen = result.last_seen,
          .times_seen = result.times_seen};
}

void ListStoredResults(const CliOptions& options, std::istream& in, std::ostream& out) {
  CheckRunFiles(options);
  const StoredResultFilter filter = Filter(options, in);
  const std::string path = options.store_path ? *options.store_path : UsersOwnStorePath();
  // A database is there or not as the server says, when the store opens.
  const bool exists = IsPostgresqlStoreName(path) || FileExists(path);
  // Only a store named by the user is refused when absent. The user's own store may not exist yet,
  // and then `store` stays empty and the listing has no rows.
  if (!exists && options.store_path) {
    throw RefusedInputFailure(MissingStoreText(path));
  }
  std::optional<ResultStore> store;
  if (exists) store.emplace(ResultStore::Open(path));

  RowOutput output(options, out);
  RowStreamWriter writer(kListedColumns, options.format, options.encoding, output.Prior(),
                         options.csv_fields, output.Texts(options.row_texts));
  std::string piece = writer.Opening();
  if (store) {
    store->ListResults(filter, [&](const StoredResult& result) {
      // A list of one, because LeaveOutRows works on a list; a row it removes adds nothing to the
      // piece.
      std::vector<DetailedRow> row = {ListedRow(result)};
      LeaveOutRows(row, options.rows_left_out);
      piece += writer.Rows(row);
      // The exchange hands over the text and leaves `piece` empty for the next rows. With rows of
      // 300 bytes, a write happens about every 219 rows.
      if (piece.size() >= kPieceBytes) output.Write(std::exchange(piece, {}));
    });
  }
  output.Write(piece + writer.Closing());
}

}  // namespace jichuan
