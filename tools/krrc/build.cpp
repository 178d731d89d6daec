// A compiled script as an in-memory ResourceTable: the same records the emitted C++
// defines, so that tests can compile a script and look it up at once.
#include "krrc.h"

namespace krrc {

// Stores a copy and returns a pointer into it, so the text lives as long as the table does. Each
// call adds a new copy, even for equal strings. The pointer stays good only while texts_ leaves
// its elements in place as it grows.
const char* BuiltTable::keep(const std::string& s) {
    texts_.push_back(s);
    return texts_.back().c_str();
}

// Works depth first: each submenu's array is stored in menu_items_ before the item pointing at it
// is finished. An empty list gives null, so an item without a submenu carries null and a count of
// 0.
const kr::MenuItem* BuiltTable::build_items(const std::vector<MenuItem>& items) {
    if (items.empty()) return nullptr;
    // Gathered in a local vector because the recursive calls append to menu_items_ in the
    // meantime.
    std::vector<kr::MenuItem> out;
    for (const MenuItem& m : items)
        out.push_back(kr::MenuItem{keep(m.text), m.id, m.flags, build_items(m.items), static_cast<uint16_t>(m.items.size())});
    // Moving the vector hands over its heap buffer, so the child pointers already written into
    // these items stay valid.
    menu_items_.push_back(std::move(out));
    return menu_items_.back().data();
}

std::unique_ptr<BuiltTable> build_table(const Script& script) {
    auto b = std::make_unique<BuiltTable>();
    for (const Resource& r : script.resources) {
        // Zeroed first, since each branch below fills either record or data and size, and leaves
        // the others null or 0.
        kr::ResourceEntry e{};
        e.type_id = r.type.is_id ? r.type.id : 0;
        e.type_name = r.type.is_id ? nullptr : b->keep(r.type.text);
        e.name_id = r.name.is_id ? r.name.id : 0;
        e.name = r.name.is_id ? nullptr : b->keep(r.name.text);
        if (r.type.is_id && r.type.id == 5) {
            const Dialog& d = r.dialog;
            std::vector<kr::DialogControl> controls;
            for (const Control& c : d.controls)
                controls.push_back(kr::DialogControl{b->keep(c.class_name), b->keep(c.text), c.text_id, c.id, c.x, c.y, c.cx,
                                                     c.cy, c.style, c.ex_style, c.help_id});
            // Stored before the template is built, because the template must point at the kept
            // array and not at the local one.
            b->controls_.push_back(std::move(controls));
            const auto& cs = b->controls_.back();
            // A dialog's menu is given by name or by number: number 7 becomes a null name and 7, a
            // named one its text and 0.
            b->dialogs_.push_back(kr::DialogTemplate{
                d.extended, d.style, d.ex_style, d.x, d.y, d.cx, d.cy, d.help_id, b->keep(d.caption),
                d.has_menu && !d.menu.is_id ? b->keep(d.menu.text) : nullptr,
                static_cast<uint16_t>(d.has_menu && d.menu.is_id ? d.menu.id : 0),
                d.has_class ? b->keep(d.class_name) : nullptr, d.has_font ? b->keep(d.font_face) : nullptr, d.font_size,
                d.font_weight, d.font_italic, d.font_charset, cs.empty() ? nullptr : cs.data(),
                static_cast<uint16_t>(cs.size())});
            e.record = &b->dialogs_.back();
        } else if (r.type.is_id && r.type.id == 4) {
            b->menus_.push_back(kr::MenuTemplate{b->build_items(r.menu), static_cast<uint16_t>(r.menu.size())});
            e.record = &b->menus_.back();
        } else if (r.type.is_id && r.type.id == 9) {
            b->accel_entries_.push_back(r.accel);
            const auto& a = b->accel_entries_.back();
            b->accels_.push_back(kr::AccelTable{a.empty() ? nullptr : a.data(), static_cast<uint16_t>(a.size())});
            e.record = &b->accels_.back();
        } else {
            b->data_.push_back(r.data);
            b->data_.back().push_back(0);  // never empty, as in the emitted form; the size leaves it out
            e.data = b->data_.back().data();
            // Taken from the script's data, not from the stored copy: 3 bytes are kept as 4 and
            // reported as 3.
            e.size = static_cast<uint32_t>(r.data.size());
        }
        b->entries_.push_back(e);
    }
    for (const auto& [id, def] : script.strings) b->strings_.push_back(kr::StringEntry{id, b->keep(def.text)});
    // Comes last, because appending to entries_ or strings_ could move the arrays whose addresses
    // are taken here.
    b->table_ = kr::ResourceTable{b->entries_.empty() ? nullptr : b->entries_.data(),
                                  static_cast<uint32_t>(b->entries_.size()),
                                  b->strings_.empty() ? nullptr : b->strings_.data(),
                                  static_cast<uint32_t>(b->strings_.size())};
    return b;
}

}  // namespace krrc
