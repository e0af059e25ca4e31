/*
 * Checks the Atom feed from two sides. A table of titles is looked up directly in the XML that
 * AtomFeed returns, while the FeedReaderTest cases hand whole feeds to a separate parser and
 * compare the lines it prints, so they pin what a reader understands and not how the XML is
 * spelled. Both start from rows made by Result, whose fields a test overrides before it builds the
 * feed. The parser cases are skipped on Windows and where the Python module does not load, so a
 * run there checks titles and names alone.
 */
#include "store/atom_feed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/temporary_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// The identity also completes the feed id: its last group holds eleven zeros, so "1" makes the
// twelve digits 000000000001. An identity of one digit keeps the id in UUID form, and a different
// one per row keeps the ids apart within a feed.
StoredResult Result(const char* identity, const char* first_seen) {
  StoredResult result;
  result.keyword = "k";
  result.title = "title";
  result.url = "http://a/";
  result.identity = identity;
  result.first_seen = first_seen;
  result.last_seen = first_seen;
  result.times_seen = 1;
  result.feed_id = std::string("urn:uuid:00000000-0000-4000-8000-00000000000") + identity;
  return result;
}

// The text of the first element `name` of `xml`, as written.
std::string ElementText(const std::string& xml, const std::string& name) {
  // The tag is matched with its closing bracket, so an element written with attributes is not
  // found.
  const size_t open = xml.find("<" + name + ">");
  // A missing element must differ from an empty one, because the "Empty" title case expects "".
  if (open == std::string::npos) return "<absent>";
  // The 2 stands for the angle brackets: "<title>" is 5 + 2 = 7 bytes long.
  const size_t start = open + name.size() + 2;
  // Without a closing tag the length becomes huge and substr gives everything up to the end of the
  // text, which then fails the comparison.
  return xml.substr(start, xml.find("</" + name + ">", start) - start);
}

// Titles (GBK) and how an entry's title element writes them (UTF-8 XML).
struct TitleCase {
  // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  // A std::string and not a char pointer, so that the title with a zero byte inside keeps its full
  // length.
  std::string gbk;
  std::string written;
};

class FeedTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(FeedTitleTest, TitleIsWrittenAsXmlText) {
  StoredResult result = Result("1", "2026-12-16T08:30:05Z");
  result.title = ByteText(GetParam().gbk);
  // The feed's own title is "t" and could be found first, so the search starts at the entry. A
  // feed with no entry makes substr throw, which fails the test too.
  const std::string feed = AtomFeed(std::vector{result}, "urn:uuid:f", "t");
  EXPECT_EQ(ElementText(feed.substr(feed.find("<entry>")), "title"), GetParam().written);
}

// References are decoded once and the result is then escaped. "&amp;lt;" decodes to "&lt;" and is
// written "&amp;lt;" again; a second decoding would give "<" and write "&lt;". Dropped control
// characters include those written as references, such as &#x85;, while &#xA0;, the first value
// past that range, stays as C2 A0. Literals are split after \x1F and \x7F because a following "b"
// would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(
    Titles, FeedTitleTest,
    testing::Values(TitleCase{"Plain", "Result", "Result"},
                    TitleCase{"MarkupCharacters", "a & <b> \"c\" 'd'",
                              "a &amp; &lt;b&gt; &quot;c&quot; &apos;d&apos;"},
                    TitleCase{"ReferencesDecodedThenEscaped", "a&amp;b&#39;&lt;",
                              "a&amp;b&apos;&lt;"},
                    TitleCase{"ReferenceDecodedOnce", "&amp;lt;", "&amp;lt;"},
                    TitleCase{"Gbk", "\xF6\xAB\xB4\xA8", "\xE9\x9C\x81\xE5\xB7\x9D"},
                    TitleCase{"ControlBytesDropped",
                              "a\x01\x08\x0B\x1F"
                              "b",
                              "ab"},
                    TitleCase{"ZeroByteDropped", std::string("a\0b", 3), "ab"},
                    TitleCase{"DelAndC1Dropped",
                              "a\x7F"
                              "b&#x85;&#x9B;c&#xA0;",
                              "abc\xC2\xA0"},
                    TitleCase{"OneLine", "\r\n  a\tb\r\n\f c  \n", "a b c"},
                    TitleCase{"LoneLeadByteIsReplacementCharacter", "a\x81", "a\xEF\xBF\xBD"},
                    TitleCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// File names are expected to pass through as UTF-8 bytes, unlike result titles, which start as GBK
// and are converted.
TEST(FeedNameTest, NamesTheFileAloneNeverItsFolder) {
  const struct {
    const char* name;
    std::string path;
    std::string title;
  } cases[] = {
      {"FileName", "s.sqlite", "jichuan-search: s.sqlite, results first seen"},
      {"PathInFolders", "/home/analyst/private/watch/brands.txt",
       "jichuan-search: brands.txt, results first seen"},
      {"Relative", "lists/\xE5\x93\x81\xE7\x89\x8C.txt",
       "jichuan-search: \xE5\x93\x81\xE7\x89\x8C.txt, results first seen"},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedTitle(c.path), c.title) << c.name;
}

// What a real feed reader makes of a written feed: Debian's python3 with its
// feedparser module, run on the file.
class FeedReaderTest : public testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so Read is not reached without its
  // parser.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the feed reader is a Linux program";
#else
    // The status is nonzero both when the interpreter is absent and when the import fails; the
    // error text is thrown away because either case is a plain skip.
    if (std::system("/usr/bin/python3 -c 'import feedparser' 2>/dev/null") != 0) {
      GTEST_SKIP() << "no python3-feedparser";
    }
#endif
  }

  // The reader's lines: "bozo 0", "id ...", "updated ...", then per entry
  // "entry" and its id, title, link, updated and content, line ends in
  // values shown as \n and \r.
  std::vector<std::string> Read(const std::string& feed) {
    const fs::path path = dir_ / "feed.xml";
    ReplaceFileWhole(path.string(), feed);
    const fs::path script = dir_ / "read.py";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before python3 opens it. In the script, show() doubles backslashes before it adds those of
    // \n and \r, and each value stays on one line for getline below. Output is set to UTF-8 so
    // that it does not depend on the locale. An absent value prints as empty, which is why a clean
    // parse reads "bozo 0 " with a trailing space.
    std::ofstream(script) << R"py(import sys, feedparser
sys.stdout.reconfigure(encoding='utf-8')
d = feedparser.parse(sys.argv[1])
def show(v): return str(v).replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r')
print('bozo', int(d.bozo), show(d.get('bozo_exception', '')))
print('id', show(d.feed.get('id', '')))
print('title', show(d.feed.get('title', '')))
print('updated', show(d.feed.get('updated', '')))
for e in d.entries:
  print('entry')
  print('id', show(e.get('id', '')))
  print('title', show(e.get('title', '')))
  print('link', show(e.get('link', '')))
  print('updated', show(e.get('updated', '')))
  print('content', show(e.content[0].value if 'content' in e else ''))
)py";
    const fs::path out = dir_ / "read.txt";
    const std::string command =
        "/usr/bin/python3 " + script.string() + " " + path.string() + " > " + out.string();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream lines(out);
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    return read;
  }

  // Must stay declared before dir_, which is initialized from it.
  TemporaryFolder folder_{"jichuan-feed-"};
  const fs::path dir_ = folder_.Path();
};

TEST_F(FeedReaderTest, FeedOfNoResultsIsWellFormed) {
  // With no result there is no first seen time to take, yet the feed still carries an updated
  // element: the epoch. The absence of an "entry" line shows that the entry list is empty.
  EXPECT_EQ(Read(AtomFeed({}, "urn:uuid:0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
                          FeedTitle("/srv/watch/brands.txt"))),
            (std::vector<std::string>{"bozo 0 ", "id urn:uuid:0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
                                      "title jichuan-search: brands.txt, results first seen",
                                      "updated 1970-01-01T00:00:00Z"}));
}

TEST_F(FeedReaderTest, EntriesReadBackAsWritten) {
  StoredResult gbk = Result("1", "2026-12-17T10:00:00Z");
  gbk.keyword = "\xF6\xAB\xB4\xA8";               // 霁川
  gbk.title = "\xF6\xAB\xB4\xA8 & <\x01\"co\">";  // with a control byte
  // The bare "&" must come back unchanged and the space as %20.
  gbk.url = "http://www.baidu.com/link?url=a&b=c d";
  StoredResult resolved = Result("2", "2026-12-16T08:30:05Z");
  resolved.title = "a\r\nb";
  // Once a target is set, the entry links to it instead of to url.
  resolved.target = "https://target.example/p?x=1&y=2";
  // A direct link as the page wrote it, as a store keeps it.
  StoredResult direct = Result("4", "2026-12-15T00:00:00Z");
  // The "&amp;" is already a reference here, so the link has to read back with a single "&";
  // escaping it as it stands would give the reader "&amp;".
  direct.url = "https://baijiahao.baidu.com/s?id=1850&amp;wfr=spider&amp;for=pc";
  // The latest first seen is the feed's time, whatever order is given.
  StoredResult later = Result("3", "2026-12-18T00:00:00Z");
  // The latest row is third of four, so a feed time copied from the first or the last entry would
  // fail. Entries are expected in the order given, 17, 16, 18 and 15 December, and not sorted by
  // time.
  const std::string feed =
      AtomFeed(std::vector{gbk, resolved, later, direct},
               "urn:uuid:0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9", FeedTitle("s.sqlite"));
  EXPECT_EQ(Read(feed), (std::vector<std::string>{
                            "bozo 0 ",
                            "id urn:uuid:0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9",
                            "title jichuan-search: s.sqlite, results first seen",
                            "updated 2026-12-18T00:00:00Z",
                            "entry",
                            "id " + gbk.feed_id,
                            "title \xE9\x9C\x81\xE5\xB7\x9D & <\"co\">",
                            "link http://www.baidu.com/link?url=a&b=c%20d",
                            "updated 2026-12-17T10:00:00Z",
                            "content Keyword: \xE9\x9C\x81\xE5\xB7\x9D. First seen "
                            "2026-12-17T10:00:00Z.",
                            "entry",
                            "id " + resolved.feed_id,
                            "title a b",
                            "link https://target.example/p?x=1&y=2",
                            "updated 2026-12-16T08:30:05Z",
                            "content Keyword: k. First seen 2026-12-16T08:30:05Z.",
                            "entry",
                            "id " + later.feed_id,
                            "title title",
                            "link http://a/",
                            "updated 2026-12-18T00:00:00Z",
                            "content Keyword: k. First seen 2026-12-18T00:00:00Z.",
                            "entry",
                            "id " + direct.feed_id,
                            "title title",
                            "link https://baijiahao.baidu.com/s?id=1850&wfr=spider&for=pc",
                            "updated 2026-12-15T00:00:00Z",
                            "content Keyword: k. First seen 2026-12-15T00:00:00Z.",
                        }));
}

}  // namespace
}  // namespace jichuan
