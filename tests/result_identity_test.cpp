#include "cli/recording/result_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "search/code_page.h"

namespace jichuan {
namespace {

const ByteText kEngine("http://www.baidu.com/s?ie=gbk&wd=");

DetailedRow Row(const std::string& keyword, const std::string& title, const std::string& url,
                const std::string& target = "") {
  DetailedRow row;
  row.keyword = ByteText(Utf8ToGbk(keyword));
  row.title = ByteText(Utf8ToGbk(title));
  row.url = ByteText(Utf8ToGbk(url));
  row.target = ByteText(Utf8ToGbk(target));
  return row;
}

struct IdentityCase {
  const char* name;
  DetailedRow row;
  std::string text;
  IdentityBasis basis;
};

TEST(IdentifyResultTest, KeywordWithTargetUrlOrTitle) {
  const IdentityCase cases[] = {
      {"DirectUrlIsItsOwnTarget", Row("kw", "A", "http://a.example/x"),
       "target\tkw\thttp://a.example/x", IdentityBasis::kTarget},
      {"DirectUrlWithReferencesDecoded", Row("kw", "A", "http://a.example/?x=1&amp;y=2"),
       "target\tkw\thttp://a.example/?x=1&y=2", IdentityBasis::kTarget},
      {"EngineLinkLookedUp",
       Row("kw", "A", "http://www.baidu.com/link?url=Q", "http://a.example/x"),
       "target\tkw\thttp://a.example/x", IdentityBasis::kTarget},
      {"EngineLinkNotLookedUp", Row("kw", "A", "http://www.baidu.com/link?url=Q"),
       "link\tkw\thttp://www.baidu.com/link?url=Q", IdentityBasis::kEngineLink},
      {"EngineLinkOverHttps", Row("kw", "A", "https://www.baidu.com/link?url=Q"),
       "link\tkw\thttps://www.baidu.com/link?url=Q", IdentityBasis::kEngineLink},
      {"OtherHostsLinkPathIsATarget", Row("kw", "A", "http://other.example/link?url=Q"),
       "target\tkw\thttp://other.example/link?url=Q", IdentityBasis::kTarget},
      {"AdvertisementByTitle", Row("kw", "Big sale", "http://www.baidu.com/baidu.php?url=0a1b"),
       "ad\tkw\tBig sale", IdentityBasis::kAdvertisement},
      {"AdvertisementTitlePaddedAndEscaped",
       Row("kw", "\n    Big\r\n\t sale &amp; more  ", "http://www.baidu.com/baidu.php?url=9"),
       "ad\tkw\tBig sale & more", IdentityBasis::kAdvertisement},
      {"AdvertisementEvenWithATarget",
       Row("kw", "Sale", "http://www.baidu.com/baidu.php?url=9", "http://shop.example/"),
       "ad\tkw\tSale", IdentityBasis::kAdvertisement},
      {"ChineseKeywordAndReferenceToAGbkCharacter", Row("霁川", "t", "http://a.example/&#x4E2D;"),
       "target\t霁川\thttp://a.example/中", IdentityBasis::kTarget},
  };
  for (const IdentityCase& c : cases) {
    const ResultIdentity identity = IdentifyResult(c.row, kEngine);
    EXPECT_EQ(identity.text, c.text) << c.name;
    EXPECT_EQ(identity.basis, c.basis) << c.name;
    // The same from the UTF-8 texts a run made for the row already.
    DetailedRow made = c.row;
    made.utf8 = Utf8TextsOf(made);
    EXPECT_EQ(IdentifyResult(made, kEngine).text, c.text) << c.name;
  }
}

// The UTF-8 texts a row carries are the ones its identity is made of.
TEST(IdentifyResultTest, TakesTheUtf8TextsTheRowCarries) {
  DetailedRow row = Row("kw", "A", "http://a.example/x");
  row.utf8 = RowUtf8Texts{
      .keyword = "made\tkw", .title = "", .url = "http://made.example/&amp;", .target = ""};
  EXPECT_EQ(IdentifyResult(row, kEngine).text, "target\tmade\\tkw\thttp://made.example/&");
}

struct PairCase {
  const char* name;
  DetailedRow first;
  DetailedRow second;
  bool same;
};

// What makes two rows one result, and what keeps them apart.
TEST(IdentifyResultTest, SameResultAcrossSearches) {
  const PairCase cases[] = {
      {"LookedUpLinkAndTheDirectUrlItLeadsTo",
       Row("kw", "A", "http://www.baidu.com/link?url=one", "http://a.example/"),
       Row("kw", "A again", "http://a.example/"), true},
      {"TwoLinksToOneTargetOnceLookedUp",
       Row("kw", "A", "http://www.baidu.com/link?url=one", "http://a.example/"),
       Row("kw", "A", "http://www.baidu.com/link?url=two", "http://a.example/"), true},
      {"TwoLinksNotLookedUp", Row("kw", "A", "http://www.baidu.com/link?url=one"),
       Row("kw", "A", "http://www.baidu.com/link?url=two"), false},
      {"RawAndCleanedUrl", Row("kw", "A", "http://a.example/?a=1&amp;b=2"),
       Row("kw", "A", "http://a.example/?a=1&b=2"), true},
      // With --resolve a direct link's target is its URL decoded; the identity
      // decodes the page's bytes once all the same, as stores hold it.
      {"DirectUrlUnresolvedAndResolved", Row("kw", "A", "http://a.example/?q=&amp;amp;"),
       Row("kw", "A", "http://a.example/?q=&amp;amp;", "http://a.example/?q=&amp;"), true},
      {"SameUrlOtherKeyword", Row("kw", "A", "http://a.example/"),
       Row("kw2", "A", "http://a.example/"), false},
      {"AdvertisementsWithOneTitleAndNewRedirects",
       Row("kw", "Sale", "http://www.baidu.com/baidu.php?url=1"),
       Row("kw", " Sale\n", "https://www.baidu.com/baidu.php?url=2"), true},
      {"AdvertisementTitleLikeAnAddress",
       Row("kw", "http://a.example/", "http://www.baidu.com/baidu.php?url=1"),
       Row("kw", "A", "http://a.example/"), false},
      {"KeywordHoldingATab", Row("a\tb", "A", "c"), Row("a", "A", "b\tc"), false},
  };
  for (const PairCase& c : cases) {
    EXPECT_EQ(IdentifyResult(c.first, kEngine).text == IdentifyResult(c.second, kEngine).text,
              c.same)
        << c.name;
  }
}

}  // namespace
}  // namespace jichuan
