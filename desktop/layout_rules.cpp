/*
 * Pure integer arithmetic that scales designed places to the screen's font and then divides the
 * client area among columns, label and panels.
 */
#include "desktop/layout_rules.h"

#include <algorithm>
#include <cstdint>

namespace jichuan {

int ScaleToTextHeight(int designed, int text_height) {
  // The product of two ints can exceed 32 bits, so it is formed in 64.
  const int64_t product = int64_t{designed} * text_height;
  const int64_t half = kDesignTextHeight / 2;
  // Division truncates toward zero, so half is added with the product's sign: -11 at 16 gives
  // -176, then -182 / 13 = -14.
  const int64_t rounded =
      product >= 0 ? (product + half) / kDesignTextHeight : (product - half) / kDesignTextHeight;
  return static_cast<int>(rounded);
}

Rect ScaleToTextHeight(const Rect& designed, int text_height) {
  return {ScaleToTextHeight(designed.left, text_height),
          ScaleToTextHeight(designed.top, text_height),
          ScaleToTextHeight(designed.width, text_height),
          ScaleToTextHeight(designed.height, text_height)};
}

std::vector<int> AutoSizedColumnWidths(int client_width, std::span<const ColumnWidth> columns) {
  int room = client_width;
  int auto_count = 0;
  for (const ColumnWidth& column : columns) {
    if (column.auto_size) {
      ++auto_count;
    } else {
      room -= column.width;
    }
  }
  std::vector<int> widths;
  widths.reserve(columns.size());
  const int share = auto_count > 0 ? room / auto_count : 0;
  // With room 201 for two auto columns, share is 100 and remainder 1, giving 101 and 100.
  int remainder = auto_count > 0 ? room % auto_count : 0;
  for (const ColumnWidth& column : columns) {
    if (!column.auto_size) {
      widths.push_back(column.width);
      continue;
    }
    // Fixed columns wider than the client make room negative; the clamp keeps such a width at 0.
    widths.push_back(std::max(0, share + remainder));
    remainder = 0;
  }
  return widths;
}

Rect PlaceLabelLeftOf(const Rect& box, int label_width, int label_height, int spacing) {
  return {box.left - label_width - spacing, box.top + (box.height - label_height) / 2, label_width,
          label_height};
}

AlignedPlaces PlaceAlignedChildren(int client_width, int client_height, int top_height,
                                   int bottom_height) {
  AlignedPlaces places;
  places.top_panel = {0, 0, client_width, top_height};
  // In a client too low for both panels the bottom one stays below the top one and runs past the
  // edge: heights 65 and 69 in 100 give top 65 and a list 0 high.
  const int bottom_top = std::max(top_height, client_height - bottom_height);
  places.bottom_panel = {0, bottom_top, client_width, bottom_height};
  places.result_list = {0, top_height, client_width, bottom_top - top_height};
  return places;
}

}  // namespace jichuan
