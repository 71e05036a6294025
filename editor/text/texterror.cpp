#include "editor/text/texterror.h"

namespace mvqn {

namespace {
TextReporter reporter = nullptr;
}  // namespace

void setTextReporter(TextReporter r) { reporter = r; }

void reportTextError(const TextError& error) {
    if (reporter) reporter(error);
}

}  // namespace mvqn
