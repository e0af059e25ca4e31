/*
 * Runs a plan's keywords one after another and gathers the result rows of their pages. Harvest
 * builds one PacedFetch and one KeywordSearch around a shared outcome. For each page,
 * KeywordSearch::Run makes a fresh PageView, lets RunSearch fill it through the paced fetch, and
 * moves its rows into the outcome. A failure ends its keyword's pages; if it carries a
 * verification mark, Run answers false and the loop over the keywords ends too.
 */
#include "cli/harvest.h"

#include <cmath>

#include "fetch/web_client.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

// The keyword box and result list of one page's run.
class PageView : public SearchView {
 public:
  explicit PageView(ByteText keyword) : keyword_(std::move(keyword)) {}

  ByteText ReadKeyword() override { return keyword_; }
  void RemoveAllRows() override {
    rows_.clear();
    searched_ = true;
  }
  void AppendRow(const ByteText& title, const ByteText& url) override {
    rows_.push_back({title, url});
  }

  bool Searched() const { return searched_; }
  std::vector<ResultRow>& Rows() { return rows_; }

 private:
  ByteText keyword_;
  std::vector<ResultRow> rows_;
  bool searched_ = false;
};

// Every request to the engine passes here, so the pause falls between any two.
class PacedFetch {
 public:
  PacedFetch(const FetchPageFunction& fetch, const PauseFunction& pause)
      : fetch_(fetch), pause_(pause) {}

  ByteText operator()(const ByteText& address) {
    // The count rises before the fetch, so a request that throws still puts a pause before the
    // next one. With an empty pause function there is no waiting.
    if (requests_ > 0 && pause_) pause_();
    ++requests_;
    return fetch_(address);
  }

 private:
  const FetchPageFunction& fetch_;
  const PauseFunction& pause_;
  int64_t requests_ = 0;
};

// Page 1 gives "&pn=0" and page 3 gives "&pn=20". The widening to 64 bits keeps the product from
// overflowing when the page number is large.
ByteText PageSuffix(int32_t page) {
  return ByteText("&pn=" + std::to_string(10 * (static_cast<int64_t>(page) - 1)));
}

}  // namespace

std::optional<VerificationMark> VerificationMarkOf(const Failure& failure) {
  if (const auto* page = dynamic_cast<const VerificationPageFailure*>(&failure)) {
    return page->Mark();
  }
  if (const auto* redirect = dynamic_cast<const VerificationRedirectFailure*>(&failure)) {
    return redirect->Mark();
  }
  return std::nullopt;
}

namespace {

// The pages of one keyword. Answers false when the run must stop.
class KeywordSearch {
 public:
  KeywordSearch(const HarvestPlan& plan, PacedFetch& fetch, HarvestReport& report,
                HarvestOutcome& outcome)
      : plan_(plan), fetch_(fetch), report_(report), outcome_(outcome) {}

  bool Run(size_t index) {
    const std::string& keyword_utf8 = plan_.keywords_utf8[index];
    const ByteText keyword(Utf8ToGbk(keyword_utf8));
    for (int32_t page = 1; page <= plan_.pages; ++page) {
      PageView view(keyword);
      try {
        RunSearch(view, PageFetch(page), plan_.engine_prefix);
      } catch (const Failure& failure) {
        // Rows appended before the failure are kept, and they are in the outcome before the report
        // hears of it.
        Keep(view, keyword, page);
        return Failed(keyword_utf8, failure);
      }
      // The view counts as searched once RunSearch has cleared its rows. Unsearched or without
      // rows, the keyword's later pages are not asked, and true lets the next keyword run.
      if (!view.Searched() || view.Rows().empty()) return true;
      Keep(view, keyword, page);
      report_.PageDone(index + 1, plan_.keywords_utf8.size(), keyword_utf8, page,
                       outcome_.rows.size());
    }
    return true;
  }

 private:
  FetchPageFunction PageFetch(int32_t page) {
    // A reference, not a copy: a copied PacedFetch would count its requests from zero for each
    // page, and the pause between pages would be lost.
    if (!plan_.page_numbers) return std::ref(fetch_);
    return [this, page](const ByteText& address) { return fetch_(address + PageSuffix(page)); };
  }

  void Keep(PageView& view, const ByteText& keyword, int32_t page) {
    int32_t rank = 0;
    // The rank starts again at 1 on each page. Titles and URLs are moved out, so the view's rows
    // must not be read afterwards.
    for (auto& [title, url] : view.Rows()) {
      outcome_.rows.push_back({std::move(title), std::move(url), keyword, page, ++rank, {}});
    }
  }

  bool Failed(const std::string& keyword_utf8, const Failure& failure) {
    const std::optional<VerificationMark> mark = VerificationMarkOf(failure);
    report_.SearchFailed(keyword_utf8, failure, mark);
    outcome_.end = mark ? HarvestEnd::kBlocked : HarvestEnd::kSomeFailed;
    return !mark;
  }

  const HarvestPlan& plan_;
  PacedFetch& fetch_;
  HarvestReport& report_;
  HarvestOutcome& outcome_;
};

}  // namespace

HarvestOutcome Harvest(const HarvestPlan& plan, const FetchPageFunction& fetch,
                       const PauseFunction& pause, HarvestReport& report) {
  HarvestOutcome outcome;
  PacedFetch paced(fetch, pause);
  KeywordSearch search(plan, paced, report, outcome);
  for (size_t index = 0; index < plan.keywords_utf8.size(); ++index) {
    if (!search.Run(index)) break;
  }
  return outcome;
}

}  // namespace jichuan
