#include "editor/text/texterror.h"

namespace mvqn {

namespace {
TextReporter reporter = nullptr;
TextAsker asker = nullptr;
}  // namespace

void setTextReporter(TextReporter r) { reporter = r; }

void reportTextError(const TextError& error) {
    if (reporter) reporter(error);
}

void setTextAsker(TextAsker a) { asker = a; }

TextAnswer askText(TextQuestion question, const char* name) {
    return asker ? asker(question, name) : kAnswerCancel;
}

}  // namespace mvqn
