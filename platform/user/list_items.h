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

}  // namespace kr
