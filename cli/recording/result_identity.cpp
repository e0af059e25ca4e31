#include "cli/recording/result_identity.h"

#include <string_view>

#include "cli/links/link_target.h"
#include "search/character_references.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

std::string DecodedText(const ByteText& gbk) {
  return DecodeCharacterReferences(GbkToUtf8(gbk.View()));
}

// A title padded with line breaks and indentation in one search and not in
// the next is still the same advertisement; --clean joins the same blanks.
std::string SingleSpaced(std::string_view text) {
  return JoinBlankRuns(text, BlankSet::kHtmlWhitespace);
}

// The keyword with its backslashes and tabs escaped, so that the tab after it
// is where it ends, whatever keyword and text meet there.
std::string EscapedKeyword(const ByteText& keyword) {
  std::string escaped;
  for (char c : GbkToUtf8(keyword.View())) {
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

std::string IdentityText(std::string_view basis, const ByteText& keyword, std::string_view text) {
  return std::string(basis) + "\t" + EscapedKeyword(keyword) + "\t" + std::string(text);
}

}  // namespace

ResultIdentity IdentifyResult(const DetailedRow& row, const EngineLinks& engine) {
  if (engine.IsAdLink(row.url)) {
    return {IdentityText("ad", row.keyword, SingleSpaced(DecodedText(row.title))),
            IdentityBasis::kAdvertisement};
  }
  // A direct link's target is its URL decoded already: decoding the URL once
  // keeps the identity stores hold for it, whatever its references.
  if (!engine.IsLink(row.url)) {
    return {IdentityText("target", row.keyword, DecodedText(row.url)), IdentityBasis::kTarget};
  }
  if (!row.target.IsEmpty()) {
    return {IdentityText("target", row.keyword, DecodedText(row.target)), IdentityBasis::kTarget};
  }
  return {IdentityText("link", row.keyword, DecodedText(row.url)), IdentityBasis::kEngineLink};
}

}  // namespace jichuan
