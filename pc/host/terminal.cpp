// The terminal host: the PC in an xterm-compatible terminal. Raw mode from
// the start, the alternate screen with SGR mouse reports, the application
// keypad and bracketed paste from the program's first output, and the
// terminal put back on every way out (exit, signals, crashes, suspend).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "pc/bios.h"
#include "pc/bios/internal.h"
#include "pc/host.h"
#include "pc/host/keydecode.h"
#include "pc/host/render.h"
#include "pc/host/termio.h"
#include "pc/memory.h"

namespace pc {
namespace {

constexpr int kIn = 0, kOut = 1;
constexpr int kEscapeWaitMs = 30;   // a lone ESC is Escape after this long
constexpr int kSequenceWaitMs = 500;  // the rest of a sequence cut off by the tty
constexpr int kPasteWaitMs = 2000;    // a paste whose closing bracket never comes ends
constexpr int kIdleWaitMs = 20;     // a polling program sleeps this long a query
constexpr int kLongWorkFrameMs = 50;
// Time between two input queries (the wait in the query not counted) above
// which the program is taken to be working, not only polling (a poll loop
// takes microseconds; a program put off the processor for that long only
// sleeps a query later).
constexpr uint64_t kWorkMicroseconds = 1000;

const char kEnterScreen[] =
    "\x1b[?1049h"   // alternate screen
    "\x1b="         // application keypad: keypad keys as ESC O x
    "\x1b[?1003h"   // mouse: every motion
    "\x1b[?1006h"   // mouse: SGR reports
    "\x1b[?2004h"   // bracketed paste: pasted text comes between ESC [ 200 ~ and ESC [ 201 ~
    "\x1b[?7l";     // no autowrap: the last cell of the page must not scroll
const char kLeaveScreen[] =
    "\x1b[0m\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b>\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// Shared with the signal handlers, hence plain and volatile.
struct termios gSaved;
volatile sig_atomic_t gHaveSaved = 0;
volatile sig_atomic_t gRawOn = 0;
volatile sig_atomic_t gScreenOn = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gRedraw = 0;

void writeRaw(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(kOut, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

void enterRaw() {
    if (!gHaveSaved) return;
    struct termios t = gSaved;
    t.c_iflag &= tcflag_t(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
    t.c_oflag &= tcflag_t(~OPOST);
    t.c_lflag &= tcflag_t(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    t.c_cflag &= tcflag_t(~(CSIZE | PARENB));
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(kIn, TCSADRAIN, &t);
    gRawOn = 1;
}

void enterScreen() {
    writeRaw(kEnterScreen, sizeof kEnterScreen - 1);
    gScreenOn = 1;
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreTerminal() {
    if (gScreenOn) {
        writeRaw(kLeaveScreen, sizeof kLeaveScreen - 1);
        gScreenOn = 0;
    }
    if (gRawOn) {
        ::tcsetattr(kIn, TCSADRAIN, &gSaved);
        gRawOn = 0;
    }
}

void installHandler(int sig, void (*handler)(int), int flags = 0) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;  // no SA_RESTART: a wait for input wakes up
    ::sigaction(sig, &sa, nullptr);
}

// A crash from a stack overflow still gets the terminal back.
alignas(16) char gSignalStack[64 * 1024];

// The read end wakes a wait for input that a signal meets before its poll
// begins, which the interrupted poll alone would miss.
int gWakePipe[2] = {-1, -1};

void wakeWait() {
    if (gWakePipe[1] < 0) return;
    const int saved = errno;
    const ssize_t r = ::write(gWakePipe[1], "", 1);  // a full pipe wakes already
    (void)r;
    errno = saved;
}

// Termination and crashes: put the terminal back, then die of the signal.
void onFatal(int sig) {
    restoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Asked to end from outside: a program that winds up by itself is told at
// its next wait for input (the wait wakes, there is no SA_RESTART); any other
// ends now as for a crash.
void onTerminate(int sig) {
    if (!machine::terminationDeferred()) {
        onFatal(sig);
        return;
    }
    machine::requestTermination(sig);
    wakeWait();
}

void onContinue(int) {
    if (gRawOn) enterRaw();  // stopped from outside: the shell may have changed the modes
    gRedraw = 1;
    wakeWait();
}

void onStop(int) {
    int saved = errno;
    bool screen = gScreenOn, raw = gRawOn;
    restoreTerminal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Continued.
    installHandler(SIGTSTP, onStop);
    if (raw) enterRaw();
    if (screen) enterScreen();
    gRedraw = 1;
    errno = saved;
}

void onResize(int) {
    gResized = 1;
    wakeWait();
}

// The monotonic clock, which needs no system call (the process's processor
// clock does, four times a key).
uint64_t monotonicMicroseconds() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

uint64_t monotonicMs() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

class TerminalHost : public Host {
public:
    TerminalHost() {
        start_ = monotonicMs();
        if (::tcgetattr(kIn, &gSaved) == 0) gHaveSaved = 1;
        std::atexit(restoreTerminal);
        stack_t ss;
        std::memset(&ss, 0, sizeof ss);
        ss.ss_sp = gSignalStack;
        ss.ss_size = sizeof gSignalStack;
        ::sigaltstack(&ss, nullptr);
        if (::pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) gWakePipe[0] = gWakePipe[1] = -1;
        machine::setWakeDescriptor(gWakePipe[1]);
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) installHandler(sig, onTerminate, SA_ONSTACK);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) installHandler(sig, onFatal, SA_ONSTACK);
        installHandler(SIGTSTP, onStop);
        installHandler(SIGCONT, onContinue);
        installHandler(SIGWINCH, onResize);
        enterRaw();
        querySize();
    }
    ~TerminalHost() override { restoreTerminal(); }

    void pollInput(InputWait wait) override {
        // A query may become a sleep until input (see IdleWatch); that still
        // ends for the Escape timeout, a resize and a resume.
        uint64_t version = machine::pageVersion(), now = monotonicMicroseconds();
        bool worked = version != versionAtQuery_ || now - timeAtQuery_ >= kWorkMicroseconds;
        wait = idle_.wait(wait, worked);
        serviceSignals();
        if (wait == InputWait::check) presentIfDue();
        else present();
        if (queue_.empty() && wait != InputWait::check && shiftHeld_) {
            // The terminal reports no key releases: modifiers last until the next wait.
            machine::setShiftState(0);
            shiftHeld_ = false;
        }
        if (queue_.empty()) readInput(wait);
        if (!queue_.empty()) deliverNext();
        versionAtQuery_ = machine::pageVersion();
        timeAtQuery_ = monotonicMicroseconds();
    }

    uint64_t clockMs() override {
        idle_.clockRead();
        uint64_t now = monotonicMs();
        if (now - lastPresent_ >= kLongWorkFrameMs) presentIfDue();
        return now - start_;
    }

    void consoleText(const char* text, size_t length) override {
        // What a DOS screen would still show at the end: the console text
        // since the last video mode set, which cleared what came before.
        if (machine::videoModeSets() != consoleModeSets_) {
            console_.clear();
            consoleModeSets_ = machine::videoModeSets();
        }
        console_.append(text, length);
        if (console_.size() > kConsoleKeep) console_.erase(0, console_.size() - kConsoleKeep);
        consoleSeen_ = true;
    }

    void shutdown(int) override {
        present();
        restoreTerminal();
        if (!console_.empty() && consoleModeSets_ == machine::videoModeSets()) {
            std::string text = consoleUtf8(console_.data(), console_.size());
            writeRaw(text.data(), text.size());
        }
    }

private:
    static constexpr size_t kConsoleKeep = 64 * 1024;

    void querySize() {
        struct winsize ws;
        if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            termRows_ = ws.ws_row;
            termCols_ = ws.ws_col;
        }
    }

    void serviceSignals() {
        if (gResized) {
            gResized = 0;
            querySize();
            renderer_.invalidate();
            dirty_ = true;
        }
        if (gRedraw) {
            gRedraw = 0;
            renderer_.invalidate();
            dirty_ = true;
        }
    }

    void presentIfDue() {
        if (monotonicMs() - lastPresent_ >= kLongWorkFrameMs) present();
    }

    // The program has shown something: a video mode, console text, or cells
    // written since the host first looked (or before: a page that is not blank).
    bool outputSeen(uint64_t version) {
        if (machine::videoModeSet() || consoleSeen_) return true;
        if (!baselineTaken_) {
            baselineTaken_ = true;
            initialVersion_ = version;
            const uint8_t* p = bios::page();
            for (int i = 0; i < bios::textRows() * 80; ++i)
                if ((p[2 * i] != 0 && p[2 * i] != ' ') || (p[2 * i + 1] != 0x07 && p[2 * i + 1] != 0)) return true;
            return false;
        }
        return version != initialVersion_;
    }

    void present() {
        uint64_t version = machine::pageVersion();
        if (!gScreenOn) {
            if (started_ || !outputSeen(version)) return;
            started_ = true;
            enterScreen();
            renderer_.invalidate();
            dirty_ = true;
        }
        if (!dirty_ && version == shownVersion_) return;
        Frame f;
        f.cells = bios::page();
        f.rows = bios::textRows();
        f.columns = bios::getVideoColumns() < 80 ? 40 : 80;
        f.stride = f.columns * 2;
        machine::CursorState c = machine::cursor();
        f.cursorRow = c.row;
        f.cursorCol = c.col;
        f.cursorStart = c.start;
        f.cursorEnd = c.end;
        f.cursorVisible = c.visible;
        f.charHeight = peekw(bda::kSeg, bda::kCharHeight);
        f.blink = bios::blinkEnabled();
        f.mono = bios::getVideoMode() == 7;
        std::string bytes = renderer_.render(f, termRows_, termCols_);
        if (!bytes.empty()) writeRaw(bytes.data(), bytes.size());
        shownVersion_ = version;
        dirty_ = false;
        lastPresent_ = monotonicMs();
    }

    void hangUp() {
        // The terminal is gone: a program that winds up by itself is told so
        // (once; its later waits find no input), any other ends as a program
        // does when its terminal hangs up.
        if (machine::terminationDeferred()) {
            machine::requestTermination(SIGHUP);
            hungUp_ = true;
            return;
        }
        restoreTerminal();
        ::signal(SIGHUP, SIG_DFL);
        ::raise(SIGHUP);
        std::_Exit(129);
    }

    void readInput(InputWait wait) {
        // The first check just after a read that emptied the terminal's
        // buffer answers without asking the kernel again: a byte that came in
        // since is taken at the next query, as if it had come a moment later.
        const bool justDrained = drained_;
        drained_ = false;
        if (wait == InputWait::check && justDrained && !decoder_.pending() && !decoder_.inPaste() &&
            monotonicMicroseconds() - drainedAt_ < kWorkMicroseconds)
            return;
        uint64_t now = monotonicMs();
        uint64_t until = wait == InputWait::check ? now : now + kIdleWaitMs;
        for (;;) {
            int timeout;
            if (wait == InputWait::block) timeout = -1;
            else timeout = until > now ? int(until - now) : 0;
            if (decoder_.pending()) {
                int esc = escDeadline_ > now ? int(escDeadline_ - now) : 0;
                if (timeout < 0 || esc < timeout) timeout = esc;
            }
            if (decoder_.inPaste()) {
                int rest = pasteDeadline_ > now ? int(pasteDeadline_ - now) : 0;
                if (timeout < 0 || rest < timeout) timeout = rest;
            }
            struct pollfd pfds[2] = {{kIn, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
            int r = ::poll(pfds, 2, timeout);
            now = monotonicMs();
            const bool woken = r > 0 && (pfds[1].revents & POLLIN);
            if (woken) {
                uint8_t drain[64];
                while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
                }
            }
            if (r < 0 || (woken && !(pfds[0].revents & (POLLIN | POLLHUP | POLLERR)))) {
                if (r < 0 && errno != EINTR) hangUp();
                serviceSignals();
                if (dirty_) present();
                if (wait != InputWait::block || machine::terminationPending() || machine::takeWake()) return;
                continue;
            }
            if (hungUp_) {
                hangUp();  // told already: a program still waiting ends here
                return;
            }
            if (r > 0) {
                uint8_t buf[4096];
                ssize_t n = ::read(kIn, buf, sizeof buf);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) hangUp();
                if (n > 0) {
                    drained_ = size_t(n) < sizeof buf;
                    drainedAt_ = monotonicMicroseconds();
                    std::vector<InputEvent>& events = events_;
                    events.clear();
                    decoder_.feed(buf, size_t(n), events);
                    queue(events);
                    escDeadline_ = now + (decoder_.pendingIsShort() ? kEscapeWaitMs : kSequenceWaitMs);
                    pasteDeadline_ = now + kPasteWaitMs;
                }
            } else if (decoder_.inPaste() && now >= pasteDeadline_) {
                std::vector<InputEvent> events;
                decoder_.endPaste(events);
                queue(events);
            } else if (decoder_.pending() && now >= escDeadline_) {
                std::vector<InputEvent> events;
                decoder_.flush(events);
                queue(events);
            }
            if (!queue_.empty()) return;
            if (wait == InputWait::check && !decoder_.pending()) return;
            if (wait == InputWait::idle && now >= until && !decoder_.pending()) return;
            if (wait == InputWait::check && r == 0) return;
        }
    }

    void queue(const std::vector<InputEvent>& events) {
        for (const InputEvent& e : events) queueInput(queue_, e);
    }

    void deliverNext() {
        shiftHeld_ = deliverQueued(queue_, bios::textRows()).shift != 0;
        idle_.inputDelivered();
    }

    KeyDecoder decoder_;
    Renderer renderer_;
    IdleWatch idle_;
    std::deque<InputEvent> queue_;
    std::vector<InputEvent> events_;  // decoded from one read (kept to spare allocations)
    std::string console_;
    uint32_t consoleModeSets_ = 0;  // video mode sets before console_ began
    uint64_t start_ = 0, lastPresent_ = 0, escDeadline_ = 0, pasteDeadline_ = 0;
    bool hungUp_ = false;  // the terminal went away; the program was told
    bool drained_ = false;  // the last read took all the terminal had, at drainedAt_ (microseconds)
    uint64_t drainedAt_ = 0;
    uint64_t initialVersion_ = 0, shownVersion_ = 0;
    uint64_t versionAtQuery_ = 0, timeAtQuery_ = 0;  // as the previous query left them
    int termRows_ = 25, termCols_ = 80;
    bool started_ = false, baselineTaken_ = false, consoleSeen_ = false, dirty_ = true, shiftHeld_ = false;
};

}  // namespace

void deliverInput(const InputEvent& e, int pageRows) {
    if (e.kind == InputEvent::Kind::pasteStart || e.kind == InputEvent::Kind::pasteEnd) {
        machine::pasteBracket(e.kind == InputEvent::Kind::pasteStart);
        return;
    }
    machine::setShiftState(e.shift);
    if (e.kind == InputEvent::Kind::key) {
        machine::pushKey(e.ascii, e.scan);
    } else if (e.kind == InputEvent::Kind::mouse || e.kind == InputEvent::Kind::wheel) {
        int row = e.row < 0 ? 0 : e.row >= pageRows ? pageRows - 1 : e.row;
        int col = e.col < 0 ? 0 : e.col >= 80 ? 79 : e.col;
        if (e.kind == InputEvent::Kind::mouse) machine::mouseState(row, col, e.buttons);
        else machine::mouseWheel(row, col, e.wheel);
    }
}

InputEvent deliverQueued(std::deque<InputEvent>& queue, int pageRows) {
    InputEvent e = queue.front();
    queue.pop_front();
    deliverInput(e, pageRows);
    // A paste's keys go on while the keyboard buffer has room: one query
    // each would make a long paste crawl.
    while (e.pasted && !queue.empty() && queue.front().pasted && bios::queuedKeys() < bios::kKeyQueueSize) {
        e = queue.front();
        queue.pop_front();
        deliverInput(e, pageRows);
    }
    return e;
}

InputWait IdleWatch::wait(InputWait asked, bool worked) {
    if (asked == InputWait::check || worked) run_ = 0;
    if (asked != InputWait::idle) return asked;
    if (run_ < kIdleBeforeSleep) ++run_;
    return run_ >= kIdleBeforeSleep && !clockRead_ ? InputWait::block : InputWait::idle;
}

void queueInput(std::deque<InputEvent>& queue, const InputEvent& e) {
    size_t n = queue.size();
    auto sameMouse = [&e](const InputEvent& q) {
        return q.kind == InputEvent::Kind::mouse && q.buttons == e.buttons && q.shift == e.shift;
    };
    // The one before must match too, or the last one is a button change.
    if (e.kind == InputEvent::Kind::mouse && n >= 2 && sameMouse(queue[n - 1]) && sameMouse(queue[n - 2])) {
        queue.back() = e;
        return;
    }
    // Notches of a spin that the program has not taken yet add up, in one direction.
    if (e.kind == InputEvent::Kind::wheel && n >= 1) {
        InputEvent& q = queue.back();
        if (q.kind == e.kind && q.shift == e.shift && q.buttons == e.buttons && (q.wheel > 0) == (e.wheel > 0) &&
            q.wheel + e.wheel >= -127 && q.wheel + e.wheel <= 127) {
            q.wheel += e.wheel;
            q.row = e.row;
            q.col = e.col;
            return;
        }
    }
    queue.push_back(e);
}

std::string consoleUtf8(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (c == '\r' || c == '\n' || c == '\t' || c == '\b') out += char(c);
        else if (c >= 0x20) out += glyphUtf8(c);
    }
    return out;
}

Host* makeTerminalHost() { return new TerminalHost; }

}  // namespace pc
