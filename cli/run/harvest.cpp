#include "cli/run/harvest.h"

#include "cli/links/link_target.h"
#include "fetch/web/web_client.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

// The keyword box and result list of one page's run.
class PageView : public SearchView {
 public:
  PageView(ByteText keyword, int32_t page, const EngineLinks& engine)
      : keyword_(keyword), rows_(std::move(keyword), page, engine) {}

  ByteText ReadKeyword() override { return keyword_; }
  void RemoveAllRows() override {
    rows_.Clear();
    searched_ = true;
  }
  void AppendRow(const ByteText& title, const ByteText& url) override {
    rows_.AppendRow(title, url);
  }

  bool Searched() const { return searched_; }
  std::vector<DetailedRow>& Rows() { return rows_.Rows(); }

 private:
  ByteText keyword_;
  FoundRows rows_;
  bool searched_ = false;
};

ByteText PageSuffix(int32_t page) {
  return ByteText("&pn=" + std::to_string(10 * (static_cast<int64_t>(page) - 1)));
}

// Where the run goes after a keyword's page or search.
enum class Step {
  kGoOn,       // on to the next page, or the next keyword
  kStopHere,   // the run ends at this keyword, which is not searched
  kStopAfter,  // the run ends after this keyword, which is searched
};

// The pages of one keyword.
class KeywordSearch {
 public:
  KeywordSearch(const HarvestPlan& plan, const FetchPageFunction& fetch, EngineGate& gate,
                HarvestReport& report, HarvestOutcome& outcome)
      : plan_(plan),
        engine_links_(plan.engine_prefix),
        fetch_(fetch),
        gate_(gate),
        report_(report),
        outcome_(outcome) {}

  // Searches the keyword at `index`; kGoOn when the run goes on after it.
  Step Run(size_t index) {
    const ByteText keyword(Utf8ToGbk(plan_.keywords_utf8[index]));
    for (int32_t page = 1; page <= plan_.pages; ++page) {
      PageView view(keyword, page, engine_links_);
      try {
        RunSearch(view, PageFetch(page), plan_.engine_prefix);
      } catch (const RunStoppedFailure&) {
        return Ended(HarvestEnd::kInterrupted);
      } catch (const Failure& failure) {
        const Step handed = HandOn(view, index, page);
        if (handed == Step::kStopHere || Failed(index, failure) == Step::kStopHere) {
          return Step::kStopHere;
        }
        return KeywordEnded(index, handed);
      }
      if (!view.Searched() || view.Rows().empty()) return KeywordEnded(index, Step::kGoOn);
      const Step handed = HandOn(view, index, page);
      if (handed != Step::kGoOn) {
        return handed == Step::kStopAfter ? KeywordEnded(index, handed) : handed;
      }
    }
    return KeywordEnded(index, Step::kGoOn);
  }

 private:
  FetchPageFunction PageFetch(int32_t page) {
    return [this, page](const ByteText& address) {
      gate_.Pass();
      return fetch_(plan_.page_numbers ? address + PageSuffix(page) : address);
    };
  }

  // Hands the page's rows on. Answers kGoOn, or where the run stops: at the
  // keyword when the page was dropped, or was not its last and the gate was
  // stopped; after it when the gate was stopped once its last page was
  // taken whole.
  Step HandOn(PageView& view, size_t index, int32_t page) {
    if (view.Rows().empty()) return Step::kGoOn;
    std::vector<DetailedRow> rows = std::move(view.Rows());
    outcome_.rows += rows.size();
    const ScannedPage scanned{index, plan_.keywords_utf8.size(), plan_.keywords_utf8[index], page,
                              outcome_.rows};
    const PageFate fate = report_.PageScanned(scanned, rows);
    if (fate.mark) {
      gate_.Stop();
      return Ended(HarvestEnd::kBlocked);
    }
    if (!fate.whole) return Ended(HarvestEnd::kInterrupted);
    if (!gate_.Stopped()) return Step::kGoOn;
    outcome_.end = HarvestEnd::kInterrupted;
    return page == plan_.pages ? Step::kStopAfter : Step::kStopHere;
  }

  Step Failed(size_t index, const Failure& failure) {
    const std::optional<VerificationMark> mark = VerificationMarkOf(failure);
    report_.SearchFailed(plan_.keywords_utf8[index], failure, mark);
    if (!mark) {
      if (outcome_.end == HarvestEnd::kAllDone) outcome_.end = HarvestEnd::kSomeFailed;
      return Step::kGoOn;
    }
    gate_.Stop();
    return Ended(HarvestEnd::kBlocked);
  }

  Step KeywordEnded(size_t index, Step step) {
    report_.KeywordEnded(index);
    return step;
  }

  Step Ended(HarvestEnd end) {
    outcome_.end = end;
    return Step::kStopHere;
  }

  const HarvestPlan& plan_;
  const EngineLinks engine_links_;
  const FetchPageFunction& fetch_;
  EngineGate& gate_;
  HarvestReport& report_;
  HarvestOutcome& outcome_;
};

}  // namespace

void FoundRows::AppendRow(const ByteText& title, const ByteText& url) {
  DetailedRow& row = rows_.emplace_back();
  row.title = title;
  row.url = url;
  row.keyword = keyword_;
  row.page = page_;
  row.rank = ++rank_;
  row.advertisement = engine_.IsAdLink(url);
}

std::optional<VerificationMark> VerificationMarkOf(const Failure& failure) {
  if (const auto* page = dynamic_cast<const VerificationPageFailure*>(&failure)) {
    return page->Mark();
  }
  if (const auto* redirect = dynamic_cast<const VerificationRedirectFailure*>(&failure)) {
    return redirect->Mark();
  }
  return std::nullopt;
}

HarvestOutcome Harvest(const HarvestPlan& plan, const FetchPageFunction& fetch, EngineGate& gate,
                       HarvestReport& report) {
  HarvestOutcome outcome;
  KeywordSearch search(plan, fetch, gate, report, outcome);
  size_t index = 0;
  while (index < plan.keywords_utf8.size()) {
    const Step step = search.Run(index);
    if (step != Step::kStopHere) ++index;
    if (step != Step::kGoOn) break;
  }
  outcome.stopped_at = index;
  return outcome;
}

}  // namespace jichuan
