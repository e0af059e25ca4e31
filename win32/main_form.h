// The main window on Windows, written on the Win32 API with the system's own
// controls (win32/controls.h, win32/result_list.h, win32/link_label.h): a top
// panel with the keyword box and the fetch button, the result list, and a
// bottom panel with the two support lines and the maker's link. Every value
// comes from desktop/form_layout.h; texts are GBK byte text inside and cross to
// the system as UTF-16 (win32/wide_text.h), so the window reads right whatever
// the system's code page.
#pragma once

#include <windows.h>

#include <array>

#include "desktop/form_layout.h"
#include "search/search_run.h"

namespace jichuan::win32 {

class MainForm : public SearchView {
 public:
  // Creates the window hidden, at its designed place and outer size, owned by
  // the application window, with all its controls laid out for the pixels per
  // inch of its screen (TextHeight). Where the controls so scaled do not fit
  // in its client area, the outer size is the designed one scaled the same
  // way: at 96 pixels per inch it is 1142 x 656, at 192 about twice that. It
  // lays itself out again the same way when it moves to a screen of another
  // setting (WM_DPICHANGED), at the place and size the system suggests or
  // larger where that is too small. Each search fetches
  // `address_prefix` + the encoded keyword through `fetch_page`, on a thread
  // of its own while the window keeps painting; input made meanwhile is
  // handled after the search, in order (RunWhileWindowsPaint).
  // Throws Failure when the window cannot be made.
  MainForm(ByteText address_prefix, FetchPageFunction fetch_page);
  ~MainForm() override;
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  HWND Window() const { return window_; }

  // Shows the window as `show_command` asks: SW_SHOWMAXIMIZED maximised,
  // SW_SHOWMINNOACTIVE minimised (the application window, with its taskbar
  // button, is what is minimised; this one hides with it), any other command
  // in its normal state.
  void Show(int show_command);

  // The window font's text height the layout is scaled by (13 at 96 pixels
  // per inch with the designed font).
  int TextHeight() const { return text_height_; }

  // The controls, named as on the form.
  HWND Panel1 = nullptr;
  HWND ledKeyword = nullptr;
  HWND ledKeywordLabel = nullptr;
  HWND Button1 = nullptr;
  HWND lvResult = nullptr;
  HWND Panel2 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;

  // SearchView: the keyword box and the result list.
  ByteText ReadKeyword() override;
  void RemoveAllRows() override;
  void AppendRow(const ByteText& title, const ByteText& url) override;

 private:
  static LRESULT CALLBACK FormProcedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void HandleCommand(WPARAM wparam, LPARAM lparam);
  void HandleNotify(NMHDR& header);
  void HandleActivate(WPARAM wparam);

  // The three handlers, each run inside the event-dispatch guard. A keyword
  // holding a character GBK cannot hold is refused before a search
  // (CheckKeywordSendable): the list stays as it was and nothing is fetched.
  void Button1Click();
  void lvResultDblClick();
  void Label2Click();

  void CreateFonts(int dpi);
  std::array<HFONT, 4> Fonts() const;
  static void DeleteFonts(const std::array<HFONT, 4>& fonts);
  void ChangeDpi(int dpi, const RECT& suggested);
  void CreateTopPanel();
  void CreateBottomPanel();
  void PlaceControls();
  void PlaceChildren();
  // The client size that holds every control of both panels at this scale.
  SIZE NeededClientSize() const;
  // The designed outer bounds at this scale, never smaller than designed.
  Rect OuterBounds() const;
  void FitOuterSize();
  void PlaceKeywordLabel();
  int Scaled(int designed) const;
  Rect Scaled(const Rect& designed) const;

  ByteText address_prefix_;
  FetchPageFunction fetch_page_;
  HWND window_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was last active
  int text_height_ = 13;
  HFONT window_font_ = nullptr;
  HFONT list_font_ = nullptr;
  HFONT support_font_ = nullptr;
  HFONT link_font_ = nullptr;
};

}  // namespace jichuan::win32
