#include "cli/recording/result_identity.h"

#include <optional>
#include <string_view>

#include "cli/links/link_target.h"
#include "search/character_references.h"

namespace jichuan {
namespace {

// A title padded with line breaks and indentation in one search and not in
// the next is still the same advertisement; --clean joins the same blanks.
std::string SingleSpaced(std::string_view text) {
  return JoinBlankRuns(text, BlankSet::kHtmlWhitespace);
}

// The keyword with its backslashes and tabs escaped, so that the tab after it
// is where it ends, whatever keyword and text meet there.
std::string EscapedKeyword(const std::string& keyword_utf8) {
  std::string escaped;
  for (char c : keyword_utf8) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string IdentityText(std::string_view basis, const RowUtf8Texts& texts, std::string_view text) {
  return std::string(basis) + "\t" + EscapedKeyword(texts.keyword) + "\t" + std::string(text);
}

}  // namespace

ResultIdentity IdentifyResult(const DetailedRow& row, const EngineLinks& engine) {
  std::optional<RowUtf8Texts> made;
  const RowUtf8Texts& texts = row.utf8 ? *row.utf8 : made.emplace(Utf8TextsOf(row));
  if (engine.IsAdLink(row.url)) {
    return {IdentityText("ad", texts, SingleSpaced(DecodeCharacterReferences(texts.title))),
            IdentityBasis::kAdvertisement};
  }
  // A direct link's target is its URL decoded already: decoding the URL once
  // keeps the identity stores hold for it, whatever its references.
  if (!engine.IsLink(row.url)) {
    return {IdentityText("target", texts, DecodeCharacterReferences(texts.url)),
            IdentityBasis::kTarget};
  }
  if (!row.target.IsEmpty()) {
    return {IdentityText("target", texts, DecodeCharacterReferences(texts.target)),
            IdentityBasis::kTarget};
  }
  return {IdentityText("link", texts, DecodeCharacterReferences(texts.url)),
          IdentityBasis::kEngineLink};
}

}  // namespace jichuan
