// A long random run of edits, undos and redos, checked after every step against a model
// of the drawing that keeps one state per command.
#include <deque>
#include <map>
#include <random>
#include <sstream>

#include "core/file_layer.h"
#include "edit/undo_replay.h"
#include "undo_fixture.h"

namespace {

// Runs random commands against an open drawing and applies the same change to a map of plain
// values. RandomRun::step() picks an action, carries it out on the drawing and on model_, then has
// check() walk the drawing and compare it object by object. history_ keeps one state per command
// and index_ marks the present one, so undo and redo only move index_ and rebuild model_ from the
// state found there. The test repeats this for several seeds and finally requires that enough
// undos and redos took place.
struct Obj {
    bool deleted = false;
    int16_t color = 0, style = 0, weight = 0;
    int32_t pos_x = 0, pos_y = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Obj&) const = default;
};

using State = std::map<object_id, Obj>;

// The values are listed in the order of Obj's members, so a member added or moved there must be
// changed here too.
Obj observe(const object_header* h) {
    return Obj{(h->flags & OBJ_DELETED) != 0, h->color, h->style, h->weight, h->pos_x, h->pos_y,
               h->x1, h->y1, h->x2, h->y2};
}

std::string describe(object_id id, const Obj& o) {
    std::ostringstream s;
    s << id << (o.deleted ? " deleted" : "") << " c" << o.color << " s" << o.style << " w" << o.weight << " at "
      << o.pos_x << "," << o.pos_y << " box " << o.x1 << "," << o.y1 << "-" << o.x2 << "," << o.y2;
    return s.str();
}

// Between steps index_ is a valid position in history_, and model_ equals history_[index_] plus,
// marked deleted, the objects of undone commands.
class RandomRun {
public:
    // What the run went through, so that a change that weakens it shows.
    int undos = 0, redos = 0, undo_file_steps = 0, redo_file_steps = 0;

    // The first state is empty, so the run must start on a drawing without live objects; check()
    // would report one as unknown.
    explicit RandomRun(uint32_t seed) : rng_(seed) { history_.push_back(State{}); }

    // The last steps, newest last, for the failure message.
    std::string recent() const {
        std::string s;
        for (const std::string& r : recent_) s += "\n  " + r;
        return s;
    }

    // One step; false with the reason when the drawing and the model differ afterwards.
    bool step(std::string* why) {
        const int pick = uniform(0, 99);
        // The limits are cumulative percentages: 8 in 100 steps create, 28 undo, 28 redo and 1
        // packs. The group of 150 to 320 edits leaves out deletion, so it cannot use up the live
        // objects.
        if (pick < 8) command([&] { create(uniform(1, 3)); });
        else if (pick < 13) command([&] { edit_one(0); });
        else if (pick < 19) command([&] { edit_one(1); });
        else if (pick < 24) command([&] { edit_one(2); });
        else if (pick < 29) command([&] { edit_one(3); });
        else if (pick < 35) command([&] { edit_one(4); });
        else if (pick < 40) command([&] { for (int n = uniform(2, 12); n > 0; --n) edit_one(uniform(0, 4)); });
        else if (pick < 43) command([&] { for (int n = uniform(150, 320); n > 0; --n) edit_one(uniform(1, 4)); });
        else if (pick < 71) undo();
        else if (pick < 99) redo();
        else pack();
        return check(why);
    }

private:
    void note(const std::string& what) {
        recent_.push_back(what);
        // A long group notes more than 40 edits, so only its tail is left in the message.
        if (recent_.size() > 40) recent_.pop_front();
    }

    // Both ends are included. All choices draw from the one generator, so an added or removed draw
    // changes the rest of the run for the same seed.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // The ids come in ascending order from the map, so the same seed picks the same objects again.
    std::vector<object_id> live() const {
        std::vector<object_id> ids;
        for (const auto& [id, o] : model_)
            if (!o.deleted) ids.push_back(id);
        return ids;
    }

    // A command: one undo group; afterwards its state is the newest, and what could
    // have been redone is gone.
    template <typename F>
    void command(F body) {
        acted_ = false;
        note("command {");
        undo_begin_group();
        body();
        undo_end_group();
        note("}");
        // The group was still opened and closed, and the model expects such an empty group to
        // leave undo and redo as they were.
        if (!acted_) return;  // nothing was done (no live object)
        // With states 0 to 5 and index_ at 3, this keeps 0 to 3; the new state becomes number 4
        // and index_ follows it.
        history_.resize(index_ + 1);
        history_.push_back(model_);
        ++index_;
    }

    void create(int count) {
        for (int i = 0; i < count; ++i) {
            const int32_t x = uniform(-5000, 5000), y = uniform(-5000, 5000);
            const int32_t dx = uniform(-300, 300), dy = uniform(-300, 300);
            const object_id id = create_line(uniform(1, 6), x, y, x + dx, y + dy);
            // The starting values are read from the drawing, not worked out here; the model
            // predicts only what later steps do to them.
            model_[id] = observe(record_of(id));
            acted_ = true;
            note("create " + std::to_string(id));
        }
    }

    // 0 delete, 1 colour, 2 style, 3 weight, 4 move, on a random live object, always to
    // a value the object does not have.
    void edit_one(int what) {
        // Collected anew for each edit, so an object deleted earlier in the same group is not
        // picked again.
        const auto ids = live();
        if (ids.empty()) return;
        const object_id id = ids[static_cast<size_t>(uniform(0, static_cast<int>(ids.size()) - 1))];
        Obj& o = model_[id];
        acted_ = true;
        note("edit " + std::to_string(what) + " of " + std::to_string(id));
        switch (what) {
            case 0:
                KroEditDelete(id);
                o.deleted = true;
                break;
            case 1: {
                // Stays within 1 to 255 and skips the present colour: from 255, a draw of 1 gives
                // 1 and a draw of 254 gives 254. A draw of 255 would come back to the same colour.
                const auto v = static_cast<int16_t>((o.color - 1 + uniform(1, 254)) % 255 + 1);
                KroEditColor(id, v);
                o.color = v;
                break;
            }
            case 2: {
                // The draw stops one short of a full turn of 16, so the style always changes: 14
                // with a draw of 5 gives 3.
                const auto v = static_cast<int16_t>((o.style + uniform(1, 15)) % 16);
                KroEditStyle(id, v);
                o.style = v;
                break;
            }
            case 3: {
                const auto v = static_cast<int16_t>((o.weight + uniform(1, 127)) % 128);
                KroEditWeight(id, v);
                o.weight = v;
                break;
            }
            default: {
                // dy is at least 1, so the object moves even when dx is 0.
                const int32_t dx = uniform(-1000, 1000), dy = uniform(1, 1000);
                KroEditMove(id, dx, dy, static_cast<int16_t>(KRO_OBJECT_COLOR));
                o.pos_x += dx, o.x1 += dx, o.x2 += dx;
                o.pos_y += dy, o.y1 += dy, o.y2 += dy;
                break;
            }
        }
    }

    void undo() {
        note("undo");
        kr::transcript_reset();
        undo_apply();
        // At the oldest state undo_apply() has still been called; it must change nothing and show
        // string 2914 in the pane.
        if (index_ == 0) {
            expect_pane_ = get_string(2914);
            return;
        }
        --index_;
        // merged() still reads the old model_ here, which is replaced only when it returns.
        model_ = merged(history_[index_]);
        ++undos;
    }

    void redo() {
        note("redo");
        kr::transcript_reset();
        redo_apply();
        // The newest state has nothing after it to redo, so the message is expected and the model
        // stays.
        if (index_ + 1 >= history_.size()) {
            expect_pane_ = get_string(2918);
            return;
        }
        ++index_;
        model_ = merged(history_[index_]);
        ++redos;
    }

    // Objects made by commands that were undone stay in the drawing, deleted, as they
    // were when their creation was taken back.
    State merged(const State& target) const {
        // If object 7 came with state 3, going back to state 2 copies it from model_ and marks it
        // deleted; redo takes it live from state 3 again.
        State s = target;
        for (const auto& [id, o] : model_)
            if (s.find(id) == s.end()) {
                s[id] = o;
                s[id].deleted = true;
            }
        return s;
    }

    void pack() {
        note("pack");
        obj_pack(33, 0);
        for (auto it = model_.begin(); it != model_.end();)
            it = it->second.deleted ? model_.erase(it) : std::next(it);
        // Packing ends the history: the next undo or redo is expected to be refused until a new
        // command is made.
        history_.assign(1, model_);
        index_ = 0;
    }

    bool check(std::string* why) {
        const std::string pane = kr::transcript_pane_text(9901);
        // An empty expectation means that the pane's text does not matter for this step.
        if (!expect_pane_.empty() && pane != expect_pane_) {
            *why = "expected \"" + expect_pane_ + "\", the pane says \"" + pane + "\"";
            return false;
        }
        expect_pane_.clear();
        if (!shown_boxes().empty()) {
            *why = "a box: " + shown_boxes()[0];
            return false;
        }
        size_t seen = 0;
        app->walk_restart = 1;
        object_header* h = nullptr;
        while (obj_walk_next(&h, 1) == 0) {
            const auto it = model_.find(h->segid);
            const Obj got = observe(h);
            if (it == model_.end()) {
                // Deleted objects may be unknown, since pack() drops them from model_; a live one
                // may not.
                if (!got.deleted) {
                    *why = "an object the model does not know: " + describe(h->segid, got);
                    return false;
                }
                continue;
            }
            ++seen;
            if (!(got == it->second)) {
                *why = "drawing " + describe(h->segid, got) + ", model " + describe(it->first, it->second);
                return false;
            }
        }
        // Catches objects the walk did not meet; deleted ones in the model must be met as well.
        if (seen != model_.size()) {
            *why = "the model holds " + std::to_string(model_.size()) + " objects, the drawing " + std::to_string(seen);
            return false;
        }
        const undo_log* u = cur_krd->undo;
        const undo_log* r = cur_krd->redo;
        if (file_seek(u->file, 0, 1) > 0) ++undo_file_steps;
        if (file_seek(r->file, 0, 1) > 0) ++redo_file_steps;
        if (u->data_fill < 0 || u->data_fill > 1024 || r->data_fill < 0 || r->data_fill > 1024) {
            *why = "a buffer out of bounds";
            return false;
        }
        return true;
    }

    std::mt19937 rng_;
    State model_;
    std::vector<State> history_;
    size_t index_ = 0;
    bool acted_ = false;
    std::deque<std::string> recent_;
    std::string expect_pane_;
};

}  // namespace

class UndoRandom : public UndoTest {};

TEST_F(UndoRandom, EditsUndosAndRedosAgreeWithTheModelAtEveryStep) {
    uint32_t seeds[] = {1u, 20260105u, 4242u};
    // Only the first seed is replaced; the other two still run.
    if (const char* forced = std::getenv("KR_UNDO_SEED")) seeds[0] = static_cast<uint32_t>(std::strtoul(forced, nullptr, 10));
    for (uint32_t seed : seeds) {
        close_all_drawings();
        ASSERT_NE(open_drawing(0x500), nullptr);
        RandomRun run(seed);
        for (int i = 0; i < 1500; ++i) {
            std::string why;
            if (!run.step(&why)) {
                // FAIL leaves the test, so the remaining seeds are not tried.
                FAIL() << "seed " << seed << " (KR_UNDO_SEED=" << seed << "), step " << i << ": " << why << "\nlast steps:" << run.recent();
            }
        }
        // Only undos that went back a state count, not the refused ones.
        EXPECT_GT(run.undos, 100) << seed;
        EXPECT_GT(run.redos, 50) << seed;
        EXPECT_GT(run.undo_file_steps, 50) << seed;
        EXPECT_GT(run.redo_file_steps, 0) << seed;
    }
}
