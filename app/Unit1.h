// The main window: a keyword box and the fetch button at the top, the result
// list in the middle, the maker's support lines and web-site link at the bottom.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/labeled_edit.h"
#include "app/link_label.h"
#include "app/result_list.h"
#include "fetch/http_client.h"
#include "search/byte_text.h"
#include "search/search_run.h"

class TForm1 : public QWidget, private jichuan::SearchView {
  Q_OBJECT

 public:
  // The window as the user gets it: searches go to the search engine through Http.
  explicit TForm1(QWidget* owner = nullptr);
  // For tests only: searches go to `address_prefix` + encoded keyword, through
  // `fetch_page` when one is given and through Http otherwise.
  TForm1(jichuan::ByteText address_prefix, jichuan::FetchPageFunction fetch_page,
         QWidget* owner = nullptr);
  ~TForm1() override;

  QFrame* Panel1;
  jichuan::LabeledEdit* ledKeyword;
  QPushButton* Button1;
  jichuan::ResultList* lvResult;
  jichuan::HttpClient Http;
  QFrame* Panel2;
  QLabel* Label1;
  jichuan::LinkLabel* Label2;
  QLabel* Label3;

  // One search from the keyword box into the result list. Catches nothing.
  // A keyword holding a character GBK cannot hold is refused first
  // (CheckKeywordSendable): the list stays as it was and nothing is fetched.
  // While the page is fetched the window repaints and shows the wait cursor
  // but takes no input: input made meanwhile is handled after the search, in
  // the order it was made, and a handler asked for otherwise (by a timer)
  // runs after it.
  void Button1Click(QObject* Sender);
  // Opens the selected row's URL when it is a web address.
  void lvResultDblClick(QObject* Sender);
  // Opens the maker's web site.
  void Label2Click(QObject* Sender);

 private:
  jichuan::ByteText ReadKeyword() override;
  void RemoveAllRows() override;
  void AppendRow(const jichuan::ByteText& title, const jichuan::ByteText& url) override;

  void SetUpWindow();
  void BuildTopPanel();
  void BuildResultList();
  void BuildBottomPanel();
  void ConnectHandlers();
  // Runs `handler` now under the event-handler guard, or, while a search waits
  // for its page, once it is over.
  void RunHandler(const std::function<void()>& handler);
  jichuan::ByteText FetchWhileWindowPaints(const jichuan::ByteText& address);
  void ReleaseHeldHandlers();

  jichuan::ByteText address_prefix_;
  jichuan::FetchPageFunction fetch_page_;
  bool waiting_for_page_ = false;
  std::vector<std::function<void()>> held_handlers_;
};

// The application's one main window.
extern TForm1* Form1;
