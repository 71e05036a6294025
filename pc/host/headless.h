// The scripted host: runs a program without a terminal, for tests and
// automation. Built from script text (PC_SCRIPT's contents for the programs);
// unit tests also push lines directly and read the page back.
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

namespace pc {

// The status of a run whose script was used up, and the signal that tells
// a program that winds up by itself to do so.
constexpr int kScriptUsedUpStatus = 124;
constexpr int kScriptHangUp = 1;

class HeadlessHost : public Host {
public:
    // Parses the whole script at once; a bad line is reported by error()
    // ("script:12: unknown key name 'Fn'") and the host then ends the program.
    explicit HeadlessHost(const std::string& scriptText, const std::string& scriptName = "script");
    ~HeadlessHost() override;

    const std::string& error() const;
    // Stops the run as a bad script line does, with this message.
    void setError(const std::string& message);

    void pollInput(InputWait wait) override;
    uint64_t clockMs() override;
    void consoleText(const char* text, size_t length) override;
    void shutdown(int status) override;

    // Appends script lines behind what is queued (same syntax, same errors).
    bool queue(const std::string& scriptText);

    // The screen file form: textRows() lines of 80 characters, UTF-8, each
    // ending in "\n"; the attribute form: the same rows as 160 hex digits.
    std::string screenText() const;
    std::string attrText() const;
    std::string rowText(int row) const;  // one line of screenText() without "\n"
    uint8_t charAt(int row, int col) const;
    uint8_t attrAt(int row, int col) const;
    machine::CursorState cursor() const;
    const std::string& console() const;
    int status() const;  // the status shutdown() received, -1 before
    // Whether the program asked for input beyond the end of the script. A
    // program that takes terminations itself is then told to end as by a
    // hang-up (kScriptHangUp) and winds up; endStatus turns the status it
    // ends with after that into kScriptUsedUpStatus, as for every other program.
    bool scriptUsedUp() const;
    int endStatus(int status) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace pc
