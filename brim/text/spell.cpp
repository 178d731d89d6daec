// Spell checking: the words of a text offered one by one with a correction, for the
// text setup dialog, stroke-font texts and TrueType texts.
#include "text/spell.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/api_attr_edit.h"
#include "core/app_record.h"
#include "core/dialog_centre.h"
#include "core/drawing_records.h"
#include "display/draw_interface.h"
#include "kr/codepage.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "spell/spell.h"
#include "store/object_queries.h"
#include "store/osl.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/undo.h"
#include "text/text_commands.h"
#include "text/text_settings.h"
#include "text/rtf.h"
#include "text/truetype.h"

namespace {

constexpr int kWord = 101, kChange = 102, kIgnore = 105;
constexpr int kSpellText = 180, kSpellStatus = 188, kRunCheck = 190;
constexpr char kDictionaryDefault[] = "en_US";

// The dictionary the settings name (System, SpellDictionary), en_US when they name none.
std::string dictionary_name() {
    // Without an application record the name stays empty and the default is used. The setting is
    // cut at 63 characters.
    char name[64] = "";
    if (app != nullptr) GetPrivateProfileString("System", "SpellDictionary", "", name, sizeof name, app->ini_path);
    return name[0] != '\0' ? std::string(name) : std::string(kDictionaryDefault);
}

// Opens the named dictionary; one that cannot be opened is said, once per check, and the
// check does not run (no word would be found wrong).
bool dictionary_ready(HWND owner) {
    const std::string name = dictionary_name();
    if (spell_engine_open(name)) return true;
    const std::string text = std::string(get_string(1326)) + " " + name;
    MessageBox(owner, text.c_str(), get_string(1149), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Letters of the drawing's code page (Windows-1252), so that "Caf\xe9" is one word.
bool letter(char c) { return kr::cp1252_is_letter(static_cast<unsigned char>(c)); }
// An apostrophe only continues a word; words_of starts one at a letter.
bool word_char(char c) { return letter(c) || c == '\''; }

// The words of a text: runs of letters (an apostrophe inside a word belongs to it).
struct Word {
    size_t at, length;
};
// Apostrophes at a word's end are quotes and are cut off again: "rock 'n' roll" gives rock (0, 4),
// n (6, 1) and roll (9, 4). Since a word starts with a letter, its length is at least 1 and the
// scan moves on.
std::vector<Word> words_of(const std::string& text) {
    std::vector<Word> out;
    for (size_t i = 0; i < text.size();) {
        if (!letter(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && word_char(text[j])) ++j;
        while (j > i && text[j - 1] == '\'') --j;
        out.push_back(Word{i, j - i});
        i = j;
    }
    return out;
}

// The word goes in as it stands in the text; change goes in as the proposal and comes back as what
// the user left in the field.
struct Offer {
    std::string word, change;
};
// The offer on show, through which offer_proc reaches its data. check_text sets it just around the
// modal call and then puts the former value back, so a check started inside another does not lose
// the outer offer.
Offer* g_offer = nullptr;

INT_PTR CALLBACK offer_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    Offer* o = g_offer;
    if (o == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kWord, o->word.c_str());
            SetDlgItemText(dialog, kChange, o->change.c_str());
            center_dialog(dialog);
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == IDOK) {
                // A correction is cut at 255 characters.
                char text[256] = "";
                GetDlgItemText(dialog, kChange, text, sizeof text);
                o->change = text;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            // The id is passed on as the result, because check_text goes on after kIgnore and
            // stops after IDCANCEL.
            if (id == kIgnore || id == IDCANCEL) {
                EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// Offers every unknown word of the text: -1 when the user stopped (or no dictionary could
// be opened), else the number of words changed. Each change is also handed to `changed_at`
// (place, old length, new word) when one is given.
using word_changed = std::function<void(size_t at, size_t length, const std::string& word)>;
// The text is changed in place, and corrections made before a stop stay in it. The callers
// therefore throw their copy away on -1, so that a stopped check changes nothing.
int32_t check_text(HWND owner, std::string& text, const word_changed& changed_at = nullptr) {
    if (!dictionary_ready(owner)) return -1;
    int32_t changed = 0;
    size_t from = 0;
    for (;;) {
        // The words are found anew after every offer, because a correction of another length moves
        // all that follow. The search starts behind the last word offered, so neither a correction
        // nor an ignored word is offered again at that place.
        const std::string rest = text.substr(from);
        const std::vector<Word> words = words_of(rest);
        size_t k = 0;
        while (k < words.size() && spell_engine_known(rest.substr(words[k].at, words[k].length))) ++k;
        if (k == words.size()) return changed;
        // The word's place counts from the start of rest, so from is added to get its place in the
        // whole text.
        const Word w{from + words[k].at, words[k].length};
        Offer o;
        o.word = text.substr(w.at, w.length);
        const std::vector<std::string> suggestions = spell_engine_suggest(o.word);
        // With no suggestion the word itself is proposed, and a plain OK then changes nothing.
        o.change = suggestions.empty() ? o.word : suggestions.front();
        Offer* outer = g_offer;
        g_offer = &o;
        const INT_PTR r = DialogBoxParam(app->host_instance, "CHECKSPELLINGDLG", owner, offer_proc, 0);
        g_offer = outer;
        // A dialog that could not be shown also ends here, as its result is neither of the two.
        if (r != IDOK && r != kIgnore) return -1;
        if (r == IDOK && o.change != o.word) {
            // Called before the replacement, so the place is that of the text with the earlier
            // corrections in it and this one not yet. A listener that applies each one in turn to
            // its own copy stays in step.
            if (changed_at) changed_at(w.at, w.length, o.change);
            text.replace(w.at, w.length, o.change);
            ++changed;
            // A word at 4 with 3 letters corrected to one of 5 goes on at 9.
            from = w.at + o.change.size();
        } else {
            from = w.at + w.length;
        }
    }
}

// A colour that differs from the highlight, so that the text being checked stands out from the
// selected ones: highlight 1 gives 2, highlight 5 gives 4.
int16_t marking_colour() {
    const int16_t h = app->highlight_color;
    return static_cast<int16_t>(h <= 1 ? 2 : h - 1);
}

// "TEXT_SPELLCHECK": one stroke-font text's words.
struct SpellDialog {
    // The caller's buffer, written only when the dialog closes with IDOK; size includes the
    // terminating zero.
    char* buffer;
    int32_t size;
    bool ran = false;
};
// The dialog's data for spell_dlg_proc, set around the modal call and restored after it, as with
// g_offer.
SpellDialog* g_spell = nullptr;

INT_PTR CALLBACK spell_dlg_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    SpellDialog* s = g_spell;
    if (s == nullptr) return FALSE;
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(dialog, kSpellStatus, "");
            // One less than the buffer, so that whatever the field holds can be read back with its
            // terminator.
            SendDlgItemMessage(dialog, kSpellText, EM_LIMITTEXT, static_cast<WPARAM>(s->size - 1), 0);
            SetDlgItemText(dialog, kSpellText, s->buffer);
            center_dialog(dialog);
            // The check starts once the dialog is up, never while one runs.
            PostMessage(dialog, WM_COMMAND, kRunCheck, 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kRunCheck: {
                    // The check runs once per dialog, even if the command arrives again while the
                    // offers are on show.
                    if (s->ran) return TRUE;
                    s->ran = true;
                    const int32_t r = spell_check_control(dialog, GetDlgItem(dialog, kSpellText));
                    SetDlgItemText(dialog, kSpellStatus, get_string(1242));
                    // A finished check takes over the text and closes the dialog. After a stop the
                    // dialog stays open, and the user may edit by hand, then accept or cancel.
                    if (r >= 0) {
                        GetDlgItemText(dialog, kSpellText, s->buffer, s->size);
                        EndDialog(dialog, IDOK);
                    }
                    return TRUE;
                }
                case IDOK:
                    GetDlgItemText(dialog, kSpellText, s->buffer, s->size);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

HWND owner_window() { return cur_krv != nullptr ? cur_krv->window : app->frame_window; }

// With colour -1, the mark of a text that was not selected, this gives the object's own colour
// unless that is the highlight value.
int16_t restore_mode(int16_t colour) {
    return static_cast<int16_t>(colour == app->highlight_color ? KRO_HIGHLIGHT : KRO_OBJECT_COLOR);
}

// A TrueType text's words in the same way: 1 changed (the new RTF in the definition's
// block), 2 unchanged, 3 stopped.
int32_t spell_check_truetype(KRO_TRUETYPE_INFO* info, KRO_TRUETYPE_DEFN* defn, HWND owner) {
    std::string rtf;
    if (defn->strhdl != 0) {
        HGLOBAL h(static_cast<uint32_t>(defn->strhdl));
        if (const char* p = static_cast<const char*>(GlobalLock(h)); p != nullptr) {
            // The block's size bounds the search for the end, in case the text has no terminating
            // zero.
            rtf.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
    }
    std::string plain = ttext_plain_of_rtf(rtf);
    // The last paragraph's end holds no word. Cutting it off the tail leaves all word places valid
    // for the plain text that rtf_replace_plain reads out of the RTF.
    if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0) plain.resize(plain.size() - 2);
    // Each correction goes into the run that holds the word, so every run keeps its font,
    // size and style; only a text whose runs cannot take it is written anew in one font.
    std::string out = rtf;
    // Once one correction fails, out no longer matches the places that check_text reports, so the
    // later ones are not tried. The plain text holds them all and is written out below instead.
    bool in_runs = true;
    const int32_t r = check_text(owner, plain, [&](size_t at, size_t length, const std::string& word) {
        if (in_runs && rtf_replace_plain(out, at, length, word) != kRtfOk) in_runs = false;
    });
    if (r < 0) return 3;
    if (r == 0) return 2;
    if (!in_runs) {
        std::memset(defn->fontname, 0, sizeof defn->fontname);
        std::memcpy(defn->fontname, info->fontname, sizeof defn->fontname - 1);
        defn->fontsize = info->fontsize;
        defn->fontstyle = info->fontstyle;
        if (ttext_write_rtf(plain, *defn, out) != 0) return 2;
    }
    // One byte more than the text; the zeroed block supplies the terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, out.size() + 1);
    if (!block) return 2;
    if (void* p = GlobalLock(block); p != nullptr) {
        std::memcpy(p, out.data(), out.size());
        GlobalUnlock(block);
    }
    // The old block goes only when the new one exists, so on every return the definition owns one
    // valid block or none, and the caller frees it.
    if (defn->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(defn->strhdl)));
    defn->strhdl = static_cast<int32_t>(block.v);
    return 1;
}

}  // namespace

int32_t spell_check_control(HWND owner, HWND edit) {
    std::string text(8192, '\0');
    GetWindowText(edit, text.data(), static_cast<int>(text.size()));
    text.resize(std::strlen(text.c_str()));
    const int32_t r = check_text(owner, text);
    // The control is written only when something changed; after a stop it keeps its text, although
    // corrections had been accepted.
    if (r > 0) SetWindowText(edit, text.c_str());
    return r;
}

// Unlike the interactive check this shows no message when the dictionary does not open. A word
// that occurs twice is listed twice.
std::vector<std::string> spell_unknown_words(const std::string& text) {
    spell_engine_open(dictionary_name());
    std::vector<std::string> out;
    for (const Word& w : words_of(text)) {
        const std::string word = text.substr(w.at, w.length);
        if (!spell_engine_known(word)) out.push_back(word);
    }
    return out;
}

std::vector<std::string> spell_suggest(const std::string& word) {
    spell_engine_open(dictionary_name());
    return spell_engine_suggest(word);
}

int32_t spell_check_object(int32_t id, int16_t colour) {
    int16_t kind = 0, layer = 0;
    // An object that cannot be read counts as skipped, so the command goes on with the next one.
    if (KroObjType(id, &kind, &layer) != KRO_OK) return 1;
    if (kind == KRO_TEXT) {
        KRO_TEXT_BUFFER b{};
        if (KroObjInfo(id, &b) != KRO_OK) return 1;
        char buffer[256] = {};
        std::memcpy(buffer, b.string, strnlen(b.string, sizeof buffer - 1));
        KroEditDraw(id, marking_colour());
        SpellDialog s{buffer, sizeof buffer};
        SpellDialog* outer = g_spell;
        g_spell = &s;
        const INT_PTR r = DialogBoxParam(app->host_instance, "TEXT_SPELLCHECK", owner_window(), spell_dlg_proc, 0);
        g_spell = outer;
        // The marking is taken off before the answer is looked at, so a cancelled text is redrawn
        // too.
        KroEditDraw(id, colour >= 0 ? colour : static_cast<int16_t>(KRO_OBJECT_COLOR));
        if (r != IDOK) return 0;
        // Unchanged words leave the object alone, with no edit made.
        if (std::strcmp(buffer, b.string) == 0) return 1;
        return KroEditText(id, buffer, restore_mode(colour)) == KRO_ERROR ? 0 : 1;
    }
    if (kind != KRO_TRUETYPE) return 1;
    auto b = std::make_unique<KRO_TRUETYPE_BUFFER>();
    if (KroObjInfo(id, b.get()) != KRO_OK) return 1;
    std::string rtf(b->string, strnlen(b->string, sizeof b->string));
    if (b->strhdl != 0) {
        HGLOBAL h(static_cast<uint32_t>(b->strhdl));
        if (const char* p = static_cast<const char*>(GlobalLock(h)); p != nullptr) {
            rtf.assign(p, strnlen(p, GlobalSize(h)));
            GlobalUnlock(h);
        }
        // A long text comes in a block that belongs to the caller; it is freed once copied, and a
        // new one is made for the definition below.
        GlobalFree(h);
    }
    KroEditDraw(id, marking_colour());
    KRO_TRUETYPE_INFO info{};
    KroGetTrueTypeInfo(&info);
    ttext_info_from_rtf(rtf, &info);
    auto defn = std::make_unique<KRO_TRUETYPE_DEFN>();
    std::memset(defn.get(), 0, sizeof *defn);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, rtf.size() + 1);
    if (!block) return 1;
    if (void* p = GlobalLock(block); p != nullptr) {
        std::memcpy(p, rtf.data(), rtf.size());
        GlobalUnlock(block);
    }
    defn->strhdl = static_cast<int32_t>(block.v);
    defn->color = b->color;
    defn->texttype = KRO_TRUETYPE_RTF;
    defn->rotation = b->rotation;
    defn->hjus = b->hjus;
    defn->vjus = b->vjus;
    const int16_t restore = colour >= 0 ? colour : static_cast<int16_t>(KRO_OBJECT_COLOR);
    const int32_t r = spell_check_truetype(&info, defn.get(), owner_window());
    int32_t answer = 1;
    if (r == 3) {
        KroEditDraw(id, restore);
        answer = 0;
    } else if (r == 2) {
        KroEditDraw(id, restore);
    } else if (r == 1) {
        // The rebuild makes a new object and deletes the old one; the group lets one undo take
        // back both.
        undo_begin_group();
        // A failed rebuild leaves the old object in place, so that one is redrawn without its
        // marking.
        if (ttext_rebuild(id, defn.get(), restore_mode(colour)) == KRO_ERROR) KroEditDraw(id, restore);
        undo_end_group();
    }
    // The block may be the one made above or the one spell_check_truetype put in its place, so it
    // is freed through the definition.
    if (defn->strhdl != 0) GlobalFree(HGLOBAL(static_cast<uint32_t>(defn->strhdl)));
    return answer;
}

int32_t spell_check_cmd() {
    if (cur_krd == nullptr) return -99;
    osl* selection = osl_current_selection();
    std::vector<int32_t> ids;
    // Texts found by walking the drawing were not highlighted and go back to their own colour; -1
    // stands for that.
    int16_t colour = -1;
    if (selection != nullptr && selection->count > 0) {
        // The ids are gathered before any text is checked, because a corrected text is replaced by
        // a new object and the list would change during the scan.
        const osl_scan_keep kept(selection);
        KroOslScanInit(selection);
        int32_t id = 0;
        int16_t vcount = 0;
        while (KroOslScan(selection, &id, &vcount) == KRO_OK) ids.push_back(id);
        colour = app->highlight_color;
    } else {
        walk_filter_displayed(1);
        app->walk_restart = 1;
        object_header* h = nullptr;
        while (obj_walk_next(&h, 0) == 0) ids.push_back(h->segid);
        // The filter and the restart flag are shared with other walks, so both are set again once
        // this one is done.
        walk_filter_displayed(0);
        app->walk_restart = 1;
    }
    // A dictionary that cannot be opened is said once, before any text is shown.
    if (ids.empty() || !dictionary_ready(owner_window())) return 0;
    // A stop ends the whole command; texts corrected before it keep their corrections.
    for (const int32_t id : ids)
        if (spell_check_object(id, colour) == 0) break;
    return 0;
}
