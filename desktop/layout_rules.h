// The rules that turn the form's values into places on a real screen.
#pragma once

#include <span>
#include <vector>

#include "desktop/form_layout.h"

namespace jichuan {

// `designed` (a place, a size or a font height) on a screen whose window-font
// text is `text_height` pixels high: designed * text_height / 13, rounded to
// the nearest, halves away from zero. With text_height 13 every value stays;
// with 26 every value doubles; -11 at 16 gives -14.
int ScaleToTextHeight(int designed, int text_height);
Rect ScaleToTextHeight(const Rect& designed, int text_height);

// A list column's width: fixed, or sized to share the rest of the client width.
struct ColumnWidth {
  bool auto_size = false;
  int width = 0;  // for a fixed column
};

// The width of each column: a fixed column keeps its width; the auto-sizing
// ones share `client_width` less the fixed widths equally, the remainder of the
// division going to the first of them. A share below 0 is 0. So {180 fixed,
// auto} at 1130 gives {180, 950}; {auto, 100 fixed, auto} at 301 gives
// {101, 100, 100}; {180 fixed, auto} at 100 gives {180, 0}.
std::vector<int> AutoSizedColumnWidths(int client_width, std::span<const ColumnWidth> columns);

// Where a caption label left of its edit box stands: left = box left - label
// width - spacing, top = box top + (box height - label height) / 2 with the
// division rounding toward zero. Box {96, 24, 273, 21}, label 48 x 13 and
// spacing 3 give {45, 28, 48, 13}.
Rect PlaceLabelLeftOf(const Rect& box, int label_width, int label_height, int spacing);

// The places of the window's three aligned children (top panel, result list,
// bottom panel) in a client area of the given size: the panels keep their
// heights at the top and bottom edges, the list takes what lies between
// (never less than 0 high). `top_height` and `bottom_height` are the panels'
// heights at the screen's scale.
struct AlignedPlaces {
  Rect top_panel;
  Rect result_list;
  Rect bottom_panel;
};
AlignedPlaces PlaceAlignedChildren(int client_width, int client_height, int top_height,
                                   int bottom_height);

}  // namespace jichuan
