// The items of list boxes and combo boxes: texts with a value each, kept in order or
// sorted without regard to case, and the searches both controls answer.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace kr {

struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// Where a new item goes in a sorted list: after every item that sorts before or with it.
size_t list_sorted_position(const std::vector<ListItem>& items, const std::string& text);
// The first item after `start` (-1: from the first), round to the beginning, whose text
// begins with `text` (or equals it with `exact`), without regard to case; -1 for none.
int list_find(const std::vector<ListItem>& items, int start, const std::string& text, bool exact);
// Copies item `index`'s text with its NUL into `buffer` (as large as its length asks) and
// answers the length; -1 for no such item.
LRESULT list_copy_text(const std::vector<ListItem>& items, WPARAM index, LPARAM buffer);

// Scrolling a list of `count` items that shows `rows` of them from item `top`; each
// answers the new first item shown, never past the one that fills the last page.
// A WM_VSCROLL request: its SB_ code, and the thumb's position for SB_THUMBTRACK and
// SB_THUMBPOSITION.
int list_scrolled_top(int top, int count, int rows, int code, int thumb);
// The wheel turned by `delta` (WHEEL_DELTA a notch, three items each, away from the
// user scrolling up).
int list_wheel_top(int top, int count, int rows, int delta);
// Moved as little as shows item `index`.
int list_top_showing(int top, int count, int rows, int index);

}  // namespace kr
