/*
 * Passes failure reports and questions on to installed callbacks, and between holdTextReports and
 * releaseTextReports queues the reports in a fixed array. A ninth waiting report is dropped, and a
 * new hold discards what still waits.
 */
#include "editor/text/texterror.h"

#include <cstdio>

namespace mvqn {

namespace {
TextReporter reporter = nullptr;
TextAsker asker = nullptr;

constexpr int kHeldMax = 8;
constexpr int kHeldName = 80;
struct Held {
    TextError error;
    char name[kHeldName];
    char detail[kHeldName];
};
Held held[kHeldMax];
int heldCount = 0;
bool holding = false;
}  // namespace

void setTextReporter(TextReporter r) { reporter = r; }

void reportTextError(const TextError& error) {
    if (holding && error.fault != TextFault::saveProgress) {
        if (heldCount == kHeldMax) return;
        Held& h = held[heldCount++];
        h.error = error;
        if (error.name) {
            // The caller's string may be gone by the release, so the entry points at its own copy,
            // cut to 79 characters.
            std::snprintf(h.name, sizeof h.name, "%s", error.name);
            h.error.name = h.name;
        }
        if (error.detail) {
            std::snprintf(h.detail, sizeof h.detail, "%s", error.detail);
            h.error.detail = h.detail;
        }
        return;
    }
    if (reporter) reporter(error);
}

void holdTextReports() {
    holding = true;
    heldCount = 0;
}

void releaseTextReports() {
    // Cleared first; otherwise reportTextError would queue each report again.
    holding = false;
    const int n = heldCount;
    heldCount = 0;
    for (int i = 0; i < n; ++i) reportTextError(held[i].error);
}

void setTextAsker(TextAsker a) { asker = a; }

TextAnswer askText(TextQuestion question, const char* name) {
    return asker ? asker(question, name) : kAnswerCancel;
}

}  // namespace mvqn
