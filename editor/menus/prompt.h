// The prompt line: the one routine that asks the user for a string or a
// one-key answer, on the message line or on the last screen row.
#pragma once

#include <cstdint>

namespace mvqn {

// 99 characters and the zero. Every answer lives here, so a caller uses or
// copies it before the next prompt.
constexpr int kAnswerSize = 100;
constexpr int kAnswerMax = kAnswerSize - 1;
extern char answerBuffer[kAnswerSize];

// Prompt types: a line ended by Enter, or one key; on the message line, or
// on the last screen row even when the menu line is there.
enum PromptType : int {
    kPromptText = 0,
    kPromptKey = 1,
    kPromptTextLastRow = 3,
    kPromptKeyLastRow = 4,
};

// An empty answer buffer.
void initPrompt();

// Shows prompt (Info Msgs) and the offered answer (User Input) and reads the
// answer. Returns answerBuffer, or null when the user cancelled (Escape, an
// extended key, or for a line prompt nothing else). The first typed
// character replaces an untouched offered answer; the right mouse button
// appends the selection. One-key prompts end with the first character, or
// with y (left button alone) or n (any other) for a click on the prompt row
// or below.
const char* promptLine(const char* prompt, const char* offered, int type);

// The row a prompt of this type uses.
int promptRow(int type);

}  // namespace mvqn
