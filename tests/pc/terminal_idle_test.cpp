// When the terminal host may sleep until input instead of waking to poll:
// only once a program has polled a while without reading the clock.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/termio.h"

namespace {

// c check, i idle, b block (the queries a program makes), k clock read,
// d input delivered, w the program worked (drew, computed) before the next
// query. Returns what the host did for each query: c, i or b.
std::string run(const std::string& steps) {
    pc::IdleWatch w;
    std::string did;
    bool worked = false;
    for (char s : steps) {
        if (s == 'k') w.clockRead();
        if (s == 'd') w.inputDelivered();
        if (s == 'w') worked = true;
        pc::InputWait asked = s == 'c' ? pc::InputWait::check : s == 'i' ? pc::InputWait::idle : pc::InputWait::block;
        if (s != 'c' && s != 'i' && s != 'b') continue;
        pc::InputWait got = w.wait(asked, worked);
        worked = false;
        did += got == pc::InputWait::check ? 'c' : got == pc::InputWait::idle ? 'i' : 'b';
    }
    return did;
}

TEST(IdleWatch, SleepsOnlyWhenNothingIsTimed) {
    struct Case {
        const char* steps;
        const char* did;
    } cases[] = {
        {"ciiiiiii", "ciiiibbb"},           // polls only: sleeps after a few idle queries
        {"ciiiiiiicii", "ciiiibbbcii"},     // a new run (something was pending) starts over
        {"kciiiiiii", "ciiiiiii"},          // read the clock at start: stays on short waits
        {"ciikiiiiiii", "ciiiiiiiii"},      // read it while polling: its timer may be running
        {"kciiiiidciiiiii", "ciiiiiciiiibb"},  // input came: the old clock read no longer counts
        {"ciwiwiwiwiwiwi", "ciiiiiii"},     // scrolls a step between queries: keeps its pace
        {"ciwiwiiiiii", "ciiiiiibb"},       // the scrolling stopped: then it only polls
        {"b", "b"},                         // a blocking read blocks either way
        {"kb", "b"},
        {"kc", "c"},                        // a first check never waits
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.did) << c.steps;
}

}  // namespace
