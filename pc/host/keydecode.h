// Turns the bytes an xterm-compatible terminal sends into what an IBM
// enhanced keyboard and a serial mouse would have given the PC: keystrokes as
// BIOS service 0 returns them (ASCII, scan code), the shift state that went
// with them, and pointer reports. Pure: no clock, no I/O; the host decides
// when a pending sequence has waited long enough and calls flush().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct InputEvent {
    enum class Kind : uint8_t {
        key,        // ascii/scan as service 0 returns them, with shift
        shiftOnly,  // a key service 0 discards: only the shift state is known
        mouse,      // pointer at (row, col) with buttons held
        wheel,      // the wheel turned by `wheel` notches at (row, col)
        pasteStart, // bracketed paste: the keys that follow were pasted ...
        pasteEnd,   // ... up to here
    };
    Kind kind = Kind::key;
    uint8_t ascii = 0, scan = 0;
    uint8_t shift = 0;       // 0040:0017 bits 02 Shift, 04 Ctrl, 08 Alt
    int row = 0, col = 0;    // mouse, cells from 0
    uint16_t buttons = 0;    // mouse, pc::mouse::kLeft | kRight | kMiddle
    int wheel = 0;           // wheel, notches: positive towards the user (down)
    bool pasted = false;     // key: one of a paste's characters

    bool operator==(const InputEvent&) const = default;
};

class KeyDecoder {
public:
    KeyDecoder() { reset(); }
    void reset();
    // Decodes what arrived; a sequence cut off at the end is kept for more.
    void feed(const uint8_t* data, size_t length, std::vector<InputEvent>& out);
    // Nothing more came in time: what is pending is taken as it stands
    // (a lone ESC is the Escape key, ESC [ is Alt+[).
    void flush(std::vector<InputEvent>& out);
    bool pending() const { return length_ > 0; }
    // What is pending is no more than ESC, ESC ESC, ESC [ or ESC O: keys of
    // their own as well as starts of sequences, so the wait for more is short.
    // Inside a sequence, the rest is only late.
    bool pendingIsShort() const;
    // Between the terminal's paste brackets (ESC [ 200 ~ and ESC [ 201 ~):
    // every byte is a character of the paste, as a key marked pasted, and
    // only the closing bracket ends it.
    bool inPaste() const { return paste_; }
    // The closing bracket never came: what is pending is taken as pasted
    // text and the paste ends here.
    void endPaste(std::vector<InputEvent>& out);

private:
    void run(bool final, std::vector<InputEvent>& out);
    bool paste_ = false;

    static constexpr size_t kMax = 64;  // longer than any sequence we know
    uint8_t buffer_[kMax];
    size_t length_ = 0;
    uint16_t buttons_ = 0;  // mouse buttons held, as the reports told us
};

// Convenience for tests and tools: feed all bytes, then flush.
std::vector<InputEvent> decodeAll(const uint8_t* data, size_t length);

}  // namespace pc
