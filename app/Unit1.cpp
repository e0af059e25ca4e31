#include "app/Unit1.h"

#include <QIcon>
#include <QVBoxLayout>
#include <utility>

#include "app/error_display.h"
#include "app/gbk_qstring.h"
#include "app/painting_wait.h"
#include "app/url_opener.h"
#include "app/window_fonts.h"
#include "desktop/failure_guard.h"
#include "desktop/form_layout.h"
#include "desktop/keyword_check.h"
#include "desktop/maker_contact.h"

using jichuan::ByteText;

TForm1* Form1 = nullptr;

namespace {

QFrame* NewPanel(QWidget* parent, const char* name, int height) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setFixedHeight(height);
  panel->setFocusPolicy(Qt::NoFocus);
  return panel;
}

QRect Geometry(const jichuan::Rect& place) {
  return {place.left, place.top, place.width, place.height};
}

template <class Label>
Label* NewLabel(QWidget* parent, const char* name, const ByteText& text,
                const jichuan::Rect& place) {
  auto* label = new Label(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setText(jichuan::ToDisplayText(text));
  label->setTextFormat(Qt::PlainText);
  label->setFont(jichuan::SupportLineFont());
  label->move(place.left, place.top);  // sized to its text later
  return label;
}

}  // namespace

TForm1::TForm1(QWidget* owner) : TForm1(jichuan::SearchAddressPrefix(), nullptr, owner) {}

TForm1::TForm1(ByteText address_prefix, jichuan::FetchPageFunction fetch_page, QWidget* owner)
    : QWidget(owner),
      address_prefix_(std::move(address_prefix)),
      fetch_page_(std::move(fetch_page)) {
  if (!fetch_page_)
    fetch_page_ = [this](const ByteText& address) { return Http.FetchPage(address); };
  SetUpWindow();
  BuildTopPanel();
  BuildResultList();
  BuildBottomPanel();
  setTabOrder(ledKeyword, Button1);
  setTabOrder(Button1, lvResult);
  ConnectHandlers();
  ledKeyword->setFocus();  // taken as soon as the window is first activated
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetUpWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(jichuan::ToDisplayText(jichuan::WindowCaption()));
  setWindowIcon(QIcon(QStringLiteral(":/jichuan/MAINICON.png")));
  setFont(jichuan::WindowFont());
  resize(jichuan::kWindowClientWidth, jichuan::kWindowClientHeight);
  // The frame's top-left corner, at its designed place.
  move(jichuan::kWindowOuterBounds.left, jichuan::kWindowOuterBounds.top);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void TForm1::BuildTopPanel() {
  Panel1 = NewPanel(this, "Panel1", jichuan::kTopPanelPlace.height);
  layout()->addWidget(Panel1);

  ledKeyword = new jichuan::LabeledEdit(Panel1);
  ledKeyword->setObjectName(QStringLiteral("ledKeyword"));
  ledKeyword->setGeometry(Geometry(jichuan::kKeywordBoxPlace));
  ledKeyword->EditLabel()->setText(jichuan::ToDisplayText(jichuan::KeywordLabelCaption()));
  ledKeyword->EditLabel()->adjustSize();

  Button1 = new QPushButton(jichuan::ToDisplayText(jichuan::FetchButtonCaption()), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(Geometry(jichuan::kFetchButtonPlace));
  // Enter on the focused button presses it. The window is no dialog, so this
  // makes no button the default for the other controls: Enter in the keyword
  // box still presses nothing.
  Button1->setAutoDefault(true);
  Button1->setDefault(false);
}

void TForm1::BuildResultList() {
  lvResult = new jichuan::ResultList(this);
  lvResult->setObjectName(QStringLiteral("lvResult"));
  lvResult->setFont(jichuan::ResultListFont());
  layout()->addWidget(lvResult);
}

void TForm1::BuildBottomPanel() {
  Panel2 = NewPanel(this, "Panel2", jichuan::kBottomPanelPlace.height);
  layout()->addWidget(Panel2);
  Label1 =
      NewLabel<QLabel>(Panel2, "Label1", jichuan::SupportLineCaption(), jichuan::kSupportLinePlace);
  Label2 = NewLabel<jichuan::LinkLabel>(Panel2, "Label2", jichuan::MakerHost(),
                                        jichuan::kMakerLinkPlace);
  Label2->setFont(jichuan::LinkFont());
  Label2->setPalette(jichuan::LinkPalette(Label2->palette()));
  Label3 =
      NewLabel<QLabel>(Panel2, "Label3", jichuan::ContactLineCaption(), jichuan::kContactLinePlace);
  for (QLabel* label : {Label1, static_cast<QLabel*>(Label2), Label3}) label->adjustSize();
}

void TForm1::ConnectHandlers() {
  // Each handler runs at once, inside the handling of the input that asked
  // for it. Input that a search's wait held back is then handled after the
  // search, in the order it was made: a press searches for the box's text as
  // the typing before it left it, and typing after it waits for its search.
  connect(Button1, &QPushButton::clicked, this,
          [this] { RunHandler([this] { Button1Click(Button1); }); });
  connect(lvResult, &jichuan::ResultList::doubleClickedAnywhere, this,
          [this] { RunHandler([this] { lvResultDblClick(lvResult); }); });
  connect(Label2, &jichuan::LinkLabel::clicked, this,
          [this] { RunHandler([this] { Label2Click(Label2); }); });
}

void TForm1::RunHandler(const std::function<void()>& handler) {
  // Only a press that is no user input (a timer's, an accessibility tool's)
  // can come during a wait. It waits its turn: a second search would otherwise
  // share Http with the first.
  if (waiting_for_page_) {
    held_handlers_.push_back(handler);
    return;
  }
  // A failure is shown here, so it never unwinds through the controls' own
  // mouse and key handling, which is not built to be unwound.
  jichuan::RunHandlerGuarded(handler, jichuan::ShowErrorText);
}

void TForm1::ReleaseHeldHandlers() {
  for (std::function<void()>& handler : std::exchange(held_handlers_, {})) {
    QMetaObject::invokeMethod(
        this, [this, handler = std::move(handler)] { RunHandler(handler); }, Qt::QueuedConnection);
  }
}

ByteText TForm1::FetchWhileWindowPaints(const ByteText& address) {
  struct WaitingForPage {
    TForm1& form;
    explicit WaitingForPage(TForm1& f) : form(f) { form.waiting_for_page_ = true; }
    ~WaitingForPage() {
      form.waiting_for_page_ = false;
      form.ReleaseHeldHandlers();
    }
  } waiting(*this);
  return jichuan::RunWhileWindowsPaint([this, &address] { return fetch_page_(address); });
}

void TForm1::Button1Click(QObject* /*Sender*/) {
  jichuan::CheckKeywordSendable(ledKeyword->text().toStdU16String());
  jichuan::RunSearch(
      *this, [this](const ByteText& address) { return FetchWhileWindowPaints(address); },
      address_prefix_);
}

void TForm1::lvResultDblClick(QObject* /*Sender*/) {
  const std::optional<int> row = lvResult->SelectedRow();
  if (!row) return;
  jichuan::OpenWebAddress(lvResult->Rows().Row(*row).url);
}

void TForm1::Label2Click(QObject* /*Sender*/) {
  jichuan::OpenWebAddress(jichuan::MakerSiteAddress());
}

ByteText TForm1::ReadKeyword() { return jichuan::FromDisplayText(ledKeyword->text()); }

void TForm1::RemoveAllRows() { lvResult->Rows().RemoveAllRows(); }

void TForm1::AppendRow(const ByteText& title, const ByteText& url) {
  lvResult->Rows().AppendRow(title, url);
}
