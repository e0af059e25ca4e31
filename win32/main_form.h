// The main window on Windows, written on the Win32 API with the system's own
// controls (win32/controls.h, win32/result_list.h, win32/link_label.h): a top
// panel with the keyword box and the fetch button, the result list, and a
// bottom panel with the two support lines and the maker's link. Every value
// comes from desktop/form_layout.h; texts are GBK through the ANSI ("A") calls.
#pragma once

#include <windows.h>

#include "desktop/form_layout.h"
#include "search/search_run.h"

namespace jichuan::win32 {

class MainForm : public SearchView {
 public:
  // Creates the window hidden, at its designed place and outer size, owned by
  // the application window, with all its controls. Each search fetches
  // `address_prefix` + the encoded keyword through `fetch_page`, on a thread
  // of its own while the window keeps painting (RunWhileWindowsPaint).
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

  // The window font's text height the layout is scaled by (13 at 96 dpi
  // with the designed font).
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
  void HandleNotify(const NMHDR& header);
  void HandleActivate(WPARAM wparam);

  // The three handlers, each run inside the event-dispatch guard.
  void Button1Click();
  void lvResultDblClick();
  void Label2Click();

  void CreateFonts();
  void CreateTopPanel();
  void CreateBottomPanel();
  void PlaceChildren();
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
