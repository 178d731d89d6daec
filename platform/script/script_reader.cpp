// The script of the run and the answer queue. A file is read and checked whole at the
// start; standard input is read a line at a time, only when the run needs the next
// command, so that a person or another program can feed it as it goes.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "kr/run.h"
#include "kr/script.h"
#include "script/script_parser.h"

namespace kr {
namespace {

// A dialog block being carried out: its lines and the answers queued from them.
struct Block {
    ScriptCommand dialog;  // without its steps
    std::deque<ScriptCommand> lines;
    std::deque<ScriptCommand> answers;
};

struct Reader {
    std::deque<ScriptCommand> ahead;  // read, not yet taken
    bool from_stdin = false;
    bool stdin_done = false;
    ScriptParser parser;
    int line_no = 0;
    std::deque<ScriptCommand> answers;  // queued outside any block
    std::vector<Block> blocks;          // innermost last
};

Reader& reader() {
    static Reader r;
    return r;
}

// Reads standard input until a command is complete or the input ends. A bad line ends
// the run: the commands before it have already run.
void read_stdin_command() {
    Reader& r = reader();
    char* line = nullptr;
    size_t capacity = 0;
    while (!r.stdin_done) {
        ssize_t got = getline(&line, &capacity, stdin);
        if (got < 0) {
            r.stdin_done = true;
            std::string error;
            if (!script_parse_finish(r.parser, &error)) {
                std::free(line);
                run_fail(kRunExitScript, error);
            }
            break;
        }
        std::string text(line, static_cast<size_t>(got));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        ScriptCommand c;
        std::string error;
        ParseStep step = script_parse_line(&r.parser, text, ++r.line_no, &c, &error);
        if (step == ParseStep::Error) {
            std::free(line);
            run_fail(kRunExitScript, error);
        }
        if (step == ParseStep::Command) {
            r.ahead.push_back(std::move(c));
            break;
        }
    }
    std::free(line);
}

const char* kind_name(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Box: return "message box";
        case AnswerKind::Menu: return "menu";
        case AnswerKind::File: return "file dialog";
        case AnswerKind::Dialog: return "dialog";
    }
    return "?";
}

AnswerKind kind_of(ScriptOp op) {
    switch (op) {
        case ScriptOp::Menu: return AnswerKind::Menu;
        case ScriptOp::File: return AnswerKind::File;
        case ScriptOp::Dialog: return AnswerKind::Dialog;
        default: return AnswerKind::Box;
    }
}

}  // namespace

int script_open_text(const std::string& text, std::string* error) {
    script_reset();
    std::vector<ScriptCommand> commands;
    if (!script_parse(text, &commands, error)) return kRunExitScript;
    Reader& r = reader();
    for (ScriptCommand& c : commands) r.ahead.push_back(std::move(c));
    return 0;
}

int script_open(const std::string& path, std::string* error) {
    if (path == "-") {
        script_reset();
        reader().from_stdin = true;
        // Unbuffered, so that what the writer has sent and the program has not read yet
        // is in the pipe, where script_stdin_ready sees it, never in a buffer of ours.
        std::setvbuf(stdin, nullptr, _IONBF, 0);
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the script " + path;
        return kRunExitFailure;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read the script " + path;
        return kRunExitFailure;
    }
    return script_open_text(text.str(), error);
}

const ScriptCommand* script_peek() {
    Reader& r = reader();
    if (!r.blocks.empty()) {
        auto& lines = r.blocks.back().lines;
        return lines.empty() ? nullptr : &lines.front();
    }
    if (r.ahead.empty() && r.from_stdin) read_stdin_command();
    return r.ahead.empty() ? nullptr : &r.ahead.front();
}

bool script_leading_clock(SYSTEMTIME* when) {
    bool found = false;
    for (const ScriptCommand& c : reader().ahead) {
        if (script_is_input(c.op)) break;
        if (c.op == ScriptOp::Clock) {
            *when = c.when;
            found = true;
        }
    }
    return found;
}

bool script_stdin_ready() {
    Reader& r = reader();
    if (!r.from_stdin || r.stdin_done) return true;
    pollfd p{0, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

const ScriptCommand* script_peek_read() {
    Reader& r = reader();
    return r.ahead.empty() ? nullptr : &r.ahead.front();
}

bool script_next(ScriptCommand* out) {
    if (script_peek() == nullptr) return false;
    Reader& r = reader();
    auto& source = r.blocks.empty() ? r.ahead : r.blocks.back().lines;
    *out = std::move(source.front());
    source.pop_front();
    return true;
}

void script_queue_answer(ScriptCommand answer) {
    Reader& r = reader();
    (r.blocks.empty() ? r.answers : r.blocks.back().answers).push_back(std::move(answer));
}

namespace {

// The queue the next answer comes from: a dialog's own answers first, innermost dialog
// first, then those outside; when all are empty, the answers that stand next in the
// script are read ahead into the innermost one.
std::deque<ScriptCommand>* answer_queue() {
    Reader& r = reader();
    for (auto b = r.blocks.rbegin(); b != r.blocks.rend(); ++b) {
        if (!b->answers.empty()) return &b->answers;
    }
    if (!r.answers.empty()) return &r.answers;
    // Answers for what comes up before the program first waits (start-up boxes) stand
    // in the script ahead of the next input command. Only the first may be waited for:
    // the writer of standard input may send the next lines only once this answer is
    // seen to be taken.
    for (bool first = true;; first = false) {
        if (!first && r.blocks.empty() && r.ahead.empty() && !script_stdin_ready()) break;
        const ScriptCommand* next = script_peek();
        if (next == nullptr || !script_is_answer(next->op)) break;
        ScriptCommand c;
        script_next(&c);
        script_queue_answer(std::move(c));
    }
    return r.blocks.empty() ? &r.answers : &r.blocks.back().answers;
}

}  // namespace

const ScriptCommand* script_peek_answer() {
    std::deque<ScriptCommand>* queue = answer_queue();
    return queue->empty() ? nullptr : &queue->front();
}

AnswerKind script_answer_kind(const ScriptCommand& answer) { return kind_of(answer.op); }

bool script_block_answer_ready(AnswerKind kind) {
    Reader& r = reader();
    if (r.blocks.empty() || r.blocks.back().answers.empty()) return false;
    return kind_of(r.blocks.back().answers.front().op) == kind;
}

ScriptCommand script_take_answer(AnswerKind kind, const std::string& what) {
    std::deque<ScriptCommand>* queue = answer_queue();
    if (queue->empty()) run_fail(kRunExitScript, "unanswered " + what);
    ScriptCommand answer = std::move(queue->front());
    queue->pop_front();
    if (kind_of(answer.op) != kind) {
        run_fail(kRunExitScript, "line " + std::to_string(answer.line) + ": " + script_op_name(answer.op) +
                                     " answers a " + kind_name(kind_of(answer.op)) + ", not " + what);
    }
    return answer;
}

ScriptCommand script_take_dialog_answer(LPCSTR name) {
    bool by_number = reinterpret_cast<ULONG_PTR>(name) < 0x10000;
    int number = by_number ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    std::string shown = by_number ? std::to_string(number) : std::string(name);
    ScriptCommand answer = script_take_answer(AnswerKind::Dialog, "dialog " + shown);
    bool fits = by_number ? (answer.by_number && answer.number == number)
                          : (!answer.by_number && strcasecmp(answer.text.c_str(), name) == 0);
    if (!fits) {
        run_fail(kRunExitScript,
                 "line " + std::to_string(answer.line) + ": dialog " + answer.text + " is not dialog " + shown);
    }
    return answer;
}

size_t script_answers_queued() { return reader().answers.size(); }

const ScriptCommand* script_first_answer() {
    Reader& r = reader();
    return r.answers.empty() ? nullptr : &r.answers.front();
}

void script_enter_block(const ScriptCommand& dialog) {
    Block b;
    b.dialog = dialog;
    b.dialog.steps.clear();
    b.lines.assign(dialog.steps.begin(), dialog.steps.end());
    reader().blocks.push_back(std::move(b));
}

void script_leave_block() {
    Reader& r = reader();
    if (r.blocks.empty()) return;
    Block b = std::move(r.blocks.back());
    r.blocks.pop_back();
    const ScriptCommand* left = !b.lines.empty() ? &b.lines.front() : !b.answers.empty() ? &b.answers.front() : nullptr;
    if (left != nullptr) {
        run_fail(kRunExitScript, "line " + std::to_string(left->line) + ": dialog " + b.dialog.text +
                                     " ended before this line was used");
    }
}

const ScriptCommand* script_current_block() {
    Reader& r = reader();
    return r.blocks.empty() ? nullptr : &r.blocks.back().dialog;
}

void script_reset() { reader() = Reader(); }

}  // namespace kr
