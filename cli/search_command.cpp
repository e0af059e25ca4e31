/*
 * Carries out one jichuan-search command: help, version, a listing of stored results, a live
 * search or the scan of a saved page. Run parses the arguments and takes the first of these that
 * applies, while RunSearchCommand turns the failures it catches into exit statuses, usually with a
 * message on err. A saved page's rows flow from ConvertAndScanBody into SavedPageRows, which
 * passes them in batches to a callback that filters and writes them.
 */
#include "cli/search_command.h"

#include <exception>
#include <new>

#include "cli/command_line_failure.h"
#include "cli/exit_status.h"
#include "cli/links/link_target.h"
#include "cli/output/control_characters.h"
#include "cli/output/row_cleaning.h"
#include "cli/output/row_output.h"
#include "cli/program_streams.h"
#include "cli/recording/store_listing.h"
#include "cli/run/harvest.h"
#include "cli/run/live_search.h"
#include "cli/run/page_files.h"
#include "cli/run/run_checks.h"
#include "search/search_run.h"
#include "store/result_store.h"

namespace jichuan {

namespace {

// Hands the rows found on to their taker a batch at a time.
class SavedPageRows : public ResultRows {
 public:
  // The callback is held by reference, so it must outlive this object.
  explicit SavedPageRows(const SavedRowBatches& each_batch)
      : engine_(SearchAddressPrefix()), found_(ByteText(), 1, engine_), each_batch_(each_batch) {}

  void AppendRow(const ByteText& title, const ByteText& url) override {
    found_.AppendRow(title, url);
    if (found_.Rows().size() >= kSavedRowBatch) HandOn();
  }

  void HandOn() {
    // The taker is never called with an empty batch, even when a page has no rows or the last
    // batch was just handed on.
    if (found_.Rows().empty()) return;
    each_batch_(found_.Rows());
    found_.Rows().clear();
  }

 private:
  // Must stay declared before found_, whose construction uses it.
  const EngineLinks engine_;
  FoundRows found_;
  const SavedRowBatches& each_batch_;
};

}  // namespace

void ScanSavedPage(ByteText body, const SavedRowBatches& each_batch) {
  SavedPageRows rows(each_batch);
  ConvertAndScanBody(std::move(body), rows, kUnheldRows);
  // Hands on the remainder that never filled a batch: were kSavedRowBatch 100, the last 50 of 250
  // collected rows would leave here.
  rows.HandOn();
}

namespace {

int ShowUsageFailure(const UsageFailure& failure, std::ostream& err) {
  WriteAndFlush(err, MessageLine("jichuan-search: " + failure.Message().Bytes() + "; " +
                                 std::string(UsageLine())));
  return kExitRefused;
}

// The text the error box would show, in UTF-8; nothing for the silent kind.
int ShowFailure(const Failure& failure, std::ostream& err) {
  if (dynamic_cast<const SilentFailure*>(&failure)) return kExitFailed;
  WriteAndFlush(err, MessageLine(FailureText(failure)));
  return kExitFailed;
}

int Run(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
        std::ostream& err, bool err_is_terminal, const BeforeLiveSearch& before_live_search) {
  CliOptions options = ParseCliOptions(args);
  // Help wins over the other modes, and a failed write of it counts as a failed command.
  if (options.help) return WriteAndFlush(out, HelpText()) ? kExitDone : kExitFailed;
  if (options.version) {
    return WriteAndFlush(out, "jichuan-search " JICHUAN_VERSION "\n") ? kExitDone : kExitFailed;
  }
  if (options.list) {
    ListStoredResults(options, in, out);
    return kExitDone;
  }
  if (!options.page_path) {
    // The hook is optional, and calling an empty std::function would throw.
    if (before_live_search) before_live_search(options);
    return RunLiveSearch(options, args, in, out, err, err_is_terminal);
  }
  // The files are checked before the page is read, so a refused one stops the command before any
  // output.
  CheckRunFiles(options);
  ByteText body = ReadPageBody(*options.page_path, in);
  const RowColumns columns{.ad = options.row_texts == RowTexts::kCleaned};
  RowOutput output(options, out);
  RowStreamWriter writer(columns, options.format, options.encoding, PriorOutput::kNothing,
                         options.csv_fields, output.Texts(options.row_texts));
  output.Write(writer.Opening());
  ScanSavedPage(std::move(body), [&](std::vector<DetailedRow>& rows) {
    // Rows are removed from the batch in place, so the writer sees only those that remain.
    LeaveOutRows(rows, options.rows_left_out);
    output.Write(writer.Rows(rows));
  });
  // Opening and Closing are written even when the page yields no rows.
  output.Write(writer.Closing());
  return kExitDone;
}

}  // namespace

int RunSearchCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                     std::ostream& err, bool err_is_terminal,
                     const BeforeLiveSearch& before_live_search) {
  // The first matching handler wins, so the kinds that end in kExitRefused stand before the
  // general Failure. Likewise std::bad_alloc must precede std::exception, its base, to be reported
  // as an OutOfMemoryFailure.
  try {
    return Run(args, in, out, err, err_is_terminal, before_live_search);
  } catch (const UsageFailure& failure) {
    return ShowUsageFailure(failure, err);
  } catch (const RefusedInputFailure& failure) {
    WriteAndFlush(err, MessageLine(FailureText(failure)));
    return kExitRefused;
  } catch (const ForeignStoreFailure& failure) {
    WriteAndFlush(err, MessageLine(FailureText(failure)));
    return kExitRefused;
  } catch (const Failure& failure) {
    return ShowFailure(failure, err);
  } catch (const std::bad_alloc&) {
    return ShowFailure(OutOfMemoryFailure(), err);
  } catch (const std::exception& unexpected) {
    // Nothing of the system throws these; say what it was rather than abort.
    WriteAndFlush(err, MessageLine(std::string("jichuan-search: ") + unexpected.what()));
    return kExitFailed;
  }
}

}  // namespace jichuan
